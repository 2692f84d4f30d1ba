/*
 * Finds the leading one or two singular vectors of a set of m vectors of length n, with their
 * singular values. The vectors are reduced to a Gram matrix of the smaller order, whose top
 * eigenvectors come from a closed form at order 2, a direct solver at order 3 and an iteration on
 * a three-vector subspace above that. When the matrix was built over the m vectors, its
 * eigenvector is expanded back to length n. The square root of the eigenvalue is the singular
 * value. One float workspace carries the matrix first and the iteration's scratch vectors behind
 * it.
 */
#include "numeric/principal_vector.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "numeric/symeig.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

constexpr double kTau = static_cast<double>(1.23456e-7f);
// Pass numbers start at 0, so this allows 268 passes at most.
constexpr int kLastPass = 267;

// Closed form for order 2: (largest, second) with their vectors.
void top2_closed(const float* a, float* v1, float* v2, float* l1, float* l2) {
  double a00 = a[0], a01 = a[1], a11 = a[3];
  // When the off-diagonal term is negligible, one of the general vectors below shrinks to almost
  // nothing before it is divided by its length, so the coordinate axes are returned instead,
  // larger value first.
  if (std::fmin(std::fabs(a00), std::fabs(a11)) * 1.0e-8 > std::fabs(a01)) {
    if (a00 >= a11) {
      v1[0] = 1; v1[1] = 0; v2[0] = 0; v2[1] = 1;
      *l1 = static_cast<float>(a00); *l2 = static_cast<float>(a11);
    } else {
      v1[0] = 0; v1[1] = 1; v2[0] = 1; v2[1] = 0;
      *l1 = static_cast<float>(a11); *l2 = static_cast<float>(a00);
    }
    return;
  }
  // s is the gap between the eigenvalues. For the matrix 2, 1, 1, 2 it is 2, giving values 3 and 1
  // with vectors along (1, 1) and (1, -1).
  double s = std::sqrt((a00 - a11) * (a00 - a11) + 4.0 * a01 * a01);
  double x1 = 2.0 * a01, y1 = a11 - a00 + s, x2 = 2.0 * a01, y2 = a11 - a00 - s;
  double n1 = std::sqrt(x1 * x1 + y1 * y1), n2 = std::sqrt(x2 * x2 + y2 * y2);
  v1[0] = static_cast<float>(x1 / n1); v1[1] = static_cast<float>(y1 / n1);
  v2[0] = static_cast<float>(x2 / n2); v2[1] = static_cast<float>(y2 / n2);
  *l1 = static_cast<float>((a00 + a11 + s) * 0.5);
  *l2 = static_cast<float>((a00 + a11 - s) * 0.5);
}

// The results are used as divisors, so when rounding or dependent vectors leave nothing positive a
// small stand-off value replaces zero.
inline double root_or(double x) { return x > 0.0 ? std::sqrt(x) : 1.0e-4; }

// Sweeps column by column. y is cleared first, so it must not overlap x.
void matvec(int n, const float* a, const float* x, float* y) {
  for (int r = 0; r < n; ++r) y[r] = 0.0f;
  for (int c = 0; c < n; ++c) {
    float xc = x[c];
    const float* col = a + static_cast<size_t>(c) * n;
    for (int r = 0; r < n; ++r) y[r] += col[r] * xc;
  }
}

// Each product is formed in float, but the sum is kept in double to limit the build-up of
// rounding.
double dotf(int n, const float* x, const float* y) {
  double s = 0.0;
  for (int k = 0; k < n; ++k) s += static_cast<double>(x[k] * y[k]);
  return s;
}

// Needs a non-zero vector, as its length is the divisor.
void normalise(int n, float* x) {
  float s = 0.0f;
  for (int k = 0; k < n; ++k) s += x[k] * x[k];
  float f = 1.0f / sqrtf(s);
  for (int k = 0; k < n; ++k) x[k] *= f;
}

// x = cu*Mu + cv*Mv + cw*Mw in float, then normalised.
void combine(int n, const double c[3], const float* Mu, const float* Mv, const float* Mw, float* x) {
  float cu = static_cast<float>(c[0]), cv = static_cast<float>(c[1]), cw = static_cast<float>(c[2]);
  for (int k = 0; k < n; ++k) x[k] = cu * Mu[k] + cv * Mv[k] + cw * Mw[k];
  normalise(n, x);
}

