/*
 * Recognises one scanner image format, reads its geometry and loads its 16-bit pixels. The probe
 * checks the header, creates the image and reports where the pixels start and whether bytes are
 * reversed; the reader then loads and, if needed, swaps them. Geometry goes partly into the image
 * and partly into global variables shared with other readers. Slice direction and spacing need two
 * images, so a counter and the first slice position persist between calls, and mri_ge5_new_series
 * must run before a new series is read.
 */
#include "image/scanner_geometry.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "image/mri_swap.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Three letter pairs, for the row, column and slice directions, followed by a terminating zero.
char MRILIB_orients[8] = {0};
float MRILIB_xoff = 0.0f;
float MRILIB_yoff = 0.0f;
float MRILIB_zoff = 0.0f;
int use_MRILIB_xoff = 0;
int use_MRILIB_yoff = 0;
int use_MRILIB_zoff = 0;
float MRILIB_tr = 0.0f;
float MRILIB_slicespacing = 0.0f;
int use_MRILIB_slicespacing = 0;

// The DICOM reader writes the same record under its own names.
extern float MRILIB_x_offset __attribute__((alias("MRILIB_xoff")));
// An alias is a second name for the same storage, so a write through either name shows in both.
// The targets must be defined in this same source file.
extern float MRILIB_y_offset __attribute__((alias("MRILIB_yoff")));
extern float MRILIB_slice_offset __attribute__((alias("MRILIB_zoff")));
extern int MRILIB_x_offset_set __attribute__((alias("use_MRILIB_xoff")));
extern int MRILIB_y_offset_set __attribute__((alias("use_MRILIB_yoff")));
extern int MRILIB_slice_offset_set __attribute__((alias("use_MRILIB_zoff")));
extern float MRILIB_rep_time __attribute__((alias("MRILIB_tr")));

