/*
 * Solves dense linear problems on matrix and vector structures and reports failure through a
 * status or a null pointer. The scaled inverse and the square root both rest on the plain inverse,
 * and the triangular solvers share one check of shape and diagonal. Singular values and the
 * pseudo-inverse first bring nonzero columns to unit length, so the units of the data matter less.
 * Two file-level settings, a damping factor and a conditioning flag, persist between calls and
 * affect later pseudo-inverse and QR calls.
 */
#include "numeric/matrix_solve.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "numeric/svd_check.h"
#include "runtime/messages.h"
#include "numeric/symeig.h"

namespace {
// Relative damping: matrix_psinv multiplies it by the square of the largest singular value to get
// the amount it adds.
double g_psinv_eps = 1.0e-16;
// Nonzero makes matrix_qr_r pass its working copy through svd_floor_singular_values before
// factoring.
int g_qr_desing = 0;
}  // namespace

// Gauss-Jordan elimination: row operations on w are repeated on ainv, which starts as the
// identity, so once w has become the identity ainv holds the inverse.
int matrix_inverse(matrix a, matrix* ainv) {
  if (a.rows != a.cols) {
    matrix_error("Illegal dimensions for matrix inversion");
    matrix_destroy(ainv);
    return 0;
  }
  const int n = a.rows;
  if (!matrix_identity(n, ainv)) return 0;
  matrix w;
  matrix_initialize(&w);
  matrix_equate(a, &w);
  for (int j = 0; j < n; ++j) {
    double cand = std::fabs(w.elts[j][j]);
    // Partial pivoting by repeated swaps, so cand ends as the largest magnitude on or below the
    // diagonal. Both matrices swap together, or ainv would follow a different row order. Entries
    // 1, -3, 2 cause one swap and leave cand at 3.
    for (int k = j + 1; k < n; ++k) {
      if (std::fabs(w.elts[k][j]) > cand) {
        std::swap(w.elts[k], w.elts[j]);
        std::swap(ainv->elts[k], ainv->elts[j]);
        cand = std::fabs(w.elts[j][j]);
      }
    }
    // Written as !(cand >= 1e-10), not cand < 1e-10, so a NaN pivot is refused too: going on would return 1 with a NaN inverse, a failure reported as success.
    if (!(cand >= 1.0e-10)) {
      matrix_destroy(&w);
      matrix_destroy(ainv);
      return 0;
    }
    double f = 1.0 / w.elts[j][j];
    for (int c = 0; c < n; ++c) {
      w.elts[j][c] *= f;
      ainv->elts[j][c] *= f;
    }
    // Clears column j above as well as below the pivot, so no back substitution follows. g is read
    // first because the inner loop overwrites that entry.
    for (int l = 0; l < n; ++l) {
      if (l == j) continue;
      double g = -w.elts[l][j];
      for (int c = 0; c < n; ++c) {
        w.elts[l][c] += g * w.elts[j][c];
        ainv->elts[l][c] += g * ainv->elts[j][c];
      }
    }
  }
  matrix_destroy(&w);
  matrix_add_flops(3.0 * n * n * n);
  return 1;
}

// Inverts S = DAD with d[i] = 1/sqrt(|a[i][i]|) and recovers the inverse of a as D S^-1 D. For
// diag(1e-12, 1) matrix_inverse alone refuses the pivot 1e-12; here d is (1e6, 1), S is the
// identity and the result is diag(1e12, 1).
int matrix_inverse_scaled(matrix a, matrix* ainv) {
  if (a.rows != a.cols) {
    matrix_error("Illegal dimensions for matrix inversion");
    matrix_destroy(ainv);
    return 0;
  }
  const int n = a.rows;
  std::vector<double> d(n);
  // A zero diagonal entry keeps scale 1 to avoid dividing by zero, and the absolute value admits
  // negative entries.
  for (int i = 0; i < n; ++i) d[i] = a.elts[i][i] != 0.0 ? 1.0 / std::sqrt(std::fabs(a.elts[i][i])) : 1.0;
  matrix s;
  matrix_initialize(&s);
  if (!matrix_create(n, n, &s)) {
    matrix_destroy(ainv);
    return 0;
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) s.elts[i][j] = d[i] * a.elts[i][j] * d[j];
  int ok = matrix_inverse(s, ainv);
  if (ok)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) ainv->elts[i][j] *= d[i] * d[j];
  matrix_destroy(&s);
  matrix_add_flops(4.0 * n * n + 4.0 * n);
  return ok;
}

