// Reading the images of several files and bringing every image to one
// common size.
#pragma once

#include "image/mri_image.h"

// The images of all files, file after file, each brought to the target
// size: `width` by |`height`|, or the size of the first image read when
// `width` < 0.  An image that has the target size already is kept as it
// is; any other is resized (bicubic, mri_resize) into a new image, after a
// Gaussian blur of width 0.3456789/f when it shrinks by a factor f < 0.95
// (byte and rgb images, when the blur upcalls are installed; other kinds are
// resized unblurred).  With `height` < 0 the aspect ratio is kept: the
// image is resized to fit inside the target and centred on a fill of the
// low 8 bits of `pad` (the extra row or column, if any, at the top or
// right).  A new array the caller owns with its images; null when nfile <
// 1, when a target side is below 1, or when a file yields no images (after
// "cannot read images from file NAME"; nothing read is kept).
MRI_IMARR *mri_read_resamp_many_files(int nfile, char *const *fnames, int width, int height, int pad);
