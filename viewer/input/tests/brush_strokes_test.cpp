// Brush strokes drawn over a flat grid seen from above become the expected
// drawn ROI: paths along rows and columns, the join that closes the square,
// the fill of its inside and the boundary of each fill mode; refused strokes
// and the traced node chain.
#include "viewer/input/brush_strokes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "surface/log/message_log.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/drawn_rois.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/input/node_strokes.h"
#include "viewer/input/tests/scene.h"
#include "viewer/rois/roi_actions.h"

namespace {

constexpr int kSide = 11;  // nodes per grid row; node (i, j) is j * kSide + i at (i, j, 0)

int node(int i, int j) { return j * kSide + i; }

PLIV_SurfaceObject *grid() {
  auto *xyz = static_cast<float *>(malloc(sizeof(float) * 3 * kSide * kSide));
  auto *tri = static_cast<int *>(malloc(sizeof(int) * 6 * (kSide - 1) * (kSide - 1)));
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) {
      xyz[3 * node(i, j)] = static_cast<float>(i);
      xyz[3 * node(i, j) + 1] = static_cast<float>(j);
      xyz[3 * node(i, j) + 2] = 0.0f;
    }
  int t = 0;
  for (int j = 0; j + 1 < kSide; ++j)
    for (int i = 0; i + 1 < kSide; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      for (int v : {a, b, c, a, c, d}) tri[t++] = v;
    }
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_NewSO(&xyz, kSide * kSide, &tri, 2 * (kSide - 1) * (kSide - 1), nullptr);
  if (SO->FN == nullptr) SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, SO->idcode_str, 0);
  (void)testing::internal::GetCapturedStderr();
  return SO;
}

struct Drawing : input_test::Scene {
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_CommonFields *saved_cf = PLIVg_CF;
  std::string err;
  Drawing() {
    SO = grid();
    sv().Focus_DO_ID = add(SO);
    testing::internal::CaptureStderr();
    PLIVg_CF = PLIV_Create_CommonFields();
    (void)testing::internal::GetCapturedStderr();
    PLIVg_CF->ROI_DrawMode = 1;
  }
  ~Drawing() {
    PLIV_Free_CommonFields(PLIVg_CF);
    PLIVg_CF = saved_cf;
  }
  // A drag seen from above from grid point a to b in steps of a quarter
  // cell, a little off the nodes; the press selects the node at a.
  void stroke(std::array<double, 2> a, std::array<double, 2> b) {
    SO->SelectedNode = node(static_cast<int>(a[0]), static_cast<int>(a[1]));
    SO->SelectedFaceSet = -1;
    ASSERT_TRUE(PLIV_CreateBrushStroke(&sv()));
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    const int n = std::max(1, static_cast<int>(std::lround(len / 0.25)));
    for (int k = 0; k <= (len > 0 ? n : 0); ++k) {
      const double x = a[0] + (b[0] - a[0]) * k / n + 0.05, y = a[1] + (b[1] - a[1]) * k / n + 0.03;
      const double np[3] = {x, y, 10.0}, fp[3] = {x, y, -10.0};
      PLIV_AddToBrushStroke(&sv(), static_cast<int>(10 * x), static_cast<int>(10 * y), np, fp, 1);
    }
  }
  PLIV_DrawnROI *release(int action) {
    testing::internal::CaptureStderr();
    PLIV_DrawnROI *roi = PLIV_ProcessBrushStroke(&sv(), action);
    err = testing::internal::GetCapturedStderr();
    PLIV_ClearBrushStroke(&sv());
    return roi;
  }
};

// A message log of the test's own in place of the one in force.
struct OwnLog {
  DList *log = PLIV_CreateMessageList(), *saved = PLIV_message_log();
  OwnLog() { PLIV_set_message_log(log); }
  ~OwnLog() {
    PLIV_set_message_log(saved);
    dlist_destroy(log);
    std::free(log);
  }
  const PLIV_MessageData *last() const {
    return log->tail != nullptr ? static_cast<const PLIV_MessageData *>(log->tail->data) : nullptr;
  }
};

