// Direct tests of the main path of library routines that no program calls:
// rank-family measures, voxel-vector utilities and measures, vector trends
// and norms, histogram settings, least-squares fits, centres and 3x3 fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/analysis.h"
#include "dataset/coordinates.h"
#include "dataset/series/histogram_measures.h"
#include "dataset/editing/edit_items.h"
#include "dataset/tests/tseries_util.h"

using namespace tseries_test;

namespace {

// Lets unique_ptr release a vector image through THD_vectim_free, so the image is also freed when
// an ASSERT leaves the test early.
struct VimFree {
  void operator()(THD_vectim *v) const { THD_vectim_free(v); }
};
using VimPtr = std::unique_ptr<THD_vectim, VimFree>;

// nx voxels in a row, nt float sub-bricks, value = 100*voxel + t.
THD_3DIM_DATASET *series_dataset(int nx, int nt) {
  THD_3DIM_DATASET *ds = make_dataset(nx, 1, 1, nt, MRI_float);
  for (int t = 0; t < nt; t++) {
    float *f = mri_float_ptr(DSET_BRICK(ds, t));
    // Voxel and time can both be read back from a value: voxel 2 at t = 3 holds 203. The expected
    // numbers in the tests below rely on this.
    for (int v = 0; v < nx; v++) f[v] = 100.0f * v + t;
  }
  return ds;
}

// Has the (length, vector) shape that THD_vectim_apply_each takes as its callback, and changes the
// vector in place.
void twice(int n, float *v) {
  for (int j = 0; j < n; j++) v[j] *= 2.0f;
}

}  // namespace

// Monotone pairs give +1 and -1 from every rank measure, in place and
// prepared; the tic-tac-toe thresholds do not move.
TEST(SeriesRoutines, RankFamilyMeasures) {
  const int n = 20;
  std::vector<float> x(n), up(n), down(n);
  // i*i rises without being linear in i, so a plain Pearson correlation with 2i + 1 would fall
  // short of 1. A result of exactly 1 therefore shows that order counts, not spacing.
  for (int i = 0; i < n; i++) x[i] = float(i * i), up[i] = 2.0f * i + 1, down[i] = -3.0f * i;
  using Inplace = float (*)(int, float *, float *);
  using Prepare = float (*)(int, float *);
  using Prepared = float (*)(int, float *, const float *, float);
  // One row per measure, so the in-place and the prepared routes go through the same checks, and
  // the name tells which measure failed.
  const struct {
    const char *name;
    Inplace inplace;
    Prepare prepare;
    Prepared prepared;
  } measures[] = {
      {"quadrant", THD_quadrant_corr_inplace, THD_quadrant_prepare, THD_quadrant_corr_prepared},
      {"tictactoe", THD_tictactoe_corr_inplace, THD_tictactoe_prepare, THD_tictactoe_corr_prepared},
      {"binned", THD_binned_rank_corr_inplace, THD_binned_rank_prepare, THD_binned_rank_corr_prepared},
  };
  THD_tictactoe_set_thresh(0.1f, 0.9f);
  for (const auto &m : measures) {
    // The in-place forms take writable buffers, so each call gets fresh copies and x, up and down
    // stay intact for the next measure.
    std::vector<float> a = x, b = up;
    EXPECT_NEAR(m.inplace(n, a.data(), b.data()), 1.0f, 1e-6) << m.name;
    a = x, b = down;
    EXPECT_NEAR(m.inplace(n, a.data(), b.data()), -1.0f, 1e-6) << m.name;
    std::vector<float> p = up;
    // The number returned by the prepare step belongs to the prepared vector and must be handed on
    // with it as the last argument of the prepared form.
    const float sp = m.prepare(n, p.data());
    a = x;
    EXPECT_NEAR(m.prepared(n, a.data(), p.data(), sp), 1.0f, 1e-6) << m.name;
  }
  std::vector<double> xd(x.begin(), x.end()), dd(down.begin(), down.end());
  EXPECT_NEAR(THD_spearman_corr_double(n, xd.data(), dd.data()), -1.0, 1e-12);
  ImPtr ia(mri_new(n, 1, MRI_float)), ib(mri_new(n, 1, MRI_float));
  // The image form gets the same samples as the vectors; n floats fill the n by 1 image exactly.
  std::memcpy(mri_float_ptr(ia.get()), x.data(), sizeof(float) * n);
  std::memcpy(mri_float_ptr(ib.get()), up.data(), sizeof(float) * n);
  EXPECT_NEAR(THD_spearman_corr_images(ia.get(), ib.get()), 1.0f, 1e-6);
}

