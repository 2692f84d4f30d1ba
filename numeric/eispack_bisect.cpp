#include "numeric/eispack.h"

#include <cmath>

// Sturm-sequence bisection and inverse iteration for symmetric tridiagonal
// matrices.  The control flow follows the published routines, jumps
// included, so that every operation happens in the same order; all locals
// are declared first so the jumps never cross an initialisation.

namespace {
inline double eps_of(double x) { return epslon_(&x); }
inline double pyth(double a, double b) { return pythag_(&a, &b); }
}  // namespace

#define D(i) d[(i) - 1]
#define E(i) e[(i) - 1]
#define E2(i) e2[(i) - 1]
#define W(i) w[(i) - 1]
#define IND(i) ind[(i) - 1]
#define RV1(i) rv1[(i) - 1]
#define RV2(i) rv2[(i) - 1]
#define RV3(i) rv3[(i) - 1]
#define RV4(i) rv4[(i) - 1]
#define RV5(i) rv5[(i) - 1]
#define RV6(i) rv6[(i) - 1]

int tridib_(const int* np, double* eps1, double* d, double* e, double* e2, double* lb, double* ub,
            const int* m11p, const int* mp, double* w, int* ind, int* ierr, double* rv4, double* rv5) {
  const int n = *np, m11 = *m11p, m = *mp;
  // r is set at L90 and m22 at L75 before any jump reads them; the compiler
  // cannot follow the jumps, so they start at zero.
  int i, j, k, l, p, q, r = 0, s, ii, m1, m2, m22 = 0, tag, isturm;
  double u, v, t1, t2, xu, x0, x1, tst1, tst2;

  *ierr = 0;
  tag = 0;
  xu = D(1);
  x0 = D(1);
  u = 0.0;
  s = 0;
  m1 = m2 = 0;
  p = 1;
  q = n;
  k = 0;
  // Look for small sub-diagonal entries and find an interval holding all
  // the eigenvalues.
  for (i = 1; i <= n; ++i) {
    x1 = u;
    u = 0.0;
    if (i != n) u = std::fabs(E(i + 1));
    xu = std::fmin(D(i) - (x1 + u), xu);
    x0 = std::fmax(D(i) + (x1 + u), x0);
    if (i != 1) {
      tst1 = std::fabs(D(i)) + std::fabs(D(i - 1));
      tst2 = tst1 + std::fabs(E(i));
      if (tst2 > tst1) continue;
    }
    E2(i) = 0.0;
  }
  x1 = n;
  x1 = x1 * eps_of(std::fmax(std::fabs(xu), std::fabs(x0)));
  xu = xu - x1;
  t1 = xu;
  x0 = x0 + x1;
  t2 = x0;
  // Interval holding exactly the wanted eigenvalues.
  p = 1;
  q = n;
  m1 = m11 - 1;
  if (m1 == 0) goto L75;
  isturm = 1;
L50:
  v = x1;
  x1 = xu + (x0 - xu) * 0.5;
  if (x1 == v) goto L980;
  goto L320;
L60:
  if (s < m1) goto L65;
  if (s > m1) goto L70;
  goto L73;
L65:
  xu = x1;
  goto L50;
L70:
  x0 = x1;
  goto L50;
L73:
  xu = x1;
  t1 = x1;
L75:
  m22 = m1 + m;
  if (m22 == n) goto L90;
  x0 = t2;
  isturm = 2;
  goto L50;
L80:
  if (s < m22) goto L65;
  if (s > m22) goto L70;
  t2 = x1;
L90:
  q = 0;
  r = 0;
  // Next submatrix, interval refined by its Gerschgorin bounds.
L100:
  if (r == m) goto L1001;
  ++tag;
  p = q + 1;
  xu = D(p);
  x0 = D(p);
  u = 0.0;
  for (q = p; q <= n; ++q) {
    x1 = u;
    u = 0.0;
    v = 0.0;
    if (q != n) {
      u = std::fabs(E(q + 1));
      v = E2(q + 1);
    }
    xu = std::fmin(D(q) - (x1 + u), xu);
    x0 = std::fmax(D(q) + (x1 + u), x0);
    if (v == 0.0) break;
  }
  if (q > n) q = n;
  x1 = eps_of(std::fmax(std::fabs(xu), std::fabs(x0)));
  if (*eps1 <= 0.0) *eps1 = -x1;
  if (p != q) goto L180;
  // Isolated root within the interval?
  if (t1 > D(p) || D(p) >= t2) goto L940;
  m1 = p;
  m2 = p;
  RV5(p) = D(p);
  goto L900;
L180:
  x1 = x1 * (q - p + 1);
  *lb = std::fmax(t1, xu - x1);
  *ub = std::fmin(t2, x0 + x1);
  x1 = *lb;
  isturm = 3;
  goto L320;
L200:
  m1 = s + 1;
  x1 = *ub;
  isturm = 4;
  goto L320;
L220:
  m2 = s;
  if (m1 > m2) goto L940;
  // Roots by bisection.
  x0 = *ub;
  isturm = 5;
  for (i = m1; i <= m2; ++i) {
    RV5(i) = *ub;
    RV4(i) = *lb;
  }
  k = m2;
L250:
  xu = *lb;
  for (ii = m1; ii <= k; ++ii) {
    i = m1 + k - ii;
    if (xu >= RV4(i)) continue;
    xu = RV4(i);
    break;
  }
  if (x0 > RV5(k)) x0 = RV5(k);
L300:
  x1 = (xu + x0) * 0.5;
  if ((x0 - xu) <= std::fabs(*eps1)) goto L420;
  tst1 = 2.0 * (std::fabs(xu) + std::fabs(x0));
  tst2 = tst1 + (x0 - xu);
  if (tst2 == tst1) goto L420;
  // Sturm sequence count.
L320:
  s = p - 1;
  u = 1.0;
  for (i = p; i <= q; ++i) {
    if (u == 0.0) {
      v = std::fabs(E(i)) / eps_of(1.0);
      if (E2(i) == 0.0) v = 0.0;
    } else {
      v = E2(i) / u;
    }
    u = D(i) - x1 - v;
    if (u < 0.0) ++s;
  }
  switch (isturm) {
    case 1: goto L60;
    case 2: goto L80;
    case 3: goto L200;
    case 4: goto L220;
    default: break;
  }
  // Refine the intervals.
  if (s >= k) goto L400;
  xu = x1;
  if (s >= m1) goto L380;
  RV4(m1) = x1;
  goto L300;
L380:
  RV4(s + 1) = x1;
  if (RV5(s) > x1) RV5(s) = x1;
  goto L300;
L400:
  x0 = x1;
  goto L300;
L420:
  RV5(k) = x1;
  --k;
  if (k >= m1) goto L250;
  // Merge the eigenvalues of this submatrix, tagged, into ascending order.
L900:
  s = r;
  r = r + m2 - m1 + 1;
  j = 1;
  k = m1;
  for (l = 1; l <= r; ++l) {
    if (j > s) goto L910;
    if (k > m2) goto L940;
    if (RV5(k) >= W(l)) goto L915;
    for (ii = j; ii <= s; ++ii) {
      i = l + s - ii;
      W(i + 1) = W(i);
      IND(i + 1) = IND(i);
    }
  L910:
    W(l) = RV5(k);
    IND(l) = tag;
    ++k;
    continue;
  L915:
    ++j;
  }
L940:
  if (q < n) goto L100;
  goto L1001;
L980:
  *ierr = 3 * n + isturm;
L1001:
  *lb = t1;
  *ub = t2;
  return 0;
}

