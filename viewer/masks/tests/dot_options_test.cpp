// Options of the dot-product transform: the band-pass range and baseline
// degree mark the parent pending only when they change, an ort file that
// does not fit leaves the options with the ort file they had, and saving
// the preprocessed parent names the file from a safe form of its label and
// never replaces a file.
#include "viewer/masks/dot_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/message_log.h"
#include "surface/objects/surface_object.h"
#include "surface/stats/seed_correlation.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/viewer_startup.h"

namespace {

constexpr int kT = 40, kN = 6;

class DotOptions : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    // The domain surface the preprocessed copy is shown on.
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->idcode_str = strdup("SURF");
    SO->N_Node = kN;
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
    PLIV_DSET *d = PLIV_CreateDsetPointer("ts.niml.dset", PLIV_NODE_BUCKET, nullptr, "SURF", kN);
    for (int t = 0; t < kT; ++t) {
      std::vector<float> col(kN);
      for (int n = 0; n < kN; ++n) col[n] = std::sin(0.3f * t * (n + 1)) + 0.01f * t;
      ASSERT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, col.data(), nullptr, 1), 1);
    }
    std::vector<int> nodes(kN);
    for (int i = 0; i < kN; ++i) nodes[i] = i;
    ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
    ASSERT_TRUE(PLIV_SetDsetTR(d, 2.0));
    NI_set_attribute(d->ngr, "label", "../up/and away");
    id = NI_get_attribute(d->ngr, "self_idcode");
    ASSERT_TRUE(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0));
    testing::internal::CaptureStderr();
    xf = PLIV_NewXform("Dot", id.c_str(), nullptr);
    NI_element *opts = PLIV_set_dotopts(nullptr, kT, 1, 1, 2, nullptr, 0.2f, 0.01f);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(xf, nullptr);
    ASSERT_NE(opts, nullptr);
    NI_rename_group(reinterpret_cast<NI_group *>(opts), "dotopts");
    NI_add_to_group(xf->XformOpts, opts);
  }
  void TearDown() override { PLIV_viewer_shutdown(); }
  const char *pending() { return NI_get_attribute(PLIV_DotXform_Options(xf), "pending"); }
  void clear_pending() { PLIV_DotXform_SetPending(PLIV_DotXform_Options(xf), 0, nullptr); }
  PLIV_Xform *xf = nullptr;
  std::string id;
};

TEST_F(DotOptions, ChangesMarkTheParentPendingOnce) {
  ASSERT_NE(PLIV_DotXform_Options(xf), nullptr);
  clear_pending();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_DotXform_NewBandPass(xf, 0, 0.02f, 0.15f));
  EXPECT_EQ(std::string(pending()), id + ";");
  clear_pending();
  EXPECT_FALSE(PLIV_DotXform_NewBandPass(xf, 0, 0.02f, 0.15f));  // the stored pair
  EXPECT_FALSE(PLIV_DotXform_NewBandPass(xf, 0, 0.2f, 0.1f));
  EXPECT_STREQ(pending(), "");
  // Only low > high is refused: a NaN limit is written, and counts as a
  // change every time.
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(PLIV_DotXform_NewBandPass(xf, 0, std::nanf(""), 0.15f)) << k;
    EXPECT_STREQ(NI_get_attribute(PLIV_DotXform_Options(xf), "filter_below"), "nan");
  }
  EXPECT_TRUE(PLIV_DotXform_NewBandPass(xf, 0, 0.02f, 0.15f));
  clear_pending();
  EXPECT_TRUE(PLIV_DotXform_NewPolort(xf, 1, 0));
  EXPECT_EQ(PLIV_DotXform_Options(xf)->vec_num, 2);
  clear_pending();
  EXPECT_FALSE(PLIV_DotXform_NewPolort(xf, -2, 0));
  // An ort file of another row count: its regressors are refused, but the
  // options name it.
  ornu_test::TempDir dir;
  std::string rows;
  for (int t = 0; t < kT - 1; ++t) rows += std::to_string(t % 3) + "\n";
  const std::string bad = dir.write("short.1D", rows);
  EXPECT_FALSE(PLIV_DotXform_NewOrtName(xf, bad.c_str()));
  EXPECT_EQ(std::string(NI_get_attribute(PLIV_DotXform_Options(xf), "ortname")), bad);
  EXPECT_EQ(PLIV_DotXform_Options(xf)->vec_num, 2);
  EXPECT_STREQ(pending(), "");
  const std::string good = dir.write("good.1D", rows + "1\n");
  EXPECT_TRUE(PLIV_DotXform_NewOrtName(xf, good.c_str()));
  EXPECT_EQ(std::string(NI_get_attribute(PLIV_DotXform_Options(xf), "ortname")), good);
  EXPECT_EQ(PLIV_DotXform_Options(xf)->vec_num, 3);
  // A refused file after a good one: the good one's regressors stay, the
  // refused one is named, and a new degree is written but its regressors
  // cannot be made from that file.
  EXPECT_FALSE(PLIV_DotXform_NewOrtName(xf, bad.c_str()));
  EXPECT_EQ(std::string(NI_get_attribute(PLIV_DotXform_Options(xf), "ortname")), bad);
  EXPECT_EQ(PLIV_DotXform_Options(xf)->vec_num, 3);
  EXPECT_FALSE(PLIV_DotXform_NewPolort(xf, 2, 0));
  EXPECT_STREQ(NI_get_attribute(PLIV_DotXform_Options(xf), "polort"), "2");
  EXPECT_EQ(PLIV_DotXform_Options(xf)->vec_num, 3);
  EXPECT_TRUE(PLIV_DotXform_NewOrtName(xf, good.c_str()));
  EXPECT_EQ(PLIV_DotXform_Options(xf)->vec_num, 4);
  const std::string err = testing::internal::GetCapturedStderr();
  // Errors under the error head, printed and not logged.
  for (const char *e : {"Error PLIV_DotXform_NewBandPass (dot_options.cpp:", "):\nBad range\n",
                        "Error PLIV_DotXform_NewPolort (dot_options.cpp:", "):\nBad val\n",
                        "Error PLIV_DotXform_NewOrtName (dot_options.cpp:", "):\nFailed to make orts\n"})
    EXPECT_NE(err.find(e), std::string::npos) << e << "\n" << err;
  // (The regressor builder logs its own reasons.)
  for (DListElmt *e = PLIVg_CF->MessageList->head; e != nullptr; e = e->next)
    EXPECT_EQ(std::string(static_cast<const PLIV_MessageData *>(e->data)->source).rfind("PLIV_DotXform_New", 0),
              std::string::npos);
}

TEST_F(DotOptions, SavedPreprocessedParentsStayInTheirDirectory) {
  ornu_test::TempDir dir;
  const std::string prefix = dir.file("pp");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_SaveXformPreProcDsets(xf, prefix.c_str()));
  std::string err = testing::internal::GetCapturedStderr();
  const auto r =
      ornu_test::run_python("import os, sys; print(' '.join(sorted(os.listdir(sys.argv[1]))))", {dir.path()});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out.rfind("pp_up_and_away", 0), 0u) << r.out << err;  // one component, in the directory
  EXPECT_EQ(r.out.find(' '), std::string::npos) << r.out;
  const std::string before = ornu_test::read_file(dir.file(r.out.substr(0, r.out.size() - 1)));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SaveXformPreProcDsets(xf, prefix.c_str()));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to save " + dir.file("pp_up_and_away") + "\n"), std::string::npos) << err;  // not replaced
  EXPECT_EQ(ornu_test::read_file(dir.file(r.out.substr(0, r.out.size() - 1))), before);
}

}  // namespace
