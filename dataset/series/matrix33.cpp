/*
 * Provides 3x3 matrix algebra in double and least-squares fits of rigid, affine and similarity
 * transforms between paired points. Matrices are stored by rows, while the eigenvalue and SVD
 * routines are handed column-major arrays, so calls to them pass through the two conversion
 * helpers. Each fit finds its matrix from points taken relative to their centroids, then picks the
 * shift that carries the x centroid onto the y centroid. The similarity fit starts from the affine
 * one and keeps only its orthogonal part and overall scale.
 */
#include "dataset/series/matrix33.h"

#include <cmath>
#include <vector>

#include "numeric/svd_check.h"
#include "numeric/symeig.h"

namespace {

void to_colmajor(const dmat3x3 &a, double *c) {
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++) c[r + 3 * k] = a.m[r][k];
}
dmat3x3 from_colmajor(const double *c) {
  dmat3x3 a;
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++) a.m[r][k] = c[r + 3 * k];
  return a;
}
dmat3x3 zero33() {
  dmat3x3 z{};
  return z;
}
// Eigenvalues (ascending) and eigenvectors (columns) of a symmetric matrix.
void eig3(const dmat3x3 &s, double e[3], dmat3x3 &vec) {
  double a[9];
  to_colmajor(s, a);
  // The routine overwrites its input with the eigenvectors, hence the local copy.
  symeig_3(a, e, 1);
  vec = from_colmajor(a);
}

}  // namespace

dmat3x3 mat33_identity(void) {
  dmat3x3 a{};
  a.m[0][0] = a.m[1][1] = a.m[2][2] = 1.0;
  return a;
}

dmat3x3 mat33_mult(dmat3x3 a, dmat3x3 b) {
  dmat3x3 c{};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  return c;
}

dmat3x3 mat33_transpose(dmat3x3 a) {
  dmat3x3 t;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) t.m[i][j] = a.m[j][i];
  return t;
}

dvec3 mat33_vec(dmat3x3 a, dvec3 x) {
  dvec3 y;
  for (int i = 0; i < 3; i++) y.xyz[i] = a.m[i][0] * x.xyz[0] + a.m[i][1] * x.xyz[1] + a.m[i][2] * x.xyz[2];
  return y;
}

double mat33_det(dmat3x3 a) {
  return a.m[0][0] * (a.m[1][1] * a.m[2][2] - a.m[1][2] * a.m[2][1]) -
         a.m[0][1] * (a.m[1][0] * a.m[2][2] - a.m[1][2] * a.m[2][0]) +
         a.m[0][2] * (a.m[1][0] * a.m[2][1] - a.m[1][1] * a.m[2][0]);
}

dmat3x3 mat33_xtx(dmat3x3 a) { return mat33_mult(mat33_transpose(a), a); }
dmat3x3 mat33_xxt(dmat3x3 a) { return mat33_mult(a, mat33_transpose(a)); }

daffine3 mat33_symeig(dmat3x3 a) {
  daffine3 r{};
  eig3(a, r.vv.xyz, r.mm);
  return r;
}

dsvd3x3 mat33_svd(dmat3x3 a) {
  double am[9], u[9], v[9], s[3];
  to_colmajor(a, am);
  svd_double(3, 3, am, s, u, v);
  dsvd3x3 r;
  r.u = from_colmajor(u);
  r.v = from_colmajor(v);
  for (int k = 0; k < 3; k++) r.s.xyz[k] = s[k];
  return r;
}

dmat3x3 mat33_nearest_orthogonal(dmat3x3 a) {
  const dsvd3x3 d = mat33_svd(a);
  // With a = U S V^T this is V U^T, the transpose of the orthogonal factor of a itself. The
  // determinant is not checked, so a mirroring input gives a mirroring result.
  return mat33_mult(d.v, mat33_transpose(d.u));
}

