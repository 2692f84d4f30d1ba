/*
 * Implements matrix arithmetic on float images, a pseudo-inverse, a matrix printer and Legendre
 * polynomials. The products run their inner loops down contiguous columns, while the
 * pseudo-inverse copies its input to double, scales it, solves by Choleski or SVD and then undoes
 * the scaling. File-level flags hold the SVD and verbosity switches and remember which failures
 * were already reported, so they carry over from call to call. Functions that open with ENTRY
 * leave through RETURN.
 */
#include "dataset/series/matrix.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "numeric/svd_check.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

int matrix_verbose = 0;
int matrix_force_svd = 0;
// These two flags are set at the first failure and not cleared, so a program that inverts
// thousands of matrices prints each message once.
bool choleski_warned = false;
bool svd_error_shown = false;

inline bool is_float(const MRI_IMAGE *im) { return im != nullptr && im->kind == MRI_float; }

}  // namespace

void mri_matrix_psinv_force_svd(int flag) { matrix_force_svd = flag; }
void mri_matrix_set_verbose(int flag) { matrix_verbose = flag; }
int mri_matrix_verbose(void) { return matrix_verbose; }

MRI_IMAGE *mri_matrix_scale(MRI_IMAGE *a, float s) {
  ENTRY("mri_matrix_scale");
  if (!is_float(a)) RETURN(nullptr);
  // All seven dimensions are copied, so an image with more than two dimensions keeps its shape and
  // every voxel is scaled.
  MRI_IMAGE *c = mri_new_7D_generic(a->nx, a->ny, a->nz, a->nt, a->nu, a->nv, a->nw, MRI_float, 1);
  const float *ap = mri_float_ptr(a);
  float *cp = mri_float_ptr(c);
  for (int64_t p = 0; p < a->nvox; p++) cp[p] = ap[p] * s;
  RETURN(c);
}

MRI_IMAGE *mri_matrix_mult(MRI_IMAGE *a, MRI_IMAGE *b) {
  ENTRY("mri_matrix_mult");
  if (!is_float(a) || !is_float(b)) RETURN(nullptr);
  // The 1x1 cases come before the shape test, since a scalar times a 3 x 4 matrix would otherwise
  // be rejected (1 column against 3 rows).
  if (a->nx == 1 && a->ny == 1) RETURN(mri_matrix_scale(b, mri_float_ptr(a)[0]));
  if (b->nx == 1 && b->ny == 1) RETURN(mri_matrix_scale(a, mri_float_ptr(b)[0]));
  const int m = a->nx, n = a->ny, nb = b->ny;
  if (n != b->nx) {
    ERROR_message("mri_matrix_mult( %d X %d , %d X %d )?", a->nx, a->ny, b->nx, b->ny);
    RETURN(nullptr);
  }
  // The loops below only add to the result, so they rely on mri_new returning zeroed pixels.
  MRI_IMAGE *c = mri_new(m, nb, MRI_float);
  const float *ap = mri_float_ptr(a), *bp = mri_float_ptr(b);
  float *cp = mri_float_ptr(c);
  // Accumulate every (i, j) in ascending k; lanes over i are independent.
  for (int j = 0; j < nb; j++) {
    float *cj = cp + (int64_t)j * m;
    for (int k = 0; k < n; k++) {
      const float bkj = bp[k + (int64_t)j * n];
      const float *ak = ap + (int64_t)k * m;
      for (int i = 0; i < m; i++) cj[i] += ak[i] * bkj;
    }
  }
  RETURN(c);
}

MRI_IMAGE *mri_matrix_multranA(MRI_IMAGE *a, MRI_IMAGE *b) {
  ENTRY("mri_matrix_multranA");
  if (!is_float(a) || !is_float(b)) RETURN(nullptr);
  if (a->nx != b->nx) {
    ERROR_message("mri_matrix_multranA( %d X %d , %d X %d )?", a->nx, a->ny, b->nx, b->ny);
    RETURN(nullptr);
  }
  const int m = a->nx, na = a->ny, nb = b->ny;
  MRI_IMAGE *c = mri_new(na, nb, MRI_float);
  const float *ap = mri_float_ptr(a), *bp = mri_float_ptr(b);
  float *cp = mri_float_ptr(c);
  for (int j = 0; j < nb; j++)
    for (int i = 0; i < na; i++) {
      // Element (i, j) is the dot product of column i of A and column j of B; both are contiguous,
      // so no transposed copy is needed.
      float s = 0.0f;
      const float *ai = ap + (int64_t)i * m, *bj = bp + (int64_t)j * m;
      for (int k = 0; k < m; k++) s += ai[k] * bj[k];
      cp[i + (int64_t)j * na] = s;
    }
  RETURN(c);
}

