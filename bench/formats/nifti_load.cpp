// Benchmark: opening and loading a 4-D NIfTI file through the dataset
// layer.  Usage: formats_nifti_load FILE [REPEATS]; prints the best wall
// time in seconds and the sum of the values (to compare with another
// reader of the same file).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "dataset/dataset.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [REPEATS]\n", argv[0]);
    return 1;
  }
  const int reps = argc > 2 ? std::atoi(argv[2]) : 3;
  double best = 1e30, sum = 0.0;
  for (int r = 0; r < reps; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    THD_3DIM_DATASET *ds = THD_open_nifti(argv[1]);
    if (ds == nullptr || THD_load_nifti(ds->dblk) != 0) {
      std::fprintf(stderr, "** cannot load %s\n", argv[1]);
      return 1;
    }
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    if (r == 0) {
      for (int k = 0; k < DSET_NVALS(ds); ++k) {
        const float *f = static_cast<const float *>(DSET_ARRAY(ds, k));
        for (int64_t i = 0; i < DSET_NVOX(ds); ++i) sum += f[i];
      }
    }
    THD_free_dataset(ds);
  }
  std::printf("ornu %.3f s  sum %.6e\n", best, sum);
  return 0;
}
