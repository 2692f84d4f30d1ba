// The scanner geometry record: orientation letters, grid offsets, slice
// spacing and repetition time left by the scanner-format image readers
// (GE Signa 5.x, Siemens, ANALYZE, DICOM) for their callers. Process-wide,
// zero at start; no locking (images are read from one thread).
//
// Also the GE Signa 5.x image reader: a plain file beginning with "IMGF",
// or a container beginning with "GEMS" that holds "IMGF" within its first
// 4096 bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "image/mri_image.h"

// Orientation code: characters 0-1 the image x axis, 2-3 the y axis, 4-5
// the slice axis ("LR", "RL", "PA", "AP", "IS", "SI"), 6 NUL; empty while
// unset. The DICOM reader's names for the same storage are MRILIB_x_offset
// (= MRILIB_xoff), MRILIB_y_offset, MRILIB_slice_offset (= MRILIB_zoff),
// their *_set flags and MRILIB_rep_time (= MRILIB_tr).
extern char MRILIB_orients[8];
extern float MRILIB_xoff, MRILIB_yoff, MRILIB_zoff;
extern int use_MRILIB_xoff, use_MRILIB_yoff, use_MRILIB_zoff;
extern float MRILIB_tr;  // seconds; 0 while unknown
extern float MRILIB_slicespacing;
extern int use_MRILIB_slicespacing;

// Forgets the GE Signa 5.x series state (the count of images whose geometry
// was read and the first slice position), so that the next image starts a
// new series; the record itself is left alone.
void mri_ge5_new_series(void);

// The GE Signa 5.x probe of the reader by name, on the open file fp (any
// position; name only for messages). When the file is such an image and
// passes its checks: returns 1, *im is a new short image without pixels
// read (spacings, z origin and dt from the header), *offset the byte of the
// first pixel and *swap 1 when the 16-bit values must be byte-reversed; the
// record above is updated from the first two images of a series. Else 0
// and *im null: the file is not of this format.
int mri_probe_ge5(FILE *fp, const char *name, MRI_IMAGE **im, int64_t *offset, int *swap);

// A GE Signa 5.x file as a new short image named with the file name
// (pixels byte-reversed and was_swapped set when the file is of the other
// byte order); null when it is not such a file, or after a message when
// its pixel data are cut short.
MRI_IMAGE *mri_read_ge5(const char *fname);
