/*
 * Fits trends to float series and subtracts them in place, rescales vectors, and builds reference
 * columns. The constant, line, parabola and cubic fits use closed formulas in sums over the index
 * j = 0..n-1. The generic routines check the caller's columns, put Legendre columns ahead of them,
 * solve for one coefficient per column and subtract the weighted columns. Retrending rebuilds
 * those columns and adds them back, so it needs the same polort, nort and ort that produced the
 * fit.
 */
#include "dataset/series/detrend.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dataset/series/least_squares.h"
#include "dataset/series/matrix.h"
#include "numeric/cl1.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// An empty or null vector counts as zero. A NaN fails the equality test, so it makes the vector
// nonzero.
int THD_vector_is_zero(int n, const float *v) {
  if (n <= 0 || v == nullptr) return 1;
  for (int i = 0; i < n; i++)
    if (!(v[i] == 0.0f)) return 0;
  return 1;
}

int THD_vector_is_constant(int n, const float *v) {
  if (n < 2 || v == nullptr) return 1;
  for (int i = 1; i < n; i++)
    if (!(v[i] == v[0])) return 0;
  return 1;
}

// With n < 2 neither v nor mean is written, so a caller that reads mean must set it beforehand.
void THD_detrend_const(int n, float *v, float *mean) {
  if (n < 2 || v == nullptr) return;
  float s = 0.0f;
  for (int i = 0; i < n; i++) s += v[i];
  s /= (float)n;
  for (int i = 0; i < n; i++) v[i] -= s;
  if (mean) *mean = s;
}

namespace {

// Solves the normal equations for v = a + b*j from two sums. For v = {0, 1, 2}, s0 = 3 and s1 = 5,
// giving a = 2*(15 - 15)/12 = 0 and b = 6*(10 - 6)/24 = 1. Needs n >= 2, because dn*dn - 1 is a
// divisor.
void line_coefs(int n, const float *v, float *a, float *b) {
  double s0 = 0.0, s1 = 0.0;
  for (int j = 0; j < n; j++) {
    s0 += v[j];
    s1 += (float)j * v[j];
  }
  const double dn = n;
  *a = (float)(2.0 * ((2.0 * dn - 1.0) * s0 - 3.0 * s1) / (dn * (dn + 1.0)));
  *b = (float)(6.0 * (2.0 * s1 - (dn - 1.0) * s0) / (dn * (dn * dn - 1.0)));
}

// Least-squares parabola a + b*j + c*j*j from the sums of v, j*v and j*j*v. Needs n >= 3, because
// dn - 1 and dn - 2 are divisors.
void quad_coefs(int n, const float *v, float *a, float *b, float *c) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0;
  for (int j = 0; j < n; j++) {
    const float jv = (float)j * v[j];
    s0 += v[j];
    s1 += jv;
    s2 += (float)j * jv;
  }
  const double dn = n, h = dn * (dn + 1.0) * (dn + 2.0);
  *a = (float)((30.0 * s2 + 3.0 * (3.0 * dn * dn - 3.0 * dn + 2.0) * s0 - 18.0 * (2.0 * dn - 1.0) * s1) / h);
  *b =
      (float)((-18.0 * (2.0 * dn - 1.0) * s0 +
               12.0 * (2.0 * dn - 1.0) * (8.0 * dn - 11.0) * s1 / ((dn - 1.0) * (dn - 2.0)) - 180.0 * s2 / (dn - 2.0)) /
              h);
  *c = (float)((180.0 * s2 / ((dn - 1.0) * (dn - 2.0)) + 30.0 * s0 - 180.0 * s1 / (dn - 2.0)) / h);
}

void scale_by(int n, float *v, float f) {
  for (int i = 0; i < n; i++) v[i] *= f;
}

}  // namespace

void THD_linear_trend(int n, const float *v, float *a, float *b) {
  if (n < 2 || v == nullptr || a == nullptr || b == nullptr) return;
  line_coefs(n, v, a, b);
}

void THD_detrend_linear(int n, float *v, float *a, float *b) {
  // Two points lie exactly on a line, so shorter series are left alone, and a and b stay
  // unwritten.
  if (n < 3 || v == nullptr) return;
  float aa, bb;
  line_coefs(n, v, &aa, &bb);
  for (int j = 0; j < n; j++) v[j] -= bb * (float)j + aa;
  if (a) *a = aa;
  if (b) *b = bb;
}

