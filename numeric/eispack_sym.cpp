/*
 * Computes eigenvalues, and optionally eigenvectors, of a dense symmetric matrix by reducing it to
 * tridiagonal form and then applying shifted QL sweeps. The driver rs_ pairs tred1_ with tqlrat_
 * for values alone, or tred2_ with tql2_ when vectors are wanted. Between the stages d carries the
 * diagonal and e the subdiagonal from entry 2 on, with e2 its squares; the QL routines overwrite
 * them. trbak1_ instead serves callers that kept the output of tred1_ and have tridiagonal
 * eigenvectors to transform. The index macros defined inside tred1_ and tred2_ are used by the
 * functions after them and rely on the local names nm, a, d, e, e2 and z.
 */
#include "numeric/eispack.h"

#include <cmath>

// The routines keep the published 1-based index arithmetic and control flow
// (including its jumps) so that the operations happen in the same order.

namespace {

// Fortran SIGN(a, b): |a| with the sign of b (b = -0 counts as positive).
// The same rule as libf2c's d_sign, kept here because linking libf2c lets its
// own main() stand in for a test program's library main and skip every test.
inline double fsign(double a, double b) {
  double x = a >= 0 ? a : -a;
  return b >= 0 ? x : -x;
}

inline double eps_of(double x) {
  double v = x;
  return epslon_(&v);
}
inline double pyth(double a, double b) { return pythag_(&a, &b); }

}  // namespace

double epslon_(const double* x) { return std::fabs(*x) * 2.220446049250313e-16; }

double pythag_(const double* a, const double* b) {
  // A NaN would keep the iteration below from ever settling.
  if (std::isnan(*a) || std::isnan(*b)) return std::nan("");
  double p = std::fmax(std::fabs(*a), std::fabs(*b));
  // Zero, or infinite: the ratio below would be inf/inf, a NaN that never settles.
  if (p == 0.0 || std::isinf(p)) return p;
  double r = std::fmin(std::fabs(*a), std::fabs(*b)) / p;
  r = r * r;
  // Each round enlarges p and shrinks r while p * sqrt(1 + r) stays the wanted length; it stops
  // once r no longer changes 4.0. For 3 and 4, p starts at 4 with r = 0.5625, becomes about
  // 4.9863, then about 5.0000. Only ratios are squared, never the arguments.
  for (;;) {
    double t = 4.0 + r;
    if (t == 4.0) break;
    double s = r / t;
    double u = 1.0 + 2.0 * s;
    p = u * p;
    r = (s / u) * (s / u) * r;
  }
  return p;
}

int tred1_(const int* nmp, const int* np, double* a, double* d, double* e, double* e2) {
  const int nm = *nmp, n = *np;
#define A(i, j) a[((i) - 1) + ((j) - 1) * static_cast<long>(nm)]
#define D(i) d[(i) - 1]
#define E(i) e[(i) - 1]
#define E2(i) e2[(i) - 1]
  // d takes the row to be reduced next, while the original diagonal is parked in the last row of
  // a. Each pass below moves the parked values up one row, so the original diagonal is back in
  // place at the end.
  for (int i = 1; i <= n; ++i) {
    D(i) = A(n, i);
    A(n, i) = A(i, i);
  }
  for (int ii = 1; ii <= n; ++ii) {
    int i = n + 1 - ii;
    int l = i - 1;
    double h = 0.0, scale = 0.0;
    if (l >= 1) {
      for (int k = 1; k <= l; ++k) scale += std::fabs(D(k));
    }
    // A zero scale means the row has nothing left to eliminate; it must be caught before the
    // division by scale. E(i) = 0 then tells trbak1_ to skip the row.
    if (l < 1 || scale == 0.0) {
      if (l >= 1) {
        for (int j = 1; j <= l; ++j) {
          D(j) = A(l, j);
          A(l, j) = A(i, j);
          A(i, j) = 0.0;
        }
      }
      E(i) = 0.0;
      E2(i) = 0.0;
      continue;
    }
    for (int k = 1; k <= l; ++k) {
      D(k) = D(k) / scale;
      h += D(k) * D(k);
    }
    E2(i) = scale * scale * h;
    double f = D(l);
    // g gets the sign opposite to f, so f - g adds magnitudes and cannot cancel. For the row (3,
    // 4), scale is 7, f = 4/7 and g = -5/7, giving E(i) = -5 and a last vector entry of 9/7. h
    // becomes 45/49, half the squared length of the vector.
    double g = -fsign(std::sqrt(h), f);
    E(i) = scale * g;
    h = h - f * g;
    D(l) = f - g;
    // With a single element the reflection only flips its sign, so the 1x1 block needs no update.
    if (l != 1) {
      for (int j = 1; j <= l; ++j) E(j) = 0.0;
      // Forms the matrix times the vector from the lower triangle alone: each stored A(k, j)
      // contributes once to E(j) and once, as its mirror image, to E(k).
      for (int j = 1; j <= l; ++j) {
        f = D(j);
        g = E(j) + A(j, j) * f;
        for (int k = j + 1; k <= l; ++k) {
          g = g + A(k, j) * D(k);
          E(k) = E(k) + A(k, j) * f;
        }
        E(j) = g;
      }
      f = 0.0;
      for (int j = 1; j <= l; ++j) {
        E(j) = E(j) / h;
        f = f + E(j) * D(j);
      }
      // This correction makes the two-sided transformation a single symmetric update with D and E,
      // so only the lower triangle has to be changed.
      h = f / (h + h);
      for (int j = 1; j <= l; ++j) E(j) = E(j) - h * D(j);
      for (int j = 1; j <= l; ++j) {
        f = D(j);
        g = E(j);
        for (int k = j; k <= l; ++k) A(k, j) = A(k, j) - f * E(k) - g * D(k);
      }
    }
    for (int j = 1; j <= l; ++j) {
      f = D(j);
      D(j) = A(l, j);
      A(l, j) = A(i, j);
      A(i, j) = f * scale;
    }
  }
  return 0;
}

