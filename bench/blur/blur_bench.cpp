// Gaussian blur benchmark: one N^3 float brick (1 mm voxels) blurred to a
// FWHM of F mm by the dataset-brick blur, through direct convolution (the
// default for this width) and through FFTs (direct convolution switched
// off).  Prints the best of three runs in seconds.
// Usage: bench_blur [N] [FWHM]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "dataset/add_bricks.h"
#include "dataset/volume/gaussian_blur_volume.h"
#include "image/mri_image.h"

int main(int argc, char **argv) {
  const int n = (argc > 1) ? atoi(argv[1]) : 256;
  const float fwhm = (argc > 2) ? (float)atof(argv[2]) : 6.0f;
  if (n < 2 || !(fwhm > 0.0f)) {
    std::fprintf(stderr, "usage: bench_blur [N >= 2] [FWHM > 0]\n");
    return 1;
  }
  const float sigma = fwhm * 0.4246609f;
  const size_t nvox = (size_t)n * n * n;
  std::vector<float> src(nvox), work(nvox);
  std::mt19937 rng(2027);
  std::normal_distribution<float> g(0.0f, 1.0f);
  for (float &v : src) v = g(rng);
  for (int fir = 1; fir >= 0; fir--) {
    EDIT_blur_allow_fir(fir);
    double best = 1e30;
    for (int rep = 0; rep < 3; rep++) {
      work = src;
      const auto t0 = std::chrono::steady_clock::now();
      if (!EDIT_blur_volume_3d(n, n, n, 1.0f, 1.0f, 1.0f, MRI_float, work.data(), sigma, sigma, sigma)) return 1;
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (s < best) best = s;
    }
    std::printf("%s n=%d fwhm=%g sigma=%g seconds=%.6f\n", fir ? "blur_fir" : "blur_fft", n, fwhm, sigma, best);
  }
  EDIT_blur_allow_fir(1);
  return 0;
}