TEST(SeriesRoutines, VectorImageUtilitiesAndMeasures) {
  DsetPtr a(series_dataset(3, 4)), b(series_dataset(3, 2));
  THD_3DIM_DATASET *both[2] = {a.get(), b.get()};
  VimPtr cat(THD_dset_list_to_vectim(2, both, nullptr));
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(cat->length, 6);
  // The datasets are joined in time, 4 + 2 = 6 points per voxel. The second one starts again at
  // its own t = 0, hence 100, 101 after 103.
  EXPECT_EQ(std::vector<float>(VECTIM_PTR(cat.get(), 1), VECTIM_PTR(cat.get(), 1) + 6),
            (std::vector<float>{100, 101, 102, 103, 100, 101}));
  const int keep[2] = {3, 1};
  EXPECT_EQ(THD_dset_list_censored_to_vectim(2, both, nullptr, 2, keep), nullptr);  // 4 and 2 time points
  // The same dataset twice makes the time counts agree. The keep list is applied to each dataset
  // in its given order, so voxel 2 yields 203, 201 and then the same pair again.
  THD_3DIM_DATASET *same[2] = {a.get(), a.get()};
  VimPtr cen(THD_dset_list_censored_to_vectim(2, same, nullptr, 2, keep));
  ASSERT_NE(cen, nullptr);
  EXPECT_EQ(std::vector<float>(VECTIM_PTR(cen.get(), 2), VECTIM_PTR(cen.get(), 2) + 4),
            (std::vector<float>{203, 201, 203, 201}));

  VimPtr mv(THD_dset_to_vectim(a.get(), nullptr, 0));
  const float ref[4] = {0, 1, 2, 3};
  std::vector<float> out(3, -9.0f);
  THD_vectim_dot_reference(mv.get(), ref, out.data(), 0);
  // Voxel v gives 100v * (0+1+2+3) + (0+1+4+9) = 600v + 14, that is 14, 614 and 1214. These are
  // whole numbers that a float holds exactly, so equality is tested.
  EXPECT_EQ(out, (std::vector<float>{14, 614, 1214}));
  // Pairing the image with itself turns each dot product into the vector's sum of squares.
  THD_vectim_pair_dot(mv.get(), mv.get(), out.data());
  EXPECT_EQ(out[0], 14.0f);
  EXPECT_EQ(out[1], 100.0f * 100 + 101 * 101 + 102 * 102 + 103 * 103);
  using Measure = void (*)(const THD_vectim *, const float *, float *);
  // The voxels differ in level (0, 100, 200) but each rises with t as ref does, so every measure
  // must give 1 for all three.
  for (Measure m : {Measure(THD_vectim_quadrant_corr), Measure(THD_vectim_tictactoe_corr),
                    Measure(THD_vectim_binned_rank_corr)}) {
    out.assign(3, 0.0f);
    m(mv.get(), ref, out.data());
    for (float r : out) EXPECT_NEAR(r, 1.0f, 1e-6);
  }

  MRI_IMAGE *sub = THD_temp_subim_from_vectim(mv.get(), 1, 0);
  ASSERT_NE(sub, nullptr);
  // Each row of the image is one vector: 4 time points across, and vectors 1 and 2 as the two
  // rows, so the first sample is 100.
  EXPECT_EQ(sub->nx, 4);
  EXPECT_EQ(sub->ny, 2);
  EXPECT_EQ(mri_float_ptr(sub)[0], 100.0f);
  // The image borrows its samples from mv. Detaching the pointer first keeps mri_free from
  // releasing memory that mv still uses below and frees itself.
  mri_set_data_pointer(nullptr, sub);
  mri_free(sub);
  EXPECT_EQ(THD_temp_subim_from_vectim(mv.get(), 2, 2), nullptr);

  // From here on mv is changed in place, so the checks that need the original values have to come
  // before. Voxel 1 at t = 3 goes from 103 to 206.
  THD_vectim_apply_each(mv.get(), twice);
  EXPECT_EQ(VECTIM_PTR(mv.get(), 1)[3], 206.0f);
  THD_vectim_unit_length(mv.get());
  float ss = 0.0f;
  for (int j = 0; j < 4; j++) ss += VECTIM_PTR(mv.get(), 2)[j] * VECTIM_PTR(mv.get(), 2)[j];
  EXPECT_NEAR(ss, 1.0f, 1e-5);

  // Nothing is written to the bricks, so the check relies on make_dataset leaving them uniform: 2
  // voxels give 2 constant vectors, and 3 time points give 3 constant volumes.
  DsetPtr flat(make_dataset(2, 1, 1, 3, MRI_float));
  VimPtr fv(THD_dset_to_vectim(flat.get(), nullptr, 0));
  testing::internal::CaptureStderr();
  THD_vectim_report_constant(fv.get(), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("vectim check :: 2 vectors are constant"), std::string::npos) << err;
  EXPECT_NE(err.find("vectim check :: 3 volumes are constant"), std::string::npos) << err;
}