int tred2_(const int* nmp, const int* np, double* a, double* d, double* e, double* z) {
  const int nm = *nmp, n = *np;
#define Z(i, j) z[((i) - 1) + ((j) - 1) * static_cast<long>(nm)]
  for (int i = 1; i <= n; ++i) {
    // Only the lower triangle is read, and from here on the work is done in z, so a stays
    // unchanged unless it is the same storage.
    for (int j = i; j <= n; ++j) Z(j, i) = A(j, i);
    D(i) = A(n, i);
  }
  if (n != 1) {
    for (int ii = 2; ii <= n; ++ii) {
      int i = n + 2 - ii;
      int l = i - 1;
      double h = 0.0, scale = 0.0;
      if (l >= 2) {
        for (int k = 1; k <= l; ++k) scale += std::fabs(D(k));
      }
      // With one element left no reflection is made and the entry goes to E(i) with its sign kept,
      // unlike in tred1_. h stays 0, which marks the step as skipped for the accumulation below.
      if (l < 2 || scale == 0.0) {
        E(i) = D(l);
        for (int j = 1; j <= l; ++j) {
          D(j) = Z(l, j);
          Z(i, j) = 0.0;
          Z(j, i) = 0.0;
        }
      } else {
        for (int k = 1; k <= l; ++k) {
          D(k) = D(k) / scale;
          h += D(k) * D(k);
        }
        double f = D(l);
        double g = -fsign(std::sqrt(h), f);
        E(i) = scale * g;
        h = h - f * g;
        D(l) = f - g;
        for (int j = 1; j <= l; ++j) E(j) = 0.0;
        for (int j = 1; j <= l; ++j) {
          f = D(j);
          // The vector is kept in column i, above the diagonal, where the accumulation phase reads
          // it back.
          Z(j, i) = f;
          g = E(j) + Z(j, j) * f;
          for (int k = j + 1; k <= l; ++k) {
            g = g + Z(k, j) * D(k);
            E(k) = E(k) + Z(k, j) * f;
          }
          E(j) = g;
        }
        f = 0.0;
        for (int j = 1; j <= l; ++j) {
          E(j) = E(j) / h;
          f = f + E(j) * D(j);
        }
        // A separate variable is needed because h itself is stored in D(i) after the update and
        // divided by later.
        double hh = f / (h + h);
        for (int j = 1; j <= l; ++j) E(j) = E(j) - hh * D(j);
        for (int j = 1; j <= l; ++j) {
          f = D(j);
          g = E(j);
          for (int k = j; k <= l; ++k) Z(k, j) = Z(k, j) - f * E(k) - g * D(k);
          D(j) = Z(l, j);
          Z(i, j) = 0.0;
        }
      }
      D(i) = h;
    }
    // Multiplies the stored reflections together, growing the finished block by one row and column
    // each time. The reduced diagonal is moved to row n before Z(l, l) becomes 1, and is fetched
    // into d after the loop.
    for (int i = 2; i <= n; ++i) {
      int l = i - 1;
      Z(n, l) = Z(l, l);
      Z(l, l) = 1.0;
      double h = D(i);
      if (h != 0.0) {
        for (int k = 1; k <= l; ++k) D(k) = Z(k, i) / h;
        for (int j = 1; j <= l; ++j) {
          double g = 0.0;
          for (int k = 1; k <= l; ++k) g = g + Z(k, i) * Z(k, j);
          for (int k = 1; k <= l; ++k) Z(k, j) = Z(k, j) - g * D(k);
        }
      }
      for (int k = 1; k <= l; ++k) Z(k, i) = 0.0;
    }
  }
  for (int i = 1; i <= n; ++i) {
    D(i) = Z(n, i);
    Z(n, i) = 0.0;
  }
  Z(n, n) = 1.0;
  E(1) = 0.0;
  return 0;
}

