// Counting the images of a file without reading its pixels, and reading
// the images of several files, or of one file, padded to a "nice" size.
#pragma once

#include "image/mri_image.h"

// The number of 2-D images the file holds, by one rule per format
// (datasets, raw specifications, ANALYZE, Siemens mosaics, MPEG, DICOM);
// 0 for a null name or a malformed raw specification, 1 when no rule
// applies.
int mri_imcount(const char *fname);

// The images of all files, file after file, as a new array the caller owns
// with its images; null when nfile < 1 or when a file yields no images
// (after "cannot read images from file NAME"; nothing read is kept).
MRI_IMARR *mri_read_many_files(int nfile, char *const *fnames);

// The single image of the file padded by mri_nsize (a new image the caller
// owns, named as the image read); null when the file holds none or several
// images, or mri_nsize refuses the image.  Everything read is freed.
MRI_IMAGE *mri_read_nsize(const char *fname);

// mri_read_many_files with every image padded by mri_nsize; a new array
// the caller owns; null when the read fails.  Images mri_nsize refuses are
// left out, after its message.
MRI_IMARR *mri_read_many_nsize(int nfile, char *const *fnames);
