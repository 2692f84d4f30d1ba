// Matrices, the pseudo-inverse, least-squares fits and detrending against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "dataset/analysis.h"
#include "dataset/tests/tseries_util.h"

using namespace tseries_test;

namespace {

// Checks the matrix, least-squares and detrending routines against NumPy or against inputs whose
// answer is known in advance. Random matrices and series are written into Python source by
// py_list, and the printed reference numbers are compared element by element, so the storage order
// on both sides has to agree. Matrices are column-major, with nx as the row count and ny as the
// column count. Detrending overwrites the series with its residual and retrending adds the fit
// back, which the tests use as a round trip.
std::string py_list(const float *v, int n) {
  std::ostringstream s;
  s.precision(9);
  s << "[";
  for (int i = 0; i < n; i++) s << v[i] << ",";
  s << "]";
  return s.str();
}

ImPtr random_matrix(int m, int n, std::mt19937 &rng) {
  std::normal_distribution<float> g(0.0f, 1.0f);
  ImPtr a(mri_new(m, n, MRI_float));
  for (int64_t p = 0; p < a->nvox; p++) mri_float_ptr(a.get())[p] = g(rng);
  return a;
}

}  // namespace

TEST(TseriesMatrix, PsinvMatchesNumpyBothMethods) {
  std::mt19937 rng(99);
  struct Shape {
    int m, n;
  };
  for (Shape s : {Shape{6, 2}, Shape{20, 5}, Shape{50, 8}}) {
    ImPtr x = random_matrix(s.m, s.n, rng);
    std::ostringstream py;
    // The buffer is column-major while NumPy reshapes row-major, so the data is read as n rows of
    // m values and then transposed to m x n.
    py << "import numpy as np\nx=np.array(" << py_list(mri_float_ptr(x.get()), s.m * s.n)
       << ").reshape(" << s.n << "," << s.m << ").T\n";
    py << "print(' '.join('%.9g'%v for v in np.linalg.pinv(x).T.ravel()))\n";  // column-major n x m
    const auto ref = parse_numbers(run_python(py.str()));
    ASSERT_EQ((int)ref.size(), s.m * s.n);
    for (int force = 0; force < 2; force++) {
      // The switch is a setting that outlasts the call, and both solution methods are held to the
      // same NumPy reference.
      mri_matrix_psinv_force_svd(force);
      ImPtr p(mri_matrix_psinv(x.get(), nullptr, 0.0f));
      ASSERT_TRUE(p);
      EXPECT_EQ(p->nx, s.n);
      EXPECT_EQ(p->ny, s.m);
      for (int q = 0; q < s.m * s.n; q++) EXPECT_NEAR(mri_float_ptr(p.get())[q], ref[q], 2e-4) << s.m << "x" << s.n << " svd " << force << " at " << q;
    }
    // Back to the default method, so the checks below and later tests do not inherit the forced
    // SVD.
    mri_matrix_psinv_force_svd(0);
  }
  // More columns than rows: the column-scaled inverse is a generalised
  // inverse (X P X = X), not numpy's minimum-norm one.
  ImPtr w = random_matrix(4, 6, rng);
  ImPtr pw(mri_matrix_psinv(w.get(), nullptr, 0.0f));
  ASSERT_TRUE(pw);
  ImPtr xp(mri_matrix_mult(w.get(), pw.get()));
  // X is 4 x 6 and P is 6 x 4, so X P X is again 4 x 6, the 24 values compared next.
  ImPtr xpx(mri_matrix_mult(xp.get(), w.get()));
  for (int q = 0; q < 24; q++) EXPECT_NEAR(mri_float_ptr(xpx.get())[q], mri_float_ptr(w.get())[q], 1e-4);
  // A zero column gives a zero row; a single column gives c'/(c'c).
  ImPtr z = random_matrix(5, 3, rng);
  // With five rows, column 1 starts at offset 5.
  for (int i = 0; i < 5; i++) mri_float_ptr(z.get())[i + 5] = 0.0f;
  ImPtr pz(mri_matrix_psinv(z.get(), nullptr, 0.0f));
  // The inverse is 3 x 5, so the entries of its row 1 lie at 1 + 3i.
  for (int i = 0; i < 5; i++) EXPECT_EQ(mri_float_ptr(pz.get())[1 + 3 * i], 0.0f);
  ImPtr c(mri_new(3, 1, MRI_float));
  float *cp = mri_float_ptr(c.get());
  cp[0] = 1, cp[1] = 2, cp[2] = 2;
  ImPtr pc(mri_matrix_psinv(c.get(), nullptr, 0.0f));
  // c'c is 1 + 4 + 4 = 9, so the middle entry is 2 / 9.
  EXPECT_FLOAT_EQ(mri_float_ptr(pc.get())[1], 2.0f / 9.0f);

  ImPtr a23 = random_matrix(2, 3, rng);
  // Three columns against two rows do not conform, and the product is refused with a null result.
  EXPECT_EQ(mri_matrix_mult(a23.get(), a23.get()), nullptr);
  ImPtr s11(mri_new(1, 1, MRI_float));
  mri_float_ptr(s11.get())[0] = 2.0f;
  // A 1 x 1 operand acts as a scalar, although its single column does not match the two rows of
  // the other matrix.
  ImPtr sc(mri_matrix_mult(s11.get(), a23.get()));
  EXPECT_EQ(mri_float_ptr(sc.get())[4], 2.0f * mri_float_ptr(a23.get())[4]);
  ImPtr ata(mri_matrix_multranA(a23.get(), a23.get()));
  EXPECT_EQ(ata->nx, 3);
  EXPECT_EQ(ata->ny, 3);
}

