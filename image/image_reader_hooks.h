// Readers that the reader by file name reaches through pointers, because
// their code lives in a higher layer (datasets) or in modules that fill the
// pointers themselves (scanner formats, external filter programs, MPEG).
// A null pointer means "that reader is not present": the dispatch treats it
// as a reader that does not recognise the file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "image/mri_image.h"

// ---- datasets (installed by the dataset layer at start-up)
// All 2-D slices of every loaded sub-brick of the dataset `name`, in order
// (a new array the caller owns, possibly empty), or null when the name does
// not open as a dataset.
extern MRI_IMARR *(*mri_dataset_slices_hook)(const char *name);
// All sub-bricks of the dataset `name` stacked along the third axis as one
// new image with the grid's absolute spacings, or null when the dataset does
// not open, is not fully loaded or mixes datum kinds.
extern MRI_IMAGE *(*mri_dataset_volume_hook)(const char *name);
// Number of sub-bricks times the number of slices of the dataset `name`, or
// -1 when it does not open.
extern int (*mri_dataset_count_hook)(const char *name);

// Gaussian blurs of 2-D byte and rgb images (sigma in pixels), as new
// images, or null; used before shrinking images.
extern MRI_IMAGE *(*mri_byte_blur2D_hook)(float sigma, MRI_IMAGE *im);
extern MRI_IMAGE *(*mri_rgb_blur2D_hook)(float sigma, MRI_IMAGE *im);

// ---- scanner formats and external readers (filled by their own modules)
// 1 when the file carries the DICOM mark, else 0.
extern int (*mri_check_dicom_magic_hook)(const char *name);
// The images of a Siemens .ima file, or null.
extern MRI_IMARR *(*mri_read_siemens_hook)(const char *name);
// The image of a GE 4.x file, or null.
extern MRI_IMAGE *(*mri_read_ge4_hook)(const char *name);
// One image read through an external filter program, or null.
extern MRI_IMAGE *(*mri_read_stuff_hook)(const char *name);
// The frames of an MPEG file, or null; and their count (0 when unknown).
extern MRI_IMARR *(*mri_read_mpeg_hook)(const char *name);
extern int (*mri_imcount_mpeg_hook)(const char *name);
// GE Signa 5.x probe on the open file fp (any position): when the file is
// such an image (directly or inside a GE container) and passes its checks,
// returns 1 and sets *im to a new 16-bit image (spacings and scanner
// geometry set, pixels not read), *offset to the byte of the first pixel
// and *swap to 1 when the 16-bit values must be byte-reversed; else 0.
extern int (*mri_probe_ge5_hook)(FILE *fp, const char *name, MRI_IMAGE **im, int64_t *offset,
                                 int *swap);