void THD_detrend_linear_complex(int n, complex *cv) {
  if (n < 3 || cv == nullptr) return;
  std::vector<float> w((size_t)n);
  for (int j = 0; j < n; j++) w[j] = cv[j].r;
  THD_detrend_linear(n, w.data(), nullptr, nullptr);
  // One pass stores the detrended real part and then loads the imaginary part into the same
  // buffer; the order of the two assignments matters.
  for (int j = 0; j < n; j++) cv[j].r = w[j], w[j] = cv[j].i;
  THD_detrend_linear(n, w.data(), nullptr, nullptr);
  for (int j = 0; j < n; j++) cv[j].i = w[j];
}

void THD_quadratic_trend(int n, const float *v, float *a, float *b, float *c) {
  if (n < 3 || v == nullptr || a == nullptr || b == nullptr || c == nullptr) return;
  quad_coefs(n, v, a, b, c);
}

void THD_detrend_quadratic(int n, float *v, float *a, float *b, float *c) {
  if (n < 4 || v == nullptr) return;
  float aa, bb, cc;
  quad_coefs(n, v, &aa, &bb, &cc);
  for (int j = 0; j < n; j++) {
    const float t = (float)j;
    v[j] -= (cc * t + bb) * t + aa;
  }
  if (a) *a = aa;
  if (b) *b = bb;
  if (c) *c = cc;
}

void THD_detrend_cubic(int n, float *v) {
  if (n < 5 || v == nullptr) return;
  const float fn = (float)n;
  const float h1 = (fn - 1.0f) * 0.5f;
  const float q1 = fn - 1.0f, q0 = (fn - 1.0f) * (fn - 2.0f) * 0.16666667f;
  const float r2 = 1.5f * (fn - 1.0f), r1 = 0.6f * fn * fn - 1.5f * fn + 1.1f,
              r0 = 0.05f * (fn - 1.0f) * (fn - 2.0f) * (fn - 3.0f);
  // P1, P2 and P3 are orthogonal to each other and to a constant over t = 0..n-1, so each
  // coefficient comes from its own sum without solving a system. For n = 5, P2 takes the values 2,
  // -1, -2, -1, 2, which add to 0.
  auto P1 = [&](float t) { return t - h1; };
  auto P2 = [&](float t) { return t * t - q1 * t + q0; };
  auto P3 = [&](float t) { return t * t * t - r2 * t * t + r1 * t - r0; };
  float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  for (int j = 0; j < n; j++) {
    const float t = (float)j;
    s0 += v[j];
    s1 += P1(t) * v[j];
    s2 += P2(t) * v[j];
    s3 += P3(t) * v[j];
  }
  const float n2 = fn * fn;
  // Each coefficient is a projection divided by the polynomial's sum of squares. For n = 5 that of
  // P2 is 5*24*21/180 = 14. The factor n2 - 9 would be 0 at n = 3, which the n < 5 guard excludes.
  const float c0 = s0 / fn;
  const float c1 = 12.0f * s1 / (fn * (n2 - 1.0f));
  const float c2 = 180.0f * s2 / (fn * (n2 - 1.0f) * (n2 - 4.0f));
  const float c3 = 2800.0f * s3 / (fn * (n2 - 1.0f) * (n2 - 4.0f) * (n2 - 9.0f));
  for (int j = 0; j < n; j++) {
    const float t = (float)j;
    v[j] -= c3 * P3(t) + c2 * P2(t) + c1 * P1(t) + c0;
  }
}

float THD_normalize_vector(int n, float *v) {
  if (n < 1 || v == nullptr) return 0.0f;
  float s = 0.0f;
  for (int i = 0; i < n; i++) s += v[i] * v[i];
  // A vector of length 1e-10 or less is treated as zero, which avoids a huge factor; the 0
  // returned tells the caller that nothing was scaled.
  if (s <= 1.e-20f) return 0.0f;
  const float f = 1.0f / std::sqrt(s);
  scale_by(n, v, f);
  return f;
}

void THD_normalize_rms(int n, float *v) {
  if (n < 1 || v == nullptr) return;
  float s = 0.0f;
  for (int i = 0; i < n; i++) s += v[i] * v[i];
  // Dividing by n first makes the mean square 1 rather than the sum: {3, 4} is scaled by
  // 1/sqrt(12.5).
  if (s != 0.0f) scale_by(n, v, 1.0f / std::sqrt(s / (float)n));
}

void THD_normalize_maxabs(int n, float *v) {
  if (n < 1 || v == nullptr) return;
  float m = 0.0f;
  // fmax passes over a NaN operand, so NaN values do not affect the maximum.
  for (int i = 0; i < n; i++) m = std::fmax(m, std::fabs(v[i]));
  if (m != 0.0f) scale_by(n, v, 1.0f / m);
}

void THD_normalize_abssum(int n, float *v) {
  if (n < 1 || v == nullptr) return;
  float s = 0.0f;
  for (int i = 0; i < n; i++) s += std::fabs(v[i]);
  if (s != 0.0f) scale_by(n, v, 1.0f / s);
}