TEST(TseriesMatrix, LegendreAgainstNumpy) {
  std::ostringstream py;
  py << "import numpy.polynomial.legendre as L\n";
  // A coefficient list of m zeros and a one selects the single polynomial of order m. Five points
  // per order put the value for order m and point q at m * 5 + q.
  py << "for m in range(0,31):\n  print(' '.join('%.17g'%L.legval(x,[0]*m+[1]) for x in (-0.9,-0.3,0.2,0.77,1.0)))\n";
  const auto ref = parse_numbers(run_python(py.str()));
  ASSERT_EQ(ref.size(), 31u * 5);
  const double xs[5] = {-0.9, -0.3, 0.2, 0.77, 1.0};
  for (int m = 0; m <= 30; m++)
    for (int q = 0; q < 5; q++) EXPECT_NEAR(legendre_poly(m, xs[q]), ref[m * 5 + q], 1e-9) << m;
  // A negative order is answered with 1, the same as order 0.
  EXPECT_EQ(legendre_poly(-1, 0.3), 1.0);
}

TEST(TseriesLsq, FitsAndDetrendAgainstNumpy) {
  std::mt19937 rng(5);
  std::normal_distribution<float> g(0.0f, 1.0f);
  for (int npt : {7, 30, 200}) {
    std::vector<float> data(npt);
    for (int j = 0; j < npt; j++) data[j] = 3.0f + 0.02f * j + std::sin(0.3f * j) + 0.5f * g(rng);
    std::vector<float> ort(npt);
    for (int j = 0; j < npt; j++) ort[j] = std::cos(1.7f * j);
    for (int polort : {0, 1, 2, 4}) {
      // Keeps the parameter count well below the series length. For 7 points, order 4 gives 6 >= 6
      // and is skipped, while orders 0 to 2 still run.
      if (polort + 2 >= npt - 1) continue;
      std::ostringstream py;
      py << "import numpy as np\nfrom numpy.polynomial import legendre as L\n";
      py << "d=np.array(" << py_list(data.data(), npt) << "); o=np.array(" << py_list(ort.data(), npt) << ")\n";
      // Sample indices are mapped to [-1, 1], the natural range of Legendre polynomials: for n =
      // 7, x is (j - 3) / 3.
      py << "n=" << npt << "; x=(np.arange(n)-(n-1)/2)/((n-1)/2)\n";
      // The column order fixes the coefficient order: polynomials 0 to polort first, then the
      // extra regressor, polort + 2 in total.
      py << "R=np.column_stack([L.legval(x,[0]*k+[1]) for k in range(" << polort + 1 << ")]+[o])\n";
      py << "c=np.linalg.lstsq(R,d,rcond=None)[0]; r=d-R@c\n";
      py << "print(' '.join('%.9g'%v for v in c)); print(' '.join('%.9g'%v for v in r))\n";
      const auto ref = parse_numbers(run_python(py.str()));
      const int nref = polort + 2;
      ASSERT_EQ((int)ref.size(), nref + npt);
      // v is a copy because detrending replaces it by the residual, and data is needed for the
      // retrend check. The -1 fill helps expose coefficients that were not written.
      std::vector<float> v = data, fit(nref, -1.0f);
      float *orts[1] = {ort.data()};
      THD_generic_detrend_LSQ(npt, v.data(), polort, 1, orts, fit.data());
      for (int k = 0; k < nref; k++) EXPECT_NEAR(fit[k], ref[k], 2e-4) << npt << " " << polort << " " << k;
      for (int j = 0; j < npt; j++) EXPECT_NEAR(v[j], ref[nref + j], 2e-4);
      // Retrending with the fit restores the series for every order.
      THD_generic_retrend(npt, v.data(), polort, 1, orts, fit.data());
      for (int j = 0; j < npt; j++) EXPECT_NEAR(v[j], data[j], 2e-4) << "retrend " << polort;
    }
  }
}