// The iteration for n >= 4; pair selects the two-vector variant.
void ritz(int n, const float* a, float* u, float* ws, unsigned short* state, bool pair, float* out2,
          float* l1out, float* l2out) {
  float* v = ws;
  float* w = ws + n;
  float* Mu = ws + 2 * n;
  float* Mv = ws + 3 * n;
  float* Mw = ws + 4 * n;
  float s = 0.0f;
  for (int k = 0; k < n; ++k) s += u[k] * u[k];
  // The caller's u is the starting guess. An all-zero guess has no direction, so a random one
  // takes its place.
  if (s == 0.0f) {
    for (int k = 0; k < n; ++k) u[k] = static_cast<float>(erand48(state) - 0.3);
  }
  normalise(n, u);
  float f = 0.02468f / static_cast<float>(n);
  for (int k = 0; k < n; ++k) {
    long j = jrand48(state);
    int32_t jj = static_cast<int32_t>(j);
    // One draw supplies both vectors from separate bits. With jj = 10, r1 is 1 and bit 8 is set,
    // so v is -u - 0.5f; r2 is 0 and bit 128 is clear, so w is u - 1.5f. The random signs and
    // offsets make v and w point away from u.
    int r1 = (jj >> 1) % 4, r2 = (jj >> 5) % 4;
    v[k] = (static_cast<float>(r1) - 1.5f) * f + ((jj & 8) ? -u[k] : u[k]);
    w[k] = (static_cast<float>(r2) - 1.5f) * f + ((jj & 128) ? -u[k] : u[k]);
  }
  double l1prev = 0.0, l2prev = 0.0, l1 = 0.0, l2 = 0.0;
  for (int p = 0;; ++p) {
    // The only products with the full matrix in a pass; everything up to the new vectors is built
    // from these three and their dot products.
    matvec(n, a, u, Mu);
    matvec(n, a, v, Mv);
    matvec(n, a, w, Mw);
    double uu = dotf(n, u, u), uv = dotf(n, u, v), uw = dotf(n, u, w), vv = dotf(n, v, v),
           vw = dotf(n, v, w), ww = dotf(n, w, w);
    double uMu = dotf(n, u, Mu), uMv = dotf(n, u, Mv), uMw = dotf(n, u, Mw), vMv = dotf(n, v, Mv),
           vMw = dotf(n, v, Mw), wMw = dotf(n, w, Mw);
    // Gram-Schmidt done on the dot products alone: al and be are the parts of v and w along the
    // first unit vector, ga the part of w along the second, and ka and E the lengths that remain.
    double nu = root_or(uu);
    double al = uv / nu, be = uw / nu;
    double ka = root_or(vv - al * al);
    double ga = (vw - al * be) / ka;
    // Gram-Schmidt: the third vector loses the sum of both squared projections (not their
    // product, which would leave it mis-scaled and the projected matrix wrong).
    double E = root_or(ww - be * be - ga * ga);
    // Rows: q1, q2, q3 as combinations of (u, v, w).
    double C[3][3] = {{1.0 / nu, 0.0, 0.0},
                      {-al / (ka * nu), 1.0 / ka, 0.0},
                      {(al * ga - be * ka) / (ka * nu * E), -ga / (ka * E), 1.0 / E}};
    double P[3][3] = {{uMu, uMv, uMw}, {uMv, vMv, vMw}, {uMw, vMw, wMw}};
    double T[9];
    for (int i = 0; i < 3; ++i)
      for (int jx = 0; jx < 3; ++jx) {
        // T is the matrix seen in the orthonormal basis, C P C-transposed, so its eigenvalues are
        // the best estimates the three-vector subspace offers.
        double t = 0.0;
        for (int x = 0; x < 3; ++x)
          for (int y = 0; y < 3; ++y) t += C[i][x] * P[x][y] * C[jx][y];
        T[i * 3 + jx] = t;
      }
    double e[3];
    symeig_3D(T, e);
    double coef[3][3];
    // Turns each eigenvector, a row of T, from the orthonormal basis back into weights on u, v and
    // w.
    for (int r = 0; r < 3; ++r)
      for (int x = 0; x < 3; ++x) coef[r][x] = T[r * 3 + 0] * C[0][x] + T[r * 3 + 1] * C[1][x] + T[r * 3 + 2] * C[2][x];
    l1 = e[0];
    l2 = e[1];
    // The weights are applied to the products, not to u, v and w, so the new vector is already the
    // matrix times the estimate: a power step without a further product. Overwriting u is harmless
    // because combine reads just the products.
    combine(n, coef[0], Mu, Mv, Mw, u);
    // The pair variant returns v, so it must be updated before the loop can stop. The single
    // variant leaves this until it knows another pass follows.
    if (pair) {
      combine(n, coef[1], Mu, Mv, Mw, v);
      combine(n, coef[2], Mu, Mv, Mw, w);
    }
    bool stop = p == kLastPass;
    if (p > 0) {
      // Relative test with a tiny absolute term for values near zero: a previous value of 100
      // allows a change of about 1.2e-5. The first pass is skipped as it has nothing to compare
      // with.
      bool c1 = std::fabs(l1 - l1prev) <= (std::fabs(l1prev) + kTau) * kTau;
      bool c2 = std::fabs(l2 - l2prev) <= (std::fabs(l2prev) + kTau) * kTau;
      if (c1 && (!pair || c2)) stop = true;
    }
    if (stop) break;
    if (!pair) {
      combine(n, coef[1], Mu, Mv, Mw, v);
      combine(n, coef[2], Mu, Mv, Mw, w);
    }
    l1prev = l1;
    l2prev = l2;
  }
  *l1out = static_cast<float>(l1);
  if (l2out) *l2out = static_cast<float>(l2);
  if (out2)
    for (int k = 0; k < n; ++k) out2[k] = v[k];
}

}  // namespace

