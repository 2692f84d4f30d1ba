// FWHM estimation from edge differences: agreement with an independent
// numpy estimator, the edge-once flag, refusals and the dataset form's
// masks.
#include "surface/smoothing/surface_fwhm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// The numpy estimate of values on SO (mask optional).
double numpy_fwhm(const PLIV_SurfaceObject *SO, const std::vector<float> &v,
                  const std::vector<unsigned char> *mask = nullptr) {
  // The mesh and values go to the numpy script as text files in a temporary directory. Checks are
  // EXPECT because this function returns a value, so a failed step is reported and the run goes
  // on.
  ornu_test::TempDir dir;
  const std::string nf = dir.path() + "/n", ff = dir.path() + "/f", vf = dir.path() + "/v", mf = dir.path() + "/m";
  EXPECT_TRUE(ornu_test::write_file(nf, as_text(SO->NodeList, 3 * SO->N_Node)));
  EXPECT_TRUE(ornu_test::write_file(ff, as_text(SO->FaceSetList, 3 * SO->N_FaceSet)));
  EXPECT_TRUE(ornu_test::write_file(vf, as_text(v.data(), v.size())));
  std::vector<std::string> args = {nf, ff, vf};
  if (mask) {
    // The mask bytes are widened to int first, so that they are written as numbers.
    std::vector<int> mi(mask->begin(), mask->end());
    EXPECT_TRUE(ornu_test::write_file(mf, as_text(mi.data(), mi.size())));
    args.push_back(mf);
  }
  auto r = ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/surface/tests/fwhm_oracle.py", args);
  EXPECT_TRUE(r.ok());
  const auto x = ornu_test::parse_numbers(r.out);
  // -99 stands for a script that printed no number. It differs from the estimator's own -1, so two
  // failures can never look like agreement.
  return x.empty() ? -99 : x[0];
}

// A smooth field on a sphere of radius 50.
std::vector<float> smooth_field(const PLIV_SurfaceObject *SO) {
  std::vector<float> v(SO->N_Node);
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *p = SO->NodeList + 3 * i;
    // The three waves have lengths of about 57, 44 and 31 units (2 pi times 9, 7 and 5), long
    // enough on a radius of 50 for neighbouring nodes to have similar values.
    v[i] = std::sin(p[0] / 9.0f) + std::cos(p[1] / 7.0f) + 0.3f * std::sin(p[2] / 5.0f);
  }
  return v;
}

TEST(SurfaceFwhm, MatchesNumpyEstimatorWithAndWithoutEdgeOnce) {
  auto SO = smoothing_test::icosphere(3, 50.0f);
  ASSERT_TRUE(SO);
  const auto v = smooth_field(SO.get());
  // The last argument chooses whether an edge is used once (1) or from both ends (0). From both
  // ends each difference d is joined by -d, so their mean is zero, while single visits can leave a
  // small mean. Hence the looser tolerance for the second form.
  const float once = PLIV_estimate_FWHM_1dif(SO.get(), v.data(), nullptr, 1);
  const float twice = PLIV_estimate_FWHM_1dif(SO.get(), v.data(), nullptr, 0);
  const double ref = numpy_fwhm(SO.get(), v);
  ASSERT_GT(ref, 0);
  EXPECT_NEAR(once, ref, 1e-4 * ref);
  EXPECT_NEAR(twice, ref, 2e-3 * ref);  // both directions: the same differences, signs paired
  // A mask of one hemisphere.
  std::vector<unsigned char> mask(SO->N_Node);
  // Nodes with z exactly 0 fall outside the mask.
  for (int i = 0; i < SO->N_Node; ++i) mask[i] = SO->NodeList[3 * i + 2] > 0;
  const float half = PLIV_estimate_FWHM_1dif(SO.get(), v.data(), mask.data(), 1);
  // The tolerance scales with the estimate itself. If the estimator gave up with -1, the tolerance
  // would be negative and the check would fail, as it should.
  EXPECT_NEAR(half, numpy_fwhm(SO.get(), v, &mask), 1e-4 * half);
}

