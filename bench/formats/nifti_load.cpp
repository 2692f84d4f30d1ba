// Benchmark: opening and loading a 4-D NIfTI file through the dataset
// layer (with the brick statistics every load computes).  Usage:
// bench_nifti_load FILE [REPEATS [SUMS_FILE]]; prints the best wall time in
// seconds and the sum of the values, and writes the sum of each sub-brick
// (double precision, one a line) to SUMS_FILE to compare with another
// reader of the same file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dataset/dataset.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [REPEATS [SUMS_FILE]]\n", argv[0]);
    return 1;
  }
  const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  double best = 1e30, sum = 0.0;
  std::vector<double> sums;
  for (int r = 0; r < reps; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    THD_3DIM_DATASET *ds = THD_open_nifti(argv[1]);
    if (ds == nullptr || THD_load_nifti(ds->dblk) != 0) {
      std::fprintf(stderr, "** cannot load %s\n", argv[1]);
      if (ds != nullptr) THD_free_dataset(ds);
      return 1;
    }
    THD_grow_brick_stats(ds);
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    if (r == 0) {
      for (int k = 0; k < DSET_NVALS(ds); ++k) {
        const float *f = static_cast<const float *>(DSET_ARRAY(ds, k));
        double s = 0.0;
        for (int64_t i = 0; i < DSET_NVOX(ds); ++i) s += f[i];
        sums.push_back(s);
        sum += s;
      }
    }
    THD_free_dataset(ds);
  }
  if (argc > 3) {
    FILE *fp = std::fopen(argv[3], "w");
    if (fp == nullptr) {
      std::fprintf(stderr, "** cannot write %s\n", argv[3]);
      return 1;
    }
    for (double s : sums) std::fprintf(fp, "%.17g\n", s);
    std::fclose(fp);
  }
  std::printf("ornu %.3f s  sum %.6e\n", best, sum);
  return 0;
}