std::vector<int> path(const PLIV_DrawnROI *roi, int k) {
  const DListElmt *el = roi->ROIstrokelist->head;
  while (k-- > 0) el = el->next;
  const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
  return std::vector<int>(d->nPath, d->nPath + d->N_n);
}

std::vector<int> row(int j, int i0, int i1) {
  std::vector<int> v;
  for (int i = i0; i0 <= i1 ? i <= i1 : i >= i1; i += i0 <= i1 ? 1 : -1) v.push_back(node(i, j));
  return v;
}
std::vector<int> col(int i, int j0, int j1) {
  std::vector<int> v;
  for (int j = j0; j0 <= j1 ? j <= j1 : j >= j1; j += j0 <= j1 ? 1 : -1) v.push_back(node(i, j));
  return v;
}

TEST(BrushStrokes, SquareDrawnJoinedAndFilled) {
  Drawing s;
  s.stroke({2, 2}, {8, 2});
  PLIV_DrawnROI *roi = s.release(2);
  ASSERT_NE(roi, nullptr) << s.err;
  EXPECT_EQ(PLIVg_N_DOv, 2);  // the new ROI is registered
  EXPECT_EQ(roi->Type, 0);
  EXPECT_EQ(path(roi, 0), row(2, 2, 8));
  EXPECT_EQ(static_cast<const PLIV_ROI_DATUM *>(roi->ROIstrokelist->head->data)->action, 1);

  // Strokes that start on the tail continue the path from there.
  s.stroke({8, 2}, {8, 8});
  EXPECT_EQ(s.release(2), roi) << s.err;
  s.stroke({8, 8}, {2, 8});
  EXPECT_EQ(s.release(2), roi);
  // One that starts elsewhere is joined to the tail first.
  s.stroke({2, 7}, {2, 3});
  EXPECT_EQ(s.release(2), roi);
  EXPECT_EQ(path(roi, 1), col(8, 2, 8));
  EXPECT_EQ(path(roi, 2), row(8, 8, 2));
  EXPECT_EQ(path(roi, 3), col(2, 8, 3));

  // The double click closes the path back to its first node.
  s.stroke({2, 3}, {2, 3});
  EXPECT_EQ(s.release(3), roi) << s.err;
  EXPECT_EQ(roi->Type, 1);
  EXPECT_EQ(path(roi, 4), col(2, 3, 2));

  // An ordinary stroke inside a closed path fills it.
  s.stroke({5, 5}, {5, 5});
  EXPECT_EQ(s.release(2), roi) << s.err;
  EXPECT_EQ(roi->Type, 2);
  std::vector<int> inside;
  for (int j = 3; j <= 7; ++j)
    for (int i = 3; i <= 7; ++i) inside.push_back(node(i, j));
  std::vector<int> filled = path(roi, 5);
  std::sort(filled.begin(), filled.end());
  EXPECT_EQ(filled, inside);

  // Paths are refused on a filled ROI; undo takes the fill back.
  s.stroke({5, 5}, {6, 5});
  EXPECT_EQ(s.release(3), roi);
  EXPECT_NE(s.err.find("You cannot add paths to a filled ROI."), std::string::npos);
  roi->StackPos = PLIV_UndoAction(roi->ActionStack, roi->StackPos);
  EXPECT_EQ(roi->Type, 1);
  EXPECT_EQ(roi->ROIstrokelist->size, 5);
  s.stroke({5, 5}, {6, 5});
  EXPECT_EQ(s.release(1), roi);
  EXPECT_NE(s.err.find("You can only fill a closed path."), std::string::npos);
}

