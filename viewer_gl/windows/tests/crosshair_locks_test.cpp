// Cross-hair locks across viewers, without a display: a locked viewer's
// cross hair follows the one that moved, coordinate locks forget the object
// and node, an unlocked source moves nobody, and the lock types cycle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/graph_datasets.h"
#include "surface/objects/surface_object.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/engine/engine.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/windows/engine_window_commands.h"

namespace {

void run(int code, PLIV_SurfaceViewer *sv, int field = SEF_Empty, void *value = nullptr) {
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(code);
  PLIV_RegisterEngineListCommand(list, ED, field, value, SES_Pliv, sv, false, SEI_AtTail, nullptr);
  ASSERT_TRUE(PLIV_Engine(&list));
}

TEST(CrossHairLocks, LockedViewersFollowEachOther) {
  // The commands and the cross-hair records of the drawing library, without
  // its start-up (which needs a display).
  PLIV_install_engine_window_commands();
  PLIV_ViewerPartsScope scope;
  scope.edit([](PLIV_ViewerParts &p) {
    p.alloc_crosshair = [](PLIV_CrossHair **made) { return (*made = PLIV_Alloc_CrossHair()) != nullptr; };
    p.free_crosshair = [](PLIV_CrossHair *Ch) { PLIV_Free_CrossHair(Ch); };
  });
  PLIVg_CF = PLIV_Create_CommonFields();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(3);
  PLIVg_N_SVv = 3;
  for (int i = 0; i < 3; ++i) ASSERT_NE(PLIVg_SVv[i].Ch, nullptr);
  PLIV_CrossHair *c0 = PLIVg_SVv[0].Ch, *c1 = PLIVg_SVv[1].Ch, *c2 = PLIVg_SVv[2].Ch;
  int type = PLIV_XYZ_Lock;
  run(SE_SetLockAllCrossHair, nullptr, SEF_i, &type);
  PLIVg_CF->ViewerLock[2] = PLIV_No_Lock;  // viewer 2 neither follows nor leads

  struct Step {
    PLIV_SurfaceViewer *source;
    float pos[3];
  } steps[] = {{&PLIVg_SVv[0], {1, 2, 3}}, {&PLIVg_SVv[1], {-4, 5, 6.5f}}};
  for (const Step &s : steps) {
    for (int k = 0; k < 3; ++k) s.source->Ch->Position[k] = s.pos[k];
    s.source->Ch->ObjectIndex = 4;
    s.source->Ch->DatumIndex = 7;
    run(SE_LockCrossHair, s.source);
    PLIV_CrossHair *other = s.source == &PLIVg_SVv[0] ? c1 : c0;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(other->Position[k], s.pos[k]);
    EXPECT_EQ(other->ObjectIndex, -1);
    EXPECT_EQ(other->DatumIndex, -1);
    EXPECT_NE(c2->Position[0], s.pos[0]);
  }
  // An unlocked source moves nobody.
  c2->Position[0] = 99;
  run(SE_LockCrossHair, &PLIVg_SVv[2]);
  EXPECT_NE(c0->Position[0], 99);

  // The lock type of all viewers cycles 2 -> 0 -> 1 -> 2.
  for (int expect : {0, 1, 2}) {
    testing::internal::CaptureStderr();
    run(SE_ToggleLockAllCrossHair, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Switching Locktype from"), std::string::npos);
    for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) EXPECT_EQ(PLIVg_CF->ViewerLock[i], expect);
  }
  // View locks flip per viewer; an index outside the ten is refused.
  int which = 1;
  const unsigned char was = PLIVg_CF->ViewPointLocked[1];
  run(SE_ToggleLockView, nullptr, SEF_i, &which);
  EXPECT_NE(PLIVg_CF->ViewPointLocked[1], was);
  which = 10;
  testing::internal::CaptureStderr();
  run(SE_ToggleLockView, nullptr, SEF_i, &which);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No viewer 10"), std::string::npos);

  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 3);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
  PLIV_Free_CommonFields(PLIVg_CF);
  PLIVg_CF = nullptr;
}

PLIV_SurfaceObject *surface(const char *id, const char *parent, float offset) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = 200;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(std::calloc(600, sizeof(float)));
  for (int n = 0; n < 200; ++n) SO->NodeList[3 * n] = offset + static_cast<float>(n);
  std::free(SO->idcode_str);
  SO->idcode_str = strdup(id);
  std::free(SO->LocalDomainParentID);
  SO->LocalDomainParentID = strdup(parent);
  SO->Side = 1;
  return SO;
}

