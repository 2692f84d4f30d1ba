// A colour remix marks the object in the viewers that show it and has the
// engine redraw all visible viewers once.
#include "viewer/controllers/remix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/upcall_scope.h"
#include "viewer/objects/graph_links.h"
#include "viewer/viewer.h"

namespace {

// The engine stand-in: records the command codes of every list it runs.
std::vector<std::vector<int>> runs;
// Copies the command codes out before passing the list on, so the record does not depend on what
// the run does to the list. It also checks the source of each command.
bool recording_engine(DList **list) {
  std::vector<int> codes;
  for (DListElmt *e = (*list)->head; e != nullptr; e = e->next) {
    auto *ed = static_cast<EngineData *>(e->data);
    codes.push_back(ed->CommandCode);
    EXPECT_EQ(ed->Src, SES_Pliv);
  }
  runs.push_back(codes);
  return PLIV_run_engine_without_viewer(list);
}

// Replaces the global viewer and object lists for one test. The saved copies are member
// initialisers, so they are taken before the constructor body overwrites the globals.
struct ThreeViewers {
  PLIV_UpcallScope upcalls;
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_DO dov[2] = {};
  PLIV_DO *saved_dov = PLIVg_DOv;
  int saved_n = PLIVg_N_DOv;
  ThreeViewers() {
    // The capture only keeps allocation output out of the test log; its text is dropped.
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(3);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 3;
    SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->idcode_str = strdup("surfA");
    SO->N_Node = 3;
    dov[0] = {SO, SO_type, PLIV_LOCAL};
    // The global now points into this struct, so the destructor has to put the old list back
    // before the struct goes away.
    PLIVg_DOv = dov;
    PLIVg_N_DOv = 1;
    upcalls.set(&PLIV_LogUpcalls::engine, recording_engine);
    runs.clear();
  }
  ~ThreeViewers() {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_Free_Surface_Object(SO);
    PLIVg_DOv = saved_dov;
    PLIVg_N_DOv = saved_n;
  }
};

TEST(Remix, MarksViewersShowingTheObjectAndRedrawsOnce) {
  ThreeViewers s;
  // Viewers 0 and 2 register the object and get a colour list for it, while viewer 1 is left
  // without either.
  for (int v : {0, 2}) {
    PLIV_SurfaceViewer &sv = PLIVg_SVv[v];
    sv.RegistDO[0].iDO = 0;
    std::snprintf(sv.RegistDO[0].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", "surfA");
    sv.N_DO = 1;
    ASSERT_TRUE(PLIV_FillColorList(&sv, s.SO));
  }
  // The flags are cleared so that a 1 afterwards can come only from the call under test.
  PLIVg_SVv[0].ColList[0]->Remix = 0;
  PLIVg_SVv[2].ColList[0]->Remix = 0;
  ASSERT_TRUE(PLIV_Remixedisplay(s.SO));
  EXPECT_EQ(PLIVg_SVv[0].ColList[0]->Remix, 1);
  EXPECT_EQ(PLIVg_SVv[2].ColList[0]->Remix, 1);
  EXPECT_EQ(PLIVg_SVv[1].N_ColList, 0);
  // Two viewers were marked, yet one list with one command must reach the engine.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], std::vector<int>{SE_RedisplayNow_AllVisible});
}

TEST(Remix, RefusedKindsAndMissingDatasetsRedrawNothing) {
  // The name is not used again, but the object installs the recording engine and empties the run
  // list, which gives the final check its meaning.
  ThreeViewers s;
  PLIV_DO_Header roi = {ROIO_type, nullptr, nullptr};
  PLIV_DO_Header segment = {LS_type, nullptr, nullptr};
  // This link names a dataset that does not exist, so it fails while the flag is being set and not
  // because of its kind.
  PLIV_GraphLinkDO *GLDO = PLIV_Alloc_GLDO("link", "G3D", "no-such-dataset");
  const struct {
    void *ado;
    const char *message;
  } cases[] = {
      {&roi, "Not ready for type ROI"},
      {&segment, "Not ready for type Line_Segment"},
      {GLDO, "Failed in PLIV_SetRemixFlag."},
      {nullptr, "NULL object"},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Remixedisplay(c.ado)) << c.message;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_TRUE(runs.empty());
  PLIV_free_GLDO(GLDO);
}

}  // namespace