namespace {

int g_ge5_count = 0;      // images of the series whose geometry was read
float g_ge5_first_z = 0;  // slice coordinate of the first of them

constexpr uint32_t kMaxSide = 8192;

uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// Reads n 4-byte numbers at off, reversed when swap is set.
bool read_words(FILE *fp, int64_t off, uint32_t *out, int n, bool swap) {
  if (off < 0 || fseeko(fp, static_cast<off_t>(off), SEEK_SET) != 0) return false;
  if (std::fread(out, 4, static_cast<size_t>(n), fp) != static_cast<size_t>(n)) return false;
  if (swap)
    for (int i = 0; i < n; ++i) out[i] = swap32(out[i]);
  return true;
}

// Copying the bytes reinterprets the word as a float without breaking the aliasing rules.
float as_float(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

const char *pair_of(int code) {
  switch (code) {
    case 1: return "LR";
    case 2: return "PA";
    case 3: return "IS";
    case -1: return "RL";
    case -2: return "AP";
    case -3: return "SI";
    default: return nullptr;
  }
}

void set_pair(int at, int code) {
  const char *p = pair_of(code);
  // An unknown code clears both letters, so a stale pair does not survive.
  MRILIB_orients[at] = p ? p[0] : '\0';
  MRILIB_orients[at + 1] = p ? p[1] : '\0';
}

// Steps 7 to 14 of the header geometry: spacings, orientation, offsets,
// repetition time.
void read_geometry(FILE *fp, int64_t base, bool swap, MRI_IMAGE *im) {
  uint32_t hw;
  // The word at base + 148 is a further offset, also relative to base. Any failed read here just
  // ends the geometry step; the image stays usable and whatever was already stored is kept.
  if (!read_words(fp, base + 148, &hw, 1, swap)) return;
  const int32_t h = static_cast<int32_t>(hw);
  if (h <= 0) return;
  const int64_t hb = base + h;
  uint32_t w[9];
  if (!read_words(fp, hb + 26, w, 1, swap)) return;
  const float thick = as_float(w[0]);
  if (!read_words(fp, hb + 50, w, 2, swap)) return;
  const float pw = as_float(w[0]), ph = as_float(w[1]);
  // The spacings are stored together or not at all, so one unusable value leaves all of them as
  // mri_new set them.
  if (thick > 0.01f && pw > 0.01f && ph > 0.01f) {
    im->dx = pw;
    im->dy = ph;
    im->dz = thick;
    im->dw = 1.0f;
  }
  if (!read_words(fp, hb + 154, w, 9, swap)) return;
  float tl[4], tr[4], br[4];  // components 1..3
  for (int c = 0; c < 3; ++c) {
    tl[c + 1] = as_float(w[c]);
    tr[c + 1] = as_float(w[3 + c]);
    br[c + 1] = as_float(w[6 + c]);
  }
  // Picks the scanner axis along which the top edge (tl to tr) changes most as k, and likewise the
  // right edge (tr to br) as l. The strict comparison keeps the lower axis on a tie.
  int k = 1, l = 1;
  for (int c = 2; c <= 3; ++c) {
    if (std::fabs(tr[c] - tl[c]) > std::fabs(tr[k] - tl[k])) k = c;
    if (std::fabs(br[c] - tr[c]) > std::fabs(br[l] - tr[l])) l = c;
  }
  // The sign records direction: if axis 1 runs from -120 to 120 along the row, xcode is 1 and the
  // letters are LR.
  const int xcode = (tl[k] <= tr[k]) ? k : -k;
  const int ycode = (tr[l] <= br[l]) ? l : -l;
  set_pair(0, xcode);
  set_pair(2, ycode);
  MRILIB_orients[6] = '\0';
  // Two in-plane edges along one scanner axis leave no slice axis: the
  // slice letters and offsets are then left as they are.
  if (k != l) {
    // The axis numbers 1, 2 and 3 sum to 6, so this is the one not used in the plane: k = 1 and l
    // = 2 leave 3.
    const int m = 6 - k - l;
    im->zo = tl[m];
    if (g_ge5_count == 0) {
      g_ge5_first_z = tl[m];
      // One image cannot show which way the slices run, so the positive direction is assumed until
      // the second image settles it.
      const char *prov = (k + l == 3) ? "IS" : (k + l == 4) ? "PA" : (k + l == 5) ? "LR" : nullptr;
      MRILIB_orients[4] = prov ? prov[0] : '\0';
      MRILIB_orients[5] = prov ? prov[1] : '\0';
    } else if (g_ge5_count == 1) {
      const float d = tl[m] - g_ge5_first_z;
      const int zcode = (d >= 0) ? m : -m;
      // A slice spacing that is already set takes precedence, and two images at the same position
      // give no spacing at all.
      if (use_MRILIB_slicespacing == 0 && d != 0.0f) {
        use_MRILIB_slicespacing = 1;
        MRILIB_slicespacing = std::fabs(d);
      }
      set_pair(4, zcode);
      use_MRILIB_zoff = 1;
      MRILIB_zoff = (zcode > 0) ? -g_ge5_first_z : g_ge5_first_z;
      const double nx = im->nx, ny = im->ny;
      // Moves from the image's edge to the centre of the first pixel, half a pixel in. With nx =
      // 256, tl = -120 and tr = 120 the result is -120 + 0.5*240/256 = -119.53125.
      float xo = static_cast<float>(((nx - 0.5) * tl[k] + 0.5 * tr[k]) / nx);
      float yo = static_cast<float>(((ny - 0.5) * tl[l] + 0.5 * br[l]) / ny);
      MRILIB_xoff = (xcode > 0) ? -xo : xo;
      MRILIB_yoff = (ycode > 0) ? -yo : yo;
      // The offset is marked usable only if the row axis coordinate stays constant down the right
      // edge, within a hundredth of a pixel; a plane tilted in itself fails this.
      use_MRILIB_xoff = std::fabs(tr[k] - br[k]) < 0.01f * pw ? 1 : 0;
      use_MRILIB_yoff = std::fabs(tl[l] - tr[l]) < 0.01f * ph ? 1 : 0;
    }
    ++g_ge5_count;
  }
  // The first positive repetition time is kept. The stored integer is scaled by a millionth, so
  // 2000000 becomes 2.0.
  if (!(MRILIB_tr > 0.0f)) {
    uint32_t t;
    if (read_words(fp, hb + 194, &t, 1, swap)) {
      const float sec = static_cast<float>(static_cast<int32_t>(t) * 0.000001);
      im->dt = sec;
      MRILIB_tr = sec;
    }
  }
}

}  // namespace

// Resets the slice tracking alone; the MRILIB_ variables keep their values.
void mri_ge5_new_series(void) {
  g_ge5_count = 0;
  g_ge5_first_z = 0.0f;
}

int mri_probe_ge5(FILE *fp, const char *name, MRI_IMAGE **im, int64_t *offset, int *swap_out) {
  ENTRY("mri_probe_ge5");
  (void)name;
  if (fp == nullptr || im == nullptr) RETURN(0);
  *im = nullptr;
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) RETURN(0);
  const int64_t file_size = static_cast<int64_t>(st.st_size);
  char magic[4];
  std::rewind(fp);
  if (std::fread(magic, 1, 4, fp) != 4) RETURN(0);
  int64_t base = 0;
  if (std::memcmp(magic, "GEMS", 4) == 0) {
    std::vector<char> head(4096);
    std::rewind(fp);
    const size_t n = std::fread(head.data(), 1, head.size(), fp);
    if (n >= 9) {
      // The inner header may sit behind a wrapper, so its mark is searched for in the first 4096
      // bytes. All later offsets count from where it was found.
      for (size_t p = 4; p + 5 <= n; ++p) {
        if (std::memcmp(head.data() + p, "IMGF", 4) == 0) {
          base = static_cast<int64_t>(p);
          std::memcpy(magic, head.data() + p, 4);
          break;
        }
      }
    }
  }
  if (std::memcmp(magic, "IMGF", 4) != 0) RETURN(0);
  uint32_t w[5];
  if (!read_words(fp, base + 4, w, 5, false)) RETURN(0);
  // The width reveals the byte order. A width of 256 read in the wrong order appears as 65536, and
  // any valid width reversed is at least that large, well above the limit.
  const bool swap = w[1] > kMaxSide;
  if (swap)
    for (uint32_t &v : w) v = swap32(v);
  const int64_t doff = base + static_cast<int32_t>(w[0]);
  const uint32_t nx = w[1], ny = w[2];
  // Bad sizes or a pixel offset outside the file are rejected before the image is allocated, so a
  // zero return leaves nothing to free.
  if (nx > kMaxSide || ny > kMaxSide || nx < 1 || ny < 1 || doff < 0 || doff >= file_size || w[3] != 16 ||
      w[4] != 1)
    RETURN(0);
  MRI_IMAGE *out = mri_new(static_cast<int>(nx), static_cast<int>(ny), MRI_short);
  read_geometry(fp, base, swap, out);
  *im = out;
  if (offset != nullptr) *offset = doff;
  if (swap_out != nullptr) *swap_out = swap ? 1 : 0;
  RETURN(1);
}