MRI_IMAGE *mri_matrix_multranB(MRI_IMAGE *a, MRI_IMAGE *b) {
  ENTRY("mri_matrix_multranB");
  if (!is_float(a) || !is_float(b)) RETURN(nullptr);
  if (a->ny != b->ny) {
    ERROR_message("mri_matrix_multranB( %d X %d , %d X %d )?", a->nx, a->ny, b->nx, b->ny);
    RETURN(nullptr);
  }
  const int ma = a->nx, mb = b->nx, n = a->ny;
  MRI_IMAGE *c = mri_new(ma, mb, MRI_float);
  const float *ap = mri_float_ptr(a), *bp = mri_float_ptr(b);
  float *cp = mri_float_ptr(c);
  for (int j = 0; j < mb; j++) {
    float *cj = cp + (int64_t)j * ma;
    for (int k = 0; k < n; k++) {
      // B is read as its transpose: row j, column k of B weights column k of A. Keeping k outside
      // i means A and the result are walked along columns.
      const float bjk = bp[j + (int64_t)k * mb];
      const float *ak = ap + (int64_t)k * ma;
      for (int i = 0; i < ma; i++) cj[i] += ak[i] * bjk;
    }
  }
  RETURN(c);
}

MRI_IMAGE *mri_matrix_sadd(MRI_IMAGE *a, MRI_IMAGE *b, float fa, float fb) {
  ENTRY("mri_matrix_sadd");
  if (!is_float(a) || !is_float(b)) RETURN(nullptr);
  if (a->nvox != b->nvox) {
    ERROR_message("mri_matrix_sadd( %d X %d , %d X %d ) ?", a->nx, a->ny, b->nx, b->ny);
    RETURN(nullptr);
  }
  MRI_IMAGE *c = mri_new_7D_generic(a->nx, a->ny, a->nz, a->nt, a->nu, a->nv, a->nw, MRI_float, 1);
  const float *ap = mri_float_ptr(a), *bp = mri_float_ptr(b);
  float *cp = mri_float_ptr(c);
  for (int64_t p = 0; p < a->nvox; p++) cp[p] = fa * ap[p] + fb * bp[p];
  RETURN(c);
}