// The band-pass of a voxel-vector image removes a frequency outside the band.
TEST(SeriesRoutines, BandpassOfVectorImage) {
  // With 100 points 1 s apart both sines run through whole cycles, 20 and 5 of them, so neither
  // spreads into neighbouring frequencies and the band edge at 0.1 Hz separates them cleanly.
  const int nt = 100;
  DsetPtr ds(make_dataset(2, 1, 1, nt, MRI_float));
  for (int t = 0; t < nt; t++) {
    float *f = mri_float_ptr(DSET_BRICK(ds.get(), t));
    f[0] = std::sin(2.0f * float(M_PI) * 0.2f * t);  // 0.2 Hz, above the band
    f[1] = std::sin(2.0f * float(M_PI) * 0.05f * t);  // 0.05 Hz, inside it
  }
  VimPtr mv(THD_dset_to_vectim(ds.get(), nullptr, 0));
  // The capture just keeps the routine's messages out of the test output; the text is dropped.
  testing::internal::CaptureStderr();
  const int dof = THD_bandpass_vectim(mv.get(), 1.0f, 0.01f, 0.1f, 0, 0, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_GT(dof, 0);
  float e0 = 0.0f, e1 = 0.0f;
  for (int t = 0; t < nt; t++) e0 += VECTIM_PTR(mv.get(), 0)[t] * VECTIM_PTR(mv.get(), 0)[t];
  for (int t = 0; t < nt; t++) e1 += VECTIM_PTR(mv.get(), 1)[t] * VECTIM_PTR(mv.get(), 1)[t];
  EXPECT_LT(e0, 1e-3f);
  // A unit sine over whole cycles has energy nt / 2 = 50, so the voxel inside the band must come
  // through nearly unchanged.
  EXPECT_NEAR(e1, 50.0f, 1.0f);
}

TEST(SeriesRoutines, VectorTrendsNormsAndTests) {
  // The samples are 3 + 2j, so the trend must return intercept 3 and slope 2, with j counted from
  // 0.
  std::vector<float> line = {3, 5, 7, 9, 11};
  float a = 0, b = 0, c = 0;
  THD_linear_trend(5, line.data(), &a, &b);
  EXPECT_NEAR(a, 3.0f, 1e-5);
  EXPECT_NEAR(b, 2.0f, 1e-5);
  std::vector<float> quad = {1, 2, 5, 10, 17};  // 1 + j*j
  THD_quadratic_trend(5, quad.data(), &a, &b, &c);
  EXPECT_NEAR(a, 1.0f, 1e-4);
  EXPECT_NEAR(b, 0.0f, 1e-4);
  EXPECT_NEAR(c, 1.0f, 1e-4);
  std::vector<complex> cv(6);
  // Real and imaginary parts are separate exact lines with different slopes; removing the trend
  // from each must leave zero in both.
  for (int j = 0; j < 6; j++) cv[j] = complex{1.0f + 2.0f * j, 4.0f - j};
  THD_detrend_linear_complex(6, cv.data());
  for (const complex &z : cv) {
    EXPECT_NEAR(z.r, 0.0f, 1e-4);
    EXPECT_NEAR(z.i, 0.0f, 1e-4);
  }
  std::vector<float> v = {3, -4};
  THD_normalize_rms(2, v.data());  // rms 3.5355
  EXPECT_NEAR(v[0], 3.0f / std::sqrt(12.5f), 1e-6);
  // The normalisers scale in place, so the vector is set again before each one.
  v = {3, -4};
  THD_normalize_maxabs(2, v.data());
  // Division by the largest magnitude, 4, is exact in binary and keeps the signs, so equality can
  // be tested here but not for the division by 7 below.
  EXPECT_EQ(v, (std::vector<float>{0.75f, -1.0f}));
  v = {3, -4};
  THD_normalize_abssum(2, v.data());
  EXPECT_NEAR(v[0], 3.0f / 7.0f, 1e-7);
  // The NaN sits between equal zeros, so a vector holding one must count as neither zero nor
  // constant, even though its first and last values agree.
  const float zeros[3] = {0, 0, 0}, same[3] = {2, 2, 2}, nan3[3] = {0, NAN, 0};
  EXPECT_EQ(THD_vector_is_zero(3, zeros), 1);
  EXPECT_EQ(THD_vector_is_zero(3, nan3), 0);
  EXPECT_EQ(THD_vector_is_constant(3, same), 1);
  EXPECT_EQ(THD_vector_is_constant(3, nan3), 0);
}

// The image forms of the least-squares fit recover the coefficients of an
// exact combination, at once and through the set-up and delayed halves.
TEST(SeriesRoutines, LeastSquaresImageForms) {
  const int n = 8;
  MRI_IMARR *refs = nullptr;
  INIT_IMARR(refs);
  ImPtr fit(mri_new(n, 1, MRI_float));
  MRI_IMAGE *r0 = mri_new(n, 1, MRI_float), *r1 = mri_new(n, 1, MRI_float);
  for (int j = 0; j < n; j++) {
    mri_float_ptr(r0)[j] = 1.0f;
    mri_float_ptr(r1)[j] = float(j);
    // An exact mix of the two references, 2 times the constant and -0.5 times the ramp, so the fit
    // has no residual and the coefficients are known.
    mri_float_ptr(fit.get())[j] = 2.0f - 0.5f * j;
  }
  // The array takes over r0 and r1, which is why they are plain pointers and not ImPtr;
  // DESTROY_IMARR frees them at the end.
  ADDTO_IMARR(refs, r0);
  ADDTO_IMARR(refs, r1);
  float *cf = mri_lsqfit(fit.get(), refs, nullptr);
  ASSERT_NE(cf, nullptr);
  EXPECT_NEAR(cf[0], 2.0f, 1e-5);
  EXPECT_NEAR(cf[1], -0.5f, 1e-5);
  // The coefficients come back as a malloc'd array that the caller must free.
  free(cf);
  // The set-up half needs the references but no data. Its result goes with the same refs into
  // mri_delayed_lsqfit, and could serve many data vectors.
  double *cc = mri_startup_lsqfit(refs, nullptr);
  ASSERT_NE(cc, nullptr);
  cf = mri_delayed_lsqfit(fit.get(), refs, cc);
  ASSERT_NE(cf, nullptr);
  EXPECT_NEAR(cf[1], -0.5f, 1e-5);
  free(cf);
  free(cc);
  // Weights shorter than the references are refused with their own message.
  ImPtr few(mri_new(n - 1, 1, MRI_float));
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_startup_lsqfit(refs, few.get()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("fewer than the"), std::string::npos);
  // Borrows the sample pointers of the reference images, so it must be used before DESTROY_IMARR.
  float *list[2] = {mri_float_ptr(r0), mri_float_ptr(r1)};
  EXPECT_EQ(lsqfit_check_refs(n, 2, list, "test"), 0);
  DESTROY_IMARR(refs);
}

TEST(SeriesRoutines, CentresOfMassAndNearestVoxels) {
  ImPtr im(mri_new(4, 3, MRI_float));
  // Pixels are stored as i + nx * j. With a single nonzero pixel the centre of mass is that
  // pixel's own position.
  mri_float_ptr(im.get())[1 + 4 * 2] = 5.0f;  // pixel (1, 2)
  float xc = -1, yc = -1;
  mri_get_cmass_2D(im.get(), &xc, &yc);
  EXPECT_FLOAT_EQ(xc, 1.0f);
  EXPECT_FLOAT_EQ(yc, 2.0f);

  DsetPtr ds(make_dataset(5, 5, 5, 1, MRI_float));
  float *f = mri_float_ptr(DSET_BRICK(ds.get(), 0));
  f[1 + 5 * (1 + 5 * 1)] = 1.0f;  // (1,1,1)
  f[3 + 5 * (3 + 5 * 3)] = 1.0f;  // (3,3,3)
  f[2 + 5 * (2 + 5 * 3)] = 1.0f;  // (2,2,3)
  // (2,2,3) lies between the other two, 2.45 and 1.41 index steps from them, while they are 3.46
  // apart.
  const THD_fvec3 c = THD_roi_most_central_voxel(ds.get(), 0, nullptr, 1);
  EXPECT_EQ(std::vector<float>(c.xyz, c.xyz + 3), (std::vector<float>{2, 2, 3}));
  // The voxel nearest the dataset point of voxel (4,4,4) is (3,3,3).
  const THD_fvec3 far = THD_3dind_to_dicomm_no_wod(ds.get(), THD_ivec3{{4, 4, 4}});
  // The target is a dataset point, not an index. In index steps (3,3,3) is 1.73 away from it,
  // (2,2,3) is 3 and (1,1,1) is 5.2.
  const THD_fvec3 near = THD_roi_voxel_nearest_point(ds.get(), 0, nullptr, 1, far);
  EXPECT_EQ(std::vector<float>(near.xyz, near.xyz + 3), (std::vector<float>{3, 3, 3}));
  const THD_fvec3 centre = THD_dataset_center(ds.get());
  // With 5 voxels along each axis, index 2 is the middle one, so the dataset centre must coincide
  // with that voxel's point.
  const THD_fvec3 mid = THD_3dind_to_dicomm_no_wod(ds.get(), THD_ivec3{{2, 2, 2}});
  for (int k = 0; k < 3; k++) EXPECT_NEAR(centre.xyz[k], mid.xyz[k], 1e-5);
}

TEST(SeriesRoutines, SimilarityFitAndSymmetricEigen) {
  const double t = 40 * M_PI / 180;
  const dmat3x3 R = mat33_from_rotations(2, t, 0, 0.0, 1, 0.0);
  std::vector<dvec3> x, y;
  const double pts[6][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 1, 1}, {-2, 1, 0.5}, {0.3, -1, 2}};
  for (const auto &p : pts) {
    const dvec3 v{{p[0], p[1], p[2]}};
    dvec3 w = mat33_vec(R, v);
    // The targets are y = 3 R x + 1 on each axis, an exact similarity, so the fitted matrix must
    // be 3R.
    for (double &q : w.xyz) q = 3.0 * q + 1.0;
    x.push_back(v);
    y.push_back(w);
  }
  const daffine3 s = lsq_similarity_fit(6, x.data(), y.data(), 3);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(s.mm.m[i][j], 3.0 * R.m[i][j], 1e-6);
  const dmat3x3 o = mat33_orthogonal_by_eigen(R);
  // The determinant may be +1 or -1 for an orthogonal matrix, so its absolute value is compared.
  EXPECT_NEAR(std::fabs(mat33_det(o)), 1.0, 1e-9);
  dmat3x3 sym{};
  sym.m[0][0] = 2, sym.m[1][1] = 5, sym.m[2][2] = 3;
  const daffine3 e = mat33_symeig(sym);
  std::vector<double> vals(e.vv.xyz, e.vv.xyz + 3);
  // Sorting makes the check independent of the order in which the eigenvalues come back in the
  // vector part.
  std::sort(vals.begin(), vals.end());
  EXPECT_NEAR(vals[0], 2.0, 1e-9);
  EXPECT_NEAR(vals[2], 5.0, 1e-9);
}