// From order 4 up, vec is input as well as output: it holds the starting guess, and ws must hold
// 6n floats. Smaller orders ignore the guess, the workspace and the generator. Bad arguments
// return -666.
float symeig_top_vector(int n, float* a, float* vec, float* ws, unsigned short* state) {
  if (vec == nullptr || a == nullptr || n < 1) return -666.0f;
  if (n == 1) {
    vec[0] = 1.0f;
    return a[0];
  }
  if (n == 2) {
    float v2[2], l1, l2;
    top2_closed(a, vec, v2, &l1, &l2);
    return l1;
  }
  if (n == 3) {
    double d[9], e[3];
    // The solver replaces its matrix with the eigenvectors, so it gets a copy in double.
    for (int k = 0; k < 9; ++k) d[k] = a[k];
    symeig_3D(d, e);
    for (int k = 0; k < 3; ++k) vec[k] = static_cast<float>(d[k]);
    return static_cast<float>(e[0]);
  }
  if (ws == nullptr || state == nullptr) return -666.0f;
  float l1;
  // The workspace is u v w Mu Mv Mw; u is the caller's vector itself.
  ritz(n, a, vec, ws + n, state, false, nullptr, &l1, nullptr);
  return l1;
}

// Same order cases as symeig_top_vector, with the larger value in a and the second in b. At order
// 1 there is no second direction, so its vector and value are zero.
float_pair symeig_top_pair(int n, float* a, float* vec1, float* vec2, float* ws, unsigned short* state) {
  float_pair bad = {-666.0f, -666.0f};
  if (a == nullptr || vec1 == nullptr || vec2 == nullptr || n < 1) return bad;
  float_pair r;
  if (n == 1) {
    vec1[0] = 1.0f;
    vec2[0] = 0.0f;
    r.a = a[0];
    r.b = 0.0f;
    return r;
  }
  if (n == 2) {
    top2_closed(a, vec1, vec2, &r.a, &r.b);
    return r;
  }
  if (n == 3) {
    double d[9], e[3];
    for (int k = 0; k < 9; ++k) d[k] = a[k];
    symeig_3D(d, e);
    for (int k = 0; k < 3; ++k) {
      vec1[k] = static_cast<float>(d[k]);
      vec2[k] = static_cast<float>(d[3 + k]);
    }
    r.a = static_cast<float>(e[0]);
    r.b = static_cast<float>(e[1]);
    return r;
  }
  if (ws == nullptr || state == nullptr) return bad;
  ritz(n, a, vec1, ws + n, state, true, vec2, &r.a, &r.b);
  return r;
}

float* pv_workspace_alloc(int m, int n) {
  int mx = m > n ? m : n, mn = m < n ? m : n;
  // Room for the square Gram matrix plus scratch. The pair driver needs the most scratch: two
  // short vectors and the six of the iteration, 8 times the smaller dimension.
  size_t count = 16 * static_cast<size_t>(mx) + static_cast<size_t>(mn) * mn;
  return static_cast<float*>(std::malloc(count * sizeof(float)));
}

