// The image record: an array of up to seven axes holding values of one
// datum kind, with grid spacings and origins, a name, a comment, and the
// state of pixel data that is not in memory (delayed input or purged).
//
// Ownership: a record owns `data`, `name`, `fname` and `comments`, each a
// separate malloc'ed block; mri_free releases all of them with the record.
// Every routine that returns a new image hands the whole record to its
// caller. Pixel code reaches the array through mri_data_pointer (or the
// typed accessors below), never through `data`, so that delayed or purged
// pixels are brought back first.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- datum kinds
enum {
  MRI_byte = 0,     // unsigned 8-bit
  MRI_short = 1,    // signed 16-bit
  MRI_int = 2,      // signed 32-bit
  MRI_float = 3,    // 32-bit float
  MRI_double = 4,   // 64-bit float
  MRI_complex = 5,  // `complex`: float r, float i
  MRI_rgb = 6,      // `rgbyte`: red, green, blue bytes
  MRI_rgba = 7,     // `rgba`: red, green, blue, alpha bytes
  MRI_fvect = 8     // `vdim` consecutive floats
};

// Number of datum kinds (0..MRI_KIND_COUNT-1 are valid).
inline constexpr int MRI_KIND_COUNT = 9;

// One complex value: real part then imaginary part.
struct complex {
  float r;
  float i;
};

// One rgb value.
struct rgbyte {
  uint8_t r, g, b;
};

// One rgba value.
struct rgba {
  uint8_t r, g, b, a;
};

static_assert(sizeof(complex) == 8, "complex must be two packed floats");
static_assert(sizeof(rgbyte) == 3, "rgbyte must be three bytes");
static_assert(sizeof(rgba) == 4, "rgba must be four bytes");

// ---------------------------------------------------------------- disk states
// `fondisk` bits: MRI_DELAYED and MRI_SWAP_AFTER_READ are bits; MRI_PURGED
// is tested as the whole value.
enum {
  MRI_DELAYED = 1,          // pixels still lie in `fname` at `foffset`
  MRI_SWAP_AFTER_READ = 2,  // with MRI_DELAYED: swap 2-byte values after reading
  MRI_PURGED = 4            // pixels were written to the purge file `fname`
};

// ---------------------------------------------------------------- the record
struct MRI_IMAGE {
  int nx, ny, nz, nt, nu, nv, nw;  // axis lengths, each at least 1
  int nxy;                         // nx*ny
  int64_t nxyz;                    // nx*ny*nz
  int64_t nxyzt;                   // nxyz*nt
  int64_t nvox;                    // number of values (all seven axes)
  int pixel_size;                  // bytes per value
  int kind;                        // datum kind 0..8
  void *data;                      // pixel array (owned) or null
  char *name;                      // owned text or null
  float dx, dy, dz, dt, du, dv, dw;  // spacings
  float xo, yo, zo, to, uo, vo, wo;  // origins
  char *fname;                     // delayed-input or purge file (owned) or null
  uint32_t foffset;                // byte offset of delayed pixels in fname
  int fondisk;                     // MRI_DELAYED / MRI_SWAP_AFTER_READ / MRI_PURGED
  int was_swapped;                 // 1 once a delayed read swapped the bytes
  int vdim;                        // vector length of MRI_fvect images, else 0
  char *comments;                  // owned text or null
};

// Images are limited to fewer than 2^31 values (the counts of many pixel
// loops and of callers are 32-bit); creation refuses larger ones.
inline constexpr int64_t MRI_MAX_NVOX = 2147483647LL;

// ---------------------------------------------------------------- creation
// A new image of the seven lengths (each below 1 becomes 1) and kind. With
// make_space non-zero the pixel array is allocated zero-filled, else `data`
// is null. Never returns null: allocation failure, a kind outside 0..8 or
// a value count beyond MRI_MAX_NVOX end the program with status 1.
MRI_IMAGE *mri_new_7D_generic(int nx, int ny, int nz, int nt, int nu, int nv, int nw,
                              int kind, int make_space);
