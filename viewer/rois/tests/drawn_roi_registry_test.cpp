// Drawn ROIs in the object vector: their sorted list, the ROI in creation,
// relations to surfaces, node masks and deletion with the draw-ROI window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_object.h"
#include "viewer/rois/drawn_roi_saving.h"
#include "viewer/viewer.h"

namespace {

// The strings are heap copies because a test frees and replaces Label itself. Each surface is its
// own domain parent, and a null label is allowed so that unnamed surfaces can be built.
PLIV_SurfaceObject *surface(const char *id, const char *label, int n_node, int side) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = ::strdup(id);
  SO->Label = label ? ::strdup(label) : nullptr;
  SO->LocalDomainParentID = ::strdup(id);
  SO->N_Node = n_node;
  SO->Side = side;
  return SO;
}

// Appends one stroke with the given nodes.
void stroke(PLIV_DrawnROI *roi, const std::vector<int> &nodes) {
  PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
  d->N_n = int(nodes.size());
  // The extra element keeps the request above zero bytes for an empty stroke, where malloc may
  // return null.
  d->nPath = static_cast<int *>(std::malloc(sizeof(int) * (nodes.size() + 1)));
  std::copy(nodes.begin(), nodes.end(), d->nPath);
  dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, d);
}

// What the window hooks below work on. The tests set current directly to choose the window's ROI,
// while shown and shows change only when show_roi is called, so a switch made by the code under
// test can be told from the test's own setup.
PLIV_DrawnROI *current = nullptr;
PLIV_DrawnROI *shown = nullptr;
int shows = 0;
PLIV_DrawnROI *current_roi() { return current; }
void show_roi(PLIV_DrawnROI *next) {
  shown = next;
  current = next;
  ++shows;
}

// Starts the viewer with two registered surfaces, L with 10 nodes and R with 12, which come first
// in the object vector. Objects passed to add belong to the vector from then on; the tests free by
// hand only those they never added.
class DrawnROIs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    // the surface library's own release routines
    releasers_.set(&PLIV_DO_Releasers::by_kind, ROIdO_type, nullptr);
    releasers_.set(&PLIV_DO_Releasers::by_kind, ROIO_type, nullptr);
    L = surface("L", "lh", 10, PLIV_LEFT);
    R = surface("R", "rh", 12, PLIV_RIGHT);
    add(L, SO_type);
    add(R, SO_type);
    current = shown = nullptr;
    shows = 0;
  }
  void TearDown() override { PLIV_viewer_shutdown(); }
  // Members are destroyed after TearDown has run, so both scopes still exist while the viewer
  // shuts down.
  PLIV_DO_ReleasersScope releasers_;
  PLIV_DrawROIWindowHooksScope window_;
  void add(void *op, int type) { ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, op, type, PLIV_LOCAL)); }
  // Status 1 is a finished ROI and 0 one still in creation. The checks here and in entries are
  // EXPECT, since ASSERT cannot be used in a function that returns a value.
  PLIV_DrawnROI *roi(const char *parent, const char *label, int status = 1) {
    PLIV_DrawnROI *r = PLIV_AllocateDrawnROI(parent, status, 1, label, 1);
    EXPECT_NE(r, nullptr);
    add(r, ROIdO_type);
    return r;
  }
  std::vector<std::string> entries(int by_label) {
    PLIV_ASSEMBLE_LIST_STRUCT *a = PLIV_AssembleAllROIList(PLIVg_DOv, PLIVg_N_DOv, by_label);
    EXPECT_NE(a, nullptr);
    // Copies the texts into strings before the list that holds them is freed.
    std::vector<std::string> e(a->Entries, a->Entries + a->N_Entries);
    PLIV_FreeAssembleListStruct(a);
    return e;
  }
  PLIV_SurfaceObject *L = nullptr, *R = nullptr;
};

TEST_F(DrawnROIs, ListsAreSortedAndNameTheirParents) {
  EXPECT_TRUE(entries(1).empty());
  roi("L", "b");
  roi("L", "a");
  roi("gone", "c");
  // The ROIs were added as b, a, c, so this order comes from sorting. With the parent in front,
  // Unknown precedes lh because capital letters sort before small ones.
  EXPECT_EQ(entries(1), (std::vector<std::string>{"a:lh", "b:lh", "c:Unknown"}));
  EXPECT_EQ(entries(0), (std::vector<std::string>{"Unknown:c", "lh:a", "lh:b"}));
  std::free(L->Label);
  L->Label = nullptr;
  // A parent that is found but has no label reads Empty, as opposed to Unknown for a parent that
  // is not found.
  EXPECT_EQ(entries(1), (std::vector<std::string>{"a:Empty", "b:Empty", "c:Unknown"}));
}