TEST(TseriesLsq, LsqfitEdgesAndDelayed) {
  const int n = 8;
  std::vector<float> r0(n), r1(n), d(n), w(n);
  // d is an exact combination of the two references, so any positive weighting must give the same
  // coefficients, 2 and -3.
  for (int j = 0; j < n; j++) r0[j] = 1.0f + j, r1[j] = std::sin((float)j), d[j] = 2 * r0[j] - 3 * r1[j], w[j] = 1.0f + 0.1f * j;
  float *refs[2] = {r0.data(), r1.data()};
  // The result comes from malloc and is owned by the caller. MaskPtr is borrowed here for its
  // free() deleter, hence the casts to bytes and back to float.
  MaskPtr c((uint8_t *)lsqfit(n, d.data(), nullptr, 2, refs));
  ASSERT_TRUE(c);
  EXPECT_NEAR(((float *)c.get())[0], 2.0f, 1e-5);
  EXPECT_NEAR(((float *)c.get())[1], -3.0f, 1e-5);
  MaskPtr cw((uint8_t *)lsqfit(n, d.data(), w.data(), 2, refs));
  std::vector<float> q0 = r0, q1 = r1;
  float *qrefs[2] = {q0.data(), q1.data()};
  // The weights are passed just here, so they reach the delayed fit through fac and qrefs, which
  // must be handed on together. The copies keep r0 and r1 untouched.
  double *fac = startup_lsqfit(n, w.data(), 2, qrefs);
  ASSERT_NE(fac, nullptr);
  std::vector<float> dw(n);
  for (int j = 0; j < n; j++) dw[j] = d[j];
  float *cd = delayed_lsqfit(n, dw.data(), 2, qrefs, fac);
  ASSERT_NE(cd, nullptr);
  EXPECT_NEAR(cd[0], ((float *)cw.get())[0], 1e-5);
  EXPECT_NEAR(cd[1], ((float *)cw.get())[1], 1e-5);
  free(cd);
  free(fac);
  // Dependent references: a zero pivot.
  std::vector<float> a(4, 1.0f), b(4, 2.0f), dd(4, 1.0f);
  // b is twice a, so the normal equations are singular and both entry points return null.
  float *dep[2] = {a.data(), b.data()};
  EXPECT_EQ(lsqfit(4, dd.data(), nullptr, 2, dep), nullptr);
  EXPECT_EQ(startup_lsqfit(4, nullptr, 2, dep), nullptr);
  // One sample cannot determine two coefficients.
  EXPECT_EQ(lsqfit(1, dd.data(), nullptr, 2, dep), nullptr);
}

