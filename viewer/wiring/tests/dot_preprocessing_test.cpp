// The dot-product transform's parents get their preprocessed copy, shown
// on the domain surface as a "dotprep." plane below the plane shown before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "surface/stats/seed_correlation.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/view/transforms.h"
#include "viewer/viewer_startup.h"

namespace {

constexpr int kT = 40, kN = 6;

// Builds a surface and a time series on it, then asks twice for the preprocessed copy through the
// installed hook. The first request must add one plane, the second none.
TEST(DotPreprocessing, TheCopyIsMadeOnceAndShownOnItsSurface) {
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = strdup("SURF");
  SO->N_Node = kN;
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  // The dataset names "SURF" as its domain, the same string as the surface's idcode_str, which is
  // how the copy's plane can find its surface.
  PLIV_DSET *d = PLIV_CreateDsetPointer("ts.niml.dset", PLIV_NODE_BUCKET, nullptr, "SURF", kN);
  for (int t = 0; t < kT; ++t) {
    std::vector<float> col(kN);
    // Each node gets its own frequency plus a slow drift, so no series is constant and no two are
    // alike. One column is added per time point, giving 40 columns of 6 values.
    for (int n = 0; n < kN; ++n) col[n] = std::sin(0.3f * t * (n + 1)) + 0.01f * t;
    ASSERT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, col.data(), nullptr, 1), 1);
  }
  std::vector<int> nodes(kN);
  for (int i = 0; i < kN; ++i) nodes[i] = i;
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  ASSERT_TRUE(PLIV_SetDsetTR(d, 2.0));
  NI_set_attribute(d->ngr, "label", "ts");
  // The id is copied to a string first because the insertion receives the address of d.
  const std::string id = PLIV_sdset_id(d);
  ASSERT_TRUE(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0));
  // The plane shown before the copy.
  PLIV_OVERLAYS *shown = PLIV_CreateOverlayPointer("ts.niml.dset", d, "SURF", nullptr);
  // The surface now has one plane, so the count of 2 checked below means that exactly one was
  // added.
  ASSERT_TRUE(PLIV_AddNewPlane(SO, shown, PLIVg_DOv, PLIVg_N_DOv, 0));
  testing::internal::CaptureStderr();
  NI_element *opts = PLIV_set_dotopts(nullptr, kT, 1, 1, 2, nullptr, 0.2f, 0.01f);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(opts, nullptr);
  // Marks the dataset as pending in opts; the recompute flag is expected to be off again once the
  // hook has run.
  PLIV_DotXform_SetPending(opts, 1, id.c_str());

  // Taking the routine from the hook table also checks that the start-up installed it.
  const auto preprocess = PLIV_transform_hooks().dot_preprocess;
  ASSERT_NE(preprocess, nullptr);
  testing::internal::CaptureStderr();
  const bool ok = preprocess(id.c_str(), opts);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  ASSERT_EQ(SO->N_Overlays, 2) << err;
  PLIV_OVERLAYS *prep = SO->Overlays[1];
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(prep->Name).rfind("dotprep.", 0), 0u) << prep->Name;
  // The new plane must show the copy and not the original series, yet still have the same domain
  // surface.
  EXPECT_NE(prep->dset_link, d);
  EXPECT_STREQ(PLIV_sdset_idmdom(prep->dset_link), "SURF");
  EXPECT_FLOAT_EQ(prep->OptScl->BrightFact, 0.6f);
  EXPECT_LT(prep->PlaneOrder, shown->PlaneOrder) << "the copy goes below the plane shown";
  EXPECT_FALSE(PLIV_DotXform_GetRecomputeForDset(opts, id.c_str()));

  // Asked again: the listed copy and its plane serve.
  testing::internal::CaptureStderr();
  // The same opts and id are used again, with the recompute flag now off.
  EXPECT_TRUE(preprocess(id.c_str(), opts));
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SO->N_Overlays, 2) << err;
  // An id that no listed dataset has makes the hook return false.
  EXPECT_EQ(preprocess("no-such-dataset", opts), false);
  NI_free_element(opts);
  PLIV_viewer_shutdown();
}

// Without its domain surface the copy is not handed out: an error, no
// result; the copy stays in the common dataset list, which owns it.
TEST(DotPreprocessing, NoDomainSurfaceGivesNoCopy) {
  ASSERT_TRUE(PLIV_viewer_startup());
  // No surface is registered in this test, so the domain "NOWHERE" cannot be found.
  PLIV_DSET *d = PLIV_CreateDsetPointer("ts.niml.dset", PLIV_NODE_BUCKET, nullptr, "NOWHERE", kN);
  for (int t = 0; t < kT; ++t) {
    std::vector<float> col(kN);
    for (int n = 0; n < kN; ++n) col[n] = std::sin(0.3f * t * (n + 1));
    ASSERT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, col.data(), nullptr, 1), 1);
  }
  std::vector<int> nodes(kN);
  for (int i = 0; i < kN; ++i) nodes[i] = i;
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  ASSERT_TRUE(PLIV_SetDsetTR(d, 2.0));
  ASSERT_TRUE(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0));
  // Counted after the series itself was inserted, so the one extra entry expected at the end is
  // the copy.
  const int listed = PLIVg_CF->DsetList->size;
  testing::internal::CaptureStderr();
  NI_element *opts = PLIV_set_dotopts(nullptr, kT, 1, 1, 2, nullptr, 0.2f, 0.01f);
  // Called directly and not through the hook, so that the returned pointer itself can be checked
  // for null.
  EXPECT_EQ(PLIV_GetDotPreprocessedDset(d, opts), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // Both the reporting function and the missing domain must appear in the message, which ties the
  // null result to this cause and not to an earlier failure.
  EXPECT_NE(err.find("Error PLIV_GetDotPreprocessedDset"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to find domain surface 'NOWHERE'"), std::string::npos) << err;
  EXPECT_EQ(PLIVg_CF->DsetList->size, listed + 1);
  NI_free_element(opts);
  PLIV_viewer_shutdown();
}

}  // namespace