// Finds the pseudo-inverse of the scaled matrix S = W A D, where W holds the row weights and D
// makes the columns unit length, then returns D S^+ W. Choleski is tried when there are at least
// as many rows as columns, no column is zero and SVD is not forced; if it fails, the same call
// goes on to the SVD. Null means a non-float input, lack of workspace or an SVD without a positive
// singular value.
MRI_IMAGE *mri_matrix_psinv(MRI_IMAGE *imc, const float *wt, float alpha) {
  ENTRY("mri_matrix_psinv");
  if (!is_float(imc)) RETURN(nullptr);
  const int m = imc->nx, n = imc->ny;
  const float *rmat = mri_float_ptr(imc);
  {
    char buf[64];
    snprintf(buf, sizeof buf, "m=%d n=%d", m, n);
    STATUS(buf);
  }
  bool use_svd = matrix_force_svd != 0 || ORNU_yesenv("ORNU_PSINV_SVD");

  // For one column r the result is r^T / (r^T r): the column (3, 4) gives 3/25 = 0.12 and 4/25 =
  // 0.16. A zero column skips the division and leaves the new image as created.
  if (n == 1) {
    double s = 0.0;
    for (int i = 0; i < m; i++) s += (double)(rmat[i] * rmat[i]);
    MRI_IMAGE *p = mri_new(1, m, MRI_float);
    float *pp = mri_float_ptr(p);
    if (s > 0.0) {
      const double si = 1.0 / s;
      for (int i = 0; i < m; i++) pp[i] = (float)(rmat[i] * si);
    }
    RETURN(p);
  }

  std::vector<double> amat, xfac;
  try {
    amat.assign((size_t)m * n, 0.0);
    xfac.assign((size_t)n, 0.0);
  } catch (...) {
    ERROR_message("mri_matrix_psinv: can't malloc matrix workspace!");
    RETURN(nullptr);
  }
  // This is added to the diagonal after the columns reach unit length, so its effect does not
  // depend on the units of the input. Zero or a negative alpha selects the tiny default.
  const double alp = (alpha > 0.0f) ? (double)alpha : 1.e-12;
  auto A = [&](int i, int j) -> double & { return amat[i + (size_t)j * m]; };

  STATUS("copy matrix");
  for (int64_t p = 0; p < (int64_t)m * n; p++) amat[p] = rmat[p];
  // Weights multiply the rows, so they enter the sum of squares squared: a weight of 2 counts four
  // times. A weight that is not positive leaves its row as it is, here and in the final rescaling
  // alike.
  if (wt != nullptr && m > 0)
    for (int i = 0; i < m; i++)
      if (wt[i] > 0.0f)
        for (int j = 0; j < n; j++) A(i, j) *= wt[i];

  STATUS("scale matrix");
  for (int j = 0; j < n; j++) {
    double q = 0.0;
    for (int i = 0; i < m; i++) q += A(i, j) * A(i, j);
    if (q > 0.0) {
      xfac[j] = 1.0 / std::sqrt(q);
      for (int i = 0; i < m; i++) A(i, j) *= xfac[j];
    } else {
      // A zero column gets factor 0, which makes its row of the result zero in the final
      // rescaling. It also forces the SVD, which can handle a singular matrix.
      xfac[j] = q;
      use_svd = true;
    }
  }

  std::vector<double> vmat;
  try {
    vmat.assign((size_t)n * n, 0.0);
  } catch (...) {
    ERROR_message("mri_matrix_psinv: can't malloc vmat workspace!");
    RETURN(nullptr);
  }
  MRI_IMAGE *imp = nullptr;

  if (!use_svd && m >= n) {
    STATUS("form normal eqns");
    auto N = [&](int j, int k) -> double & { return vmat[j + (size_t)k * n]; };
    // fj and lj bound the nonzero rows of each column, and gj gives the first nonzero column in
    // each row of the normal matrix. They only save work on sparse matrices: the skipped products
    // are all zero.
    std::vector<int> fj((size_t)n), lj((size_t)n), gj((size_t)n);
    for (int j = 0; j < n; j++) {
      int f = m, l = -1;
      for (int i = 0; i < m; i++)
        if (A(i, j) != 0.0) {
          if (f == m) f = i;
          l = i;
        }
      fj[j] = f;
      lj[j] = l;
    }
    for (int j = 0; j < n; j++) {
      if (j % 1000 == 999) STATUS("999");
      for (int k = 0; k <= j; k++) {
        // Rows outside the overlap contribute nothing. Columns filling rows 0-4 and 6-9 give lo =
        // 6 and hi = 4, so the loop does not run and the element is 0.
        const int lo = std::max(fj[j], fj[k]), hi = std::min(lj[j], lj[k]);
        double s = 0.0;
        for (int i = lo; i <= hi; i++) s += A(i, j) * A(i, k);
        // Only the lower triangle is filled; the factorization and both substitutions read nothing
        // above the diagonal.
        N(j, k) = s;
      }
      N(j, j) += alp;
    }
    for (int j = 0; j < n; j++) {
      int g = j;
      for (int k = 0; k < j; k++)
        if (N(j, k) != 0.0) {
          g = k;
          break;
        }
      gj[j] = g;
    }
    STATUS("Choleski");
    bool ok = true;
    for (int j = 0; j < n && ok; j++) {
      if (j % 1000 == 999) STATUS("999");
      for (int k = 0; k < j; k++) {
        double s = N(j, k);
        // The factor overwrites the matrix in place and stays zero to the left of gj in each row,
        // so the sum can start at the later of the two starts.
        for (int p = std::max(gj[j], gj[k]); p < k; p++) s -= N(j, p) * N(k, p);
        N(j, k) = s / N(k, k);
      }
      double t = N(j, j);
      for (int p = gj[j]; p < j; p++) t -= N(j, p) * N(j, p);
      // Unit columns put about 1 on the diagonal, so this fixed limit works as a relative one. A
      // smaller pivot means a column nearly dependent on earlier ones, and stopping here avoids
      // the root of a negative number.
      if (t < 1.e-12)
        ok = false;
      else
        N(j, j) = std::sqrt(t);
    }
    if (!ok) {
      if (!choleski_warned) WARNING_message("Choleski fails in mri_matrix_psinv()!\n");
      choleski_warned = true;
      // Choleski has only read amat, so the scaled matrix is still intact for the SVD.
      use_svd = true;
      // Restore the normal-matrix storage for the SVD path (V is overwritten there).
    } else {
      STATUS("psinv from Choleski");
      imp = mri_new(n, m, MRI_float);
      float *pp = mri_float_ptr(imp);
      std::vector<double> b((size_t)n), y((size_t)n), x((size_t)n);
      for (int i = 0; i < m; i++) {
        if (i % 1000 == 999) STATUS("999");
        // Row i of the scaled matrix is the right-hand side for column i of the result. Forward
        // substitution with L gives y, then back substitution with L^T gives x.
        for (int k = 0; k < n; k++) b[k] = A(i, k);
        for (int k = 0; k < n; k++) {
          double s = b[k];
          for (int p = 0; p < k; p++) s -= N(k, p) * y[p];
          y[k] = s / N(k, k);
        }
        for (int k = n - 1; k >= 0; k--) {
          double s = y[k];
          for (int p = k + 1; p < n; p++) s -= N(p, k) * x[p];
          x[k] = s / N(k, k);
        }
        for (int k = 0; k < n; k++) pp[k + (size_t)i * n] = (float)x[k];
      }
    }
  } else {
    use_svd = true;
  }

  if (imp == nullptr) {
    STATUS("SVD");
    std::vector<double> umat, sval;
    try {
      umat.assign((size_t)m * n, 0.0);
      sval.assign((size_t)n, 0.0);
    } catch (...) {
      ERROR_message("mri_matrix_psinv: can't malloc umat workspace!");
      RETURN(nullptr);
    }
    svd_double(m, n, amat.data(), sval.data(), umat.data(), vmat.data());
    amat.clear();
    double smax = 0.0;
    for (int k = 0; k < n; k++) smax = std::max(smax, sval[k]);
    // Reached with all singular values at zero, as for an all-zero matrix of two or more columns;
    // the caller then gets null.
    if (!(smax > 0.0)) {
      if (!svd_error_shown) ERROR_message("SVD fails in mri_matrix_psinv()!\n");
      svd_error_shown = true;
      RETURN(nullptr);
    }
    for (int k = 0; k < n; k++)
      if (sval[k] < 0.0) sval[k] = 0.0;
    if (matrix_verbose) {
      fprintf(stderr, "  singular values:");
      for (int k = 0; k < n; k++) fprintf(stderr, " %g", sval[k]);
      fprintf(stderr, "\n");
    }
    // The damping replaces 1/s by s/(s^2 + del). With smax = 1 and del = 1e-12, s = 1 stays about
    // 1, s = 1e-9 gives about 1000 instead of 1e9, and s = 0 gives 0. When alp is the larger term,
    // this matches the Choleski solution with alp on the diagonal.
    const double del = std::max(alp, 1.e-12 * smax * smax);
    for (int k = 0; k < n; k++) sval[k] = sval[k] / (sval[k] * sval[k] + del);
    STATUS("psinv from SVD");
    imp = mri_new(n, m, MRI_float);
    float *pp = mri_float_ptr(imp);
    for (int j = 0; j < m; j++)
      for (int i = 0; i < n; i++) {
        double s = 0.0;
        for (int k = 0; k < n; k++) s += sval[k] * vmat[i + (size_t)k * n] * umat[j + (size_t)k * m];
        pp[i + (size_t)j * n] = (float)s;
      }
  }

  STATUS("rescale");
  float *pp = mri_float_ptr(imp);
  // Column factors of the input apply to rows of the inverse, and row weights of the input to its
  // columns.
  for (int k = 0; k < n; k++)
    for (int j = 0; j < m; j++) pp[k + (size_t)j * n] = (float)(pp[k + (size_t)j * n] * xfac[k]);
  if (wt != nullptr && m > 0)
    for (int i = 0; i < m; i++)
      if (wt[i] > 0.0f)
        for (int k = 0; k < n; k++) pp[k + (size_t)i * n] *= wt[i];
  RETURN(imp);
}