// A 2-D image with zeroed pixels.
MRI_IMAGE *mri_new(int nx, int ny, int kind);
// A 3-D image with zeroed pixels.
MRI_IMAGE *mri_new_3D(int nx, int ny, int nz, int kind);
// A 3-D image record without a pixel array.
MRI_IMAGE *mri_new_3D_nodata(int nx, int ny, int nz, int kind);
// A 3-D MRI_fvect image with vector length vdim (zero-filled pixel array
// when vdim >= 1; vdim 1 and no pixel array when vdim < 1).
MRI_IMAGE *mri_new_fvect_3D(int nx, int ny, int nz, int vdim);
// Other spellings: mri_new_vol is mri_new_3D (zeroed pixels),
// mri_new_vol_empty is mri_new_3D_nodata (no pixel array).
MRI_IMAGE *mri_new_vol(int nx, int ny, int nz, int kind);
MRI_IMAGE *mri_new_vol_empty(int nx, int ny, int nz, int kind);

// Changes the vector length of an MRI_fvect image, keeping the first
// components of every voxel and zero-filling added ones (restores a purged
// image first; gives a zero-filled array when there is none). Does nothing
// for a null image, a length below 1 or another kind.
void mri_adjust_fvect(MRI_IMAGE *im, int vdim);
// Same routine under the name the image-array code uses (image first).
void mri_fvect_set_length(MRI_IMAGE *im, int vdim);

// ---------------------------------------------------------------- pixel access
// The pixel array after bringing delayed or purged data into memory; null
// for a null image or an image without pixels (also when the read fails).
void *mri_data_pointer(MRI_IMAGE *im);
// Stores ptr as the pixel array; the old array is neither freed nor copied
// and `fondisk` is unchanged. Nothing for a null image.
void mri_set_data_pointer(void *ptr, MRI_IMAGE *im);

// Typed access to the pixel array (each brings delayed/purged data back).
inline uint8_t *mri_byte_ptr(MRI_IMAGE *im) { return static_cast<uint8_t *>(mri_data_pointer(im)); }
inline int16_t *mri_short_ptr(MRI_IMAGE *im) { return static_cast<int16_t *>(mri_data_pointer(im)); }
inline int32_t *mri_int_ptr(MRI_IMAGE *im) { return static_cast<int32_t *>(mri_data_pointer(im)); }
inline float *mri_float_ptr(MRI_IMAGE *im) { return static_cast<float *>(mri_data_pointer(im)); }
inline double *mri_double_ptr(MRI_IMAGE *im) { return static_cast<double *>(mri_data_pointer(im)); }
inline complex *mri_complex_ptr(MRI_IMAGE *im) { return static_cast<complex *>(mri_data_pointer(im)); }
inline rgbyte *mri_rgb_ptr(MRI_IMAGE *im) { return static_cast<rgbyte *>(mri_data_pointer(im)); }
inline uint8_t *mri_rgb_bytes(MRI_IMAGE *im) { return static_cast<uint8_t *>(mri_data_pointer(im)); }
inline rgba *mri_rgba_ptr(MRI_IMAGE *im) { return static_cast<rgba *>(mri_data_pointer(im)); }
inline float *mri_fvect_ptr(MRI_IMAGE *im) { return static_cast<float *>(mri_data_pointer(im)); }

#define MRI_BYTE_PTR(im) mri_byte_ptr(im)
#define MRI_SHORT_PTR(im) mri_short_ptr(im)
#define MRI_INT_PTR(im) mri_int_ptr(im)
#define MRI_FLOAT_PTR(im) mri_float_ptr(im)
#define MRI_DOUBLE_PTR(im) mri_double_ptr(im)
#define MRI_COMPLEX_PTR(im) mri_complex_ptr(im)
#define MRI_RGB_PTR(im) mri_rgb_bytes(im)
#define MRI_RGBA_PTR(im) mri_rgba_ptr(im)
#define MRI_FVECT_PTR(im) mri_fvect_ptr(im)

