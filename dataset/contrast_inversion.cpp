/*
 * Swaps bright and dark inside a mask by working on a float copy and writing the result back in
 * the image's own kind. The mask, the percentile cut and the inversion all use that copy, so the
 * image itself stays untouched until the final switch and every early return leaves it as it was.
 */
#include "dataset/contrast_inversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dataset/volume/automask.h"
#include "image/mri_to_float.h"
#include "numeric/sort.h"
#include "runtime/messages.h"

namespace {

void warn_unknown_kind(int kind) {
  WARNING_message("unknown image type %s in mri_invertcontrast_inplace()",
                  kind >= 0 && kind <= MRI_rgba ? mri_kind_name(kind) : "unknown");
}

}  // namespace

void mri_invertcontrast_inplace(MRI_IMAGE *im, float uperc, const uint8_t *mask) {
  if (im == nullptr || im->ny == 1) return;
  // a kind code no image routine knows would end the program in the float copy
  if (im->kind < 0 || im->kind > MRI_fvect) {
    warn_unknown_kind(im->kind);
    return;
  }
  uperc = std::clamp(uperc, 90.0f, 100.0f);
  MRI_IMAGE *fim = mri_to_float(im);
  if (fim == nullptr) return;
  uint8_t *own = nullptr;
  // own holds only a mask made here, so freeing it never touches the caller's. If no mask results,
  // vals stays empty and the count test returns before mask is read again.
  if (mask == nullptr) mask = own = mri_automask_image(fim);
  float *f = mri_float_ptr(fim);
  const int64_t nvox = fim->nvox;
  std::vector<float> vals;
  if (mask != nullptr)
    for (int64_t k = 0; k < nvox; ++k)
      if (mask[k]) vals.push_back(f[k]);
  const int n = (int)vals.size();
  if (n < 100) {
    std::free(own);
    mri_free(fim);
    return;
  }
  qsort_float(n, vals.data());
  // With 200 masked values, 95 percent picks index 190; 100 percent would give 200, one past the
  // end, and is held to 199.
  const int p = std::min((int)std::nearbyint(uperc * n * 0.01f), n - 1);
  const float cut = vals[p];
  for (int64_t k = 0; k < nvox; ++k) {
    if (!mask[k] || f[k] <= 0.0f) {
      f[k] = 0.0f;
    } else {
      // With a cut of 800, 300 becomes 500 and 900 becomes 0.
      f[k] = std::max(cut - f[k], 0.0f);
    }
  }
  switch (im->kind) {
    case MRI_short: {
      int16_t *s = mri_short_ptr(im);
      for (int64_t k = 0; k < nvox; ++k) s[k] = (int16_t)std::lround(std::clamp(f[k], -32767.0f, 32767.0f));
      break;
    }
    case MRI_float: {
      float *d = mri_float_ptr(im);
      for (int64_t k = 0; k < nvox; ++k) d[k] = f[k];
      break;
    }
    case MRI_rgb: {
      rgbyte *c = mri_rgb_ptr(im);
      for (int64_t k = 0; k < nvox; ++k) {
        const float v = f[k];
        if (v == 0.0f) {
          c[k] = rgbyte{0, 0, 0};
          continue;
        }
        const float b = (float)(0.299 * c[k].r + 0.587 * c[k].g + 0.144 * c[k].b);
        if (b <= 0.0f) continue;
        // One factor for all three channels keeps their ratios: a factor of 2 turns (100, 50, 25)
        // into (200, 100, 50). A channel that reaches 255 is cut there, which shifts the hue.
        const float s = v / b;
        c[k].r = (uint8_t)std::lround(std::clamp(s * c[k].r, 0.0f, 255.0f));
        c[k].g = (uint8_t)std::lround(std::clamp(s * c[k].g, 0.0f, 255.0f));
        c[k].b = (uint8_t)std::lround(std::clamp(s * c[k].b, 0.0f, 255.0f));
      }
      break;
    }
    default:
      warn_unknown_kind(im->kind);
      break;
  }
  std::free(own);
  mri_free(fim);
}