int tql2_(const int* nmp, const int* np, double* d, double* e, double* z, int* ierr) {
  const int nm = *nmp, n = *np;
  *ierr = 0;
  if (n == 1) return 0;
  // After the shift E(i) couples rows i and i+1, and the zero put in E(n) ends every search for a
  // negligible entry.
  for (int i = 2; i <= n; ++i) E(i - 1) = E(i);
  double f = 0.0, tst1 = 0.0;
  E(n) = 0.0;
  for (int l = 1; l <= n; ++l) {
    int j = 0;
    double h = std::fabs(D(l)) + std::fabs(E(l));
    if (tst1 < h) tst1 = h;
    int m;
    // An entry is negligible when adding it to the largest |d| + |e| met so far does not change
    // that sum.
    for (m = l; m <= n; ++m) {
      double tst2 = tst1 + std::fabs(E(m));
      if (tst2 == tst1) break;
    }
    if (m > n) m = n;  // e(n) = 0 always ends the search; kept for safety
    if (m != l) {
      for (;;) {
        // Giving up here skips the final sort, so the values before l are complete but not in
        // order.
        if (j == 30) {
          *ierr = l;
          return 0;
        }
        ++j;
        int l1 = l + 1, l2 = l1 + 1;
        double g = D(l);
        double p = (D(l1) - g) / (2.0 * E(l));
        double r = pyth(p, 1.0);
        // The shift comes from the leading 2x2 block, and D(l) and D(l1) are written already
        // shifted, so the loop below starts at l2. For diagonal 2, 2 and subdiagonal 1, p is 0,
        // both become 1 and f becomes 1. The sweep leaves 0 and 2, and adding f back gives 1 and
        // 3.
        D(l) = E(l) / (p + fsign(r, p));
        D(l1) = E(l) * (p + fsign(r, p));
        double dl1 = D(l1);
        h = g - D(l);
        for (int i = l2; i <= n; ++i) D(i) = D(i) - h;
        f = f + h;
        p = D(m);
        double c = 1.0, c2 = c, c3 = c;
        double el1 = E(l1);
        double s = 0.0, s2 = 0.0;
        int mml = m - l;
        for (int ii = 1; ii <= mml; ++ii) {
          c3 = c2;
          c2 = c;
          s2 = s;
          int i = m - ii;
          g = c * E(i);
          h = c * p;
          r = pyth(p, E(i));
          E(i + 1) = s * r;
          s = E(i) / r;
          c = p / r;
          p = c * D(i) - s * g;
          D(i + 1) = h + s * (c * g + s * D(i));
          for (int k = 1; k <= n; ++k) {
            h = Z(k, i + 1);
            Z(k, i + 1) = s * Z(k, i) + c * h;
            Z(k, i) = c * Z(k, i) - s * h;
          }
        }
        p = -s * s2 * c3 * el1 * E(l) / dl1;
        E(l) = s * p;
        D(l) = c * p;
        double tst2 = tst1 + std::fabs(E(l));
        // Written as a negation so that a NaN also ends the loop.
        if (!(tst2 > tst1)) break;
      }
    }
    D(l) = D(l) + f;
    E(l) = 0.0;
  }
  // Selection sort: each position needs at most one exchange of eigenvector columns, which move
  // together with their values.
  for (int ii = 2; ii <= n; ++ii) {
    int i = ii - 1, k = i;
    double p = D(i);
    for (int j = ii; j <= n; ++j) {
      if (D(j) >= p) continue;
      k = j;
      p = D(j);
    }
    if (k == i) continue;
    D(k) = D(i);
    D(i) = p;
    for (int j = 1; j <= n; ++j) {
      p = Z(j, i);
      Z(j, i) = Z(j, k);
      Z(j, k) = p;
    }
  }
  return 0;
}