namespace {

// Uses calloc because the finished arrays go to callers who release them with free. If one
// allocation fails, the earlier ones are released, so the result is complete or null.
float **new_refs(int nref, int nvals) {
  float **ref = static_cast<float **>(calloc((size_t)nref, sizeof(float *)));
  if (ref == nullptr) return nullptr;
  for (int k = 0; k < nref; k++) {
    ref[k] = static_cast<float *>(calloc((size_t)nvals, sizeof(float)));
    if (ref[k] == nullptr) {
      for (int q = 0; q < k; q++) free(ref[q]);
      free(ref);
      return nullptr;
    }
  }
  return ref;
}

}  // namespace

float **THD_build_polyref(int nref, int nvals) {
  ENTRY("THD_build_polyref");
  if (nref < 1 || nref >= nvals) {
    ERROR_message("THD_build_polyref: nref=%d  nvals=%d", nref, nvals);
    RETURN(nullptr);
  }
  float **ref = new_refs(nref, nvals);
  if (ref == nullptr) RETURN(nullptr);
  // The guard above implies nvals >= 2, so the divisor is not 0. For nvals = 5 the step is 0.5 and
  // the points are -1, -0.5, 0, 0.5, 1.
  const double fac = 2.0 / (nvals - 1);
  for (int k = 0; k < nref; k++)
    for (int j = 0; j < nvals; j++) ref[k][j] = (float)legendre_poly(k, j * fac - 1.0);
  RETURN(ref);
}

float **THD_build_trigref(int corder, int nvals) {
  ENTRY("THD_build_trigref");
  // corder = 2 gives 7 arrays and so needs at least 8 values.
  const int nref = 2 * corder + 3;
  if (corder < 0 || nref >= nvals) {
    ERROR_message("THD_build_trigref: corder=%d  nvals=%d", corder, nvals);
    RETURN(nullptr);
  }
  float **ref = new_refs(nref, nvals);
  if (ref == nullptr) RETURN(nullptr);
  // Dividing by nvals rather than nvals - 1 keeps x just inside the unit interval: for nvals = 10
  // it runs from -0.9 to 0.9.
  const float h = (float)(nvals - 1) * 0.5f, d = 2.0f / (float)nvals;
  for (int j = 0; j < nvals; j++) {
    const float x = ((float)j - h) * d;
    ref[0][j] = 1.0f;
    ref[1][j] = x;
    ref[2][j] = ((float)j - h) * ((float)j - h) * d * d;
  }
  for (int k = 1; k <= corder; k++) {
    // Frequency k makes k whole cycles over nvals samples. Its sine goes to slot 2k+1 and its
    // cosine to 2k+2, so k = 1 fills 3 and 4, right after the parabola.
    const float om = (float)(k * 6.283185307179586 / nvals);
    for (int j = 0; j < nvals; j++) {
      const float jw = (float)j * om;
      ref[2 * k + 1][j] = (float)std::sin((double)jw);
      ref[2 * k + 2][j] = (float)std::cos((double)jw);
    }
  }
  RETURN(ref);
}

namespace {

// Checks the caller arrays; false after the routine's message.
bool ort_ok(const char *name, int npt, int nort, float **ort) {
  if (nort < 1) return true;
  if (ort == nullptr) {
    ERROR_message("%s :: ort == NULL", name);
    return false;
  }
  for (int i = 0; i < nort; i++) {
    // An array is refused when null or entirely zero, since a zero column leaves its coefficient
    // undetermined. The scan ends at the first nonzero value.
    bool bad = ort[i] == nullptr;
    if (!bad) {
      bad = true;
      for (int j = 0; j < npt && bad; j++) bad = (ort[i][j] == 0.0f);
    }
    if (bad) {
      ERROR_message("%s :: ort[%d] is invalid", name, i);
      return false;
    }
  }
  return true;
}

// Number of columns, with negative arguments counting as none: polort = 2 and nort = 3 give 6,
// polort = -1 and nort = 3 give 3.
int nref_of(int polort, int nort) { return ((polort >= 0) ? polort + 1 : 0) + ((nort > 0) ? nort : 0); }

// The Legendre regressors of the scaled index x_j = (j - m)/m, then ort.
struct Regressors {
  std::vector<std::vector<float>> poly;
  std::vector<float *> list;
  // list borrows pointers into poly and into the caller's arrays, so those arrays must outlive the
  // object, and a copied object would still point into the original's poly. Needs npt >= 2, or m
  // is 0.
  Regressors(int npt, int polort, int nort, float **ort) {
    const float m = (float)((npt - 1) * 0.5);
    const float f = 1.0f / m;
    for (int k = 0; k <= polort; k++) {
      std::vector<float> r((size_t)npt);
      for (int j = 0; j < npt; j++) r[j] = (float)legendre_poly(k, (double)(((float)j - m) * f));
      poly.push_back(std::move(r));
    }
    for (auto &r : poly) list.push_back(r.data());
    for (int i = 0; i < nort; i++) list.push_back(ort[i]);
  }
};

// c must follow the order of rg.list: Legendre coefficients by degree, then those of ort.
void subtract_fit(int npt, float *far, const Regressors &rg, const float *c) {
  for (int j = 0; j < npt; j++) {
    float v = far[j];
    for (size_t k = 0; k < rg.list.size(); k++) v -= c[k] * rg.list[k][j];
    far[j] = v;
  }
}

}  // namespace

