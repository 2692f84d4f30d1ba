// Seed correlation: the pending list, the regressor columns, plain dot
// products in both precisions, the normalised transform against numpy
// Pearson correlations of trend-free series, the cached preprocessed copy,
// and refusals.
#include "surface/stats/seed_correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/tests/message_log_capture.h"
#include "tests/support/oracle.h"

namespace {

// Owns the option element, so that it is freed on each way out of a test, a failed ASSERT
// included. Copying an Opts would free the same element twice.
struct Opts {
  NI_element *el = nullptr;
  ~Opts() { NI_free_element(el); }
};

// Indexed time first, cols[t][n], because a dataset takes one column of N node values per time
// point. The series of one node therefore runs across the columns.
struct Series {
  int N, T;
  std::vector<std::vector<float>> cols;  // T columns of N nodes
};

Series make_series(int N, int T, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> g(0.0f, 1.0f);
  Series s{N, T, std::vector<std::vector<float>>(T, std::vector<float>(N))};
  std::vector<float> common(T);
  for (auto &c : common) c = g(gen);
  for (int n = 0; n < N; ++n)
    for (int t = 0; t < T; ++t) s.cols[t][n] = 0.05f * t + (n % 2 ? common[t] : 0.0f) + g(gen);
  return s;
}

PLIV_DSET *series_dset(const Series &s, const char *name) {
  std::vector<int> nodes(s.N);
  // Node indices run 0, 3, 6, ... so that, after the first, a row's position differs from its node
  // index.
  for (int i = 0; i < s.N; ++i) nodes[i] = 3 * i;
  PLIV_DSET *d = PLIV_CreateDsetPointer(name, PLIV_NODE_BUCKET, nullptr, "SURF", s.N);
  // These are EXPECT checks because an ASSERT returns without a value, which does not compile in a
  // function that returns a pointer.
  for (const auto &c : s.cols) EXPECT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, c.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  EXPECT_TRUE(PLIV_SetDsetTR(d, 2.0));
  return d;
}

// Writes node by node with time running fastest, the order in which the Python script reshapes the
// numbers to (N, T). Nine significant digits bring a float back exactly, so both sides work on the
// same data.
std::string as_text(const Series &s) {
  std::string t;
  char buf[32];
  for (int n = 0; n < s.N; ++n)
    for (int k = 0; k < s.T; ++k) {
      std::snprintf(buf, sizeof buf, "%.9g ", s.cols[k][n]);
      t += buf;
    }
  return t;
}

// The ids live in one attribute, each closed by a semicolon, and every step builds on the state
// left by the one before. Adding AAA, BBB and AAA again leaves two entries, since an id already
// listed is not added twice.
TEST(SeedCorrelation, PendingList) {
  Opts o;
  testing::internal::CaptureStderr();
  o.el = PLIV_set_dotopts(nullptr, 20, 1, 1, 2, nullptr, 0.1f, 0.01f);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(o.el, nullptr);
  PLIV_DotXform_SetPending(o.el, 1, "AAA");
  PLIV_DotXform_SetPending(o.el, 1, "BBB");
  PLIV_DotXform_SetPending(o.el, 1, "AAA");
  EXPECT_STREQ(NI_get_attribute(o.el, "pending"), "AAA;BBB;");
  EXPECT_TRUE(PLIV_DotXform_GetRecomputeForDset(o.el, "BBB"));
  PLIV_DotXform_SetPending(o.el, 0, "AAA");
  EXPECT_STREQ(NI_get_attribute(o.el, "pending"), "BBB;");
  PLIV_DotXform_SetPending(o.el, 0, "BBB");
  // Removing the last id leaves an empty text and not a missing attribute; EXPECT_STREQ tells the
  // two apart.
  EXPECT_STREQ(NI_get_attribute(o.el, "pending"), "");
  EXPECT_FALSE(PLIV_DotXform_GetRecomputeForDset(o.el, "BBB"));
  // An id of 300 characters is stored whole. The two calls after it, one with an id a character
  // longer and one with a null id, must leave the list as it stands.
  const std::string big(300, 'x');
  PLIV_DotXform_SetPending(o.el, 1, big.c_str());
  testing::internal::CaptureStderr();
  PLIV_DotXform_SetPending(o.el, 1, (big + "y").c_str());
  PLIV_DotXform_SetPending(o.el, 1, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(NI_get_attribute(o.el, "pending")), big + ";");
  EXPECT_NE(err.find("Cannot set pending to 1 with no id"), std::string::npos);
  // Switching off with a null id empties the whole list instead of removing one entry.
  PLIV_DotXform_SetPending(o.el, 0, nullptr);
  EXPECT_STREQ(NI_get_attribute(o.el, "pending"), "");
}

// A polynomial order p gives p + 1 columns: order 2 gives 3 and order -1 gives none. A refused
// PLIV_DotXform_MakeOrts must keep the columns of the last good call, so vec_num is read again
// after each refusal.
TEST(SeedCorrelation, RegressorColumns) {
  Opts o;
  testing::internal::CaptureStderr();
  o.el = PLIV_set_dotopts(nullptr, 20, 1, 1, 2, nullptr, 0.1f, 0.01f);
  EXPECT_EQ(o.el->vec_num, 3);
  EXPECT_EQ(o.el->vec_len, 20);
  // o.el is not reassigned but is used again below, so the call has to update the element it is
  // given in place.
  EXPECT_EQ(PLIV_set_dotopts(o.el, 20, -1, 0, -1, nullptr, 0, -1)->vec_num, 0);
  EXPECT_TRUE(PLIV_DotXform_MakeOrts(o.el, 6, 1, nullptr));
  EXPECT_EQ(o.el->vec_num, 2);
  // Order 1 is accepted with 6 samples and refused with 5.
  EXPECT_FALSE(PLIV_DotXform_MakeOrts(o.el, 5, 1, nullptr));
  EXPECT_EQ(o.el->vec_num, 2);
  ornu_test::TempDir dir;
  // Three rows do not fit a series of 6 samples, so this file is refused, and both the column
  // count and the length stay.
  const std::string f = dir.write("orts.1D", "1 2\n3 4\n5 6\n");
  EXPECT_FALSE(PLIV_DotXform_MakeOrts(o.el, 6, 1, f.c_str()));
  EXPECT_EQ(o.el->vec_num, 2);
  EXPECT_EQ(o.el->vec_len, 6);
  const std::string g = dir.write("orts6.1D", "1 2\n3 4\n5 6\n7 8\n9 10\n11 12\n");
  // Order 0 gives one column and the file two, 3 in all. The file's columns follow the polynomial,
  // so vec[2] is its second column, whose sixth row holds 12.
  EXPECT_TRUE(PLIV_DotXform_MakeOrts(o.el, 6, 0, g.c_str()));
  EXPECT_EQ(o.el->vec_num, 3);
  EXPECT_EQ(static_cast<float *>(o.el->vec[2])[5], 12.0f);
  EXPECT_EQ(PLIV_set_dotopts(nullptr, 1, 1, 1, 2, nullptr, 0.1f, 0.01f), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("is too high compared to the number of samples"), std::string::npos);
  EXPECT_NE(err.find("mismatch between polort length and time series length"), std::string::npos);
  EXPECT_NE(err.find("bad ts_len of 1"), std::string::npos);
}

// With normalisation off and no polynomial, a node's result is the bare sum over time of value
// times seed, which the test adds up itself in double precision.
TEST(SeedCorrelation, PlainDotProductsInBothPrecisions) {
  const Series s = make_series(30, 12, 4);
  PLIV_DSET *d = series_dset(s, "ts.niml.dset");
  std::vector<double> seed(s.T);
  for (int t = 0; t < s.T; ++t) seed[t] = std::sin(0.7 * t);
  for (int prec : {1, 2}) {
    Opts o;
    testing::internal::CaptureStderr();
    o.el = PLIV_set_dotopts(nullptr, s.T, 0, prec, -1, nullptr, -1, -1);
    PLIV_DSET *out = nullptr;
    // The streamed text is evaluated only on failure, and the test then returns, so the capture is
    // ended once on either path.
    ASSERT_TRUE(PLIV_dot_product(d, seed.data(), &out, o.el)) << testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->dnel->vec_type[0], prec == 2 ? NI_DOUBLE : NI_FLOAT);
    EXPECT_STREQ(NI_get_attribute(out->ngr, "filename"), "dot.ts.niml.dset");
    for (int n = 0; n < s.N; ++n) {
      double want = 0;
      for (int t = 0; t < s.T; ++t) want += static_cast<double>(s.cols[t][n]) * seed[t];
      const double got =
          prec == 2 ? static_cast<double *>(out->dnel->vec[0])[n] : static_cast<float *>(out->dnel->vec[0])[n];
      // The double output has to agree to 1e-9; the float output is rounded to single precision
      // and gets 1e-4.
      EXPECT_NEAR(got, want, prec == 2 ? 1e-9 : 1e-4) << n;
    }
    // A second product into the same output, with a zero seed, clears it.
    const std::vector<double> zero(s.T, 0.0);
    // out is no longer null, so the product goes into the existing dataset. A sum of zeros is
    // exactly 0, so the check needs no tolerance.
    ASSERT_TRUE(PLIV_dot_product(d, zero.data(), &out, o.el));
    for (int n = 0; n < s.N; ++n)
      EXPECT_EQ(prec == 2 ? static_cast<double *>(out->dnel->vec[0])[n] : static_cast<float *>(out->dnel->vec[0])[n],
                0.0);
    PLIV_FreeDset(out);
  }
  PLIV_FreeDset(d);
}

