// Group, view state and anatomical correctness of vector entries (index 0
// included), and voxel centres of a volume object.

#include "viewer/objects/object_states.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/objects/volume_objects.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/tests/grid_volume.h"
#include "viewer/objects/volume_voxels.h"
#include "viewer/viewer_startup.h"

namespace {

// Checks lookups that take an index into the global object vector, then voxel centres of a volume
// with a known matrix. The first test points the global vector and its count at three local
// entries and puts the old values back at the end. Its checks are all EXPECT, which go on after a
// failure, so the restoring lines are reached.
TEST(ObjectStates, GroupStateAndAnatomicalCorrectnessByKind) {
  PLIV_SurfaceObject so{};
  so.do_type = SO_type;
  char group[] = "subj", state[] = "smoothwm";
  so.Group = group;
  so.State = state;
  so.AnatCorrect = 1;
  PLIV_GraphLinkDO *gm = PLIV_Alloc_GLDO("conn", "GMATRIX", "d"), *g3 = PLIV_Alloc_GLDO("conn", "G3D", "d");
  PLIV_DO dov[3] = {{&so, SO_type, 0}, {gm, GRAPH_LINK_type, 0}, {g3, GRAPH_LINK_type, 0}};
  PLIV_DO *saved = PLIVg_DOv;
  const int saved_n = PLIVg_N_DOv;
  PLIVg_DOv = dov;
  PLIVg_N_DOv = 3;
  EXPECT_STREQ(PLIV_DO_group_i(0), "subj");  // index 0 is an object
  EXPECT_STREQ(PLIV_DO_state_i(0), "smoothwm");
  EXPECT_STREQ(PLIV_DO_state_i(1), "GMATRIX_conn");
  const char *first = PLIV_DO_state_i(2);
  EXPECT_STREQ(first, "ANY_ANATOMICAL");
  // The text behind first has changed by now to that of entry 1, so a caller that needs two states
  // has to copy the first.
  EXPECT_EQ(PLIV_DO_state_i(1), first);  // one buffer
  EXPECT_STREQ(PLIV_DO_group_i(1), "ANY");
  EXPECT_EQ(PLIV_DO_state_i(3), nullptr);
  EXPECT_EQ(PLIV_is_iDO_AnatCorrect(0), 1);
  EXPECT_EQ(PLIV_is_iDO_AnatCorrect(1), 0);
  EXPECT_EQ(PLIV_is_iDO_AnatCorrect(2), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_is_iDO_AnatCorrect(3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Bad do_id 3, not in [0 3[ returning 0") != std::string::npos,
            true);
  int list[3];
  // Entry 1, the GMATRIX link, is not anatomically correct, which leaves the indices 0 and 2 in
  // vector order.
  EXPECT_EQ(PLIV_N_AnatCorrect_DOs(nullptr, 0, list), 2);  // the global vector, whatever the count
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 2);
  PLIVg_DOv = saved;
  PLIVg_N_DOv = saved_n;
  PLIV_free_GLDO(gm);
  PLIV_free_GLDO(g3);
}

TEST(VolumeVoxels, CentresFromIndexOrTripleAndVoxelsOutsideRefused) {
  ASSERT_TRUE(PLIV_viewer_startup());
  // Each axis has its own scale and offset. Index 123 is voxel (3, 2, 1), which gives 2*3-10 = -4,
  // 3*2+5 = 11 and 4*1+1 = 5.
  const float M[4][4] = {{2, 0, 0, -10}, {0, 3, 0, 5}, {0, 0, 4, 1}, {0, 0, 0, 1}};
  PLIV_VolumeObject *VO = grid_volume("vox_dset", 10, 10, 10, M);
  ASSERT_NE(VO, nullptr);

  float xyz[3];
  ASSERT_TRUE(PLIV_VO_PointXYZ_eng(VO, 123, nullptr, xyz));  // (3, 2, 1)
  EXPECT_EQ(xyz[0], -4.0f);
  EXPECT_EQ(xyz[1], 11.0f);
  EXPECT_EQ(xyz[2], 5.0f);
  const int neg[3] = {-1, 0, 0}, out[3] = {10, 0, 0};
  ASSERT_TRUE(PLIV_VO_PointXYZ_eng(VO, 123, neg, xyz));  // negative triple: the index counts
  EXPECT_EQ(xyz[0], -4.0f);
  // An i of 10 is one past the last voxel, 9. The triple is refused although index 0 would be
  // valid, and the old -4 in the output is replaced by 0.
  EXPECT_FALSE(PLIV_VO_PointXYZ_eng(VO, 0, out, xyz));
  EXPECT_EQ(xyz[0], 0.0f);
  EXPECT_FALSE(PLIV_VO_PointXYZ_eng(VO, 1000, nullptr, xyz));  // past the voxels: no voxel
  EXPECT_FALSE(PLIV_VO_PointXYZ_eng(VO, -1, nullptr, xyz));
  // Without an output pointer the result goes to a rotating slot; this call and the next nine make
  // ten, so the eleventh returns the first slot.
  float *slot1 = PLIV_VO_PointXYZ(VO, 1, nullptr, nullptr);
  for (int k = 0; k < 9; ++k) PLIV_VO_PointXYZ(VO, 1, nullptr, nullptr);
  EXPECT_EQ(PLIV_VO_PointXYZ(VO, 1, nullptr, nullptr), slot1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_VO_PointXYZ_eng(VO, 1, nullptr, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Need output pointer"), std::string::npos);
  PLIV_FreeVolumeObject(VO);
  PLIV_viewer_shutdown();
}

}  // namespace