// The estimator makes the edge list, member faces and triangle areas it
// needs on a surface that lacks them.
TEST(SurfaceFwhm, MakesMissingAccessories) {
  auto SO = smoothing_test::icosphere(2, 50.0f);
  ASSERT_TRUE(SO);
  const auto v = smooth_field(SO.get());
  std::free(SO->PolyArea);
  // The pointer is cleared after the free so that neither the estimator nor the surface's own
  // cleanup touches released memory. A null pointer is also what tells the estimator to build the
  // areas again.
  SO->PolyArea = nullptr;
  EXPECT_GT(PLIV_estimate_FWHM_1dif(SO.get(), v.data(), nullptr, 1), 0.0f);
  EXPECT_NE(SO->PolyArea, nullptr);
  EXPECT_NE(SO->MF, nullptr);
}

// -1 is the one return value for all these cases. Constant data, all zeros and a mask of only
// eight nodes are quiet outcomes, while a null input also prints an error. The two captures are
// separate so that the first can be required to be empty.
TEST(SurfaceFwhm, NoEstimateCases) {
  auto SO = smoothing_test::icosphere(2, 50.0f);
  ASSERT_TRUE(SO);
  testing::internal::CaptureStderr();
  const std::vector<float> constant(SO->N_Node, 3.0f), zeros(SO->N_Node, 0.0f);
  EXPECT_EQ(PLIV_estimate_FWHM_1dif(SO.get(), constant.data(), nullptr, 1), -1.0f);
  EXPECT_EQ(PLIV_estimate_FWHM_1dif(SO.get(), zeros.data(), nullptr, 1), -1.0f);
  std::vector<unsigned char> few(SO->N_Node, 0);
  for (int i = 0; i < 8; ++i) few[i] = 1;
  const auto v = smooth_field(SO.get());
  EXPECT_EQ(PLIV_estimate_FWHM_1dif(SO.get(), v.data(), few.data(), 1), -1.0f);
  const std::string quiet = testing::internal::GetCapturedStderr();
  EXPECT_EQ(quiet, "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_estimate_FWHM_1dif(SO.get(), nullptr, nullptr, 1), -1.0f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input fim="), std::string::npos);
}

