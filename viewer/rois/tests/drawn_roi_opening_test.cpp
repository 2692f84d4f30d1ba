// Opening drawn-ROI files in the viewer with only the start-up's hooks:
// 1-D ROIs go to the domain parent of a patch in focus, parentless markup
// ROIs are adopted by the largest surface of their side, a duplicate is
// kept out without a dialog, and a redraw is asked for through the engine;
// refused names register nothing.
#include "viewer/rois/drawn_roi_opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/formats/drawn_roi_files.h"
#include "surface/log/engine_command_codes.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/rois/roi_actions.h"
#include "viewer/viewer.h"

namespace {

int g_redraws = 0;
PLIV_EngineStep count_redraw(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  ++g_redraws;
  return PLIV_ENGINE_NEXT;
}

PLIV_SurfaceObject *surface(const char *id, const char *ldp, int n_node, int side) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = strdup(id);
  SO->Label = strdup(id);
  SO->LocalDomainParentID = strdup(ldp);
  SO->N_Node = n_node;
  SO->N_patchNode = n_node;
  SO->Side = side;
  return SO;
}

PLIV_DrawnROI *roi(const char *parent, int ilabel, int side, const std::vector<int> &nodes) {
  PLIV_DrawnROI *r = PLIV_AllocateDrawnROI(parent, 1, 4, "drawn", ilabel);
  r->Parent_side = side;
  PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
  d->Type = 4;
  d->N_n = static_cast<int>(nodes.size());
  d->nPath = static_cast<int *>(std::malloc(sizeof(int) * nodes.size()));
  std::copy(nodes.begin(), nodes.end(), d->nPath);
  dlist_ins_next(r->ROIstrokelist, r->ROIstrokelist->tail, d);
  return r;
}

// Surfaces L (left, 10 nodes), R (right, 12 nodes), a small right surface
// r2 (6 nodes) and a patch P of L, registered; one viewer.
struct Opening : testing::Test {
  ornu_test::TempDir dir{"drawn_roi_opening"};
  PLIV_DO_ReleasersScope releasers;
  PLIV_EngineHandlersScope handlers;
  int at_L = -1, at_P = -1;
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    releasers.set(&PLIV_DO_Releasers::by_kind, ROIdO_type, nullptr);  // the surface library's own release routine
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    PLIV_SurfaceObject *P = surface("P", "L", 10, PLIV_LEFT);
    P->N_patchNode = 4;
    for (PLIV_SurfaceObject *SO :
         {surface("L", "L", 10, PLIV_LEFT), surface("R", "R", 12, PLIV_RIGHT), surface("r2", "r2", 6, PLIV_RIGHT), P})
      ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
    at_L = 0;
    at_P = 3;
    g_redraws = 0;
    handlers.set(&PLIV_EngineHandlers::by_code, SE_Redisplay_AllVisible, count_redraw);
  }
  void TearDown() override {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
  }
  PLIV_SurfaceViewer *focus(int at) {
    PLIVg_SVv[0].Focus_DO_ID = at;
    return &PLIVg_SVv[0];
  }
  std::vector<PLIV_DrawnROI *> registered() const {
    std::vector<PLIV_DrawnROI *> out;
    for (int k = 0; k < PLIVg_N_DOv; ++k)
      if (PLIVg_DOv[k].ObjectType == ROIdO_type) out.push_back(static_cast<PLIV_DrawnROI *>(PLIVg_DOv[k].OP));
    return out;
  }
  // Writes the ROIs with writer, releasing them; returns the file name.
  template <class Writer>
  std::string file(const char *name, std::vector<PLIV_DrawnROI *> rois, Writer writer) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(writer(rois.data(), static_cast<int>(rois.size()), dir.file(name).c_str()));
    testing::internal::GetCapturedStderr();
    for (PLIV_DrawnROI *r : rois) PLIV_freeDrawnROI(r);
    return dir.file(name);
  }
};