// Newton iteration X = (X + a X^-1) / 2 from the identity. For a 1 x 1 matrix holding 4 the
// iterates are 1, 2.5, 2.05, closing in on 2.
int matrix_sqrt(matrix a, matrix* s) {
  if (a.rows != a.cols) {
    matrix_error("Illegal dimensions for matrix square root");
    matrix_destroy(s);
    return 0;
  }
  const int n = a.rows;
  matrix X, Xinv, T, XX, E, sum;
  matrix_initialize(&X);
  matrix_initialize(&Xinv);
  matrix_initialize(&T);
  matrix_initialize(&XX);
  matrix_initialize(&E);
  matrix_initialize(&sum);
  float prev = 1.0e30f;
  int result = 0;
  const int iterations = matrix_identity(n, &X) ? 100 : 0;
  for (int it = 0; it < iterations; ++it) {
    if (!matrix_inverse(X, &Xinv) || !matrix_multiply(a, Xinv, &T) || !matrix_add(X, T, &sum)) break;
    matrix_scale(0.5, sum, &X);
    if (!matrix_multiply(X, X, &XX) || !matrix_subtract(a, XX, &E)) break;
    float err = 0.0f;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) err += static_cast<float>(E.elts[i][j] * E.elts[i][j]);
    // Iteration goes on while the squared residual of X*X against a shrinks, and the first step
    // without a gain counts as convergence. Running out of iterations leaves result at 0.
    if (!(err < prev)) {
      matrix_equate(X, s);
      result = 1;
      break;
    }
    prev = err;
  }
  matrix_destroy(&X);
  matrix_destroy(&Xinv);
  matrix_destroy(&T);
  matrix_destroy(&XX);
  matrix_destroy(&E);
  matrix_destroy(&sum);
  if (!result) matrix_destroy(s);
  return result;
}

// Takes square roots of the eigenvalues of the scaled n x n Gram matrix. Orthogonal nonzero
// columns of any length give the identity there, so their singular values are all 1.
double* matrix_singvals(matrix a) {
  const int m = a.rows, n = a.cols;
  if (n < 1) return nullptr;
  std::vector<double> g(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) s += a.elts[k][i] * a.elts[k][j];
      g[i * n + j] = g[j * n + i] = s;
    }
  std::vector<double> d(n);
  for (int j = 0; j < n; ++j) d[j] = g[j * n + j] > 0.0 ? 1.0 / std::sqrt(g[j * n + j]) : 1.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) g[i * n + j] *= d[i] * d[j];
  double* e = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
  if (e == nullptr) return nullptr;
  if (symeigval_double(n, g.data(), e) != 0) {
    std::free(e);
    return nullptr;
  }
  // Rounding can push an eigenvalue of a rank-deficient matrix just below zero, where the square
  // root would give a NaN.
  for (int i = 0; i < n; ++i) e[i] = e[i] > 0.0 ? std::sqrt(e[i]) : 0.0;
  matrix_add_flops(10.0 * n + (m + n + 2.0) * n * n);
  return e;
}

void matrix_psinv_set_tolerance(double e) { g_psinv_eps = e > 0.0 ? e : 1.0e-16; }

namespace {
// Releases whichever results were requested before passing the status on, so a failure on the
// second result also drops a finished first one.
int psinv_refuse(int status, matrix* XtXinv, matrix* Xinv) {
  if (XtXinv != nullptr) matrix_destroy(XtXinv);
  if (Xinv != nullptr) matrix_destroy(Xinv);
  return status;
}
}  // namespace