// Independent values on neighbouring nodes have no width to measure, so the estimate must stay
// below one average edge length. The warning does not stop the estimator from returning a number.
TEST(SurfaceFwhm, WhiteNoiseIsFlaggedAndNearZero) {
  auto SO = smoothing_test::icosphere(4, 50.0f);
  ASSERT_TRUE(SO);
  std::mt19937 gen(7);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<float> v(SO->N_Node);
  for (auto &x : v) x = g(gen);
  testing::internal::CaptureStderr();
  const float f = PLIV_estimate_FWHM_1dif(SO.get(), v.data(), nullptr, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Distribution of data is possibly random noise"), std::string::npos) << err;
  EXPECT_GE(f, 0.0f);
  EXPECT_LT(f, SO->EL->AvgLe);
  const double ref = numpy_fwhm(SO.get(), v);
  // The estimate may be close to 0, where a relative tolerance would shrink to nothing, so this
  // one is scaled by the edge length.
  EXPECT_NEAR(f, ref, 1e-3 * SO->EL->AvgLe);
}

// A dataset of values on the listed nodes.
PLIV_DSET *node_dset(const std::vector<int> &nodes, const std::vector<float> &vals) {
  // Row r holds the value of node nodes[r], so a dataset may cover only part of the surface. The
  // value column is 0 and the node index column is 1. The caller frees the dataset.
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", static_cast<int>(nodes.size()));
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, vals.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  return d;
}

TEST(SurfaceFwhm, DatasetFormNarrowsTheCallerMask) {
  auto SO = smoothing_test::icosphere(3, 50.0f);
  ASSERT_TRUE(SO);
  const auto v = smooth_field(SO.get());
  // Every fifth node is left out, so row and node numbers part company: row 0 is node 1 and row 4
  // is node 6. Reading rows as if they were nodes would give a wrong estimate.
  std::vector<int> nodes;
  std::vector<float> vals;
  for (int i = 0; i < SO->N_Node; ++i)
    if (i % 5) {
      nodes.push_back(i);
      vals.push_back(v[i]);
    }
  PLIV_DSET *d = node_dset(nodes, vals);
  std::vector<unsigned char> mask(SO->N_Node, 1), expect(SO->N_Node);
  for (int i = 0; i < SO->N_Node; ++i) expect[i] = i % 5 != 0;
  const int col = 0;
  // The caller's mask is changed in place: nodes without data are cleared, here 0, 5, 10 and so
  // on. A caller that needs the original must keep a copy. The result is an array indexed by
  // position in the column list, freed by the caller.
  float *f = PLIV_estimate_dset_FWHM_1dif(SO.get(), d, &col, 1, mask.data(), 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(mask, expect);
  EXPECT_NEAR(f[0], numpy_fwhm(SO.get(), v, &expect), 1e-4 * f[0]);
  std::free(f);
  // Without a caller mask the dataset's own nodes are used.
  f = PLIV_estimate_dset_FWHM_1dif(SO.get(), d, &col, 1, nullptr, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(f[0], numpy_fwhm(SO.get(), v, &expect), 1e-4 * f[0]);
  std::free(f);
  // A caller mask with only uncovered nodes is empty: refused.
  std::vector<unsigned char> bad(SO->N_Node, 0);
  // Nodes 0 and 5 are both multiples of five and so carry no data; narrowing the mask leaves
  // nothing.
  bad[0] = bad[5] = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_estimate_dset_FWHM_1dif(SO.get(), d, &col, 1, bad.data(), 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Empty mask, nothing to do"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(SurfaceFwhm, DatasetNodeOutsideTheSurfaceOrAMissingColumnIsRefused) {
  auto SO = smoothing_test::icosphere(1, 50.0f);
  ASSERT_TRUE(SO);
  std::vector<int> nodes;
  std::vector<float> vals;
  for (int i = 0; i < SO->N_Node; ++i) {
    // Valid nodes run from 0 to N_Node - 1, so N_Node + 4 lies past the end, and this one bad row
    // is enough to refuse the whole dataset.
    nodes.push_back(i == 3 ? SO->N_Node + 4 : i);
    vals.push_back(static_cast<float>(i));
  }
  PLIV_DSET *d = node_dset(nodes, vals);
  const int col = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_estimate_dset_FWHM_1dif(SO.get(), d, &col, 1, nullptr, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to get full column vector"), std::string::npos);
  // A column the dataset does not have is a critical failure, told by name.
  const int missing = 4;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_estimate_dset_FWHM_1dif(SO.get(), d, &missing, 1, nullptr, 1), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("**     Critical PLIV_estimate_dset_FWHM_1dif"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to get copy of column. Woe to thee!"), std::string::npos) << err;
  PLIV_FreeDset(d);
}

}  // namespace

namespace {

TEST(SurfaceFwhm, DebugFileAndNonFiniteData) {
  auto SO = smoothing_test::icosphere(2, 50.0f);
  ASSERT_TRUE(SO);
  auto v = smooth_field(SO.get());
  ornu_test::TempDir dir;
  char here[4096];
  // The debug file has a fixed name and goes into the working directory. The test therefore moves
  // into its temporary directory and keeps the old path to return to.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // The debug setting stays on between calls, so it is switched off again before the last
  // estimate, which runs in the original directory and should leave no file there.
  PLIV_FWHM_set_debug(1);
  testing::internal::CaptureStderr();
  const float f = PLIV_estimate_FWHM_1dif(SO.get(), v.data(), nullptr, 1);
  // The first run's file has to be read now, because the next step replaces its contents with a
  // marker.
  const std::string first = ornu_test::read_file("PLIV_estimate_FWHM_1dif");
  // A second run does not replace the file without overwrite permission.
  ASSERT_TRUE(ornu_test::write_file("PLIV_estimate_FWHM_1dif", "mine\n"));
  PLIV_estimate_FWHM_1dif(SO.get(), v.data(), nullptr, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  PLIV_FWHM_set_debug(0);
  // The name is relative, so this read must come before the move back to the old directory.
  const std::string kept = ornu_test::read_file("PLIV_estimate_FWHM_1dif");
  ASSERT_EQ(chdir(here), 0);
  EXPECT_GT(f, 0.0f);
  EXPECT_NE(err.find("Function in debug mode. File of same name created!"), std::string::npos) << err;
  EXPECT_NE(err.find("not replaced without -overwrite"), std::string::npos) << err;
  EXPECT_EQ(kept, "mine\n");
  // rfind with position 0 can match only at the start of the text, which makes this a test of the
  // file's opening lines.
  EXPECT_EQ(first.rfind("#--------------------\n#n1   n2  SegLen   dfds\n", 0), 0u) << first;
  EXPECT_NE(first.find("\n#counts="), std::string::npos);
  // One NaN among all the nodes is enough to refuse an estimate. The result is -1 again, this time
  // with a message.
  v[4] = std::nanf("");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_estimate_FWHM_1dif(SO.get(), v.data(), nullptr, 1), -1.0f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NaN or infinite"), std::string::npos);
}

}  // namespace
