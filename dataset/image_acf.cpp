/*
 * Picks the voxel offsets at which to sample an image's autocorrelation and then fills in the
 * correlation at each. mri_ACF_offset_list builds the list, and mri_estimate_ACF overwrites its
 * values, relying on the zero offset being first. The 2-D flag is process-wide and must be set
 * before the list is built.
 */
#include "dataset/image_acf.h"

#include <cmath>
#include <vector>

#include "image/mri_allzero.h"
#include "image/mri_to_float.h"
#include "runtime/trace.h"

namespace {

int acf_2d = 0;

}  // namespace

void mri_ACF_set_2D(int flag) { acf_2d = flag; }

KDX_CLUSTER *mri_ACF_offset_list(float dx, float dy, float dz, float radius) {
  KDX_CLUSTER *ball = KDX_sorted_ball_mask(dx, dy, dz, radius);
  const int N = ball->num_points;
  // A ball this small is returned whole, with the 2-D flag not consulted.
  if (N < 666) return ball;
  KDX_CLUSTER *out = KDX_new_cluster();
  int p = 0;
  for (; p < N && out->num_points < 111; p++) {
    if (acf_2d && ball->k[p] != 0) continue;
    KDX_add_point(out, ball->i[p], ball->j[p], ball->k[p], 0.0f);
  }
  // Aims at about 555 further points: N = 1221 gives 1110 / 555 = 2, so every second point is
  // taken, while N = 666 gives 1.
  const int step = int(std::nearbyint(float(N - 111) / 555.0f));
  while (p < N) {
    if (acf_2d && ball->k[p] != 0) {
      p++;
      continue;
    }
    KDX_add_point(out, ball->i[p], ball->j[p], ball->k[p], 0.0f);
    p += step > 0 ? step : 1;
  }
  KDX_free_cluster(ball);
  KDX_radsort_cluster(out, dx, dy, dz);
  return out;
}

int mri_estimate_ACF(MRI_IMAGE *im, const uint8_t *mask, KDX_CLUSTER *list) {
  ENTRY("mri_estimate_ACF");
  if (im == nullptr || mri_allzero(im) || list == nullptr || list->num_points < 5) RETURN(-1);
  const int np = list->num_points;
  for (int p = 0; p < np; p++) list->mag[p] = 0.0f;
  MRI_IMAGE *copy = (im->kind == MRI_float) ? nullptr : mri_to_float(im);
  const float *f = MRI_FLOAT_PTR(copy != nullptr ? copy : im);
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  const int64_t nvox = int64_t(nx) * ny * nz;
  auto in = [&](int64_t v) { return mask == nullptr || mask[v] != 0; };
  double n = 0, s = 0, q = 0;
  for (int64_t v = 0; v < nvox; v++)
    if (in(v)) n += 1, s += f[v], q += double(f[v]) * double(f[v]);
  const double V = n > 1 ? (q - s * s / n) / (n - 1) : 0.0;
  // The negated comparisons also catch NaN sums. The list's values are already 0 on this exit.
  if (nvox == 0 || n < 9 || !(q > 0.0) || !(V > 0.0)) {
    if (copy != nullptr) mri_free(copy);
    RETURN(-1);
  }
  const double mean = s / n;
  std::vector<double> sum(static_cast<size_t>(np), 0.0);
  std::vector<long long> pairs(static_cast<size_t>(np), 0);
  for (int z = 0; z < nz; z++)
    for (int y = 0; y < ny; y++)
      for (int x = 0; x < nx; x++) {
        const int64_t v = x + int64_t(nx) * (y + int64_t(ny) * z);
        if (!in(v)) continue;
        const double fv = double(f[v]) - mean;
        // Starts at 1 because the zero offset is set to 1 directly below.
        for (int p = 1; p < np; p++) {
          const int xx = x + list->i[p], yy = y + list->j[p], zz = z + list->k[p];
          if (xx < 0 || xx >= nx || yy < 0 || yy >= ny || zz < 0 || zz >= nz) continue;
          const int64_t w = xx + int64_t(nx) * (yy + int64_t(ny) * zz);
          if (!in(w)) continue;
          sum[size_t(p)] += (double(f[w]) - mean) * fv;
          pairs[size_t(p)]++;
        }
      }
  // The divisor pairs - 1 mirrors the n - 1 in V; offsets with fewer than 6 pairs keep the 0 set
  // at the start.
  for (int p = 1; p < np; p++)
    if (pairs[size_t(p)] >= 6) list->mag[p] = float(sum[size_t(p)] / (double(pairs[size_t(p)] - 1) * V));
  list->mag[0] = 1.0f;
  if (copy != nullptr) mri_free(copy);
  RETURN(0);
}
