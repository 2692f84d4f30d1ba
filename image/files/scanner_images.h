// Image files of older scanner formats: GE 4.x slices, Siemens ".ima"
// mosaics, and the DICOM mark test used to send files to the DICOM reader.
#pragma once

#include "image/mri_image.h"

// A GE 4.x file as a new 256 x 256 short image (z origin from the image
// location, dt from the repetition time in ms, spacings from the field of
// view and scan matrix when those are plausible), named with the file
// name; null when the file is not such a file or cannot be read.
MRI_IMAGE *mri_read_ge4(const char *filename);

// 1 when the file carries "DICM" at byte offset 128, else 0 (a file that
// cannot be opened is reported and counts as 0).
int check_dicom_magic_num(const char *fname);

// A Siemens ".ima" file (a 6,144-byte header and a square mosaic of k x k
// tiles of N x N 16-bit values) as a new array of the tiles up to the last
// one holding a non-zero value, each named "FILE#v:j" (tile column, row),
// with dx, dy, dz from the header. Sets MRILIB_orients, MRILIB_zoff and
// use_MRILIB_zoff. With ORNU_SIEMENS_INTERLEAVE yes and 3 or more images,
// interleaved acquisition order is turned into spatial order. Null when
// the file is missing, its size fits no mosaic, or every tile is empty
// (silent), or when it cannot be opened or read (reported).
MRI_IMARR *mri_read_siemens(const char *hname);