int tinvit_(const int* nmp, const int* np, double* d, double* e, double* e2, const int* mp, double* w,
            int* ind, double* z, int* ierr, double* rv1, double* rv2, double* rv3, double* rv4,
            double* rv6) {
  const int nm = *nmp, n = *np, m = *mp;
#define Z(i, j) z[((i) - 1) + ((j) - 1) * static_cast<long>(nm)]
  int i, j, p, q, r, s, ii, ip, jj, its, tag, group;
  double u, v, uk, xu, x0, x1, eps2, eps3, eps4, norm, order;

  *ierr = 0;
  if (m == 0) return 0;
  tag = 0;
  order = 1.0 - E2(1);
  q = 0;
  u = v = uk = xu = x0 = x1 = eps2 = eps3 = eps4 = norm = 0.0;
  ip = 0;
  group = 0;
L100:
  p = q + 1;
  for (q = p; q <= n; ++q) {
    if (q == n) break;
    if (E2(q + 1) == 0.0) break;
  }
  if (q > n) q = n;
  ++tag;
  s = 0;
  for (r = 1; r <= m; ++r) {
    if (IND(r) != tag) continue;
    its = 1;
    x1 = W(r);
    if (s != 0) goto L510;
    // Isolated root?
    xu = 1.0;
    if (p != q) goto L490;
    RV6(p) = 1.0;
    goto L870;
  L490:
    norm = std::fabs(D(p));
    ip = p + 1;
    for (i = ip; i <= q; ++i) norm = std::fmax(norm, std::fabs(D(i)) + std::fabs(E(i)));
    // eps2 groups close roots, eps3 replaces zero pivots and separates
    // equal roots, eps4 is small to avoid overflow.
    eps2 = 1.0e-3 * norm;
    eps3 = eps_of(norm);
    uk = q - p + 1;
    eps4 = uk * eps3;
    uk = eps4 / std::sqrt(uk);
    s = p;
  L505:
    group = 0;
    goto L520;
  L510:
    if (std::fabs(x1 - x0) >= eps2) goto L505;
    ++group;
    if (order * (x1 - x0) <= 0.0) x1 = x0 + order * eps3;
  L520:
    // Elimination with interchanges; start vector.
    v = 0.0;
    for (i = p; i <= q; ++i) {
      RV6(i) = uk;
      if (i == p) goto L560;
      if (std::fabs(E(i)) < std::fabs(u)) goto L540;
      xu = u / E(i);
      RV4(i) = xu;
      RV1(i - 1) = E(i);
      RV2(i - 1) = D(i) - x1;
      RV3(i - 1) = 0.0;
      if (i != q) RV3(i - 1) = E(i + 1);
      u = v - xu * RV2(i - 1);
      v = -xu * RV3(i - 1);
      continue;
    L540:
      xu = E(i) / u;
      RV4(i) = xu;
      RV1(i - 1) = u;
      RV2(i - 1) = v;
      RV3(i - 1) = 0.0;
    L560:
      u = D(i) - x1 - xu * v;
      if (i != q) v = E(i + 1);
    }
    if (u == 0.0) u = eps3;
    RV1(q) = u;
    RV2(q) = 0.0;
    RV3(q) = 0.0;
  L600:
    // Back substitution.
    for (ii = p; ii <= q; ++ii) {
      i = p + q - ii;
      RV6(i) = (RV6(i) - u * RV2(i) - v * RV3(i)) / RV1(i);
      v = u;
      u = RV6(i);
    }
    // Orthogonalise against earlier members of the group.
    if (group != 0) {
      j = r;
      for (jj = 1; jj <= group; ++jj) {
        do {
          --j;
        } while (IND(j) != tag);
        xu = 0.0;
        for (i = p; i <= q; ++i) xu = xu + RV6(i) * Z(i, j);
        for (i = p; i <= q; ++i) RV6(i) = RV6(i) - xu * Z(i, j);
      }
    }
    norm = 0.0;
    for (i = p; i <= q; ++i) norm = norm + std::fabs(RV6(i));
    if (norm >= 1.0) goto L840;
    // Forward substitution.
    if (its == 5) goto L830;
    if (norm != 0.0) goto L740;
    RV6(s) = eps4;
    ++s;
    if (s > q) s = p;
    goto L780;
  L740:
    xu = eps4 / norm;
    for (i = p; i <= q; ++i) RV6(i) = RV6(i) * xu;
  L780:
    // Elimination operations on the next vector.
    for (i = ip; i <= q; ++i) {
      u = RV6(i);
      // rv1(i-1) == e(i) marks a row interchange made in the elimination.
      if (RV1(i - 1) == E(i)) {
        u = RV6(i - 1);
        RV6(i - 1) = RV6(i);
      }
      RV6(i) = u - RV4(i) * RV6(i - 1);
    }
    ++its;
    goto L600;
  L830:
    // Non-converged eigenvector.
    *ierr = -r;
    xu = 0.0;
    goto L870;
  L840:
    // Unit length, expanded to full order.
    u = 0.0;
    for (i = p; i <= q; ++i) u = pyth(u, RV6(i));
    xu = 1.0 / u;
  L870:
    for (i = 1; i <= n; ++i) Z(i, r) = 0.0;
    for (i = p; i <= q; ++i) Z(i, r) = RV6(i) * xu;
    x0 = x1;
  }
  if (q < n) goto L100;
  return 0;
}