MRI_IMAGE *mri_read_ge5(const char *fname) {
  ENTRY("mri_read_ge5");
  if (fname == nullptr || *fname == '\0') RETURN(nullptr);
  FILE *fp = std::fopen(fname, "rb");
  if (fp == nullptr) RETURN(nullptr);
  MRI_IMAGE *im = nullptr;
  int64_t doff = 0;
  int swap = 0;
  if (mri_probe_ge5(fp, fname, &im, &doff, &swap) == 0) {
    std::fclose(fp);
    RETURN(nullptr);
  }
  const size_t npix = static_cast<size_t>(im->nx) * static_cast<size_t>(im->ny);
  // The probe has moved the file position, so the read seeks to the pixel start itself. Two bytes
  // per pixel matches the MRI_short image the probe creates.
  const bool ok = fseeko(fp, static_cast<off_t>(doff), SEEK_SET) == 0 &&
                  std::fread(mri_data_pointer(im), 2, npix, fp) == npix;
  std::fclose(fp);
  if (!ok) {
    ERROR_message("mri_read_ge5: file %s is too short for its %d x %d image", fname, im->nx, im->ny);
    mri_free(im);
    RETURN(nullptr);
  }
  // The geometry words were already reversed while being read; the pixels arrive raw and are put
  // in order here.
  if (swap) {
    mri_swapbytes(im);
    im->was_swapped = 1;
  }
  mri_add_name(fname, im);
  RETURN(im);
}