int matrix_psinv(matrix X, matrix* XtXinv, matrix* Xinv) {
  const int m = X.rows, n = X.cols;
  if (m < 1 || n < 1 || m < n || (XtXinv == nullptr && Xinv == nullptr)) return psinv_refuse(-1, XtXinv, Xinv);
  std::vector<double> a(static_cast<size_t>(m) * n), f(n), s(n), u(static_cast<size_t>(m) * n),
      v(static_cast<size_t>(n) * n);
  for (int j = 0; j < n; ++j) {
    double ss = 0.0;
    for (int i = 0; i < m; ++i) {
      a[i + static_cast<size_t>(j) * m] = X.elts[i][j];
      ss += X.elts[i][j] * X.elts[i][j];
    }
    // A zero column gets scale 0 instead of infinity, so its row of Xinv, and its row and column
    // of XtXinv, come out zero.
    f[j] = ss > 0.0 ? 1.0 / std::sqrt(ss) : 0.0;
    for (int i = 0; i < m; ++i) a[i + static_cast<size_t>(j) * m] *= f[j];
  }
  if (svd_double(m, n, a.data(), s.data(), u.data(), v.data()) > 0) return psinv_refuse(-2, XtXinv, Xinv);
  double smax = s[0];
  for (int k = 1; k < n; ++k) smax = std::fmax(smax, s[k]);
  if (!(smax > 0.0)) return psinv_refuse(-1, XtXinv, Xinv);
  double delta = g_psinv_eps * smax * smax;
  // Uses s / (s^2 + delta) in place of 1/s, so tiny singular values cannot blow up. With delta
  // 1e-16, s = 1 gives about 1, while s = 1e-12 gives about 1e4 and not 1e12.
  for (int k = 0; k < n; ++k) {
    if (s[k] < 0.0) s[k] = 0.0;
    s[k] = s[k] / (s[k] * s[k] + delta);
  }
  auto U = [&](int l, int p) { return u[l + static_cast<size_t>(p) * m]; };
  auto V = [&](int k, int p) { return v[k + static_cast<size_t>(p) * n]; };
  if (Xinv != nullptr) {
    if (!matrix_create(n, m, Xinv)) return psinv_refuse(-1, XtXinv, Xinv);
    for (int k = 0; k < n; ++k)
      for (int l = 0; l < m; ++l) {
        double sum = 0.0;
        for (int p = 0; p < n; ++p) sum += s[p] * V(k, p) * U(l, p);
        Xinv->elts[k][l] = f[k] * sum;
      }
  }
  if (XtXinv != nullptr) {
    // Squares the damped reciprocals in place, so this block has to follow the Xinv block, which
    // needs them unsquared.
    for (int p = 0; p < n; ++p) s[p] = s[p] * s[p];
    if (!matrix_create(n, n, XtXinv)) return psinv_refuse(-1, XtXinv, Xinv);
    for (int k = 0; k < n; ++k)
      for (int l = 0; l < n; ++l) {
        double sum = 0.0;
        for (int p = 0; p < n; ++p) sum += s[p] * V(k, p) * V(l, p);
        XtXinv->elts[k][l] = f[k] * f[l] * sum;
      }
  }
  matrix_add_flops((2.0 * m + n + 2.0) * n * n);
  return 0;
}

int* matrix_find_collinear_columns(matrix a, double e) {
  const int m = a.rows, n = a.cols;
  double thr = e <= 0.0 ? 0.99999 : 1.0 - e;
  std::vector<int> pairs;
  for (int i = 0; i < n; ++i) {
    double si = 0.0;
    for (int k = 0; k < m; ++k) si += a.elts[k][i] * a.elts[k][i];
    // A zero column has no direction, so it is reported alone; the q > 0 test below keeps it out
    // of pairs with earlier columns.
    if (m <= 0 || si <= 0.0) {
      pairs.push_back(i);
      pairs.push_back(-1);
      continue;
    }
    for (int j = i + 1; j < n; ++j) {
      double p = 0.0, q = 0.0;
      for (int k = 0; k < m; ++k) {
        p += a.elts[k][j] * a.elts[k][i];
        q += a.elts[k][j] * a.elts[k][j];
      }
      // Compares the absolute cosine, so opposite columns count too: (1, 2) and (-2, -4) give p =
      // -10, q = 20, si = 5 and 10 / sqrt(100) = 1.
      if (q > 0.0 && std::fabs(p) / std::sqrt(q * si) >= thr) {
        pairs.push_back(i);
        pairs.push_back(j);
      }
    }
  }
  if (pairs.empty()) return nullptr;
  pairs.push_back(-1);
  pairs.push_back(-1);
  int* out = static_cast<int*>(std::malloc(sizeof(int) * pairs.size()));
  if (out == nullptr) return nullptr;
  for (size_t k = 0; k < pairs.size(); ++k) out[k] = pairs[k];
  return out;
}

void matrix_qr_set_desingularize(int flag) { g_qr_desing = flag; }