namespace {

// With xtyp <= 0, xp is one block with the vectors end to end, so for n = 3 vector 2 starts at
// float 6; otherwise xp is an array of m pointers. Only pointers are gathered, so the data must
// outlive the result.
std::vector<const float*> vector_pointers(int n, int m, int xtyp, void* xp) {
  std::vector<const float*> x(m);
  for (int j = 0; j < m; ++j)
    x[j] = xtyp <= 0 ? static_cast<const float*>(xp) + static_cast<size_t>(j) * n : static_cast<float**>(xp)[j];
  return x;
}

// Gram matrix of the set into g (nsym x nsym); returns false when all zero.
bool gram(int n, int m, const std::vector<const float*>& x, float* g) {
  // Both products share their non-zero eigenvalues, so the smaller is built: 3 x 3 for five
  // vectors of length 3, and also for three vectors of length 5. The first case sums outer
  // products in the lower triangle and mirrors it afterwards.
  if (n <= m) {
    for (size_t k = 0; k < static_cast<size_t>(n) * n; ++k) g[k] = 0.0f;
    for (int j = 0; j < m; ++j) {
      if (n >= 100 && m >= 1000 && j > 0 && j % 10000 == 0)
        ININFO_message("  start sums using column/voxel ii=%lld", static_cast<long long>(j));
      const float* xj = x[j];
      for (int r = 0; r < n; ++r)
        for (int c = 0; c <= r; ++c) g[r + n * c] += xj[r] * xj[c];
    }
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < r; ++c) g[c + n * r] = g[r + n * c];
  } else {
    for (int a = 0; a < m; ++a)
      for (int b = 0; b <= a; ++b) {
        float s = 0.0f;
        for (int l = 0; l < n; ++l) s += x[a][l] * x[b][l];
        g[a + m * b] = g[b + m * a] = s;
      }
  }
  int nsym = n < m ? n : m;
  for (size_t k = 0; k < static_cast<size_t>(nsym) * nsym; ++k)
    if (g[k] != 0.0f) return true;
  return false;
}

// An eigenvector's sign is arbitrary; this picks the one that does not point against the hint.
void orient(int n, float* v, const float* hint) {
  if (hint == nullptr) return;
  float s = 0.0f;
  for (int l = 0; l < n; ++l) s += hint[l] * v[l];
  if (s < 0.0f)
    for (int l = 0; l < n; ++l) v[l] = -v[l];
}

// v = sum_k x_k t[k], normalised when non-zero.
void expand(int n, int m, const std::vector<const float*>& x, const float* t, float* v) {
  // Maps an eigenvector of the m x m matrix to the matching direction of length n. A zero sum is
  // left as zero rather than divided by its length.
  for (int l = 0; l < n; ++l) {
    float s = 0.0f;
    for (int k = 0; k < m; ++k) s += x[k][l] * t[k];
    v[l] = s;
  }
  float ss = 0.0f;
  for (int l = 0; l < n; ++l) ss += v[l] * v[l];
  if (ss > 0.0f) {
    float f = 1.0f / sqrtf(ss);
    for (int l = 0; l < n; ++l) v[l] *= f;
  }
}

}  // namespace

float mean_vector(int n, int m, int xtyp, void* xp, float* uvec) {
  ENTRY("mean_vector");
  if (xp == nullptr || uvec == nullptr || n <= 0 || m <= 0) RETURN(-1.0f);
  auto x = vector_pointers(n, m, xtyp, xp);
  for (int l = 0; l < n; ++l) uvec[l] = 0.0f;
  for (int j = 0; j < m; ++j)
    for (int l = 0; l < n; ++l) uvec[l] += x[j][l];
  float f = static_cast<float>(1.0 / n);
  // The length of the resulting vector is what gets returned.
  float ss = 0.0f;
  for (int l = 0; l < n; ++l) {
    uvec[l] *= f;
    ss += uvec[l] * uvec[l];
  }
  RETURN(sqrtf(ss));
}

