/*
 * Makes a float copy of an image for display and edits that copy in place, first by a cut with
 * stretch, then by a power.
 */
#include "image/display_edit.h"

#include <cmath>

#include "image/mri_max.h"
#include "image/mri_to_float.h"
#include "runtime/trace.h"

MRI_IMAGE *mri_edit_image(MRI_IMAGE *im, float cut, float expo) {
  ENTRY("mri_edit_image");
  MRI_IMAGE *out = mri_to_float(im);
  if (cut == 0.0f && (expo == 0.0f || expo == 1.0f)) RETURN(out);
  float *v = MRI_FLOAT_PTR(out);
  const int64_t n = out->nvox;
  if (cut > 0.0f && cut < 1.0f) {
    const float top = float(mri_max(out)), bot = float(mri_min(out));
    const float t = std::fabs(top) > std::fabs(bot) ? std::fabs(top) : std::fabs(bot);
    const float h = t * cut;
    float sum = 0.0f;
    int64_t count = 0;
    for (int64_t i = 0; i < n; i++) {
      v[i] = std::fabs(v[i]);
      if (v[i] > h) sum += v[i], count++;
    }
    // With no value above the cut (an all-zero image) nothing is stretched.
    if (count > 0) {
      // cut is under 1, so c stays below t and the divisor is positive. For magnitudes 10, 2, 8
      // and cut 0.5: h = 5, c = 18 * 0.5 / 2 = 4.5, s = 10 / 5.5, giving 10, 0 and about 6.36.
      const float c = (sum * cut) / float(count);
      const float s = t / (t - c);
      for (int64_t i = 0; i < n; i++) v[i] = (v[i] < c) ? 0.0f : (v[i] - c) * s;
    }
  }
  // Without the cut, values can still be negative, and pow of a negative base with a fractional
  // exponent is NaN; hence the fabs.
  if (expo != 0.0f && expo != 1.0f)
    for (int64_t i = 0; i < n; i++) v[i] = float(std::pow(double(std::fabs(v[i])), double(expo)));
  mri_copy_aux(out, im);
  RETURN(out);
}