TEST(BrushStrokes, RefusedStrokes) {
  Drawing s;
  // No ROI yet: a join has nothing to close.
  s.stroke({2, 2}, {4, 2});
  EXPECT_EQ(s.release(3), nullptr);
  EXPECT_NE(s.err.find("NO ROI to close."), std::string::npos);
  EXPECT_EQ(PLIVg_N_DOv, 1);
  s.stroke({2, 2}, {4, 2});
  PLIV_DrawnROI *roi = s.release(2);
  ASSERT_NE(roi, nullptr);
  // A click on the tail node adds nothing.
  s.stroke({4, 2}, {4, 2});
  EXPECT_EQ(s.release(2), roi);
  EXPECT_NE(s.err.find("identical to tail node. Dumping element."), std::string::npos);
  EXPECT_EQ(roi->ROIstrokelist->size, 1);
  // A second stroke cannot start while one is open.
  s.stroke({4, 2}, {4, 2});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_CreateBrushStroke(&s.sv()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Brush Stroke not NULL."), std::string::npos);
  EXPECT_EQ(s.sv().BS->size, 1);
  PLIV_ClearBrushStroke(&s.sv());
  EXPECT_EQ(s.sv().BS, nullptr);
  // A trace that cannot start: the tracing prints its reason, and the
  // stroke's end only logs its own failure (with pop-up).
  {
    OwnLog log;
    s.stroke({4, 2}, {6, 2});
    s.SO->SelectedNode = -1;
    EXPECT_EQ(s.release(2), nullptr);
    EXPECT_NE(s.err.find("no selected node to start from"), std::string::npos) << s.err;
    EXPECT_EQ(s.err.find("Failed in PLIV_BrushStrokeToNodeStroke."), std::string::npos) << s.err;
    const PLIV_MessageData *last = log.last();
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->text, "Failed in PLIV_BrushStrokeToNodeStroke.");
    EXPECT_EQ(last->action, MLA_PopUp);
  }
  // Out of ROI mode nothing happens.
  PLIVg_CF->ROI_DrawMode = 0;
  s.stroke({4, 2}, {6, 2});
  EXPECT_EQ(s.release(2), nullptr);
  EXPECT_NE(s.err.find("Not in ROI mode"), std::string::npos);
}

// A fill is bounded by its own ROI in the fill mode the common fields start
// with (1), by every drawn ROI of the surface in mode 0; another mode is
// refused.
TEST(BrushStrokes, FillModeChoosesTheBoundary) {
  Drawing s;
  EXPECT_EQ(PLIVg_CF->ROIFillMode, 1);
  // A finished ROI across the square to be drawn: column 5, rows 3 to 7.
  PLIV_DrawnROI *wall = PLIV_AllocateDrawnROI(s.SO->idcode_str, 1, 0, "wall", 2);
  ASSERT_NE(wall, nullptr);
  PLIV_ROI_DATUM *w = PLIV_AllocROIDatum();
  const std::vector<int> wall_nodes = col(5, 3, 7);
  w->Type = 4;
  w->N_n = static_cast<int>(wall_nodes.size());
  w->nPath = static_cast<int *>(std::malloc(sizeof(int) * wall_nodes.size()));
  std::copy(wall_nodes.begin(), wall_nodes.end(), w->nPath);
  dlist_ins_next(wall->ROIstrokelist, wall->ROIstrokelist->tail, w);
  s.add_object(wall, ROIdO_type);
  s.stroke({2, 2}, {8, 2});
  PLIV_DrawnROI *roi = s.release(2);
  ASSERT_NE(roi, nullptr) << s.err;
  ASSERT_NE(roi, wall);
  for (auto [a, b] : {std::pair<std::array<double, 2>, std::array<double, 2>>{{8, 2}, {8, 8}},
                      {{8, 8}, {2, 8}},
                      {{2, 8}, {2, 3}}}) {
    s.stroke(a, b);
    ASSERT_EQ(s.release(2), roi) << s.err;
  }
  s.stroke({2, 3}, {2, 3});
  ASSERT_EQ(s.release(3), roi) << s.err;
  ASSERT_EQ(roi->Type, 1);

  const struct {
    int mode;
    size_t filled;  // 0: refused
  } cases[] = {{2, 0}, {1, 25}, {0, 10}};
  for (const auto &c : cases) {
    PLIVg_CF->ROIFillMode = c.mode;
    s.stroke({3, 5}, {3, 5});
    EXPECT_EQ(s.release(2), roi) << c.mode;
    if (c.filled == 0) {
      EXPECT_NE(s.err.find("No such mode."), std::string::npos) << s.err;
      EXPECT_EQ(roi->Type, 1);
      continue;
    }
    ASSERT_EQ(roi->Type, 2) << c.mode << ": " << s.err;
    std::vector<int> filled = path(roi, 5);
    EXPECT_EQ(filled.size(), c.filled) << c.mode;
    EXPECT_EQ(std::count(filled.begin(), filled.end(), node(5, 5)), c.mode == 1 ? 1 : 0) << c.mode;
    roi->StackPos = PLIV_UndoAction(roi->ActionStack, roi->StackPos);
    ASSERT_EQ(roi->Type, 1);
  }
  PLIVg_CF->ROIFillMode = 1;
}

