/*
 * Turns a five-column text table into a newly allocated array of all five columns, or of the first
 * and last alone, laid out by rows or by columns.
 */
#include "surface/formats/freesurfer_curvature.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "runtime/file_extensions.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"

namespace {

// Element (row i, column k) of a rows x K result.
size_t at(bool rowmajor, int K, int rows, int i, int k) {
  // With 3 rows and K 2, row 1, column 1 is element 3 by rows and element 4 by columns.
  return rowmajor ? static_cast<size_t>(K) * i + k : static_cast<size_t>(k) * rows + i;
}

}  // namespace

float *PLIV_readFScurv(const char *f_name, int *nrows, int *ncols, bool rowmajor, bool SkipCoords) {
  static const char FuncName[] = "PLIV_readFScurv";
  if (f_name == nullptr || nrows == nullptr || ncols == nullptr || !PLIV_filexists(f_name)) {
    PLR_Err("File %s does not exist or cannot be read.\n", f_name ? f_name : "(null)");
    return nullptr;
  }
  const int K = SkipCoords ? 2 : 5;
  *ncols = K;

  MRI_IMAGE *im = mri_read_1D(f_name);
  if (im == nullptr) {
    PLIV_SL_Err("Failed to read 1D file\n(%s)", f_name);
    return nullptr;
  }
  // The image holds one table column after another, so nx counts rows and ny counts columns.
  const int rows = im->nx, cols = im->ny;
  if (rows < 1) {
    PLIV_SL_Err("Empty file\n(%s)", f_name);
    mri_free(im);
    return nullptr;
  }
  if (cols != 5) {
    PLIV_SL_Err("Must have 5 columns in data file.\n(%s)", f_name);
    mri_free(im);
    return nullptr;
  }
  const float *src = static_cast<const float *>(mri_data_pointer(im));
  auto *v = static_cast<float *>(std::calloc(static_cast<size_t>(rows) * K, sizeof(float)));
  if (v == nullptr) {
    PLIV_SL_Crit("Failed to allocate for v");
    mri_free(im);
    return nullptr;
  }
  *nrows = rows;
  // Source columns kept with SkipCoords: node index and value.
  static const int pick2[] = {0, 4};
  for (int i = 0; i < rows; ++i)
    for (int k = 0; k < K; ++k) {
      const int col = K == 5 ? k : pick2[k];
      // The source is laid out by columns whatever rowmajor says; at() places the element in the
      // result.
      v[at(rowmajor, K, rows, i, k)] = src[static_cast<size_t>(col) * rows + i];
    }
  mri_free(im);
  return v;
}
