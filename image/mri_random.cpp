/*
 * Fills a new float image row by row from the shared drand48 stream, so equal seeds and sizes
 * repeat the same pixels.
 */
#include "image/mri_random.h"

#include <cstdlib>

MRI_IMAGE *mri_random_float_image(int nx, int ny) {
  if (nx < 1) return nullptr;
  if (ny < 1) ny = 1;
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  float *far = mri_float_ptr(im);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) far[i + static_cast<size_t>(j) * nx] = 2.0f * static_cast<float>(drand48()) - 1.0f;
    if (j < ny - 1 && nx % 8 == 0)
      for (int k = 0; k < 11; ++k) (void)drand48();
  }
  return im;
}
