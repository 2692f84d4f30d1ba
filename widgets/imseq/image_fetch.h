// Fetching images from the caller (crop window, slab projection, the two
// images of the checkerboard, wiper and mix modes) and building the X image
// of the current image with its overlay, vector plot, label and painting.
// Internal to the viewer.
#pragma once

#include "image/mri_image.h"
#include "widgets/imseq/imseq.h"

// Montage slots of the viewer's montage array.
enum {
  ISQ_MONT_COLS = 0,
  ISQ_MONT_ROWS = 1,
  ISQ_MONT_SKIP = 2,
  ISQ_MONT_GAP = 3,
  ISQ_MONT_GAP_COLOUR = 4,
  ISQ_MONT_PREV = 5,  // five slots: the first five at the last build
  ISQ_MONT_WRAP = 10,
  ISQ_MONT_TYPE = 11,
};

// Image n from the caller (request 401), non-finite values zeroed, cut to
// the crop window and projected over the slab; null when the caller has
// none.  The caller of this routine frees the result.
MRI_IMAGE *ISQ_getimage(int n, KDX_imseq *seq);
// The same for any request code; every fetched image is cropped with
// ISQ_apply_crop.
MRI_IMAGE *ISQ_get_improj(int n, KDX_imseq *seq, int request);
MRI_IMAGE *ISQ_getulay(int n, KDX_imseq *seq);
MRI_IMAGE *ISQ_getolay(int n, KDX_imseq *seq);
// The cut copy, or null when nothing was cut (the caller keeps its image).
// An image of another size than the crop window was set for turns cropping
// off.
MRI_IMAGE *ISQ_apply_crop(MRI_IMAGE *im, KDX_imseq *seq);
// The blended image of the two-image modes (processed), or null.
MRI_IMAGE *ISQ_getchecked(int n, KDX_imseq *seq);
// Frees the X images made of the shown image and its vector plot.
void ISQ_drop_ximages(KDX_imseq *seq);
// Rebuilds the X image of what is shown (a montage when more than one
// tile is asked for).
void ISQ_make_image(KDX_imseq *seq);
// The image to put on screen made from the cached display image: the
// overlay blended in, the painting effect applied; then the X image.
void ISQ_finish_ximage(KDX_imseq *seq);
// The overlay image flipped into display orientation and masked by the
// automask, or null (after a message for a kind that cannot be shown).
MRI_IMAGE *ISQ_flipped_overlay(KDX_imseq *seq, MRI_IMAGE *v);
// Whether the overlay, plot and label are drawn now.
bool ISQ_overlays_shown(const KDX_imseq *seq);