// Two viewers with the engine's window commands and the drawing library's
// cross hairs, an empty object list; all released at the end.
struct TwoViewers {
  PLIV_ViewerPartsScope scope;
  TwoViewers() {
    PLIV_viewer_install_hooks();
    PLIV_install_engine_window_commands();
    scope.edit([](PLIV_ViewerParts &p) {
      p.alloc_crosshair = [](PLIV_CrossHair **made) { return (*made = PLIV_Alloc_CrossHair()) != nullptr; };
      p.free_crosshair = [](PLIV_CrossHair *Ch) { PLIV_Free_CrossHair(Ch); };
    });
    PLIVg_CF = PLIV_Create_CommonFields();
    PLIVg_DOv = PLIV_Alloc_DisplayObject_Struct(PLIV_MAX_DISPLAYABLE_OBJECTS);
    PLIVg_N_DOv = 0;
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(2);
    PLIVg_N_SVv = 2;
  }
  ~TwoViewers() {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 2);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);
    PLIVg_DOv = nullptr;
    PLIVg_N_DOv = 0;
    PLIV_Free_CommonFields(PLIVg_CF);
    PLIVg_CF = nullptr;
  }
};

TEST(CrossHairLocks, AnIndexLockFollowsTheSameNodeOnTheRelatedSurface) {
  TwoViewers two;
  // A white-matter surface and its inflated partner, one in each viewer.
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, surface("WHITE", "WHITE", 0), SO_type, PLIV_LOCAL));
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, surface("INFL", "WHITE", 1000), SO_type, PLIV_LOCAL));
  for (int k = 0; k < 2; ++k) {  // both in the viewers' group
    auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[k].OP);
    std::free(SO->Group);
    SO->Group = strdup(PLIVg_SVv[0].CurGroupName != nullptr ? PLIVg_SVv[0].CurGroupName : "ANY");
  }
  ASSERT_TRUE(PLIV_RegisterDO(0, &PLIVg_SVv[0]));
  ASSERT_TRUE(PLIV_RegisterDO(1, &PLIVg_SVv[1]));
  int type = PLIV_I_Lock;
  run(SE_SetLockAllCrossHair, nullptr, SEF_i, &type);
  PLIV_CrossHair *src = PLIVg_SVv[0].Ch, *dst = PLIVg_SVv[1].Ch;
  struct Case {
    int datum, expect_datum;
  } cases[] = {{120, 120}, {199, 199}, {200, 0}};
  for (const Case &c : cases) {
    src->ObjectIndex = 0;
    src->DatumIndex = c.datum;
    testing::internal::CaptureStderr();
    run(SE_LockCrossHair, &PLIVg_SVv[0]);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dst->ObjectIndex, 1) << c.datum;
    EXPECT_EQ(dst->DatumIndex, c.expect_datum) << c.datum;
    EXPECT_EQ(dst->Position[0], 1000.0f + static_cast<float>(c.expect_datum)) << c.datum;
    EXPECT_EQ(err.find("datumID is larger than N_Node") != std::string::npos, c.datum == 200) << err;
  }
  // A cross hair bound to no object (placed by coordinates) moves nobody
  // under an index lock, and nothing is said.
  for (int o : {-1, PLIVg_N_DOv}) {
    dst->DatumIndex = 5;
    src->ObjectIndex = o;
    src->DatumIndex = 3;
    testing::internal::CaptureStderr();
    run(SE_LockCrossHair, &PLIVg_SVv[0]);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << o;
    EXPECT_EQ(dst->DatumIndex, 5) << o;
  }
}

// An index lock on a graph: the other viewer's cross hair goes to its own
// link of the same graph, on the same edge, drawn at the edge's middle.
TEST(CrossHairLocks, AnIndexLockFollowsTheSameEdgeOfTheGraph) {
  TwoViewers two;
  // Edges 0-1, 1-2, 2-3 between the points (-6, 0), (0, 6), (6, 0), (6, -6).
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0, -6}, Z[4] = {0, 0, 0, 0};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 4), nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  (void)testing::internal::GetCapturedStderr();
  int link = -1;
  ASSERT_NE(PLIV_find_Dset_GLDO(d, "G3D", &link), nullptr);
  ASSERT_TRUE(PLIV_RegisterDO(link, &PLIVg_SVv[0]));
  ASSERT_TRUE(PLIV_RegisterDO(link, &PLIVg_SVv[1]));
  int type = PLIV_I_Lock;
  run(SE_SetLockAllCrossHair, nullptr, SEF_i, &type);
  PLIV_CrossHair *src = PLIVg_SVv[0].Ch, *dst = PLIVg_SVv[1].Ch;
  src->ObjectIndex = link;
  src->DatumIndex = 1;
  testing::internal::CaptureStderr();
  run(SE_LockCrossHair, &PLIVg_SVv[0]);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(dst->ObjectIndex, link);
  EXPECT_EQ(dst->DatumIndex, 1);
  EXPECT_FLOAT_EQ(dst->Position[0], 3.0f);
  EXPECT_FLOAT_EQ(dst->Position[1], 3.0f);
  EXPECT_FLOAT_EQ(dst->Position[2], 0.0f);
  graph_fixture::release_planes();
}

}  // namespace
