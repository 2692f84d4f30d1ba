// Siemens mosaics: the scanner's ASCII protocol block in the private
// element (0029,1020), parsed into slice positions and counts; the test
// whether an image is a usable mosaic and its tile layout; cutting the
// mosaic pixels into one image per slice; the slice-axis direction.
#pragma once
#include <cstdio>

#include "image/mri_image.h"

// Facts from the protocol text and the tile layout (caller-owned).
typedef struct {
  int good;                 // 1 when at least one slice position was parsed
  int have_data[3];         // per axis (sag, cor, tra): slices 0 and 1 gave a value
  int mos_ix;               // tiles per mosaic side
  int mos_nx, mos_ny;       // columns and rows of one tile
  int mos_nslice;           // slices (set by the caller first; the reader sets 1)
  float slice_xyz[256][3];  // dSag, dCor, dTra per slice; -9999.9 where absent
  unsigned int ImageNumbSag, ImageNumbTra, ImageNumbCor;
} Siemens_extra_info;

// The Siemens text kept by the DICOM reader from its last read (owned by
// the reader; freed at its next read).
extern char *str_sexinfo;

// A new NUL-terminated buffer (caller frees) of the nbytes at the absolute
// offset of fp, NUL bytes made blanks.  nbytes is limited to what the file
// holds past offset.  Null when nbytes <= 0, nothing could be read or memory
// ran out.
char *read_file_bytes_as_text(FILE *fp, long offset, long nbytes);

// Decides whether the file is a usable Siemens mosaic of an imx by imy
// image with nz frames.  1: yes (tile layout and positions in mi); 0: not
// a mosaic; -1: bad arguments, or a mosaic that also has several frames.
// *str (passed null) receives the Siemens text whenever it was read; the
// caller owns it.
int process_siemens_mosaic(Siemens_extra_info *mi, char **str, char **posns, const char *fname, int assume_mosaic,
                           int imx, int imy, int nz);

// Parses the protocol text str into mi.  1 when mi is null or a 3-D
// acquisition's slice count cannot be read, else 0 (see mi->good).
int get_siemens_extra_info(char *str, Siemens_extra_info *mi, char **posns);

// Reads the mosaic pixels at the position of fp and appends mos_nslice
// images to imar (with spacings and dt where positive); *flip_slices says
// whether the tiles were taken in reverse order.  0 on success, 1 on
// failure (not a mosaic, no memory, or the file ended inside the pixels;
// no images appended then).
int read_mosaic_data(FILE *fp, MRI_IMARR *imar, int *flip_slices, Siemens_extra_info *mi, int datum, int bpp, int kor,
                     int swap, float dx, float dy, float dz, float dt);

// As read_mosaic_data; `available` is the byte count of the pixel data
// (negative: unknown) and a mosaic that needs more fails with a message
// naming fname.
int read_mosaic_data_checked(FILE *fp, MRI_IMARR *imar, int *flip_slices, Siemens_extra_info *mi, int datum, int bpp,
                             int kor, int swap, float dx, float dy, float dz, float dt, long long available,
                             const char *fname);

// 1 when the tiles lie in reverse slice order along the axis |kor|.
int flip_slices_mosaic(Siemens_extra_info *mi, int kor);

// Slice-axis direction from slices 0 and 1: may negate *kor, fills letters
// 4-5 of orients when empty, and sets *zoff.  0 on success, 1 on error.
int apply_z_orient(Siemens_extra_info *mi, char *orients, int *kor, float *zoff);

// str_sexinfo, or null.
const char *mri_dicom_siemens_text(void);

// Trims a Siemens text to its "### ASCCONV BEGIN" ... "### ASCCONV END"
// block (replacing *str by a new buffer).  0 on success or when the
// markers are missing (text left as it is), -1 when memory ran out.
// With verb above 3 the marker offsets and the new size go to standard error.
int dicom_siemens_trim_protocol(char **str, int verb = 0);