dmat3x3 mat33_gram_power(dmat3x3 a, double p) {
  // Power 0 gives the identity even for a singular or zero matrix, which would otherwise return
  // zeros below.
  if (p == 0.0) return mat33_identity();
  double e[3];
  dmat3x3 vec;
  eig3(mat33_xtx(a), e, vec);
  double lmax = 0.0;
  for (double l : e) lmax = std::fmax(lmax, l);
  if (!(lmax > 0.0)) return zero33();
  double pe = p;
  if (p < 0.0) {
    // A negative power inverts the eigenvalues first and then uses -p: for p = -0.5 an eigenvalue
    // of 4 becomes 0.25, then 0.5. Small ones are damped: with lmax = 1, 1e-7 becomes 5e6 instead
    // of 1e7, and 0 stays 0 rather than dividing by zero.
    for (double &l : e) l = (l < 1.e-5 * lmax) ? l / (l * l + 1.e-14 * lmax * lmax) : 1.0 / l;
    pe = -p;
  }
  dmat3x3 r{};
  for (int k = 0; k < 3; k++) {
    // Rounding can leave a zero eigenvalue slightly negative, and pow with a fractional exponent
    // would then give NaN.
    const double mu = (e[k] > 0.0) ? std::pow(e[k], pe) : 0.0;
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) r.m[i][j] += mu * vec.m[i][k] * vec.m[j][k];
  }
  return r;
}

dmat3x3 mat33_orthogonal_by_power(dmat3x3 a) { return mat33_mult(mat33_gram_power(a, -0.5), mat33_transpose(a)); }

dmat3x3 mat33_orthogonal_by_eigen(dmat3x3 a) {
  double e[3];
  dmat3x3 va, vb;
  eig3(mat33_xtx(a), e, va);
  eig3(mat33_xxt(a), e, vb);
  return mat33_mult(va, mat33_transpose(vb));
}

daffine3 lsq_rigid_fit(int n, const dvec3 *xp, const dvec3 *yp, const double *wt) {
  daffine3 r{};
  // A refused fit returns a matrix and shift of all zeros, not the identity, so callers can tell
  // it from a real one.
  if (xp == nullptr || yp == nullptr || n < 3) return r;
  std::vector<double> w(wt ? wt : nullptr, wt ? wt + n : nullptr);
  if (wt == nullptr) w.assign((size_t)n, 1.0);
  double W = 0.0, cx[3] = {0, 0, 0}, cy[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    W += w[i];
    for (int k = 0; k < 3; k++) cx[k] += w[i] * xp[i].xyz[k], cy[k] += w[i] * yp[i].xyz[k];
  }
  // The weights must have a nonzero sum.
  for (int k = 0; k < 3; k++) cx[k] /= W, cy[k] /= W;
  dmat3x3 H{};
  // If all points coincide, H is this small multiple of the identity and the rotation comes out as
  // the identity.
  for (int k = 0; k < 3; k++) H.m[k][k] = 1.e-10;
  for (int i = 0; i < n; i++)
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) H.m[a][b] += w[i] * (xp[i].xyz[a] - cx[a]) * (yp[i].xyz[b] - cy[b]);
  // No floor on the diagonal of H and the reflection taken out of V U^T: a
  // rotation beyond 90 degrees is found as it is, and the fit is always a
  // proper rotation (determinant +1), never a mirror image.
  const dsvd3x3 d = mat33_svd(H);
  r.mm = mat33_mult(d.v, mat33_transpose(d.u));
  if (mat33_det(r.mm) < 0.0) {
    int kmin = 0;  // the direction of the smallest singular value is flipped
    for (int k = 1; k < 3; k++)
      if (d.s.xyz[k] < d.s.xyz[kmin]) kmin = k;
    // Flipping a direction subtracts its singular value from the fit instead of adding it, so the
    // smallest costs least: for 5, 3 and 1 the sum falls from 9 to 7, against -1 if the 5 were
    // flipped.
    dmat3x3 vf = d.v;
    for (int i = 0; i < 3; i++) vf.m[i][kmin] = -vf.m[i][kmin];
    r.mm = mat33_mult(vf, mat33_transpose(d.u));
  }
  const dvec3 c{{cx[0], cx[1], cx[2]}};
  const dvec3 rc = mat33_vec(r.mm, c);
  for (int k = 0; k < 3; k++) r.vv.xyz[k] = cy[k] - rc.xyz[k];
  return r;
}

