// Delayed image input: image records that know where their pixels lie in a
// file and read them the first time anything touches the pixel array
// (mri_data_pointer and the routines built on it call mri_input_delay).
// Freeing a delayed image never reads it.
#pragma once

#include "image/mri_image.h"

// The images of a "3D" raw specification (see mri_read_3D.h) as a new
// array of nz delayed records (fname = the data file or ALLZERO, foffset =
// the first byte of each image, fondisk = MRI_DELAYED, plus
// MRI_SWAP_AFTER_READ for "3Ds"); nothing is read. Named with the file
// name when nz is 1, else "FILE#i". Null for a malformed specification
// (silent) and after a message when the file cannot be opened, is too
// short, or places an image beyond the 4 GiB offset limit.
MRI_IMARR *mri_read_3D_delay(const char *spec);

// Loads the pixels of a delayed image (zero-filled first; a file that has
// become too short is reported and leaves the rest 0); nothing for other
// images. When the file cannot be opened the image stays delayed (after a
// message) and a later access tries again.
void mri_input_delay(MRI_IMAGE *im);

// Makes a loaded image that came from a delayed record delayed again,
// dropping its pixels; the next access reads them again. Nothing for
// images without an input file, still-delayed or purged images.
void mri_purge_delay(MRI_IMAGE *im);

// Images of a file by name, with delayed reading for "3D" specifications:
// "3A" specifications, DICOM files (by their mark), ".hdr", ".ima" and
// MPEG files by name, then DICOM (unless ORNU_TRY_DICOM_LAST is yes) and
// the generic reader. A new array or null.
MRI_IMARR *mri_read_file_delay(const char *fname);
