// The plane-switch list of an object's colour planes, emptying a plane no
// drawn ROI uses, releasing a plane shared through an inode, and the
// colour map of a plane.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour/colour_plane_lists.h"
#include "viewer/viewer.h"

namespace {

// A plane made on the heap as the overlay routines free it.
PLIV_OVERLAYS *new_plane(const char *name, const char *label, bool bk, int order) {
  auto *S = static_cast<PLIV_OVERLAYS *>(std::calloc(1, sizeof(PLIV_OVERLAYS)));
  S->LinkedPtrType = PLIV_LINKED_OVERLAY;
  S->Name = strdup(name);
  S->Label = label ? strdup(label) : nullptr;
  S->isBackGrnd = bk ? 1 : 0;
  S->PlaneOrder = order;
  S->N_NodeDef = 5;
  return S;
}

}  // namespace

TEST(ColourPlaneLists, AssembledInStackingOrder) {
  PLIV_viewer_install_hooks();  // the releaser through which the surface frees its planes
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = strdup("surf_lists");
  PLIV_ASSEMBLE_LIST_STRUCT *empty = PLIV_AssembleColorPlaneList(SO);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->N_Entries, 0);
  PLIV_FreeAssembleListStruct(empty);

  // Array order scrambled; orders give foreground f_low < f_high and
  // background b_low < b_high.
  PLIV_OVERLAYS *planes[] = {new_plane("f_high", "f_high", false, 5), new_plane("b_high", "b_high", true, 3),
                             new_plane("f_low", nullptr, false, 1), new_plane("b_low", "b_low", true, 0)};
  for (PLIV_OVERLAYS *S : planes) SO->Overlays[SO->N_Overlays++] = S;
  PLIV_ASSEMBLE_LIST_STRUCT *l = PLIV_AssembleColorPlaneList(SO);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->N_Entries, 4);
  const char *want[] = {"bk:b_low", "bk:b_high", "fg:NULL", "fg:f_high"};
  PLIV_OVERLAYS *want_plane[] = {planes[3], planes[1], planes[2], planes[0]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(l->Entries[i], want[i]);
    EXPECT_EQ(l->Objects[i], want_plane[i]);
  }
  // renumbered within each stack
  EXPECT_EQ(planes[3]->PlaneOrder, 0);
  EXPECT_EQ(planes[1]->PlaneOrder, 1);
  EXPECT_EQ(planes[2]->PlaneOrder, 0);
  EXPECT_EQ(planes[0]->PlaneOrder, 1);
  PLIV_FreeAssembleListStruct(l);
  PLIV_Free_Surface_Object(SO);  // frees its planes
}

// Planes of one label are named by as much of their paths' ends as tells
// them apart; a label of its own stays as it is.
TEST(ColourPlaneLists, PlanesOfOneLabelAreNamedByTheEndsOfTheirPaths) {
  PLIV_viewer_install_hooks();
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = strdup("surf_alike");
  const struct {
    const char *name, *label, *shown;
  } cases[] = {
      {"/data/s1/run1/stats.dset", "stats.dset", "s1/run1/stats.dset"},
      {"/data/s1/run2/stats.dset", "stats.dset", "run2/stats.dset"},
      {"/data/s2/run1/stats.dset", "stats.dset", "s2/run1/stats.dset"},
      {"stats.dset", "stats.dset", "stats.dset"},  // no folder to tell it apart by: the whole name
      {"/data/s1/run1/other.dset", "other.dset", "other.dset"},
      {"/data/s1/lh.curv.dset", "curvature", "lh.curv.dset"},  // one label, two file names
      {"/data/s1/rh.curv.dset", "curvature", "rh.curv.dset"},
  };
  std::vector<PLIV_OVERLAYS *> planes;
  for (const auto &c : cases) planes.push_back(SO->Overlays[SO->N_Overlays++] = new_plane(c.name, c.label, false, 0));
  for (size_t i = 0; i < planes.size(); ++i) EXPECT_EQ(PLIV_PlaneShownLabel(SO, planes[i]), cases[i].shown) << cases[i].name;
  PLIV_ASSEMBLE_LIST_STRUCT *l = PLIV_AssembleColorPlaneList(SO);
  ASSERT_NE(l, nullptr);
  for (int i = 0; i < l->N_Entries; ++i)
    EXPECT_EQ(std::string(l->Entries[i]), "fg:" + PLIV_PlaneShownLabel(SO, static_cast<PLIV_OVERLAYS *>(l->Objects[i])));
  PLIV_FreeAssembleListStruct(l);
  PLIV_Free_Surface_Object(SO);
}