TEST(TseriesDetrend, SmallRoutines) {
  std::vector<float> q(7);
  for (int j = 0; j < 7; j++) q[j] = 3 + 2.0f * j - 0.5f * j * j;
  float a, b, c;
  // The coefficients refer to the raw index j, constant term first, and q is left holding the
  // residual.
  THD_detrend_quadratic(7, q.data(), &a, &b, &c);
  EXPECT_NEAR(a, 3.0f, 1e-4);
  EXPECT_NEAR(b, 2.0f, 1e-4);
  EXPECT_NEAR(c, -0.5f, 1e-4);
  for (float v : q) EXPECT_NEAR(v, 0.0f, 1e-4);
  std::vector<float> cub(9);
  for (int j = 0; j < 9; j++) cub[j] = 1 - j + 0.3f * j * j - 0.05f * j * j * j;
  THD_detrend_cubic(9, cub.data());
  for (float v : cub) EXPECT_NEAR(v, 0.0f, 1e-4);
  std::vector<float> v34 = {3, 4};
  // The return value is the factor applied, 1 / 5 for a vector of length 5, which turns 3, 4 into
  // 0.6, 0.8.
  EXPECT_FLOAT_EQ(THD_normalize_vector(2, v34.data()), 0.2f);
  EXPECT_FLOAT_EQ(v34[1], 0.8f);
  float **pr = THD_build_polyref(3, 5);
  ASSERT_NE(pr, nullptr);
  // The order 2 Legendre polynomial (3x² - 1) / 2 at -1, -0.5, 0, 0.5 and 1; at 0.5 it is (0.75 -
  // 1) / 2 = -0.125.
  const float want2[5] = {1, -0.125f, -0.5f, -0.125f, 1};
  for (int j = 0; j < 5; j++) EXPECT_FLOAT_EQ(pr[2][j], want2[j]);
  // Rows are separate allocations, so each is freed before the pointer table.
  for (int k = 0; k < 3; k++) free(pr[k]);
  free(pr);
  EXPECT_EQ(THD_build_polyref(2, 2), nullptr);
  float **tr = THD_build_trigref(0, 4);
  ASSERT_NE(tr, nullptr);
  // -0.75 is the centre of the first of four equal cells on [-1, 1], and the next row holds its
  // square, 0.5625.
  EXPECT_FLOAT_EQ(tr[1][0], -0.75f);
  EXPECT_FLOAT_EQ(tr[2][0], 0.5625f);
  for (int k = 0; k < 3; k++) free(tr[k]);
  free(tr);
  EXPECT_EQ(THD_build_trigref(0, 3), nullptr);

  // L1 detrend: npt < -1 computes the fit only.
  std::vector<float> s(10);
  // The L1 fit of a constant is the median, so the spike at index 3 leaves it at 5, where a
  // least-squares mean would give 9.
  for (int j = 0; j < 10; j++) s[j] = 5.0f + (j == 3 ? 40.0f : 0.0f);
  std::vector<float> keep = s, fit(1);
  THD_generic_detrend_L1(-10, s.data(), 0, 0, nullptr, fit.data());
  EXPECT_EQ(s, keep);
  EXPECT_NEAR(fit[0], 5.0f, 1e-4);
  THD_generic_detrend_L1(10, s.data(), 0, 0, nullptr, fit.data());
  EXPECT_NEAR(s[0], 0.0f, 1e-4);
}