// The series of node 1 serves as the seed, so its own result must be 1 and the other odd nodes
// must stand out. The common list has to be set before the first product, which puts the
// preprocessed copy of the dataset into it.
TEST(SeedCorrelation, NormalisedTransformGivesPearsonCorrelations) {
  DList *list = PLIV_NewDsetList();
  PLIV_SetCommonDsetList(list);
  const Series s = make_series(25, 64, 9);
  PLIV_DSET *d = series_dset(s, "ts.niml.dset");
  Opts o;
  testing::internal::CaptureStderr();
  o.el = PLIV_set_dotopts(nullptr, s.T, 1, 1, 2, nullptr, -1, -1);
  std::vector<float> seedf(s.T);
  for (int t = 0; t < s.T; ++t) seedf[t] = s.cols[t][1];
  // The step of 2 matches the one series_dset gives the dataset. The returned array belongs to the
  // test and is released with free.
  double *seed = PLIV_DotPreProcessTimeSeries(seedf.data(), s.T, o.el, 2.0f);
  ASSERT_NE(seed, nullptr);
  PLIV_DSET *out = nullptr;
  // The result is kept and the capture ended before the ASSERT, which could otherwise leave the
  // test with standard error still captured.
  const bool ok = PLIV_dot_product(d, seed, &out, o.el);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  // Pearson correlations of the series with a quadratic trend removed.
  const auto r = ornu_test::run_python(R"(
import sys, numpy as np
N, T = int(sys.argv[1]), int(sys.argv[2])
X = np.array(sys.argv[3].split(), dtype=np.float32).astype(np.float64).reshape(N, T)
t = np.linspace(-1, 1, T)
B = np.stack([np.ones(T), t, t * t], 1)
R = X - (B @ np.linalg.lstsq(B, X.T, rcond=None)[0]).T
print(' '.join('%.9g' % np.corrcoef(R[n], R[1])[0, 1] for n in range(N)))
)",
                                       {std::to_string(s.N), std::to_string(s.T), as_text(s)});
  ASSERT_TRUE(r.ok()) << r.err;
  const auto want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(static_cast<int>(want.size()), s.N);
  const float *got = static_cast<const float *>(out->dnel->vec[0]);
  // The seed is only mean-detrended before its band-pass and the node series
  // linearly, as the transform does it; the regressors then remove both
  // trends, up to what the band-pass leaves of the difference.
  for (int n = 0; n < s.N; ++n) EXPECT_NEAR(got[n], want[n], 3e-3) << n;
  EXPECT_NEAR(got[1], 1.0, 1e-3);
  int code = -1;
  float par[3];
  ASSERT_EQ(PLIV_GetDsetColStatAttr(out, 0, &code, par), 1);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(par[0], static_cast<float>(s.T));
  EXPECT_GT(par[2], 2.0f);  // the removed degrees of freedom, not the fallback
  // The preprocessed copy is listed once and reused.
  EXPECT_EQ(list->size, 1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_dot_product(d, seed, &out, o.el));
  // Marking the dataset as pending makes the next product preprocess it again. The new copy takes
  // the place of the old one, as the list size stays 1, and the id then leaves the pending list.
  PLIV_DotXform_SetPending(o.el, 1, NI_get_attribute(d->ngr, "self_idcode"));
  ASSERT_TRUE(PLIV_dot_product(d, seed, &out, o.el));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(list->size, 1);
  EXPECT_STREQ(NI_get_attribute(o.el, "pending"), "");
  // A double-precision output carries the correlation statistic too.
  Opts o2;
  testing::internal::CaptureStderr();
  o2.el = PLIV_set_dotopts(nullptr, s.T, 1, 2, 2, nullptr, -1, -1);
  PLIV_DSET *out2 = nullptr;
  const bool ok2 = PLIV_dot_product(d, seed, &out2, o2.el);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok2);
  EXPECT_EQ(out2->dnel->vec_type[0], NI_DOUBLE);
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(out2, 0), Generic_Double);  // the statistic does not retype the column
  // Reset so that the 2 left from the first output cannot satisfy the check below.
  code = -1;
  ASSERT_EQ(PLIV_GetDsetColStatAttr(out2, 0, &code, par), 1);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(par[0], static_cast<float>(s.T));
  PLIV_FreeDset(out2);
  std::free(seed);
  PLIV_FreeDset(out);
  PLIV_FreeDset(d);
  // The common pointer is cleared before the list is freed, so that it does not point to released
  // memory. The list's single entry is the preprocessed copy; the input and the outputs are not in
  // it and are freed on their own.
  PLIV_SetCommonDsetList(nullptr);
  PLIV_FreeDsetList(list);
}

