// Datasets named where an image file is expected: the readers that the
// image layer's reader by file name reaches through its upcalls.
#pragma once

#include "image/mri_image.h"

// The 2-D slices of every loaded sub-brick of a dataset, in order (a new
// array, possibly empty); null when the name does not open as a dataset.
MRI_IMARR *THD_dataset_image_slices(const char *name);

// All sub-bricks stacked along z as one new image with the grid's absolute
// spacings; null when the dataset does not open, is not fully loaded or
// mixes datum kinds.
MRI_IMAGE *THD_dataset_image_volume(const char *name);

// Sub-bricks times slices, or -1 when the name does not open.
int THD_dataset_image_count(const char *name);

// Installs the image layer's upcalls (image/upcalls.h) that this layer
// answers: the three routines above and the byte and rgb 2-D blurs; and the
// numeric layer's statistic conversions (numeric/upcalls.h).
// Idempotent; the program start-up calls it.
void THD_install_image_reader_hooks(void);