void mri_matrix_print(FILE *fp, MRI_IMAGE *a, const char *label) {
  if (a == nullptr || a->kind != MRI_float) return;
  if (fp == nullptr) fp = stdout;
  const int m = a->nx, n = a->ny;
  const float *ap = mri_float_ptr(a);
  if (label != nullptr) fprintf(fp, "Matrix [%dX%d] %s\n", m, n, label);
  bool ints = true;
  // A single fraction, or a value beyond 99 in size, switches the whole matrix to the wide format
  // so that the columns stay aligned; "-99" just fills the three-character field.
  for (int64_t p = 0; p < (int64_t)m * n && ints; p++) ints = (ap[p] == std::floor(ap[p])) && std::fabs(ap[p]) <= 99.0f;
  for (int i = 0; i < m; i++) {
    for (int j = 0; j < n; j++) {
      const float v = ap[i + (size_t)j * m];
      if (ints)
        fprintf(fp, " %3d", (int)v);
      else
        fprintf(fp, " %11.5g", v);
    }
    fprintf(fp, "\n");
  }
  fprintf(fp, "\n");
  fflush(fp);
}

namespace {

// Coefficients of P_m for m = 0..20 in powers of x^2 (times x for odd m):
// P_m(x) = x^(m%2) * sum_k coef[m][k] * x^(2k). The coefficients are dyadic
// rationals 2^-m * (-1)^j C(m,j) C(2m-2j,m), exact in double.
struct LegendreTable {
  double coef[21][11] = {};
  LegendreTable() {
    auto binom = [](int n, int k) {
      double r = 1.0;
      // After step i the product is itself a binomial coefficient, C(n-k+i, i), so each division
      // comes out whole.
      for (int i = 1; i <= k; i++) r = r * (n - k + i) / i;
      return std::round(r);
    };
    for (int m = 0; m <= 20; m++)
      for (int j = 0; 2 * j <= m; j++) {
        const int power = m - 2 * j;  // x^power
        // For m = 2, j = 0 gives 1 * 6 / 4 = 1.5 for x^2 and j = 1 gives -2 * 1 / 4 = -0.5 for the
        // constant, which is P_2 = 1.5 x^2 - 0.5.
        const double c = ((j % 2) ? -1.0 : 1.0) * binom(m, j) * binom(2 * m - 2 * j, m) / std::ldexp(1.0, m);
        coef[m][power / 2] = c;
      }
  }
};

}  // namespace

double legendre_poly(int m, double x) {
  if (m < 0) return 1.0;
  if (m == 0) return 1.0;
  if (m == 1) return x;
  if (m <= 20) {
    // The table is built once, on the first call that needs it. Horner's rule then runs in x^2
    // from the highest power down, and odd degrees get their remaining factor x at the end.
    static const LegendreTable tab;
    const double x2 = x * x;
    const int top = m / 2;
    double s = tab.coef[m][top];
    for (int k = top - 1; k >= 0; k--) s = s * x2 + tab.coef[m][k];
    return (m % 2) ? s * x : s;
  }
  // Above degree 20: the three-term recurrence from P_19 and P_20.
  double p0 = legendre_poly(19, x), p1 = legendre_poly(20, x);
  // Each pass raises the degree by one: for m = 21 the single pass, k = 20, gives (41 x P_20 - 20
  // P_19) / 21.
  for (int k = 20; k < m; k++) {
    const double p2 = ((2 * k + 1) * x * p1 - k * p0) / (k + 1);
    p0 = p1;
    p1 = p2;
  }
  return p1;
}
