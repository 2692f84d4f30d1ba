// The picture of the large X11 colour bar that controllers built for
// snapshots show in place of the GL bar: the map as horizontal bands, its
// last colour at the top, and the key that tells when a map has changed.
#pragma once

#include <vector>

#include "image/mri_image.h"
#include "surface/colour/colour_map_record.h"

// Sizes of the bar's picture before and after resampling.
#define PLIV_BIG_BAR_WIDTH 20
#define PLIV_BIG_BAR_ROWS 256
#define PLIV_BIG_BAR_HEIGHT 300

// The colour of picture row i (0 at the top) of the 256-row picture of a
// map of n colours: n - 1 - trunc(i * n / 256), within 0..n-1.
int PLIV_BigBarRowColour(int row, int n);

// A new rgb image of PLIV_BIG_BAR_WIDTH x PLIV_BIG_BAR_HEIGHT pixels: 256
// rows of bands (each row all of one colour, components times 255
// truncated; grey 128 for a colour whose components are all negative)
// resampled to the bar's height.  Null for a null map or one without
// colours.  The caller frees it with mri_free.
MRI_IMAGE *PLIV_BigBarImage(const PLIV_COLOR_MAP *CM);

// What the bar last painted: the map and a copy of its colours, so that a
// map flipped or rotated in place is painted again.
struct PLIV_BigBarKey {
  const PLIV_COLOR_MAP *map = nullptr;
  std::vector<float> colours;
};
// The key of CM as it is now (an empty key for null).
PLIV_BigBarKey PLIV_BigBarKeyOf(const PLIV_COLOR_MAP *CM);
// Whether CM is the painted map with the same colours.
bool PLIV_BigBarKeySame(const PLIV_BigBarKey &key, const PLIV_COLOR_MAP *CM);