TEST(ColourPlaneLists, FlushDropsOnlyPlanesNoRoiUses) {
  PLIV_viewer_install_hooks();
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = strdup("surf_flush");
  SO->LocalDomainParentID = strdup("surf_flush");
  PLIV_OVERLAYS *roi_plane = new_plane("ROI.plane", "ROI.plane", false, 0);
  PLIV_OVERLAYS *other = new_plane("other", "other", false, 1);
  SO->Overlays[SO->N_Overlays++] = roi_plane;
  SO->Overlays[SO->N_Overlays++] = other;
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(SO->idcode_str, 1, 0, "r", 1);
  ASSERT_NE(roi, nullptr);
  std::free(roi->ColPlaneName);
  roi->ColPlaneName = strdup("ROI.plane");
  std::vector<PLIV_DO> dov = {{SO, SO_type, PLIV_LOCAL}, {roi, ROIdO_type, PLIV_LOCAL}};
  PLIV_DO *saved = PLIVg_DOv;
  const int saved_n = PLIVg_N_DOv;
  PLIVg_DOv = dov.data();
  PLIVg_N_DOv = 2;

  EXPECT_EQ(PLIV_is_NamedColPlane_ForROI("ROI.plane"), roi);
  EXPECT_EQ(PLIV_is_NamedColPlane_ForROI("other"), nullptr);
  EXPECT_EQ(PLIV_is_NamedColPlane_ForROI(nullptr), nullptr);
  EXPECT_TRUE(PLIV_FlushPlaneNotInUse("ROI.plane", SO, dov.data(), 2));
  EXPECT_EQ(roi_plane->N_NodeDef, 5);  // the ROI still uses it
  EXPECT_TRUE(PLIV_FlushPlaneNotInUse("other", SO, dov.data(), 2));
  EXPECT_EQ(other->N_NodeDef, 0);
  EXPECT_TRUE(PLIV_FlushPlaneNotInUse("ROI.plane", SO, dov.data(), 1));  // ROI gone
  EXPECT_EQ(roi_plane->N_NodeDef, 0);
  EXPECT_TRUE(PLIV_FlushPlaneNotInUse(nullptr, SO, dov.data(), 2));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_FlushPlaneNotInUse("missing", SO, dov.data(), 2));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No Overlay Plane Found!"), std::string::npos) << err;

  PLIVg_DOv = saved;
  PLIVg_N_DOv = saved_n;
  PLIV_freeDrawnROI(roi);
  PLIV_Free_Surface_Object(SO);
}

TEST(ColourPlaneLists, SharedPlaneFreedWithTheLastLink) {
  PLIV_OVERLAYS *S = new_plane("shared", "shared", false, 0);
  PLIV_Inode *in = PLIV_CreateInode(S, "holder");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(PLIV_AddLink(in), 1);
  EXPECT_EQ(PLIV_AddLink(in), 2);
  EXPECT_TRUE(PLIV_ReleaseOverlay(S, in));
  EXPECT_EQ(in->N_link, 1);
  EXPECT_EQ(S->N_NodeDef, 5);  // still alive
  EXPECT_TRUE(PLIV_ReleaseOverlay(S, in));  // last link: plane and inode freed (the leak check sees it)
  EXPECT_TRUE(PLIV_ReleaseOverlay(nullptr, nullptr));
}

TEST(ColourPlaneLists, ColourMapOfPlane) {
  const bool had_database = PLIV_ColorDb_Get() != nullptr;
  PLIV_OVERLAYS *S = new_plane("p", "p", false, 0);
  S->cmapname = strdup("byr64");
  PLIV_COLOR_MAP *cm = PLIV_CmapOfPlane(S);
  ASSERT_NE(cm, nullptr);
  EXPECT_STREQ(cm->Name, "byr64");
  EXPECT_EQ(cm, PLIV_FindNamedColMap("byr64"));
  std::free(S->cmapname);
  S->cmapname = strdup("explicit");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CmapOfPlane(S), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::free(S->cmapname);
  S->cmapname = strdup("no_such_map");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CmapOfPlane(S), nullptr);
  EXPECT_EQ(PLIV_CmapOfPlane(nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to find ColMap"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL Sover"), std::string::npos) << err;
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  if (!had_database) PLIV_ColorDb_Release();
}
