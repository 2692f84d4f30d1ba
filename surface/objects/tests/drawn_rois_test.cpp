// Drawn and plain ROIs: allocation defaults and counters, the colour-plane
// name from the parent surface, joining data and reports.
#include "surface/objects/drawn_rois.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/loading/surface_list_entry_loading.h"
#include "surface/tests/grid_surface.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"

namespace {

// Covers the life of drawn and plain ROIs: allocation with its defaults and counters, naming,
// joining and printed reports. WithRegistry replaces the object registry with fakes, so that a
// parent idcode resolves to known_surface and the test controls that parent's side and state. The
// datum helper builds path records with malloc'd arrays. One put on an ROI's stroke list is
// released with that ROI; the others are freed by the test that made them.
PLIV_SurfaceObject *known_surface = nullptr;
int fake_count = 0;
char fake_vector[8];
// Reports zero objects and a vector address that is merely not null. Nothing may read a PLIV_DO
// through it, as only eight chars lie behind it; fake_find ignores both arguments and answers from
// known_surface.
PLIV_DO *fake_common(int **N_dov) {
  *N_dov = &fake_count;
  return reinterpret_cast<PLIV_DO *>(fake_vector);
}
PLIV_SurfaceObject *fake_find(PLIV_DO *, int, const char *idcode) {
  // Both pointers are tested first because strcmp must not be given null. An unknown idcode yields
  // null, as does a registry with no known surface.
  return (known_surface && idcode && !strcmp(idcode, known_surface->idcode_str)) ? known_surface : nullptr;
}

struct WithRegistry : testing::Test {
  PLIV_UpcallScope upcalls;
  void SetUp() override {
    upcalls.edit([](PLIV_ObjectRegistry &u) {
      u.common = fake_common;
      u.find_surface = fake_find;
    });
  }
  // The surface belongs to a grid local to the test body, which is gone by now, so the pointer
  // must not reach the next test.
  void TearDown() override { known_surface = nullptr; }
};

PLIV_ROI_DATUM *datum(std::vector<int> nodes, std::vector<int> tris = {}) {
  PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
  d->N_n = (int)nodes.size();
  // The extra element keeps the request above zero bytes, since malloc(0) may return null for an
  // empty node list.
  d->nPath = static_cast<int *>(malloc(sizeof(int) * (nodes.size() + 1)));
  std::copy(nodes.begin(), nodes.end(), d->nPath);
  // Without triangles, tPath and N_t keep what the allocator gave them; tris_of reads a null tPath
  // as an empty list.
  if (!tris.empty()) {
    d->N_t = (int)tris.size();
    d->tPath = static_cast<int *>(malloc(sizeof(int) * tris.size()));
    std::copy(tris.begin(), tris.end(), d->tPath);
  }
  return d;
}

std::vector<int> nodes_of(const PLIV_ROI_DATUM *d) { return std::vector<int>(d->nPath, d->nPath + d->N_n); }
std::vector<int> tris_of(const PLIV_ROI_DATUM *d) {
  return d->tPath ? std::vector<int>(d->tPath, d->tPath + d->N_t) : std::vector<int>{};
}

// Each successful allocation, labelled or not, raises the counter; run alone
// (as ctest runs each test) the first numbers are 1 (drawn) and 0 (plain).
TEST(DrawnROIs, AutomaticLabelsCountAllocations) {
  PLIV_DrawnROI *a = PLIV_AllocateDrawnROI("P", 0, 0, nullptr, 1);
  // A labelled ROI uses up a number too: if a gets 1, this one takes 2 unseen and b gets 3, hence
  // na + 2 below.
  PLIV_DrawnROI *named = PLIV_AllocateDrawnROI("P", 0, 0, "mine", 1);
  PLIV_DrawnROI *b = PLIV_AllocateDrawnROI("P", 0, 0, nullptr, 1);
  // Plain ROIs have a counter of their own, which the three drawn ones above do not move.
  PLIV_ROI *r = PLIV_AllocateROI("P", 2, nullptr, 0, nullptr);
  PLIV_ROI *r2 = PLIV_AllocateROI("P", 2, nullptr, 0, nullptr);
  ASSERT_TRUE(a && named && b && r && r2);
  int na = 0, nb = 0, nr = 0, nr2 = 0;
  ASSERT_EQ(sscanf(a->Label, "auto label %d", &na), 1);
  ASSERT_EQ(sscanf(b->Label, "auto label %d", &nb), 1);
  ASSERT_EQ(sscanf(r->Label, "auto label %d", &nr), 1);
  ASSERT_EQ(sscanf(r2->Label, "auto label %d", &nr2), 1);
  EXPECT_GE(na, 1);
  EXPECT_EQ(nb, na + 2);
  EXPECT_GE(nr, 0);
  EXPECT_EQ(nr2, nr + 1);
  // The counters last as long as the process, so exact first numbers hold only when no other test
  // has allocated before this one.
  if (testing::UnitTest::GetInstance()->test_to_run_count() == 1) {
    EXPECT_EQ(na, 1);
    EXPECT_EQ(nr, 0);
  }
  EXPECT_STREQ(named->Label, "mine");
  PLIV_freeROI(r2);
  EXPECT_STRNE(a->idcode_str, b->idcode_str);
  PLIV_freeDrawnROI(a);
  PLIV_freeDrawnROI(named);
  PLIV_freeDrawnROI(b);
  PLIV_freeROI(r);
}

TEST(DrawnROIs, DefaultsWithoutAParentSurface) {
  PLIV_DrawnROI *d = PLIV_AllocateDrawnROI("NO_SUCH", 1, 2, "x", 7);
  // No surface has this idcode, so the plane name falls back to a fixed default and the side to 0.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->do_type, 0);
  EXPECT_STREQ(d->ColPlaneName, "DefROIpl");
  EXPECT_EQ(d->Parent_side, 0);
  EXPECT_EQ(std::vector<float>(d->FillColor, d->FillColor + 4), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ(std::vector<float>(d->EdgeColor, d->EdgeColor + 4), (std::vector<float>{0, 0, 1, 1}));
  EXPECT_EQ(d->EdgeThickness, 2);
  EXPECT_EQ(d->N_CE, -1);
  EXPECT_EQ(d->ColorByLabel, 1);
  EXPECT_EQ(d->iLabel, 7);
  EXPECT_EQ(d->ROIstrokelist->size, 0);
  ASSERT_NE(d->ActionStack, nullptr);
  dlist_ins_next(d->ROIstrokelist, d->ROIstrokelist->tail, datum({1, 2}));  // released with the ROI
  PLIV_freeDrawnROI(d);
  int idx[3] = {4, 5, 6};
  PLIV_ROI *r = PLIV_AllocateROI("P", 1, "lab", 3, idx);
  EXPECT_EQ(std::vector<int>(r->ElInd, r->ElInd + 3), (std::vector<int>{4, 5, 6}));
  PLIV_freeROI(r);
}

// The plane name is built from the parent's Side and State, not its Label: side 3 gives R although
// the label says lh. A hemisphere tail on the state is dropped, so side 2 with "inflated_lh" gives
// ROI.L.inflated. An unknown side such as 9 ends the name after "ROI.", without the state.
TEST_F(WithRegistry, ColourPlaneNameFromSideAndState) {
  grid_test::Grid g(2, 2);
  ASSERT_NE(g.SO, nullptr);
  known_surface = g.SO;
  free(g.SO->Label);
  g.SO->Label = strdup("lh.white");
  struct Case {
    int side;
    const char *state, *name;
  };
  for (const Case &c : {Case{2, "smoothwm", "ROI.L.smoothwm"}, Case{2, "inflated_lh", "ROI.L.inflated"},
                        Case{3, "pial", "ROI.R.pial"}, Case{-1, "s", "ROI.E.s"}, Case{9, "pial", "ROI."}}) {
    g.SO->Side = c.side;
    // State is replaced on each pass and so must be heap memory. Side and State have to be set
    // before the allocation, which is when the name is made.
    free(g.SO->State);
    g.SO->State = strdup(c.state);
    PLIV_DrawnROI *d = PLIV_AllocateDrawnROI(g.SO->idcode_str, 0, 0, "x", 1);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->ColPlaneName, c.name);
    EXPECT_EQ(d->Parent_side, c.side);
    PLIV_freeDrawnROI(d);
  }
}

TEST(DrawnROIs, JoiningData) {
  struct Case {
    bool front;
    // n1 and t1 are the piece being added; n2 and t2 are the target, which also receives the
    // result. The pieces must share the joint node, which is kept once: appending 5 6 7 to 1 3 5
    // gives 1 3 5 6 7, and prepending 9 1 gives 9 1 3 5.
    std::vector<int> n1, t1, n2, t2, n_out, t_out;
    bool ok;
  };
  // Triangles meet more loosely than nodes. An equal triangle at the joint is merged, so 19 20 and
  // 20 21 give 19 20 21, while 19 20 and 30 31 are simply put end to end. If the added piece has
  // no triangles, the target loses its own.
  const std::vector<Case> cases = {
      {false, {5, 6, 7}, {}, {1, 3, 5}, {}, {1, 3, 5, 6, 7}, {}, true},
      {false, {6, 7}, {}, {1, 3, 5}, {}, {1, 3, 5}, {}, false},
      {true, {9, 1}, {}, {1, 3, 5}, {}, {9, 1, 3, 5}, {}, true},
      {true, {9, 2}, {}, {1, 3, 5}, {}, {1, 3, 5}, {}, false},
      {false, {5, 6}, {20, 21}, {1, 5}, {19, 20}, {1, 5, 6}, {19, 20, 21}, true},
      {false, {5, 6}, {30, 31}, {1, 5}, {19, 20}, {1, 5, 6}, {19, 20, 30, 31}, true},
      {false, {5, 6}, {}, {1, 5}, {19, 20}, {1, 5, 6}, {}, true},
      {true, {8, 1}, {40, 19}, {1, 5}, {19, 20}, {8, 1, 5}, {40, 19, 20}, true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case &c = cases[i];
    PLIV_ROI_DATUM *d1 = datum(c.n1, c.t1), *d2 = datum(c.n2, c.t2);
    testing::internal::CaptureStderr();
    bool ok = c.front ? PLIV_PrependToROIdatum(d1, d2) : PLIV_AppendToROIdatum(d1, d2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok) << i;
    // After a refusal the target must still hold its original nodes and triangles, so a join may
    // not start changing it before the joint is checked.
    EXPECT_EQ(nodes_of(d2), c.ok ? c.n_out : c.n2) << i;
    EXPECT_EQ(tris_of(d2), c.ok ? c.t_out : c.t2) << i;
    // A message is expected exactly when the join is refused; success must be silent.
    EXPECT_EQ(err.empty(), c.ok) << i << err;
    // The added piece stays the caller's after the join, so the target has to hold copies of its
    // paths.
    PLIV_FreeROIDatum(d1);
    PLIV_FreeROIDatum(d2);
  }
  PLIV_ROI_DATUM *d = datum({1, 2});
  // A null piece to add counts as success with nothing to do, whereas a null target is an error.
  EXPECT_TRUE(PLIV_AppendToROIdatum(nullptr, d));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_AppendToROIdatum(d, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_AppendToROIdatum: NULL ROId2.\n");
  // Both have two nodes and other differs only in the last, so comparing counts or first nodes
  // would not tell them apart.
  PLIV_ROI_DATUM *same = datum({1, 2}), *other = datum({1, 3});
  EXPECT_TRUE(PLIV_isROIdequal(d, same));
  EXPECT_FALSE(PLIV_isROIdequal(d, other));
  EXPECT_FALSE(PLIV_isROIdequal(d, nullptr));
  PLIV_FreeROIDatum(d);
  PLIV_FreeROIDatum(same);
  PLIV_FreeROIDatum(other);
}

TEST(DrawnROIs, Reports) {
  ornu_test::TempDir tmp;
  std::string path = tmp.path() + "/report.txt";
  FILE *out = fopen(path.c_str(), "w");
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI("PAR", 1, 0, "lab", 1);
  // Three nodes and a single triangle bring out both wordings of the report: a range such as
  // [4..6] for several, and the lone number (9) for one.
  dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, datum({4, 5, 6}, {9}));
  PLIV_ShowDrawnROI(roi, out, 0);
  PLIV_ShowDrawnROIDatum(nullptr, out, 0);
  // Closing flushes the buffered text; reading the file earlier could find it incomplete.
  fclose(out);
  std::string text = ornu_test::read_file(path);
  std::string sep = "--------------------------------------------\n";
  // The idcode differs for each ROI, so it is spliced in from the object. Strokes are numbered
  // from 1 in the report, but nodes within a stroke from 0.
  std::string expect = sep + "PLIV_ShowDrawnROI: ROI Label lab, Type 0, DrawStatus 1\n Idcode " +
                       std::string(roi->idcode_str) +
                       ", Parent Idcode PAR, Side no_side\n"
                       "PLIV_ShowDrawnROI: There are 0 actions in the ActionStack.\n"
                       "PLIV_ShowDrawnROI: ROIstrokelist has 1 elements.\n"
                       "1\t+++++++++++\n"
                       "PLIV_ShowDrawnROIDatum: ROId (type 0) has 3 nodes in nPath [4..6].\n"
                       "0: 4\t1: 5\t2: 6\t\n"
                       "PLIV_ShowDrawnROIDatum: ROId (type 0) has 1 triangle (9) in tPath.\n" +
                       sep + "PLIV_ShowDrawnROIDatum: NULL ROId\n";
  EXPECT_EQ(text, expect);
  PLIV_freeDrawnROI(roi);
}

}  // namespace