int matrix_qr_r(matrix X, matrix* R) {
  const int m = X.rows, n = X.cols;
  if (R == nullptr) return -1;
  if (m <= 1 || n < 1 || m < n) {
    matrix_destroy(R);
    return -1;
  }
  std::vector<double> w(static_cast<size_t>(m) * n);
  auto W = [&](int i, int j) -> double& { return w[i + static_cast<size_t>(j) * m]; };
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) W(i, j) = X.elts[i][j];
  int result = 0;
  if (g_qr_desing) {
    result = svd_floor_singular_values(m, n, w.data());
    if (result < 0) result = 0;
  }
  // The last row has nothing beneath it to eliminate, so a square matrix skips its last column: m
  // = n = 3 gives jtop 1, while m = 5, n = 3 gives 2.
  int jtop = n - 1 < m - 2 ? n - 1 : m - 2;
  for (int j = 0; j <= jtop; ++j) {
    double g = W(j, j), sig = 0.0;
    for (int i = j + 1; i < m; ++i) sig += W(i, j) * W(i, j);
    if (sig == 0.0) continue;
    // Householder reflection with u given the sign opposite to g, so g - u adds magnitudes and
    // loses no digits. Column (3, 4) gives u = -5, v0 = 8 and beta = 2 / 80. The reflector's tail
    // stays below the diagonal, where the copy into R does not read it.
    double u = g > 0.0 ? -std::sqrt(g * g + sig) : std::sqrt(g * g + sig);
    double v0 = g - u;
    W(j, j) = u;
    double beta = 2.0 / (v0 * v0 + sig);
    for (int k = j + 1; k < n; ++k) {
      double t = v0 * W(j, k);
      for (int i = j + 1; i < m; ++i) t += W(i, j) * W(i, k);
      t *= beta;
      W(j, k) -= t * v0;
      for (int i = j + 1; i < m; ++i) W(i, k) -= t * W(i, j);
    }
  }
  if (!matrix_create(n, n, R)) return -1;
  for (int i = 0; i < n; ++i) {
    // Negating a whole row of R leaves R^T R unchanged, which allows the diagonal to be made
    // non-negative.
    double sgn = W(i, i) < 0.0 ? -1.0 : 1.0;
    for (int j = i; j < n; ++j) R->elts[i][j] = sgn * W(i, j);
  }
  matrix_add_flops((2.0 * m - 0.666 * n) * n * n);
  return result;
}

namespace {
// Checks a triangular system: R square with no zero on its diagonal and
// enough right-hand rows (exactly n for the matrix forms, at least n for a
// vector, whose first n values are solved).  A bad shape is refused
// silently; a zero diagonal element is reported, naming the routine.
bool triangular_ok(const char* routine, matrix R, int nb, bool exact) {
  const int n = R.rows;
  if (n < 1 || R.cols != n || nb < n || (exact && nb != n)) return false;
  for (int i = 0; i < n; ++i)
    if (R.elts[i][i] == 0.0) {
      ERROR_message("%s: singular triangular matrix: zero diagonal element %d", routine, i);
      return false;
    }
  return true;
}
}  // namespace

int vector_solve_upper(matrix R, vector b, vector* x) {
  if (x == nullptr) return 0;
  if (!triangular_ok("vector_solve_upper", R, b.dim, false)) {
    vector_destroy(x);
    return 0;
  }
  const int n = R.rows;
  if (!vector_create(n, x)) return 0;
  // Back substitution from the last row up, since row i needs the unknowns after it.
  for (int i = n - 1; i >= 0; --i) {
    double s = b.elts[i];
    for (int k = i + 1; k < n; ++k) s -= R.elts[i][k] * x->elts[k];
    x->elts[i] = s / R.elts[i][i];
  }
  return 1;
}

int vector_solve_upper_transposed(matrix R, vector b, vector* x) {
  if (x == nullptr) return 0;
  if (!triangular_ok("vector_solve_upper_transposed", R, b.dim, false)) {
    vector_destroy(x);
    return 0;
  }
  const int n = R.rows;
  vector_equate(b, x);
  // Forward substitution: row i of R is column i of its transpose, so once x[i] is known its share
  // is removed from the later entries.
  for (int i = 0; i < n; ++i) {
    x->elts[i] = x->elts[i] / R.elts[i][i];
    for (int k = i + 1; k < n; ++k) x->elts[k] -= R.elts[i][k] * x->elts[i];
  }
  return 1;
}

namespace {
// Solves one column of B at a time through the vector routines and stops at the first failure,
// releasing X so that no partly filled result remains.
int solve_columns(const char* routine, matrix R, matrix B, matrix* X, bool transposed) {
  if (X == nullptr) return 0;
  if (!triangular_ok(routine, R, B.rows, true) || !matrix_create(R.rows, B.cols, X)) {
    matrix_destroy(X);
    return 0;
  }
  const int n = R.rows;
  vector col, sol;
  vector_initialize(&col);
  vector_initialize(&sol);
  int ok = 1;
  for (int j = 0; j < B.cols && ok; ++j) {
    vector_from_column(B, j, &col);
    ok = transposed ? vector_solve_upper_transposed(R, col, &sol) : vector_solve_upper(R, col, &sol);
    if (ok)
      for (int i = 0; i < n; ++i) X->elts[i][j] = sol.elts[i];
  }
  vector_destroy(&col);
  vector_destroy(&sol);
  if (!ok) matrix_destroy(X);
  return ok;
}
}  // namespace

int matrix_solve_upper(matrix R, matrix B, matrix* X) { return solve_columns("matrix_solve_upper", R, B, X, false); }
int matrix_solve_upper_transposed(matrix R, matrix B, matrix* X) {
  return solve_columns("matrix_solve_upper_transposed", R, B, X, true);
}