TEST_F(DrawnROIs, RelationsAndTheROIInCreation) {
  PLIV_DrawnROI *done = roi("L", "done");
  PLIV_DrawnROI *open = roi("L", "open", 0);
  PLIV_DrawnROI *right = roi("R", "right", 0);
  EXPECT_TRUE(PLIV_isdROIrelated(done, L));
  EXPECT_FALSE(PLIV_isdROIrelated(done, R));
  // The finished ROI was added to L first, so getting the open one shows that the draw status is
  // looked at and not just the parent.
  EXPECT_EQ(PLIV_FetchROI_InCreation(L, PLIVg_DOv, PLIVg_N_DOv), open);
  EXPECT_EQ(PLIV_FetchROI_InCreation(R, PLIVg_DOv, PLIVg_N_DOv), right);

  PLIV_ROI *plain = PLIV_AllocateROI("R", 1, "p", 0, nullptr);
  EXPECT_TRUE(PLIV_isROIrelated(plain, R));
  EXPECT_FALSE(PLIV_isROIrelated(plain, nullptr));
  PLIV_DrawnROI *lost = PLIV_AllocateDrawnROI("gone", 1, 1, "lost", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_isdROIrelated(lost, L));
  EXPECT_FALSE(PLIV_isdROIrelated(done, nullptr));
  EXPECT_FALSE(PLIV_isdROIrelated(done, open));  // not a surface
  const std::string err = testing::internal::GetCapturedStderr();
  // One message for each of the three refused calls above, in the same order: unknown parent, null
  // surface, wrong kind of object.
  for (const char *m : {"Could not find surface of ROI->Parent_idcode_str", "NULL input", "Not ready for"})
    EXPECT_NE(err.find(m), std::string::npos) << m;
  PLIV_freeROI(plain);
  PLIV_freeDrawnROI(lost);
}