// A refused product must return false, leave out null and print its message without adding to the
// message log. Both datasets have a single column, so a seed of one value fits their length and it
// is the column types that get refused.
TEST(SeedCorrelation, Refusals) {
  std::vector<short> col(4, 1);
  PLIV_DSET *d = PLIV_CreateDsetPointer("s", PLIV_NODE_BUCKET, nullptr, "SURF", 4);
  NI_add_column(d->dnel, NI_SHORT, col.data());
  ASSERT_EQ(PLIV_AddDsetColAttr(d, "short", Generic_Short, nullptr, 0, 0), 1);
  std::vector<float> ccol(8, 1.0f);  // four complex values
  PLIV_DSET *c = PLIV_CreateDsetPointer("c", PLIV_NODE_BUCKET, nullptr, "SURF", 4);
  NI_add_column(c->dnel, NI_COMPLEX, ccol.data());
  const double seed[1] = {1.0};
  PLIV_DSET *out = nullptr;
  LoggedMessages logged;  // refusals are printed only
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_dot_product(d, seed, &out, nullptr));
  EXPECT_FALSE(PLIV_dot_product(c, seed, &out, nullptr));
  EXPECT_FALSE(PLIV_dot_product(d, nullptr, &out, nullptr));
  Opts o;
  o.el = PLIV_set_dotopts(nullptr, 10, 1, 1, -1, nullptr, -1, -1);
  EXPECT_EQ(PLIV_GetDotPreprocessedDset(d, o.el), nullptr);  // no regressors, no list
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, nullptr);
  EXPECT_NE(err.find("What kind of numeric type is this?"), std::string::npos);
  EXPECT_NE(err.find("Input dataset is either not all numeric \nor has inconsistent types"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL input"), std::string::npos);
  EXPECT_TRUE(logged.texts().empty());
  PLIV_FreeDset(d);
  PLIV_FreeDset(c);
}

}  // namespace
