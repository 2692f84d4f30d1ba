/*
 * Measures how varied an image's raw bytes are, tests for greyness and builds a display palette.
 * The two entropy functions count byte or 16-bit word values into a histogram and pass the counts
 * with their total to one helper, so pixel type and channels play no part in them. The grey test
 * and the palette builder stand alone and work on interleaved red, green, blue bytes.
 */
#include "numeric/image_entropy.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/trace.h"

namespace {

// -sum (c/N) log2(c/N) from the bin counts, as S = sum c ln c then
// (S - N ln N) / (N * -ln 2).
double entropy_of_counts(const std::vector<int64_t> &bins, int64_t N) {
  // Empty bins are skipped because 0 times log 0 would give NaN. N must equal the sum of the bins
  // and be above 0: counts 2 and 2 with N = 4 give S = 2.773, then (2.773 - 5.545) / (4 * -0.693)
  // = 1 bit.
  double S = 0.0;
  for (int64_t c : bins)
    if (c > 0) S += double(c) * std::log(double(c));
  const double dn = double(N);
  return (S - dn * std::log(dn)) / (dn * -0.6931471805599453);
}

}  // namespace

int mri_isgray(MRI_IMAGE *im) {
  ENTRY("mri_isgray");
  if (im == nullptr || im->kind != MRI_rgb) RETURN(0);
  const uint8_t *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (p == nullptr) RETURN(1);
  for (int64_t i = 0; i < im->nvox; i++)
    if (p[3 * i] != p[3 * i + 1] || p[3 * i] != p[3 * i + 2]) RETURN(0);
  RETURN(1);
}

double mri_entropy16(MRI_IMAGE *im) {
  ENTRY("mri_entropy16");
  if (im == nullptr) RETURN(0.0);
  const uint8_t *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (p == nullptr) RETURN(0.0);
  const int64_t N = (int64_t(im->pixel_size) * im->nvox) / 2;
  if (N <= 1) RETURN(0.0);
  std::vector<int64_t> bins(65536, 0);
  for (int64_t i = 0; i < N; i++) {
    uint16_t w;
    // Copying the two bytes avoids an unaligned or type-punned read.
    memcpy(&w, p + 2 * i, 2);
    bins[w]++;
  }
  RETURN(entropy_of_counts(bins, N));
}

double mri_entropy8(MRI_IMAGE *im) {
  ENTRY("mri_entropy8");
  if (im == nullptr) RETURN(0.0);
  const uint8_t *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (p == nullptr) RETURN(0.0);
  const int64_t N = int64_t(im->pixel_size) * im->nvox;
  if (N <= 1) RETURN(0.0);
  std::vector<int64_t> bins(256, 0);
  for (int64_t i = 0; i < N; i++) bins[p[i]]++;
  RETURN(entropy_of_counts(bins, N));
}

MRI_IMAGE *mri_colorcube_palette(int ngray, int nred, int ngreen, int nblue) {
  if (ngray < 1 || nred < 2 || ngreen < 2 || nblue < 2) return nullptr;
  MRI_IMAGE *im = mri_new(ngray + nred * ngreen * nblue - 1, 1, MRI_rgb);
  uint8_t *p = mri_rgb_bytes(im);
  // The .9 lets truncation reach 255 at the top: ngray = 4 gives a step of 63.975 and levels 0,
  // 63, 127, 191, 255.
  const float g = 255.9f / float(ngray);
  for (int i = 0; i <= ngray; i++) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = uint8_t(int(float(i) * g));
  const float rs = 255.9f / float(nred - 1), gs = 255.9f / float(ngreen - 1), bs = 255.9f / float(nblue - 1);
  int k = ngray + 1;
  for (int b = 0; b < nblue; b++)
    for (int gr = 0; gr < ngreen; gr++)
      for (int r = 0; r < nred; r++) {
        // Both corners are already the ends of the grey ramp; skipping them makes k end exactly at
        // the image width.
        if ((r == 0 && gr == 0 && b == 0) || (r == nred - 1 && gr == ngreen - 1 && b == nblue - 1)) continue;
        p[3 * k] = uint8_t(int(float(r) * rs));
        p[3 * k + 1] = uint8_t(int(float(gr) * gs));
        p[3 * k + 2] = uint8_t(int(float(b) * bs));
        k++;
      }
  return im;
}