// A double click on the path's first node gives no closing path: the error
// is printed and logged without a pop-up, and the path stays open.
TEST(BrushStrokes, JoinThatCannotCloseIsLogged) {
  Drawing s;
  s.stroke({2, 2}, {6, 2});
  PLIV_DrawnROI *roi = s.release(2);
  ASSERT_NE(roi, nullptr) << s.err;
  OwnLog log;
  s.stroke({2, 2}, {2, 2});
  EXPECT_EQ(s.release(3), roi);
  EXPECT_NE(s.err.find("--     Error PLIV_ProcessBrushStroke ("), std::string::npos) << s.err;
  EXPECT_NE(s.err.find("Failed to close path. Repeat new stroke.\n"), std::string::npos) << s.err;
  const PLIV_MessageData *last = log.last();
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(last->text, "Failed to close path. Repeat new stroke.");
  EXPECT_EQ(last->kind, MLK_Error);
  EXPECT_EQ(last->action, MLA_Log);
  EXPECT_EQ(roi->Type, 0);
  EXPECT_EQ(roi->ROIstrokelist->size, 1);
}

// A fast drag (a few rays far apart) is traced into adjacent nodes; two
// rays on one node give it once; a ray off the surface stops the trace.
TEST(BrushStrokes, TracingGivesAdjacentNodes) {
  Drawing s;
  s.stroke({1, 1}, {1, 1});
  for (auto p : {std::array<double, 2>{1.1, 1.05}, {6.05, 4.03}, {9.02, 9.04}}) {
    const double np[3] = {p[0], p[1], 10.0}, fp[3] = {p[0], p[1], -10.0};
    PLIV_AddToBrushStroke(&s.sv(), 0, 0, np, fp, 0);
  }
  ASSERT_TRUE(PLIV_BrushStrokeToNodeStroke(&s.sv()));
  PLIV_ROI_DATUM *d = PLIV_NodeStrokeToConnectedNodes(&s.sv());
  ASSERT_NE(d, nullptr);
  ASSERT_GE(d->N_n, 9);
  EXPECT_EQ(d->nPath[0], node(1, 1));
  EXPECT_EQ(d->nPath[d->N_n - 1], node(9, 9));
  std::set<int> seen;
  for (int k = 0; k < d->N_n; ++k) {
    EXPECT_TRUE(seen.insert(d->nPath[k]).second) << "node repeated at " << k;
    if (k) {
      const int a = d->nPath[k - 1], b = d->nPath[k];
      EXPECT_LE(std::abs(a % kSide - b % kSide), 1);
      EXPECT_LE(std::abs(a / kSide - b / kSide), 1);
    }
  }
  PLIV_FreeROIDatum(d);
  PLIV_ClearBrushStroke(&s.sv());

  s.stroke({3, 3}, {4, 3});
  const double np[3] = {40.0, 40.0, 10.0}, fp[3] = {40.0, 40.0, -10.0};
  PLIV_AddToBrushStroke(&s.sv(), 0, 0, np, fp, 0);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_BrushStrokeToNodeStroke(&s.sv()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Why are you drawing out of bounds ?"), std::string::npos);
  // The pointer left the surface: the last datum has no node, what was
  // traced before it keeps its nodes.
  EXPECT_EQ(static_cast<PLIV_BS_DATUM *>(s.sv().BS->tail->data)->SurfNode, -1);
  EXPECT_EQ(static_cast<PLIV_BS_DATUM *>(s.sv().BS->head->data)->SurfNode, node(3, 3));
  EXPECT_GE(static_cast<PLIV_BS_DATUM *>(s.sv().BS->tail->prev->data)->SurfNode, 0);
  PLIV_ClearBrushStroke(&s.sv());
}

}  // namespace