TEST_F(Opening, OneDimensionalROIsGoToThePatchsDomainParent) {
  const std::string f =
      file("two.1D.roi", {roi("elsewhere", 3, 0, {1, 2}), roi("elsewhere", 7, 0, {4})}, PLIV_Write_DrawnROI_1D);
  testing::internal::CaptureStderr();
  PLIV_OpenDrawnROI(f.c_str(), focus(at_P));
  const std::string err = testing::internal::GetCapturedStderr();
  const auto got = registered();
  ASSERT_EQ(got.size(), 2u) << err;
  std::vector<int> labels;
  for (const PLIV_DrawnROI *r : got) {
    EXPECT_STREQ(r->Parent_idcode_str, "L");
    labels.push_back(r->iLabel);
  }
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<int>{3, 7}));
  EXPECT_NE(err.find("Assigning ROI to domain parent"), std::string::npos) << err;
  EXPECT_EQ(g_redraws, 1);
}

// A 1-D ROI opened in the viewer, saved in the markup form and opened
// again for display keeps its nodes: its node-list strokes (action 0) are
// replayed, not dropped.
TEST_F(Opening, OneDimensionalROIsSurviveTheMarkupRoundTrip) {
  const std::string f = file("nodes.1D.roi", {roi("L", 6, 0, {1, 2, 5})}, PLIV_Write_DrawnROI_1D);
  testing::internal::CaptureStderr();
  PLIV_OpenDrawnROI(f.c_str(), focus(at_L));
  std::string err = testing::internal::GetCapturedStderr();
  auto got = registered();
  ASSERT_EQ(got.size(), 1u) << err;
  ASSERT_NE(got[0]->ROIstrokelist->head, nullptr);
  EXPECT_EQ(static_cast<PLIV_ROI_DATUM *>(got[0]->ROIstrokelist->head->data)->action, 0);
  const std::string saved = dir.file("nodes.zarl.roi");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Write_DrawnROI_ZARL(got.data(), 1, saved.c_str(), 1));
  testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_DeleteROI(got[0]));  // the copy in the file is read, not the one loaded
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(registered().empty());
  int n = 0;
  testing::internal::CaptureStderr();
  PLIV_DrawnROI **back = PLIV_OpenDrawnROI_ZARL(saved.c_str(), &n, true, PLIVg_DOv, PLIVg_N_DOv);
  err = testing::internal::GetCapturedStderr();
  ASSERT_NE(back, nullptr) << err;
  ASSERT_EQ(n, 1) << err;
  std::vector<int> nodes;
  for (DListElmt *e = back[0]->ROIstrokelist->head; e != nullptr; e = e->next) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(e->data);
    nodes.insert(nodes.end(), d->nPath, d->nPath + d->N_n);
  }
  std::sort(nodes.begin(), nodes.end());
  EXPECT_EQ(nodes, (std::vector<int>{1, 2, 5})) << err;
  PLIV_freeDrawnROI(back[0]);
  std::free(back);
}

TEST_F(Opening, ParentlessMarkupROIsAreAdoptedAndDuplicatesKeptOut) {
  const auto zarl = [](PLIV_DrawnROI **v, int n, const char *name) { return PLIV_Write_DrawnROI_ZARL(v, n, name, 1); };
  const std::string f = file("one.zarl.roi", {roi("gone", 2, PLIV_RIGHT, {0, 5, 11})}, zarl);
  testing::internal::CaptureStderr();
  PLIV_OpenDrawnROI(f.c_str(), focus(at_L));  // a left surface in focus, a right ROI
  std::string err = testing::internal::GetCapturedStderr();
  auto got = registered();
  ASSERT_EQ(got.size(), 1u) << err;
  EXPECT_STREQ(got[0]->Parent_idcode_str, "R");  // the largest right domain parent
  EXPECT_EQ(g_redraws, 1);

  // the same file again: its ROI is registered, no dialog answers yes
  testing::internal::CaptureStderr();
  PLIV_OpenDrawnROI(f.c_str(), focus(at_L));
  err = testing::internal::GetCapturedStderr();
  got = registered();
  ASSERT_EQ(got.size(), 1u) << err;
  EXPECT_STREQ(got[0]->Parent_idcode_str, "R");
}

