// In-place scaling and image equality.
#pragma once

#include "image/mri_image.h"

// Multiplies every value by fac in place (fac 0 or 1: nothing); rgba and
// float-vector images are unchanged. Integer results saturate.
void mri_scale_inplace(float fac, MRI_IMAGE *im);
// 1 when both have the same kind, value count and pixel bytes (or are the
// same record); else 0.
int mri_equal(MRI_IMAGE *a, MRI_IMAGE *b);
