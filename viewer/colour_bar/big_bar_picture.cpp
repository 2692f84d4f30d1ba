/*
 * Paints a colour map as 256 one-colour rows, resamples them to the bar's height, and tells
 * whether a map differs from the one last painted. The key holds copied colours, and a comparison
 * builds a fresh key from the map to set against them.
 */
#include "viewer/colour_bar/big_bar_picture.h"

#include <algorithm>

#include "image/mri_warp2D.h"

int PLIV_BigBarRowColour(int row, int n) {
  // In single precision, as i * (n / 256).
  const float step = static_cast<float>(n) * (1.0f / PLIV_BIG_BAR_ROWS);
  // With n = 4, row 63 gives colour 3 and row 64 colour 2.
  const int c = n - 1 - static_cast<int>(static_cast<float>(row) * step);
  // For n = 0 the upper bound becomes 0, since std::clamp needs ordered bounds.
  return std::clamp(c, 0, std::max(n - 1, 0));
}

MRI_IMAGE *PLIV_BigBarImage(const PLIV_COLOR_MAP *CM) {
  if (CM == nullptr || CM->M == nullptr || CM->N_Col < 1 || CM->N_Comp < 3) return nullptr;
  MRI_IMAGE *im = mri_new(PLIV_BIG_BAR_WIDTH, PLIV_BIG_BAR_ROWS, MRI_rgb);
  if (im == nullptr) return nullptr;
  unsigned char *rgb = MRI_RGB_PTR(im);
  for (int i = 0; i < PLIV_BIG_BAR_ROWS; ++i) {
    const float *col = CM->M[PLIV_BigBarRowColour(i, CM->N_Col)];
    unsigned char px[3] = {128, 128, 128};
    // One component at or above zero is enough; negative ones beside it clamp to 0.
    if (col[0] >= 0 || col[1] >= 0 || col[2] >= 0)
      for (int k = 0; k < 3; ++k) px[k] = static_cast<unsigned char>(std::clamp(col[k], 0.0f, 1.0f) * 255.0f);
    for (int x = 0; x < PLIV_BIG_BAR_WIDTH; ++x) std::copy(px, px + 3, rgb + 3 * (i * PLIV_BIG_BAR_WIDTH + x));
  }
  MRI_IMAGE *sized = mri_resize(im, PLIV_BIG_BAR_WIDTH, PLIV_BIG_BAR_HEIGHT);
  mri_free(im);
  return sized;
}

PLIV_BigBarKey PLIV_BigBarKeyOf(const PLIV_COLOR_MAP *CM) {
  PLIV_BigBarKey key;
  if (CM == nullptr) return key;
  key.map = CM;
  if (CM->M != nullptr)
    for (int i = 0; i < CM->N_Col; ++i) key.colours.insert(key.colours.end(), CM->M[i], CM->M[i] + CM->N_Comp);
  return key;
}

bool PLIV_BigBarKeySame(const PLIV_BigBarKey &key, const PLIV_COLOR_MAP *CM) {
  if (CM == nullptr || key.map != CM) return false;
  const PLIV_BigBarKey now = PLIV_BigBarKeyOf(CM);
  return now.colours == key.colours;
}