TEST(SeriesRoutines, HistogramSettingsAndAutomaticMeasures) {
  std::vector<float> x(1000), y(1000), z(1000);
  for (int i = 0; i < 1000; i++) {
    x[i] = float(i % 100);
    y[i] = x[i];
    // 37 and 100 share no factor, so each run of 100 visits every value 0 to 99 once. z has the
    // same distribution as x and differs from it just in the pairing.
    z[i] = float((i * 37) % 100);  // unrelated to x
  }
  // The histogram settings live inside the library and carry over from call to call, so the order
  // of these steps matters. A count of 0 lets the power choose the number of bins.
  set_2Dhist_bin_count(0);
  set_2Dhist_bin_power(0.5);
  build_2Dhist(100, x.data(), y.data(), nullptr, 0, 99, 0, 99);
  float *xh = nullptr, *yh = nullptr;
  EXPECT_EQ(fetch_2Dhist_marginals(&xh, &yh), 11);  // 100^0.5 bins, 11 knots
  set_2Dhist_bin_power(2.0);                         // outside (0,1): back to 1/3

  set_2Dhist_bin_count(5);
  EXPECT_EQ(get_2Dhist_bin_count(), 5);
  build_2Dhist(20, x.data(), y.data(), nullptr, 0, 99, 0, 99);
  // Adds to the histogram just built instead of starting anew. Without weights each pair counts 1,
  // so the marginal must sum to 20 + 10 = 30.
  add_to_2Dhist(10, x.data(), y.data(), nullptr, 0, 99, 0, 99);
  const int nk = fetch_2Dhist_marginals(&xh, &yh);
  float sum = 0.0f;
  for (int k = 0; k < nk; k++) sum += xh[k];
  EXPECT_NEAR(sum, 30.0f, 1e-4);
  // Drops the fixed count so that it does not carry over into the later histograms.
  set_2Dhist_bin_count(0);

  set_2Dhist_xybin_equal_width(4, 0, 8, 0, 8);
  EXPECT_EQ(get_2Dhist_xybin(nullptr, nullptr), 4);
  // A bottom above its top is refused, and the earlier 4 bins are cleared, not kept.
  set_2Dhist_xybin_equal_width(4, 8, 0, 0, 8);
  EXPECT_EQ(get_2Dhist_xybin(nullptr, nullptr), 0);
  // 36 points are exactly 9 for each of 4 bins, the smallest number accepted; one fewer clears the
  // setting.
  set_2Dhist_xybin_equalized(4, 36, x.data(), y.data());
  EXPECT_EQ(get_2Dhist_xybin(nullptr, nullptr), 4);
  set_2Dhist_xybin_equalized(4, 35, x.data(), y.data());  // fewer than 9 per bin
  EXPECT_EQ(get_2Dhist_xybin(nullptr, nullptr), 0);

  float xb = 0, xt = 0, yb = 0, yt = 0;
  set_2Dhist_xyclip(1000, x.data(), z.data());
  EXPECT_EQ(get_2Dhist_xyclip(&xb, &xt, &yb, &yt), 1);
  EXPECT_LT(xb, xt);
  EXPECT_LT(yb, yt);
  // 665 points are too few for clip levels: the flag drops to 0 although the call before had set
  // them.
  set_2Dhist_xyclip(665, x.data(), z.data());
  EXPECT_EQ(get_2Dhist_xyclip(&xb, &xt, &yb, &yt), 0);

  const float same = THD_hellinger_dependence_auto(1000, x.data(), y.data());
  const float apart = THD_hellinger_dependence_auto(1000, x.data(), z.data());
  EXPECT_GT(same, apart);
  // The sign is turned so that lower joint entropy, meaning closer dependence, gives a larger
  // value.
  const float neg = THD_joint_entropy_negated_auto(1000, x.data(), z.data());
  EXPECT_LT(neg, 0.0f);
  EXPECT_NEAR(neg, -THD_joint_entropy_bits_auto(1000, x.data(), z.data()), 1e-5);
}

