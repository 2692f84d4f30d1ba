// Setting a viewer up for the objects of a specification: group, view
// states, the state shown, registrations, focus and the update flags.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/loading/surface_list_file.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/surface_object.h"
#include "viewer/viewer.h"

namespace {

bool has(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

PLIV_SurfaceObject *surface(const char *id, const char *state, int anat) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = ::strdup(id);
  SO->Label = ::strdup(id);
  SO->State = ::strdup(state);
  SO->Group = ::strdup("subj1");
  SO->Side = PLIV_LEFT;
  SO->AnatCorrect = anat;
  SO->N_Node = 10;
  SO->normdir = 1;
  return SO;
}

class SetupForObjects : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    ASSERT_TRUE(PLIV_RegisterGroup(PLIVg_CF, "subj1"));
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 1;
    sv = &PLIVg_SVv[0];
    sv->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&shell);
    spec.N_GroupCount = 1;
    spec.Group = groups;
  }
  void TearDown() override {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
  }
  int add(void *op, int type) {
    EXPECT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, op, type, PLIV_LOCAL));
    return PLIVg_N_DOv - 1;
  }
  int shell = 0;
  char group_name[8] = "subj1";
  char *groups[1] = {group_name};
  PLIV_SurfSpecFile spec{};
  PLIV_SurfaceViewer *sv = nullptr;
};

TEST_F(SetupForObjects, ShowsTheFirstGoodStateAndRegistersItsObjects) {
  add(surface("INF", "inflated", 0), SO_type);
  const int pial = add(surface("PIAL", "pial", 1), SO_type);
  PLIV_Axis *eye = PLIV_Alloc_Axis("Eye Axis", AO_type);
  ASSERT_NE(eye, nullptr);
  const int iax = add(eye, AO_type);

  ASSERT_TRUE(PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, sv, 0));
  EXPECT_STREQ(sv->CurGroupName, "subj1");
  ASSERT_EQ(sv->N_VSv, 2);
  // the anatomically correct state is shown, its surface is in focus
  EXPECT_STREQ(sv->State, "pial");
  EXPECT_STREQ(sv->VSv[sv->iState].Name, "pial");
  EXPECT_EQ(sv->Focus_DO_ID, pial);
  EXPECT_GE(PLIV_whichRegistDO(sv->RegistDO, sv->RegistDO + sv->N_DO, pial), 0);
  EXPECT_GE(PLIV_whichRegistDO(sv->RegistDO, sv->RegistDO + sv->N_DO, iax), 0);  // other kinds too
  EXPECT_EQ(PLIV_GetEyeAxis(sv, PLIVg_DOv, PLIVg_N_DOv), iax);

  // the axis is the test's to release
  ASSERT_TRUE(PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, eye, 0));
  PLIV_Free_Axis(eye);
  // flags 0 are all four: without an eye axis the set-up stops there, and
  // 8 alone does not look for one
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, sv, 0));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Failed to get Eye Axis."));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, sv, PLIV_UPDATE_VIEW_POINT));
  EXPECT_FALSE(has(testing::internal::GetCapturedStderr(), "Eye Axis"));
}

TEST_F(SetupForObjects, RefusesUnknownGroupsAndEmptyScenes) {
  // A list of two groups brings neither: its first is not known.
  char other[] = "nosuch", second[] = "second";
  char *og[2] = {other, second};
  PLIV_SurfSpecFile bad{};
  bad.N_GroupCount = 2;
  bad.Group = og;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetupSVforDOs(&bad, PLIVg_DOv, PLIVg_N_DOv, sv, 0));
  EXPECT_FALSE(PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, sv, 0));  // nothing to show
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Group not found."));
  EXPECT_TRUE(has(err, "Nothing to see (check ttv for necessary types)"));
  EXPECT_LT(PLIV_WhichGroup(PLIVg_CF, "nosuch"), 0);
  // A list of one group not yet registered: the caller registers the
  // group first; the set-up does not.
  PLIV_SurfSpecFile fresh{};
  fresh.N_GroupCount = 1;
  fresh.Group = og;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetupSVforDOs(&fresh, PLIVg_DOv, PLIVg_N_DOv, sv, 0));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Group not found."));
  EXPECT_LT(PLIV_WhichGroup(PLIVg_CF, "nosuch"), 0);

  // the view states of a specification: one per state and group, members
  // rebuilt from the vector
  add(surface("A", "white", 1), SO_type);
  add(surface("B", "white", 1), SO_type);
  ASSERT_TRUE(PLIV_RegisterSpecSO(&spec, sv, PLIVg_DOv, PLIVg_N_DOv, 0));
  ASSERT_TRUE(PLIV_RegisterSpecSO(&spec, sv, PLIVg_DOv, PLIVg_N_DOv, 0));
  ASSERT_EQ(sv->N_VSv, 1);
  EXPECT_EQ(sv->VSv[0].N_MembDO, 2);
  EXPECT_STREQ(sv->VSv[0].MembDO[1].idcode_str, "B");
  PLIV_SurfSpecFile two = spec;
  two.N_GroupCount = 2;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_RegisterSpecSO(&two, sv, PLIVg_DOv, PLIVg_N_DOv, 0));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "A spec file is to have 1 and only 1 group in it"));
}

}  // namespace
