// Images read by file name: the dispatcher that picks a reader from the
// name and the content (raw specifications, datasets, DICOM, ANALYZE,
// scanner files, header image formats, pictures, text tables).
//
// Datasets are read through the image layer's upcalls (image/upcalls.h),
// which the dataset layer installs.
#pragma once

#include "image/mri_image.h"

// All images of the file, as a new array the caller owns with its images
// (an empty array for a dataset none of whose sub-bricks loaded), or null
// when no reader accepts the file (the readers print their own messages).
// Images without an input file name get the caller's name in `fname`.
MRI_IMARR *mri_read_file(const char *fname);

// One image read by the generic reader (pictures, datasets as one stacked
// image, fixed-size raw files, the "MRI"/"MR<n>"/P5 headers, text tables,
// PPM), as a new image the caller owns; null on a null or empty name
// silently, else null after a message naming the file.
MRI_IMAGE *mri_read(const char *fname);

// The single image of a file that holds exactly one (a new image the
// caller owns); null, with everything read freed and no message of its own,
// when the file holds none or several.
MRI_IMAGE *mri_read_just_one(const char *fname);
