/*
 * Computes factorials in double precision, singly or as a table, and the Kronecker product of two
 * double matrices.
 */
#include "surface/mesh/factorial_kronecker.h"

#include <cstdlib>

#include "surface/log/plain_report.h"

// Zero skips the loop and gives 1. Results beyond 170! exceed the range of double and become
// infinity.
double PLIV_factorial(int n) {
  static const char FuncName[] = "PLIV_factorial";
  if (n < 0) {
    PLR_Err("Factorial of negative number (%d)!\n", n);
    return 0.0;
  }
  double f = 1.0;
  for (int k = 1; k <= n; ++k) f *= static_cast<double>(k);
  return f;
}

// Entry k holds k!, each built from the one before, so there are n + 1 entries; the caller
// releases the array with std::free.
double *PLIV_factorial_array(int n) {
  static const char FuncName[] = "PLIV_factorial_array";
  if (n < 0) {
    PLR_Err("Factorial of negative number (%d)!\n", n);
    return nullptr;
  }
  auto *f = static_cast<double *>(std::calloc(static_cast<size_t>(n) + 1, sizeof(double)));
  if (f == nullptr) {
    PLR_Crit("Failed to allocate");
    return nullptr;
  }
  f[0] = 1.0;
  for (int k = 1; k <= n; ++k) f[k] = f[k - 1] * static_cast<double>(k);
  return f;
}

// Each entry (i, j) of va scales a whole copy of vb, placed at row i*r and column j*s of a new
// matrix. Data is stored column by column.
PLIV_MX_VEC *PLIV_KronProd(const PLIV_MX_VEC *va, const PLIV_MX_VEC *vb) {
  static const char FuncName[] = "PLIV_KronProd";
  if (va == nullptr || vb == nullptr || va->data == nullptr || vb->data == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if (va->N_dims != 2 || vb->N_dims != 2) {
    PLR_Err("Bad input matrix ndims");
    return nullptr;
  }
  if (va->tp != PLIV_double || vb->tp != PLIV_double) {
    PLR_Err("Only for PLIV_double matrices for the moment.");
    return nullptr;
  }
  const int p = va->dims[0], q = va->dims[1], r = vb->dims[0], s = vb->dims[1];
  const int dims[2] = {p * r, q * s};
  PLIV_MX_VEC *out = PLIV_NewMxVec(PLIV_double, 2, dims, 1);
  if (out == nullptr) {
    PLR_Err("Failed to create output matrix.");
    return nullptr;
  }
  const int nr = dims[0];
  for (int j = 0; j < q; ++j)
    for (int i = 0; i < p; ++i) {
      const double a = va->double_data[i + j * p];
      // With va 2x1 and vb 2x2, i=1, j=0, k=0, l=1 lands in row 2, column 1 of the 4x2 result, at
      // index 2 + 1*4 = 6.
      for (int l = 0; l < s; ++l)
        for (int k = 0; k < r; ++k) out->double_data[(i * r + k) + (j * s + l) * nr] = vb->double_data[k + l * r] * a;
    }
  return out;
}
