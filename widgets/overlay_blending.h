// Combining a grey or colour underlay with a colour overlay for display,
// turning short index images into colours, overlay masks and the automask.
//
// A short value v >= 0 is an image palette index of the display context, a
// negative value -k overlay colour k.  Results are new images owned by the
// caller (mri_free); inputs are never changed.
#pragma once

#include "image/mri_image.h"
#include "widgets/display_context.h"

// A new rgb image of a short image's colours (all_overlay: every value
// k >= 1 is overlay colour k, others black), or null.
MRI_IMAGE *ISQ_short_to_rgb(KDX_DC *dc, int all_overlay, MRI_IMAGE *im);
// The underlay with the overlay blended in at the opacity (above 1 counts
// as 1), or null: null inputs, opacity <= 0, different pixel counts or
// kinds that cannot be blended.
MRI_IMAGE *ISQ_overlay(KDX_DC *dc, MRI_IMAGE *underlay, MRI_IMAGE *overlay, float opacity);
// The same for an rgba underlay; the result is rgba.
MRI_IMAGE *ISQ_overlay_rgba(KDX_DC *dc, MRI_IMAGE *underlay, MRI_IMAGE *overlay, float opacity);
// A byte image: 1 where the overlay has something, 0 elsewhere; null for
// other kinds.
MRI_IMAGE *ISQ_binarize_overlay(MRI_IMAGE *overlay);
// Zeroes, in place, every pixel of the image whose mask byte is 0.
void ISQ_apply_automask(MRI_IMAGE *mask, MRI_IMAGE *im);