int tqlrat_(const int* np, double* d, double* e2, int* ierr) {
  const int n = *np;
  *ierr = 0;
  if (n == 1) return 0;
  for (int i = 2; i <= n; ++i) E2(i - 1) = E2(i);
  double f = 0.0, t = 0.0, b = 0.0, c = 0.0;
  E2(n) = 0.0;
  for (int l = 1; l <= n; ++l) {
    int j = 0;
    double h = std::fabs(D(l)) + std::sqrt(E2(l));
    // b and c follow the largest magnitude met so far. The entries are squares, so they are
    // compared with the squared tolerance c; b replaces a zero g, which is used as a divisor in
    // the sweep.
    if (!(t > h)) {
      t = h;
      b = eps_of(t);
      c = b * b;
    }
    int m;
    for (m = l; m <= n; ++m)
      if (E2(m) <= c) break;
    if (m > n) m = n;
    if (m != l) {
      for (;;) {
        if (j == 30) {
          *ierr = l;
          return 0;
        }
        ++j;
        int l1 = l + 1;
        double s = std::sqrt(E2(l));
        double g = D(l);
        double p = (D(l1) - g) / (2.0 * s);
        double r = pyth(p, 1.0);
        D(l) = s / (p + fsign(r, p));
        h = g - D(l);
        for (int i = l1; i <= n; ++i) D(i) = D(i) - h;
        f = f + h;
        g = D(m);
        if (g == 0.0) g = b;
        h = g;
        s = 0.0;
        int mml = m - l;
        for (int ii = 1; ii <= mml; ++ii) {
          int i = m - ii;
          p = g * h;
          r = p + E2(i);
          E2(i + 1) = s * r;
          s = E2(i) / r;
          D(i + 1) = h + s * (h + D(i));
          g = D(i) - E2(i) / g;
          if (g == 0.0) g = b;
          h = g * p / r;
        }
        E2(l) = s * g;
        D(l) = h;
        // h must be tested for zero before c is divided by it.
        if (h == 0.0) break;
        if (std::fabs(E2(l)) <= std::fabs(c / h)) break;
        E2(l) = h * E2(l);
        if (E2(l) == 0.0) break;
      }
    }
    // Adds back the accumulated shift and inserts the value among the ascending ones already
    // found. With 1 and 4 in place and p = 3, the 4 moves to position 3 and p goes to 2; if no
    // earlier value is small enough, i stays 1.
    double p = D(l) + f;
    int i = 1;
    for (int ii = 2; ii <= l; ++ii) {
      int k = l + 2 - ii;
      if (p >= D(k - 1)) {
        i = k;
        break;
      }
      D(k) = D(k - 1);
    }
    D(i) = p;
  }
  return 0;
}

int trbak1_(const int* nmp, const int* np, double* a, double* e, const int* mp, double* z) {
  const int nm = *nmp, n = *np, m = *mp;
  if (m == 0 || n == 1) return 0;
  for (int i = 2; i <= n; ++i) {
    int l = i - 1;
    if (E(i) == 0.0) continue;
    for (int j = 1; j <= m; ++j) {
      double s = 0.0;
      for (int k = 1; k <= l; ++k) s = s + A(i, k) * Z(k, j);
      // A(i, l) * E(i) equals minus half the squared length of the stored vector, so adding s
      // times the vector applies the reflection. For the row (3, 4) the stored vector is (3, 9)
      // and E(i) is -5: the product is -45, and half of 9 + 81 is 45. Dividing twice avoids
      // forming a product that could underflow.
      s = (s / A(i, l)) / E(i);
      for (int k = 1; k <= l; ++k) Z(k, j) = Z(k, j) + s * A(i, k);
    }
  }
  return 0;
}

int rs_(const int* nm, const int* n, double* a, double* w, const int* matz, double* z, double* fv1,
        double* fv2, int* ierr) {
  // Checked before any element is touched, since columns longer than the leading dimension would
  // overlap.
  if (*n > *nm) {
    *ierr = 10 * *n;
    return 0;
  }
  // w serves as the diagonal and fv1 as the subdiagonal. Without vectors a is overwritten and z is
  // not used; with vectors fv2 is not used.
  if (*matz == 0) {
    tred1_(nm, n, a, w, fv1, fv2);
    tqlrat_(n, w, fv2, ierr);
  } else {
    tred2_(nm, n, a, w, fv1, z);
    tql2_(nm, n, w, fv1, z, ierr);
  }
  return 0;
}
