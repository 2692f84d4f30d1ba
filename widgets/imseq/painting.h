// The painting effect: colours perturbed by smooth noise and smeared along
// a flow field that follows the image's edges, then sharpened.  Internal to
// the viewer.
#pragma once

#include "image/mri_image.h"
#include "widgets/imseq/imseq.h"

// Strength used by the next ISQ_vg_paint (the viewer's VG factor).
void ISQ_set_vg_strength(float f);
// A new rgb painting of the image, or null for no image or one without any
// brightness variation (the caller then keeps its image).  The image passed
// in is not changed.  The noise comes from a private generator started
// with a fixed seed at each call, so one image always paints the same way.
MRI_IMAGE *ISQ_vg_paint(KDX_imseq *seq, MRI_IMAGE *im);
