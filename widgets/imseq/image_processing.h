// Turning a fetched image into what the viewer shows: a short image on the
// grey ramp (negative values are overlay colours) or an rgb image, after the
// caller's transforms, the display filters, the grey scaling of the range
// mode, the automask, contrast inversion, zero colour and the display
// orientation.  Internal to the viewer.
#pragma once

#include "image/mri_image.h"
#include "widgets/imseq/imseq.h"

// Flag bits of ISQ_process_mri.
#define ISQ_SKIP_TRANSFORM0D 1
#define ISQ_SKIP_TRANSFORM2D 2
#define ISQ_SKIP_FILTERS 4

// A new short or rgb image for display of image number n, or null for a
// null image or a viewer that is not alive.  The image passed in stays the
// caller's.  Sets the viewer's range fields (clip_bot/clip_top, the range
// label, the plain-path scale and level), the statistics entry of n, the
// automask image and the float copy when one was asked for.
MRI_IMAGE *ISQ_process_mri(int n, KDX_imseq *seq, MRI_IMAGE *im, int flags);
// Fills the statistics entry of image n (or adds a series image whose entry
// is already filled to the group histogram).  Nothing for rgb images, a
// number out of range or a viewer that is not alive.
void ISQ_statify_one(KDX_imseq *seq, int n, MRI_IMAGE *im);
// The interpolated 2% and 98% points of a 500-bin histogram over
// [bottom, top].
void ISQ_perpoints(float bottom, float top, const int hist[500], float *per02, float *per98);
// Applies a float transform (ndim 0: ISQ_transform0d, 2: ISQ_transform2d)
// to an rgb or rgba image in place through its brightness.
void mri_rgb_transform_nD(MRI_IMAGE *im, int ndim, void *func);
// The grey scale of a range [lo, hi] for G grey levels.
float ISQ_range_scale(int grey_levels, float lo, float hi);