TEST_F(DrawnROIs, MasksCountEveryVisitAndStayInsideTheSurface) {
  PLIV_DrawnROI *a = roi("L", "a");
  stroke(a, {7, 3, 7});
  stroke(a, {});
  PLIV_DrawnROI *b = roi("L", "b");
  stroke(b, {3, 9});
  PLIV_DrawnROI *r = roi("R", "r");
  stroke(r, {0, 1});
  roi("L", "empty");

  int n = 0;
  int *mask = PLIV_Build_Mask_AllROI(PLIVg_DOv, PLIVg_N_DOv, L, nullptr, &n);
  ASSERT_NE(mask, nullptr);
  // Visits are counted, not distinct nodes: three from a, none from its empty stroke and two from
  // b. The ROI on R and the one without strokes add nothing.
  EXPECT_EQ(n, 5);
  // Node 3 is visited once by a and once by b, node 7 twice by a alone, and node 9 once by b.
  EXPECT_EQ(std::vector<int>(mask, mask + 10), (std::vector<int>{0, 0, 0, 2, 0, 0, 0, 2, 0, 1}));
  std::free(mask);

  // node indices from a file that do not fit the surface are skipped
  stroke(b, {-1, 10, 1000000, 4});
  // Starting from ones shows that the mask is added to and not overwritten.
  std::vector<int> own(10, 1);
  testing::internal::CaptureStderr();
  // Nodes 3 and 9 of the first stroke and 4 of the second are counted. Index 10 is the first one
  // past a surface of 10 nodes and is skipped along with -1 and 1000000.
  EXPECT_EQ(PLIV_Build_Mask_DrawnROI(b, own.data(), 10), 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("3 node index(es) outside 0..9"), std::string::npos);
  EXPECT_EQ(own, (std::vector<int>{1, 1, 1, 2, 2, 1, 1, 1, 1, 2}));
  testing::internal::CaptureStderr();
  // The error result is -1 because 0 is a valid count.
  EXPECT_EQ(PLIV_Build_Mask_DrawnROI(b, nullptr, 10), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Mask is NULL"), std::string::npos);

  // no related ROI: a zeroed mask
  PLIV_SurfaceObject *lone = surface("Z", "lone", 4, PLIV_LEFT);
  add(lone, SO_type);
  mask = PLIV_Build_Mask_AllROI(PLIVg_DOv, PLIVg_N_DOv, lone, nullptr, &n);
  ASSERT_NE(mask, nullptr);
  // The variable still held 5 from the first call, so the zero was really written.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>(4, 0)));
  std::free(mask);
}

TEST_F(DrawnROIs, DeletionMovesTheWindowOnAndKeepsViewersFresh) {
  PLIV_DrawnROI *a = roi("L", "a");
  PLIV_DrawnROI *b = roi("L", "b");
  PLIV_DrawnROI *c = roi("L", "c");
  // Only the hooks for asking the current ROI and for showing another are filled in; the other two
  // stay null.
  PLIV_DrawROIWindowHooks h{current_roi, nullptr, show_roi, nullptr};
  window_.set(h);
  current = b;

  EXPECT_TRUE(PLIV_DeleteROI(nullptr));
  // not the current ROI: the window keeps its ROI
  ASSERT_TRUE(PLIV_DeleteROI(c));
  EXPECT_EQ(shows, 0);
  EXPECT_EQ(current, b);
  // the current one: the first other ROI in label order takes its place
  ASSERT_TRUE(PLIV_DeleteROI(b));
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(shown, a);
  ASSERT_TRUE(PLIV_DeleteROI(a));
  // With no ROI left the window is still told, this time with null.
  EXPECT_EQ(shows, 2);
  EXPECT_EQ(shown, nullptr);
  EXPECT_EQ(PLIVg_N_DOv, 2);  // the two surfaces

  // an ROI that is not in the vector is not freed and is reported
  PLIV_DrawnROI *stray = PLIV_AllocateDrawnROI("L", 1, 1, "stray", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DeleteROI(stray));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to remove DO from list."), std::string::npos);
  // Reading the label after the failed deletion checks that the ROI is still intact; the test then
  // frees it itself.
  EXPECT_STREQ(stray->Label, "stray");
  PLIV_freeDrawnROI(stray);
}

TEST_F(DrawnROIs, FindersAndSavingOneOrAllOfASurface) {
  PLIV_DrawnROI *a = roi("L", "a");
  PLIV_DrawnROI *b = roi("L", "b");
  roi("R", "right");
  stroke(a, {3, 1, 3});
  stroke(b, {7});
  PLIV_ROI *plain = PLIV_AllocateROI("L", 1, "p", 0, nullptr);
  add(plain, ROIO_type);
  int n = 0;
  testing::internal::CaptureStderr();
  PLIV_DrawnROI **on = PLIV_Find_ROIonSO(L, PLIVg_DOv, PLIVg_N_DOv, &n);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ROIO_types are being ignored."), std::string::npos);
  ASSERT_EQ(n, 2);
  // The result follows the order of the object vector, in which a was added before b.
  EXPECT_EQ(on[0], a);
  EXPECT_EQ(on[1], b);
  std::free(on);
  testing::internal::CaptureStderr();
  PLIV_DrawnROI **rel = PLIV_Find_ROIrelatedtoSO(R, PLIVg_DOv, PLIVg_N_DOv, &n);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(n, 1);
  std::free(rel);
  EXPECT_EQ(PLIV_Find_ROIonSO(nullptr, PLIVg_DOv, PLIVg_N_DOv, &n), nullptr);
  // The previous call left 1 here, so -1 shows that the length is written even when the arguments
  // are refused.
  EXPECT_EQ(n, -1);

  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/ornu_roi_save_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // A file that cannot be opened gives no lines, so the checks for a non-empty result below also
  // prove that the file was written.
  auto lines = [](const std::string &path) {
    std::vector<std::string> out;
    if (FILE *f = std::fopen(path.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, f)) out.push_back(buf);
      std::fclose(f);
    }
    return out;
  };
  auto data_rows = [&](const std::string &path) {
    int rows = 0;
    for (const std::string &l : lines(path))
      if (!l.empty() && l[0] != '#' && l[0] != '\n') ++rows;
    return rows;
  };
  testing::internal::CaptureStderr();
  // Names are passed without an extension and the saver adds its own, so the 1-D and the markup
  // file can share the base name all.
  EXPECT_TRUE(PLIV_SaveDrawnROI_1D((dir + "/one").c_str(), L, a, 1));
  EXPECT_TRUE(PLIV_SaveDrawnROI_1D((dir + "/all").c_str(), L, a, 2));
  EXPECT_TRUE(SaveDrawnROIZARL((dir + "/all").c_str(), L, a, 2, 1));
  EXPECT_FALSE(PLIV_SaveDrawnROI_1D((dir + "/what").c_str(), L, a, 3));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("SaveWhat option not nderstood"), std::string::npos) << err;
  // The stroke visits 3, 1 and 3 again, and the repeated node is written once.
  EXPECT_EQ(data_rows(dir + "/one.1D.roi"), 2);  // nodes 1 and 3 of a
  // The ROI on R is left out, as it belongs to another surface.
  EXPECT_EQ(data_rows(dir + "/all.1D.roi"), 3);  // and node 7 of b
  EXPECT_FALSE(lines(dir + "/all.zarl.roi").empty());
  // Through the draw-ROI window's choices: markup, this ROI.
  ASSERT_NE(PLIVg_CF->X->DrawROI, nullptr);
  PLIVg_CF->X->DrawROI->SaveMode = 2;
  PLIVg_CF->X->DrawROI->SaveWhat = 1;
  PLIV_SaveDrawnROI((dir + "/chosen").c_str(), b);
  EXPECT_FALSE(lines(dir + "/chosen.zarl.roi").empty());
  testing::internal::CaptureStderr();
  // Null asks for the window's current ROI, and this test has set no window hooks to supply one.
  PLIV_SaveDrawnROI((dir + "/none").c_str(), nullptr);
  PLIV_DrawnROI *orphan = PLIV_AllocateDrawnROI("gone", 1, 1, "orphan", 1);
  PLIV_SaveDrawnROI((dir + "/orphan").c_str(), orphan);
  const std::string why = testing::internal::GetCapturedStderr();
  EXPECT_NE(why.find("No ROI selected."), std::string::npos) << why;
  EXPECT_NE(why.find("No Parent surface found."), std::string::npos) << why;
  PLIV_freeDrawnROI(orphan);
  // The files go first because rmdir removes only an empty directory.
  for (const char *f : {"one.1D.roi", "all.1D.roi", "all.zarl.roi", "chosen.zarl.roi"})
    std::remove((dir + "/" + f).c_str());
  rmdir(dir.c_str());
}

}  // namespace
