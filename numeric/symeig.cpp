/*
 * Finds eigenvalues and eigenvectors of symmetric matrices, by closed formulas for orders 2 and 3
 * and through EISPACK for larger ones. The general entry points pick the route by order and by one
 * process-wide switch; the order-specific entry points ignore that switch. Input and output share
 * storage: when vectors are wanted they replace the matrix, one after another in memory. The
 * index-range routine reduces the matrix to tridiagonal form, finds the chosen eigenvalues, and
 * then maps their vectors back using data the reduction left in the matrix.
 */
#include "numeric/symeig.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "numeric/eispack.h"

namespace {

// Non-zero sends orders 2 and 3 through rs_ in symeig_double and symeigval_double.
int g_no_closed_form = 0;
int g_symeig3_messages = 0;
int g_symeig3D_messages = 0;

struct V3 {
  double x, y, z;
};
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double len(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
inline V3 scaled(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 unit(V3 a) {
  double l = len(a);
  // A zero vector is returned unchanged instead of being divided by its length.
  return l > 0.0 ? scaled(a, 1.0 / l) : a;
}
inline double det3(V3 a, V3 b, V3 c) {
  return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

// Order-2 closed form; vectors into a when dovec.
void eig2(double* a, double* e, bool dovec) {
  // The elements are copied first because the vectors overwrite a. Only a[0], a[1] and a[3] are
  // read; symmetry supplies a[2].
  double a00 = a[0], a01 = a[1], a11 = a[3];
  // An off-diagonal element this small is ignored: the diagonal gives the eigenvalues in ascending
  // order and the axes give the vectors.
  if (std::fmin(std::fabs(a00), std::fabs(a11)) * 1.0e-8 > std::fabs(a01)) {
    if (a00 <= a11) {
      e[0] = a00;
      e[1] = a11;
      if (dovec) {
        a[0] = 1.0; a[1] = 0.0; a[2] = 0.0; a[3] = 1.0;
      }
    } else {
      e[0] = a11;
      e[1] = a00;
      if (dovec) {
        a[0] = 0.0; a[1] = 1.0; a[2] = 1.0; a[3] = 0.0;
      }
    }
    return;
  }
  double s = std::sqrt((a00 - a11) * (a00 - a11) + 4.0 * a01 * a01);
  e[0] = (a00 + a11 - s) * 0.5;
  e[1] = (a00 + a11 + s) * 0.5;
  if (dovec) {
    // Each pair solves (a00 - e)*x + a01*y = 0. For a00 = a11 = 2 and a01 = 1, s is 2, the
    // eigenvalues are 1 and 3, and the vectors before scaling are (2, -2) and (2, 2).
    double x0 = 2.0 * a01, y0 = a11 - a00 - s;
    double x1 = 2.0 * a01, y1 = a11 - a00 + s;
    double l0 = std::sqrt(x0 * x0 + y0 * y0), l1 = std::sqrt(x1 * x1 + y1 * y1);
    a[0] = x0 / l0; a[1] = y0 / l0;
    a[2] = x1 / l1; a[3] = y1 / l1;
  }
}

// Eigenvector of root s of the scaled matrix by the cross-product rule.
V3 cross_rule(const double A[6], double s, double bound) {
  // A: A00, A01, A02, A11, A12, A22
  V3 r0 = {A[0] - s, A[1], A[2]};
  V3 r1 = {A[1], A[3] - s, A[4]};
  V3 r2 = {A[2], A[4], A[5] - s};
  // An eigenvector is perpendicular to every row of A - s*I, so the cross product of two
  // independent rows points along it. Nearly parallel rows give a short product, and another pair
  // is tried.
  V3 v = cross(r0, r1);
  if (len(v) < bound) {
    v = cross(r0, r2);
    if (len(v) < bound) v = cross(r1, r2);
  }
  return unit(v);
}

// The shared order-3 closed form; descending selects the symeig_3D variant.
void eig3(double* a, double* e, bool dovec, bool descending) {
  if (a == nullptr || e == nullptr) return;
  double a00 = a[0], a01 = a[1], a02 = a[2], a11 = a[4], a12 = a[5], a22 = a[8];
  double anorm = std::fabs(a00) + std::fabs(a01) + std::fabs(a02) + std::fabs(a11) + std::fabs(a12) + std::fabs(a22);
  auto store = [&](V3 v0, V3 v1, V3 v2) {
    a[0] = v0.x; a[1] = v0.y; a[2] = v0.z;
    a[3] = v1.x; a[4] = v1.y; a[5] = v1.z;
    a[6] = v2.x; a[7] = v2.y; a[8] = v2.z;
  };
  if (anorm == 0.0) {
    e[0] = e[1] = e[2] = 0.0;
    if (dovec) store({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    return;
  }
  double off = std::fabs(a01) + std::fabs(a02) + std::fabs(a12);
  if (off == 0.0 || (std::fabs(a00) * 1.0e-8 > std::fabs(a01) + std::fabs(a02) &&
                     std::fabs(a11) * 1.0e-8 > std::fabs(a01) + std::fabs(a12) &&
                     std::fabs(a22) * 1.0e-8 > std::fabs(a02) + std::fabs(a12))) {
    double v[3] = {a00, a11, a22};
    V3 u[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    auto cx = [&](int i, int j) {
      bool swap = descending ? v[i] < v[j] : v[i] > v[j];
      if (swap) {
        std::swap(v[i], v[j]);
        std::swap(u[i], u[j]);
      }
    };
    cx(0, 1);
    cx(0, 2);
    cx(1, 2);
    e[0] = v[0]; e[1] = v[1]; e[2] = v[2];
    if (dovec) {
      // An odd number of swaps leaves a left-handed set; negating the last vector restores
      // determinant +1. Ascending order of the diagonal {2, 1, 3} takes one swap, so the third
      // vector becomes (0, 0, -1).
      if (det3(u[0], u[1], u[2]) < 0.0) u[2] = scaled(u[2], -1.0);
      store(u[0], u[1], u[2]);
    }
    return;
  }
  // Dividing by anorm brings every element to magnitude 1 or less, which keeps the cubic terms
  // below from overflowing. The roots are multiplied by anorm again when stored.
  const double s = 1.0 / anorm;
  double A[6] = {a00 * s, a01 * s, a02 * s, a11 * s, a12 * s, a22 * s};
  double A00 = A[0], A01 = A[1], A02 = A[2], A11 = A[3], A12 = A[4], A22 = A[5];
  double T = A00 + A11 + A22;
  double p2 = (((A22 - A11) * (A22 - A11) + (A11 - A00) * (A11 - A00) + (A22 - A00) * (A22 - A00)) * 0.5 +
               (A01 * A01 + A02 * A02 + A12 * A12) * 3.0) / 9.0;
  double q = (27.0 * (A02 * (A02 * A11 - A12 * A01) + A00 * (A12 * A12 - A11 * A22) + A01 * (A01 * A22 - A12 * A02)) -
              2.0 * T * T * T + 9.0 * T * (A00 * A11 + A00 * A22 + A11 * A22 - A01 * A01 - A02 * A02 - A12 * A12)) / 54.0;
  double c, p;
  if (p2 <= 0.0) {
    int& counter = descending ? g_symeig3D_messages : g_symeig3_messages;
    if (counter++ < 3)
      std::fprintf(stderr, descending ? "** ERROR in symeig_3D: discrim=%g numer=%g\n"
                                      : "** ERROR in symeig_3: discrim=%g numer=%g\n", p2, q);
    c = 0.0;
    p = 0.0;
  } else {
    p = std::sqrt(p2);
    c = q / (p2 * p);
    // Rounding can carry the ratio just past 1 in magnitude, where acos would return NaN.
    if (c < -1.0) c = -1.0;
    if (c > 1.0) c = 1.0;
  }
  double th = std::acos(c);
  // Trigonometric roots of the characteristic cubic. Diagonal 2, 2, 5 with a01 = 1 has anorm 10, T
  // = 0.9, p2 = 0.0133 and q = 0, so th is pi/2 and la, lb, lc are 0.5, 0.1, 0.3: eigenvalues 5, 1
  // and 3.
  double la = T / 3.0 - 2.0 * p * std::cos((th + 6.283185307179586) / 3.0);
  double lb = T / 3.0 - 2.0 * p * std::cos(th / 3.0);
  double lc = T / 3.0 - 2.0 * p * std::cos((th + 12.566370614359172) / 3.0);
  auto sort3 = [&](double& x, double& y, double& z) {
    // ascending (or descending) with compare-exchanges
    auto cx = [&](double& u, double& v) {
      if (descending ? u < v : u > v) std::swap(u, v);
    };
    cx(x, y);
    cx(x, z);
    cx(y, z);
  };
  double s1 = la, s2 = lb, s3 = lc;
  sort3(s1, s2, s3);
  if (!dovec) {
    e[0] = s1 * anorm; e[1] = s2 * anorm; e[2] = s3 * anorm;
    return;
  }
  double dba = std::fabs(lb - la), dbc = std::fabs(lb - lc), dac = std::fabs(la - lc);
  if (std::fmin(dba, std::fmin(dbc, dac)) > 1.0e-8 * anorm) {
    e[0] = anorm * s1; e[1] = anorm * s2; e[2] = anorm * s3;
    V3 v1 = cross_rule(A, s1, 1.0e-4 * anorm);
    V3 v2 = cross_rule(A, s2, 1.0e-4 * anorm);
    // Taking the third vector as a cross product makes it perpendicular to the other two and the
    // set right-handed.
    store(v1, v2, cross(v1, v2));
    return;
  }
  double odd, m;
  // The closest two roots are treated as one double root at their mean m, and the remaining root
  // is odd. Only odd has a well-defined direction; the pair just needs two perpendicular vectors
  // in the plane across it.
  if (dbc < dba && dbc < dac) {
    odd = la; m = (lb + lc) * 0.5;
  } else if (dac < dba && dac < dbc) {
    odd = lb; m = (la + lc) * 0.5;
  } else {
    odd = lc; m = (la + lb) * 0.5;
  }
  V3 u = cross_rule(A, odd, 1.0e-4 * anorm);
  // This vector is perpendicular to u but vanishes when u lies along x, hence the second choice: u
  // = (1, 0, 0) gives w = (0, 0, 1).
  V3 w = {0.0, u.z, -u.y};
  if (len(w) < 1.0e-4) {
    w = {-u.z, 0.0, u.x};
    if (len(w) < 1.0e-4) w = {u.y, -u.x, 0.0};
  }
  w = unit(w);
  V3 t = unit(cross(u, w));
  bool odd_first = descending ? odd > m : odd < m;
  if (odd_first) {
    // With t = u x w, the order u, t, w is left-handed and needs the sign change, while w, t, u in
    // the other branch is already right-handed.
    if (det3(u, t, w) < 0.0) w = scaled(w, -1.0);
    store(u, t, w);
    e[0] = anorm * odd; e[1] = anorm * m; e[2] = anorm * m;
  } else {
    store(w, t, u);
    e[0] = anorm * m; e[1] = anorm * m; e[2] = anorm * odd;
  }
}

}  // namespace

void symeig_set_no_closed_form(int flag) { g_no_closed_form = flag; }

void symeig_2(double* a, double* e, int dovec) {
  if (a == nullptr || e == nullptr) return;
  eig2(a, e, dovec != 0);
}

void symeig_3(double* a, double* e, int dovec) { eig3(a, e, dovec != 0, false); }

void symeig_3D(double* a, double* e) { eig3(a, e, true, true); }

int symeig_double(int n, double* a, double* e) {
  if (n <= 0 || a == nullptr || e == nullptr) return -1;
  if (n == 1) {
    e[0] = a[0];
    a[0] = 1.0;
    return 0;
  }
  if (g_no_closed_form == 0 && n == 3) {
    symeig_3(a, e, 1);
    return 0;
  }
  if (g_no_closed_form == 0 && n == 2) {
    eig2(a, e, true);
    return 0;
  }
  std::vector<double> fv1(n), fv2(n);
  int nm = n, matz = 1, ierr = 0;
  // a serves as both the input matrix and the vector array, which EISPACK allows, so the vectors
  // replace the matrix.
  rs_(&nm, &n, a, e, &matz, a, fv1.data(), fv2.data(), &ierr);
  return ierr;
}

int symeigval_double(int n, double* a, double* e) {
  if (n <= 0 || a == nullptr || e == nullptr) return -1;
  if (n == 1) {
    e[0] = a[0];
    return 0;
  }
  if (g_no_closed_form == 0 && n == 3) {
    symeig_3(a, e, 0);
    return 0;
  }
  if (g_no_closed_form == 0 && n == 2) {
    eig2(a, e, false);
    return 0;
  }
  std::vector<double> fv1(n), fv2(n);
  // With matz = 0 rs_ computes no vectors and leaves its vector argument unused, so null is
  // passed. The reduction still overwrites a, unlike the closed forms above.
  int nm = n, matz = 0, ierr = 0;
  rs_(&nm, &n, a, e, &matz, nullptr, fv1.data(), fv2.data(), &ierr);
  if (ierr != 0) std::fprintf(stderr, "** ERROR: symeigval_double error code = %d\n", ierr);
  return ierr;
}

int symeig_index_range(int n, double* a, double* e, int bot, int top, int novec) {
  if (n <= 0 || a == nullptr || e == nullptr || bot < 0 || bot > top || top >= n) return -66666;
  // A full-range decomposition that did not converge gives -1, not 0: a
  // failed decomposition is never reported as success.
  if (bot == 0 && top == n - 1) return symeig_double(n, a, e) > 0 ? -1 : 0;
  // bot and top are zero-based and inclusive, while EISPACK counts from one: bot = 1, top = 3
  // gives m = 3 and m11 = 2.
  int m = top - bot + 1, m11 = bot + 1, nm = n, ierr = 0;
  std::vector<double> d(n), ee(n), e2(n), rv4(n), rv5(n);
  std::vector<int> ind(n);
  tred1_(&nm, &n, a, d.data(), ee.data(), e2.data());
  // A zero eps1 makes tridib_ choose its own tolerance; lb and ub are outputs.
  double eps1 = 0.0, lb = 0.0, ub = 0.0;
  tridib_(&n, &eps1, d.data(), ee.data(), e2.data(), &lb, &ub, &m11, &m, e, ind.data(), &ierr, rv4.data(), rv5.data());
  // tridib_ reports failure with a positive code and tinvit_ with a negative one, so negating only
  // this one makes both failures negative.
  if (ierr != 0) return -ierr;
  if (novec) return 0;
  std::vector<double> z(static_cast<size_t>(n) * m), rv1(n), rv2(n), rv3(n), rv6(n);
  tinvit_(&nm, &n, d.data(), ee.data(), e2.data(), &m, e, ind.data(), z.data(), &ierr, rv1.data(), rv2.data(),
          rv3.data(), rv4.data(), rv6.data());
  if (ierr != 0) return ierr;
  // The back-transformation reads the reduction data tred1_ left in a, so a may be overwritten
  // only afterwards. The m vectors then fill its first n*m elements.
  trbak1_(&nm, &n, a, ee.data(), &m, z.data());
  for (size_t k = 0; k < z.size(); ++k) a[k] = z[k];
  return 0;
}