float principal_vector(int n, int m, int xtyp, void* xp, float* uvec, float* hint, float* ws,
                       unsigned short* state) {
  int nsym = n < m ? n : m;
  if (uvec == nullptr || xp == nullptr || nsym <= 0) return -666.0f;
  auto x = vector_pointers(n, m, xtyp, xp);
  // A single vector is its own principal direction: (3, 4) returns 5 and gives (0.6, 0.8). A zero
  // vector returns 0 with equal components of unit length.
  if (m == 1) {
    float s = 0.0f, h = 0.0f;
    for (int l = 0; l < n; ++l) {
      uvec[l] = x[0][l];
      s += x[0][l] * x[0][l];
      if (hint) h += hint[l] * x[0][l];
    }
    float len = sqrtf(s);
    if (len > 0.0f) {
      float f = 1.0f / len;
      if (h < 0.0f) f = -f;
      for (int l = 0; l < n; ++l) uvec[l] *= f;
    } else {
      for (int l = 0; l < n; ++l) uvec[l] = sqrtf(1.0f / n);
    }
    return len;
  }
  if (n == 1) {
    // With length 1 the direction can only be +1 or -1, and the hint settles which.
    uvec[0] = (hint != nullptr && hint[0] < 0.0f) ? -1.0f : 1.0f;
    float s = 0.0f;
    for (int j = 0; j < m; ++j) s += x[j][0] * x[j][0];
    return sqrtf(s);
  }
  float* own = nullptr;
  if (ws == nullptr) ws = own = pv_workspace_alloc(m, n);
  float* g = ws;
  // A failed allocation takes the same path as an all-zero matrix: zero vector, result 0. own is
  // null when the caller supplied the workspace, so freeing it then does nothing.
  bool nonzero = ws != nullptr && gram(n, m, x, g);
  if (!nonzero) {
    for (int l = 0; l < n; ++l) uvec[l] = 0.0f;
    std::free(own);
    ININFO_message("   PV -- %d x %d matrix is all zero :(", nsym, nsym);
    return 0.0f;
  }
  float* rest = ws + static_cast<size_t>(nsym) * nsym;
  float lam;
  if (n <= m) {
    // The column mean of the matrix serves as the starting guess. Its scale does not matter, since
    // the iteration normalises it, and a zero mean is replaced there by a random vector.
    mean_vector(nsym, nsym, 0, g, uvec);
    lam = symeig_top_vector(nsym, g, uvec, rest, state);
  } else {
    float* t = rest;
    mean_vector(nsym, nsym, 0, g, t);
    // t fills the first nsym floats of rest, so the solver's scratch must start after it.
    lam = symeig_top_vector(nsym, g, t, rest + nsym, state);
    expand(n, m, x, t, uvec);
  }
  orient(n, uvec, hint);
  std::free(own);
  return sqrtf(lam);
}

float_pair principal_vector_pair(int n, int m, int xtyp, void* xp, float* uvec, float* vvec, float* hint,
                                 float* ws, unsigned short* state) {
  ENTRY("principal_vector_pair");
  float_pair bad = {-666.0f, -666.0f};
  int nsym = n < m ? n : m;
  if (uvec == nullptr || vvec == nullptr || xp == nullptr || nsym <= 0) RETURN(bad);
  float_pair r = {0.0f, 0.0f};
  // With one vector or length 1 there is no second direction: vvec and b are zero, and the
  // single-vector routine does the rest.
  if (nsym == 1) {
    for (int l = 0; l < n; ++l) vvec[l] = 0.0f;
    r.a = principal_vector(n, m, xtyp, xp, uvec, hint, ws, state);
    RETURN(r);
  }
  auto x = vector_pointers(n, m, xtyp, xp);
  float* own = nullptr;
  if (ws == nullptr) ws = own = pv_workspace_alloc(m, n);
  float* g = ws;
  bool nonzero = ws != nullptr && gram(n, m, x, g);
  if (!nonzero) {
    for (int l = 0; l < n; ++l) uvec[l] = vvec[l] = 0.0f;
    std::free(own);
    ININFO_message("   PVpair -- %d x %d matrix is all zero :(", nsym, nsym);
    RETURN(r);
  }
  float* rest = ws + static_cast<size_t>(nsym) * nsym;
  if (n <= m) {
    mean_vector(nsym, nsym, 0, g, uvec);
    r = symeig_top_pair(nsym, g, uvec, vvec, rest, state);
  } else {
    float* t1 = rest;
    float* t2 = rest + nsym;
    mean_vector(nsym, nsym, 0, g, t1);
    // Both short vectors come before the scratch: with nsym = 5 the matrix takes 25 floats, t1 and
    // t2 take 10, and the solver starts at float 35.
    r = symeig_top_pair(nsym, g, t1, t2, rest + 2 * nsym, state);
    expand(n, m, x, t1, uvec);
    expand(n, m, x, t2, vvec);
  }
  orient(n, uvec, hint);
  // Each vector is oriented on its own against the same hint.
  orient(n, vvec, hint);
  std::free(own);
  r.a = sqrtf(r.a);
  r.b = sqrtf(r.b);
  RETURN(r);
}