void THD_generic_detrend_LSQ(int npt, float *far, int polort, int nort, float **ort, float *fit) {
  ENTRY("THD_generic_detrend_LSQ");
  if (npt < 2 || far == nullptr) {
    ERROR_message("THD_generic_detrend_LSQ :: bad inputs");
    EXRETURN;
  }
  if (!ort_ok("THD_generic_detrend_LSQ", npt, nort, ort)) EXRETURN;
  const int nref = nref_of(polort, nort);
  // At least two more values than columns are required. This exit is silent and leaves both far
  // and fit untouched.
  if (nref == 0 || nref >= npt - 1) EXRETURN;
  Regressors rg(npt, polort, (nort > 0) ? nort : 0, ort);
  float *c = lsqfit(npt, far, nullptr, nref, rg.list.data());
  if (c == nullptr) {
    ERROR_message("THD_generic_detrend_LSQ: fit fails - no detrending!");
    // Zeroed coefficients make a later retrend with this fit add nothing, matching the series that
    // was left unchanged.
    if (fit)
      for (int k = 0; k < nref; k++) fit[k] = 0.0f;
    EXRETURN;
  }
  subtract_fit(npt, far, rg, c);
  if (fit)
    for (int k = 0; k < nref; k++) fit[k] = c[k];
  free(c);
  EXRETURN;
}

void THD_generic_detrend_L1(int npt, float *far, int polort, int nort, float **ort, float *fit) {
  ENTRY("THD_generic_detrend_L1");
  // -100 means 100 values, fit only. -1 is not negated and falls to the n < 2 check.
  const int n = (npt < -1) ? -npt : npt;
  if (n < 2 || far == nullptr) {
    ERROR_message("THD_generic_detrend_L1 :: bad inputs");
    EXRETURN;
  }
  if (!ort_ok("THD_generic_detrend_L1", n, nort, ort)) EXRETURN;
  const int nref = nref_of(polort, nort);
  if (nref == 0 || nref >= n - 1) EXRETURN;
  Regressors rg(n, polort, (nort > 0) ? nort : 0, ort);
  std::vector<float> c((size_t)nref, 0.0f);
  const float e = cl1_solve(n, nref, far, rg.list.data(), c.data(), 0);
  // A negative result from the solver signals failure; otherwise the coefficients are in c.
  if (e < 0.0f) {
    ERROR_message("THD_generic_detrend_L1: fit fails - no detrending!");
    if (fit)
      for (int k = 0; k < nref; k++) fit[k] = 0.0f;
    EXRETURN;
  }
  if (npt > 0) subtract_fit(n, far, rg, c.data());
  if (fit)
    for (int k = 0; k < nref; k++) fit[k] = c[k];
  EXRETURN;
}

void THD_generic_retrend(int npt, float *far, int polort, int nort, float **ort, const float *fit) {
  ENTRY("THD_generic_retrend");
  if (npt < 2 || far == nullptr) {
    ERROR_message("THD_generic_retrend :: bad inputs");
    EXRETURN;
  }
  if (!ort_ok("THD_generic_retrend", npt, nort, ort)) EXRETURN;
  const int nref = nref_of(polort, nort);
  // The size test matches the one in detrending, so a series skipped there for having too many
  // columns is skipped here too, before its unwritten fit is read.
  if (nref == 0 || nref >= npt - 1 || fit == nullptr) EXRETURN;
  // The same Legendre regressors as the detrending, so that a retrend with
  // its fit restores the series for every polynomial order.
  Regressors rg(npt, polort, (nort > 0) ? nort : 0, ort);
  for (int j = 0; j < npt; j++) {
    float v = far[j];
    for (int k = 0; k < nref; k++) v += fit[k] * rg.list[k][j];
    far[j] = v;
  }
  EXRETURN;
}