TEST_F(Opening, AReadForNoViewerAdoptsInTheViewerThePointerWasLastIn) {
  const auto zarl = [](PLIV_DrawnROI **v, int n, const char *name) { return PLIV_Write_DrawnROI_ZARL(v, n, name, 1); };
  const std::string f = file("any.zarl.roi", {roi("gone", 4, 0, {1, 2})}, zarl);
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  testing::internal::CaptureStderr();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(2);
  testing::internal::GetCapturedStderr();
  PLIVg_N_SVv = 2;
  PLIVg_SVv[0].Focus_DO_ID = 1;  // R in the first viewer, L in the second
  PLIVg_SVv[1].Focus_DO_ID = at_L;
  const int was = PLIVg_CF->PointerLastInViewer;
  for (const int last : {1, -1}) {
    PLIVg_CF->PointerLastInViewer = last;
    int n = 0;
    testing::internal::CaptureStderr();
    PLIV_DrawnROI **got = PLIV_OpenDrawnROI_ZARL(f.c_str(), &n, true, PLIVg_DOv, PLIVg_N_DOv);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(got, nullptr) << err;
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(got[0]->Parent_idcode_str, last == 1 ? "L" : "R") << last;
    PLIV_freeDrawnROI(got[0]);
    std::free(got);
  }
  PLIVg_CF->PointerLastInViewer = was;
}

TEST_F(Opening, RefusedFilesRegisterNothing) {
  const std::string one_d = file("a.1D.roi", {roi("L", 1, 0, {1})}, PLIV_Write_DrawnROI_1D);
  struct Case {
    std::string name;
    int focus;
    const char *message;
  } const cases[] = {
      {dir.file("rois.txt"), at_L, "Failed to recognize\nROI type from filename."},
      {one_d, -1, "Have no surface in focus. Can't load ROI"},
      {dir.file("missing.zarl.roi"), at_L, "Failed to read ZARL ROI."},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    PLIV_OpenDrawnROI(c.name.c_str(), focus(c.focus));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    EXPECT_TRUE(registered().empty()) << c.name;
  }
  EXPECT_EQ(g_redraws, 0);
}

}  // namespace

namespace {

// Markup ROIs opened for display replay their strokes through the action
// stack (append, append, fill, then the finish), so each can be undone; a
// stroke of an action that cannot be replayed is named and skipped.
TEST_F(Opening, MarkupStrokesAreReplayedThroughTheActionStack) {
  PLIV_DrawnROI *r = PLIV_AllocateDrawnROI("R", 1, 2, "strokes", 5);
  r->Parent_side = PLIV_RIGHT;
  const int actions[] = {1, 1, 2, 4};
  for (int a : actions) {
    PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
    d->action = a;
    d->Type = a == 4 ? 1 : 0;
    d->N_n = 2;
    d->nPath = static_cast<int *>(std::malloc(2 * sizeof(int)));
    d->nPath[0] = a;
    d->nPath[1] = a + 1;
    dlist_ins_next(r->ROIstrokelist, r->ROIstrokelist->tail, d);
  }
  const auto zarl = [](PLIV_DrawnROI **v, int n, const char *name) { return PLIV_Write_DrawnROI_ZARL(v, n, name, 1); };
  const std::string f = file("strokes.zarl.roi", {r}, zarl);
  testing::internal::CaptureStderr();
  PLIV_OpenDrawnROI(f.c_str(), focus(at_L));
  const std::string err = testing::internal::GetCapturedStderr();
  auto got = registered();
  ASSERT_EQ(got.size(), 1u) << err;
  PLIV_DrawnROI *back = got[0];
  EXPECT_NE(err.find("Error PLIV_ZARLDrawnROI_to_DrawnROI: Not ready to deal with this action (2).\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(back->ROIstrokelist->size, 3);
  EXPECT_EQ(back->ActionStack->size, 4);
  EXPECT_EQ(back->StackPos, back->ActionStack->tail);
  EXPECT_EQ(back->Type, 2);  // filled again by its fill stroke
  EXPECT_EQ(back->DrawStatus, 1);
  // undo the finish, then the fill: the two paths are left, in creation
  back->StackPos = PLIV_UndoAction(back->ActionStack, back->StackPos);
  EXPECT_EQ(back->DrawStatus, 0);
  back->StackPos = PLIV_UndoAction(back->ActionStack, back->StackPos);
  EXPECT_EQ(back->ROIstrokelist->size, 2);
}

}  // namespace
