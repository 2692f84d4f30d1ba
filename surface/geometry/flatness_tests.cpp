/*
 * Judges flatness either from the average spread of z or from the principal variances of a random
 * sample of nodes. The z tests pass over the nodes twice, first for the mean and then for the
 * deviations. The principal-axes test shuffles the node indices, copies a sample with added noise
 * and compares variances.
 */
#include "surface/geometry/flatness_tests.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image/random_order.h"
#include "numeric/covariance.h"
#include "surface/log/report.h"

bool PLIV_is_flat_z_strided(const float *xyz, int N, int stride, float tol) {
  if (!xyz || N <= 0) return false;
  if (stride < 3) stride = 3;
  // The negated test also catches a NaN tolerance, which would otherwise make the final comparison
  // false.
  if (!(tol > 0.0f)) tol = 0.01f;
  double mean = 0.0;
  for (int n = 0; n < N; ++n) mean += xyz[static_cast<size_t>(n) * stride + 2];
  mean /= N;
  double spread = 0.0;
  for (int n = 0; n < N; ++n) spread += std::fabs(xyz[static_cast<size_t>(n) * stride + 2] - mean);
  spread /= N;
  return static_cast<double>(tol) > spread;
}

bool PLIV_is_flat_z(const float *xyz, int N, float tol) { return PLIV_is_flat_z_strided(xyz, N, 3, tol); }

bool PLIV_is_Flat_Surf_Coords_PCA(const float *xyz, int N, float tol, float sampfrac) {
  static const char FuncName[] = {"PLIV_is_Flat_Surf_Coords_PCA"};
  if (!xyz || N < 1) {
    PLIV_SL_Err("Null or no input");
    return false;
  }
  constexpr long kSeed = 111111311;
  int *order = z_rand_order(0, N - 1, kSeed);
  if (!order) {
    PLIV_SL_Err("Misere");
    return false;
  }
  if (!(tol > 0.0f)) tol = 0.01f;
  if (!(sampfrac > 0.0f)) sampfrac = 0.01f;
  // With sampfrac 0.01, 500000 nodes give a sample of 5000, 20000 nodes give 200 raised to 1000,
  // and 300 nodes are all used.
  int ns = static_cast<int>(static_cast<float>(N) * sampfrac);
  if (ns < 1000) ns = 1000;
  if (ns > N) ns = N;
  // A private generator, seeded alike on every call: the same nodes always
  // get the same noise, and nobody else's random stream is disturbed.
  unsigned short state[3] = {static_cast<unsigned short>(kSeed & 0xffff),
                             static_cast<unsigned short>((kSeed >> 16) & 0xffff), 0x330e};
  std::vector<float> s(static_cast<size_t>(3) * ns);
  for (int i = 0; i < ns; ++i) {
    const float *p = xyz + 3 * static_cast<size_t>(order[i]);
    // Twelve uniform values, each with mean 1/2 and variance 1/12, minus 6 give roughly normal
    // noise with mean 0 and variance 1.
    double noise = -6.0;
    for (int k = 0; k < 12; ++k) noise += erand48(state);
    // The sample is stored by column: ns x values, then ns y values, then ns z values.
    s[i] = p[0];
    s[static_cast<size_t>(ns) + i] = p[1];
    s[2 * static_cast<size_t>(ns) + i] = static_cast<float>(p[2] + noise);
  }
  free(order);
  for (int j = 0; j < 10 && j < ns && 3 * j + 2 < 3 * ns; ++j)
    fprintf(stderr, "%d: %f %f %f\n", j, s[3 * j], s[3 * j + 1], s[3 * j + 2]);
  double axes[9], evals[3];
  const double trace = pca_xyz_3d(s.data(), ns, 0, axes, evals);
  if (trace < 0.0) {
    PLIV_SL_Err("Failed calculating PC\n");
    return false;
  }
  return static_cast<double>(tol) > evals[2] / evals[0];
}
