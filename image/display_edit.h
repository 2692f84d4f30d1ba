// Preparing an image for display: absolute values, an optional cut of the
// weak values with a stretch of the rest, and an optional power.
#pragma once

#include "image/mri_image.h"

// A new float image (owned by the caller) made from im.  With 0 < cut < 1
// the values become |v|, those below c (cut times the mean of the values
// above cut times the largest magnitude t) become 0 and the rest are
// stretched so that c maps to 0 and t keeps its value; an expo other than
// 0 and 1 then raises every |v| to expo.  With cut 0 and expo 0 or 1 the
// result is the plain float copy.  An all-zero image stays all zero.
MRI_IMAGE *mri_edit_image(MRI_IMAGE *im, float cut, float expo);