daffine3 lsq_affine_fit(int n, const dvec3 *xp, const dvec3 *yp) {
  daffine3 r{};
  if (xp == nullptr || yp == nullptr || n < 3) return r;
  double cx[3] = {0, 0, 0}, cy[3] = {0, 0, 0};
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) cx[k] += xp[i].xyz[k], cy[k] += yp[i].xyz[k];
  for (int k = 0; k < 3; k++) cx[k] /= n, cy[k] /= n;
  dmat3x3 cxx{}, cyx{};
  for (int i = 0; i < n; i++)
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) {
        cxx.m[a][b] += (xp[i].xyz[a] - cx[a]) * (xp[i].xyz[b] - cx[b]);
        cyx.m[a][b] += (yp[i].xyz[a] - cy[a]) * (xp[i].xyz[b] - cx[b]);
      }
  // Equal terms on both diagonals keep flat point sets solvable. If neither set has any spread in
  // z, that diagonal element becomes 1e-9 / 1e-9 = 1, so z is passed through unscaled.
  for (int k = 0; k < 3; k++) cxx.m[k][k] += 1.e-9, cyx.m[k][k] += 1.e-9;
  // Inverse from the cofactors and the determinant.
  const double det = mat33_det(cxx);
  dmat3x3 inv;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      // The row indices come from j and the column indices from i, which transposes the cofactors
      // as an inverse needs. Taking them cyclically builds in the alternating signs.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv.m[i][j] = (cxx.m[i1][j1] * cxx.m[i2][j2] - cxx.m[i1][j2] * cxx.m[i2][j1]) / det;
    }
  r.mm = mat33_mult(cyx, inv);
  const dvec3 c{{cx[0], cx[1], cx[2]}};
  const dvec3 mc = mat33_vec(r.mm, c);
  for (int k = 0; k < 3; k++) r.vv.xyz[k] = cy[k] - mc.xyz[k];
  return r;
}

daffine3 lsq_similarity_fit(int n, const dvec3 *xp, const dvec3 *yp, int dim) {
  daffine3 r = lsq_affine_fit(n, xp, yp);
  if (xp == nullptr || yp == nullptr || n < 3) return r;
  const dmat3x3 M = r.mm;
  // M (M^T M)^(-1/2) removes the stretching from M and leaves its orthogonal part.
  const dmat3x3 R0 = mat33_mult(M, mat33_gram_power(M, -0.5));
  const double ad = std::fabs(mat33_det(M));
  // The determinant is the product of the axis scales: doubling all three axes gives 8, whose cube
  // root is 2, while doubling two and keeping the third gives 4, whose square root is 2.
  const double sig = (dim == 2) ? std::sqrt(ad) : std::cbrt(ad);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r.mm.m[i][j] = sig * R0.m[i][j];
  // The affine shift belonged to the old matrix, so it is worked out again for the new one.
  double cx[3] = {0, 0, 0}, cy[3] = {0, 0, 0};
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) cx[k] += xp[i].xyz[k], cy[k] += yp[i].xyz[k];
  for (int k = 0; k < 3; k++) cx[k] /= n, cy[k] /= n;
  const dvec3 c{{cx[0], cx[1], cx[2]}};
  const dvec3 mc = mat33_vec(r.mm, c);
  for (int k = 0; k < 3; k++) r.vv.xyz[k] = cy[k] - mc.xyz[k];
  return r;
}