TEST(SeriesRoutines, VoxelSeriesTimesMasksAndMatrixPrint) {
  EXPECT_EQ(csfft_returns_one(), 1);
  DsetPtr ds(series_dataset(3, 4));
  float far[4];
  ASSERT_EQ(THD_extract_voxel_floats(2, ds.get(), far), 0);
  EXPECT_EQ(std::vector<float>(far, far + 4), (std::vector<float>{200, 201, 202, 203}));
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_ntt, 4, EKV_ttorg, 1.0, EKV_ttdel, 2.0, EKV_none), 0);
  // Start 1 plus 3 steps of 2 gives 7.
  EXPECT_FLOAT_EQ(THD_time_of_voxel(3, 1, ds.get()), 7.0f);

  EXPECT_EQ(THD_dset_to_mask(ds.get(), 150.0f, 250.0f), 0);  // voxel 2 of every sub-brick
  for (int t = 0; t < 4; t++) {
    // The mask replaces the float bricks in place, so the type must be confirmed before the data
    // are read as bytes.
    ASSERT_EQ(DSET_BRICK_TYPE(ds.get(), t), MRI_byte);
    const uint8_t *m = static_cast<const uint8_t *>(DSET_ARRAY(ds.get(), t));
    EXPECT_EQ(std::vector<int>(m, m + 3), (std::vector<int>{0, 0, 1}));
  }

  ImPtr eye(mri_new(2, 2, MRI_float));
  // Elements 0 and 3 are the diagonal of the 2 by 2 image; the other two are expected to be zero
  // from mri_new.
  mri_float_ptr(eye.get())[0] = mri_float_ptr(eye.get())[3] = 1.0f;
  FILE *fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  mri_matrix_print(fp, eye.get(), "I");
  // Going from writing to reading on one stream needs a repositioning call in between, and the
  // reading must begin at the start.
  std::rewind(fp);
  char text[256] = {0};
  const size_t got = std::fread(text, 1, sizeof text - 1, fp);
  std::fclose(fp);
  EXPECT_EQ(std::string(text, got), "Matrix [2X2] I\n   1   0\n   0   1\n\n");

  // The verbose switch lists the singular values of an SVD pseudo-inverse.
  mri_matrix_set_verbose(1);
  // Forces the SVD route, since it is the one whose singular values are listed.
  mri_matrix_psinv_force_svd(1);
  testing::internal::CaptureStderr();
  ImPtr p(mri_matrix_psinv(eye.get(), nullptr, 0.0f));
  const std::string err = testing::internal::GetCapturedStderr();
  // Both switches are library-wide, so they are put back before the ASSERT, which could leave the
  // test early.
  mri_matrix_psinv_force_svd(0);
  mri_matrix_set_verbose(0);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(err.find("  singular values:"), std::string::npos) << err;
}