// ---------------------------------------------------------------- queries
// Bytes per value of kinds 0..7; 0 for any other value (MRI_fvect included).
int mri_kind_bytes(int kind);
// 0 for null; else the highest axis (1..7) whose length exceeds 1, or 1.
int mri_dimensionality(const MRI_IMAGE *im);
// The name of a datum kind in messages: "byte", "short", "int", "float",
// "double", "complex", "rgb", "RGBA", "fvect"; "unknown" for other codes.
const char *mri_kind_name(int kind);
// True when the pixel array is in memory (not delayed, not purged).
inline bool mri_is_in_memory(const MRI_IMAGE *im) {
  return im != nullptr && im->data != nullptr;
}

// ---------------------------------------------------------------- names, aux
// The image's `name` becomes a private copy of the text (null or empty:
// no name). Nothing for a null image.
void mri_add_name(const char *str, MRI_IMAGE *im);
// The image's `fname` becomes a private copy of the text (null or empty:
// none); foffset and fondisk are left to the caller.
void mri_add_fname_delay(const char *str, MRI_IMAGE *im);
// Copies the seven spacings and origins, the name and a fresh copy of the
// comments from src to dst. Nothing when either is null.
void mri_copy_aux(MRI_IMAGE *dst, const MRI_IMAGE *src);

// ---------------------------------------------------------------- complex
// Magnitude of one complex value in single precision, never NaN or
// infinite (non-finite parts count as 0; an overflow gives 0).
float complex_abs(complex z);

// ---------------------------------------------------------------- release
// Deletes a purge file, frees fname, comments, name, the pixel array in
// memory and the record. Null is ignored.
void mri_free(MRI_IMAGE *im);
// Drops the pixel array (and any purge file); the record stays.
void mri_clear_data(MRI_IMAGE *im);
// Moves everything src owns into dst (dst's old contents are released);
// src keeps its record but owns nothing. Nothing when either is null.
void mri_move_guts(MRI_IMAGE *dst, MRI_IMAGE *src);

// ---------------------------------------------------------------- image arrays
// A growable list of image pointers. Slots num..nall-1 are null. Whether
// the array owns its images is the caller's choice: mri_imarr_destroy frees
// them, mri_imarr_free_container does not.
struct MRI_IMARR {
  int num;             // images held
  int nall;            // slots allocated
  MRI_IMAGE **imarr;   // the slots
};
using mri_imarr = MRI_IMARR;

// A new empty array with 32 zeroed slots (never null: ends the program when
// memory runs out).
MRI_IMARR *mri_imarr_new(void);
// Appends im (null allowed); a full array grows to (int)(nall*1.1 + 32).
void mri_imarr_add(MRI_IMARR *arr, MRI_IMAGE *im);
// Frees the images in slots 0..num-1, the slot array and the record.
void mri_imarr_destroy(MRI_IMARR *arr);
// Frees the slot array and the record, leaving the images alone.
void mri_imarr_free_container(MRI_IMARR *arr);
// Frees the images beyond the first n and sets num to n (n >= 0, n <= num).
void mri_imarr_truncate(MRI_IMARR *arr, int n);

#define INIT_IMARR(name) ((name) = mri_imarr_new())
#define ADDTO_IMARR(name, im) mri_imarr_add((name), (im))
#define IMARR_COUNT(name) ((name)->num)
#define IMARR_LASTIM(name) ((name)->imarr[(name)->num - 1])
#define IMARR_FIRSTIM(name) ((name)->imarr[0])
#define IMARR_SUBIM(name, i) ((name)->imarr[(i)])
#define IMARR_SUBIMAGE(name, i) ((name)->imarr[(i)])
#define FREE_IMARR(name) do { mri_imarr_free_container(name); (name) = nullptr; } while (0)
#define DESTROY_IMARR(name) do { mri_imarr_destroy(name); (name) = nullptr; } while (0)
#define TRUNCATE_IMARR(name, n) mri_imarr_truncate((name), (n))

