// Correlation benchmark: Pearson correlation of NVOX voxel series of length
// 300 against one reference (voxel-vector image routine), and all pairwise
// correlations of 20 such series per voxel (all-pairs routine, bit-identical
// to the single-precision pair routine).
// Data are made from a fixed seed so that the numpy script can rebuild them.
// Usage: bench_tseries [nvox_reference] [nvox_pairwise]   (prints seconds)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "dataset/series/correlation.h"
#include "dataset/series/series_vectors.h"

namespace {

double best_of(int reps, const auto &fn) {
  double best = 1e30;
  for (int r = 0; r < reps; r++) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main(int argc, char **argv) {
  const int nvox = (argc > 1) ? atoi(argv[1]) : 50000;
  const int npair_vox = (argc > 2) ? atoi(argv[2]) : 5000;
  const int nt = 300, nser = 20;
  std::mt19937 rng(2027);
  std::normal_distribution<float> g(0.0f, 1.0f);

  std::vector<float> values((size_t)nvox * nt), ref(nt), out(nvox);
  for (float &v : values) v = g(rng);
  for (float &v : ref) v = g(rng);
  std::vector<int> vox(nvox);
  for (int i = 0; i < nvox; i++) vox[i] = i;
  THD_vectim mv{};
  mv.count = nvox;
  mv.length = nt;
  mv.voxels = vox.data();
  mv.values = values.data();
  mv.nx = nvox, mv.ny = mv.nz = 1;
  mv.dx = mv.dy = mv.dz = mv.dt = 1.0f;
  const double t1 = best_of(3, [&] { THD_vectim_pearson_range(&mv, ref.data(), out.data(), 0, nt - 1); });
  double chk = 0;
  for (float o : out) chk += o;
  printf("reference_corr nvox=%d len=%d seconds=%.6f checksum=%.6f\n", nvox, nt, t1, chk);

  std::vector<float> ser((size_t)npair_vox * nser * nt), pairs((size_t)npair_vox * nser * (nser - 1) / 2);
  for (float &v : ser) v = g(rng);
  const double t2 = best_of(1, [&] {
    const int npair = nser * (nser - 1) / 2;
    for (int v = 0; v < npair_vox; v++)
      THD_pearson_corr_allpairs(nt, nser, ser.data() + (size_t)v * nser * nt, pairs.data() + (size_t)v * npair);
  });
  chk = 0;
  for (float o : pairs) chk += o;
  printf("pairwise_corr nvox=%d series=%d len=%d seconds=%.6f checksum=%.6f\n", npair_vox, nser, nt, t2, chk);
  return 0;
}
