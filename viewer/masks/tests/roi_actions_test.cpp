// The draw-ROI window's actions on a fixture sphere: strokes made, undone
// and redone, the open path joined along the surface and reopened by undo,
// finishing, saving, and the two-press delete that disarms after deleting.
#include "viewer/masks/roi_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/message_log.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/display_objects.h"
#include "viewer/viewer_startup.h"

namespace {

constexpr float kR = 50.0f;

float cosine(const PLIV_SurfaceObject *SO, int i, int j) {
  const float *p = SO->NodeList + 3 * i, *q = SO->NodeList + 3 * j;
  return (p[0] * q[0] + p[1] * q[1] + p[2] * q[2]) / (kR * kR);
}

// A node of SO whose direction makes a cosine in (lo, hi) with node a's
// and one below 0.5 with node other's (-1: none).
int node_near(const PLIV_SurfaceObject *SO, int a, float lo, float hi, int other = -1) {
  for (int i = 0; i < SO->N_Node; ++i) {
    const float c = cosine(SO, a, i);
    if (i != a && i != other && c > lo && c < hi && (other < 0 || cosine(SO, other, i) < 0.5f)) return i;
  }
  return -1;
}

// The path along the great circle from a to b.
PLIV_ROI_DATUM *stroke(const PLIV_SurfaceObject *SO, int a, int b) {
  const float centre[3] = {0, 0, 0};
  return PLIV_Surf_Plane_Intersect_ROI(SO, a, b, centre);
}

int strokes(const PLIV_DrawnROI *roi) { return roi->ROIstrokelist->size; }
int last_node(const PLIV_DrawnROI *roi) {
  const auto *d = static_cast<const PLIV_ROI_DATUM *>(roi->ROIstrokelist->tail->data);
  return d->nPath[d->N_n - 1];
}

std::vector<unsigned long> g_live;  // pending time-outs
std::vector<std::string> g_labels;   // labels given to the delete button

class DrawROI : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    SO = smoothing_test::icosphere(2, kR).release();
    ASSERT_NE(SO, nullptr);
    SO->NodeNormList = static_cast<float *>(std::malloc(sizeof(float) * 3 * SO->N_Node));
    for (int i = 0; i < 3 * SO->N_Node; ++i) SO->NodeNormList[i] = SO->NodeList[i] / kR;
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
    roi = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, "first", 3);
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, roi, ROIdO_type, PLIV_LOCAL));
    PLIV_DrawROI_SetCurrent(roi);
    g_live.clear();
    PLIV_DrawROIButtonHooks h{};
    h.add_timeout = [](unsigned long) {
      g_live.push_back(g_live.size() + 1);
      return static_cast<unsigned long>(g_live.size());
    };
    h.remove_timeout = [](unsigned long id) { g_live.at(id - 1) = 0; };
    h.set_delete_label = [](const char *label) { g_labels.push_back(label); };
    g_labels.clear();
    hooks_.set(h);
    a = 0;
    b = node_near(SO, a, 0.3f, 0.6f);
    c = node_near(SO, b, 0.3f, 0.6f, a);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
  }
  void TearDown() override {
    PLIV_DrawROI_SetCurrent(nullptr);
    PLIV_viewer_shutdown();
  }
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_DrawnROI *roi = nullptr;
  int a = 0, b = -1, c = -1;
  PLIV_DrawROIButtonHooksScope hooks_;
};

TEST_F(DrawROI, MakeUndoRedoJoinFinishAndSave) {
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, stroke(SO, a, b)));
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, stroke(SO, b, c)));
  EXPECT_EQ(strokes(roi), 2);
  EXPECT_FALSE(PLIV_DrawROI_Redo());  // the new action is the last
  ASSERT_TRUE(PLIV_DrawROI_Undo());
  EXPECT_EQ(strokes(roi), 1);
  ASSERT_TRUE(PLIV_DrawROI_Undo());
  EXPECT_EQ(strokes(roi), 0);
  EXPECT_EQ(roi->StackPos, nullptr);
  EXPECT_FALSE(PLIV_DrawROI_Undo());
  ASSERT_TRUE(PLIV_DrawROI_Redo());
  ASSERT_TRUE(PLIV_DrawROI_Redo());
  EXPECT_EQ(strokes(roi), 2);
  EXPECT_EQ(last_node(roi), c);

  // Join closes the path from c back to a along the surface.
  ASSERT_TRUE(PLIV_DrawROI_Join());
  EXPECT_EQ(roi->Type, 1);
  EXPECT_EQ(strokes(roi), 3);
  EXPECT_EQ(last_node(roi), a);
  EXPECT_FALSE(PLIV_DrawROI_Join());  // a closed path is not joined again
  ASSERT_TRUE(PLIV_DrawROI_Undo());   // undo reopens it
  EXPECT_EQ(roi->Type, 0);
  EXPECT_EQ(strokes(roi), 2);
  ASSERT_TRUE(PLIV_DrawROI_Redo());
  EXPECT_EQ(roi->Type, 1);

  ASSERT_TRUE(PLIV_DrawROI_Finish());
  EXPECT_EQ(roi->DrawStatus, 1);
  EXPECT_FALSE(PLIV_DrawROI_Finish());  // nothing for a finished ROI
  EXPECT_FALSE(PLIV_DrawROI_NewLabel("renamed"));
  EXPECT_FALSE(PLIV_DrawROI_NewLabel("again"));
  EXPECT_STREQ(roi->Label, "first");
  ASSERT_TRUE(PLIV_DrawROI_Undo());
  EXPECT_EQ(roi->DrawStatus, 0);
  EXPECT_TRUE(PLIV_DrawROI_NewLabel("renamed"));
  EXPECT_TRUE(PLIV_DrawROI_NewValue(7.6f));
  EXPECT_EQ(roi->iLabel, 7);
  ASSERT_TRUE(PLIV_DrawROI_Finish());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Nothing to Redo."), std::string::npos);
  EXPECT_NE(err.find("Nothing to Undo."), std::string::npos);
  EXPECT_NE(err.find("You can only close an open path."), std::string::npos);
  // The label refusal is reported once for the run of two.
  const std::string refusal = "New label cannot be applied.";
  EXPECT_EQ(err.find(refusal), err.rfind(refusal));

  // Saved as a 1-D ROI file: its nodes are those of the strokes.
  ornu_test::TempDir dir;
  PLIVg_CF->X->DrawROI->SaveMode = 1;
  PLIVg_CF->X->DrawROI->SaveWhat = 1;
  testing::internal::CaptureStderr();
  PLIV_DrawROI_Save(dir.file("ring").c_str());
  err = testing::internal::GetCapturedStderr();
  std::set<int> want;
  for (DListElmt *e = roi->ROIstrokelist->head; e; e = e->next) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(e->data);
    for (int i = 0; i < d->N_n; ++i) want.insert(d->nPath[i]);
  }
  const auto r = ornu_test::run_python(R"(
import sys, glob, numpy as np
f = glob.glob(sys.argv[1] + '*')
assert len(f) == 1, f
rows = np.loadtxt(f[0], comments='#', ndmin=2)
print(' '.join(str(int(n)) for n in sorted(set(rows[:, 0].astype(int)))))
print(' '.join(sorted(set(str(int(v)) for v in rows[:, 1]))))
)",
                                       {dir.file("ring")});
  ASSERT_TRUE(r.ok()) << r.err << err;
  std::string nodes;
  for (int n : want) nodes += (nodes.empty() ? "" : " ") + std::to_string(n);
  EXPECT_EQ(r.out, nodes + "\n7\n");
}

// Every save format and extent of the window writes a file that reads back
// with the ROI's nodes; "All" also holds the other ROI of the surface and
// leaves out, with a notice, an ROI without nodes, which alone saves
// nothing.
TEST_F(DrawROI, SavesInEveryFormatAndExtent) {
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, stroke(SO, a, b)));
  PLIV_DrawnROI *other = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, "other", 9);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, other, ROIdO_type, PLIV_LOCAL));
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(other, stroke(SO, b, c)));
  PLIV_DrawnROI *empty = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, "empty", 2);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, empty, ROIdO_type, PLIV_LOCAL));
  auto nodes_of = [](const PLIV_DrawnROI *r) {
    std::set<int> s;
    for (DListElmt *e = r->ROIstrokelist->head; e; e = e->next) {
      const auto *d = static_cast<const PLIV_ROI_DATUM *>(e->data);
      s.insert(d->nPath, d->nPath + d->N_n);
    }
    std::string t;
    for (int n : s) t += (t.empty() ? "" : " ") + std::to_string(n);
    return t;
  };
  // Per ROI block of the file: its label (1-D: the integer label) and its
  // sorted distinct nodes, one line each, in file order.
  const char *reader = R"py(
import sys, re
text = open(sys.argv[1]).read()
zarl = sys.argv[1].endswith('.zarl.roi')
for block in re.findall(r'# <Node_ROI\b(.*?)# </Node_ROI>', text, re.S) if zarl else \
             re.findall(r'# Node_ROI\n(.*?)# </Node_ROI>', text, re.S):
    head, body = block.split('# >', 1)
    rows = [l.split() for l in body.strip().splitlines() if l.strip()]
    if zarl:
        label = re.search(r'\bLabel\s*=\s*"([^"]*)"', head).group(1)
        nodes = set(int(n) for r in rows for n in r[3:3 + int(r[2])])
    else:
        label = sorted(set(r[1] for r in rows))[0]
        nodes = set(int(r[0]) for r in rows)
    print(label, ' '.join(str(n) for n in sorted(nodes)))
)py";
  struct Case {
    int format, extent;
    const char *name;
  };
  // Format 0: no record of the window's choices; its first ones hold.
  PLIV_X_DrawROI *choices = PLIVg_CF->X->DrawROI;
  for (const Case k : {Case{1, 1, "this.1D.roi"}, Case{1, 2, "all.1D.roi"}, Case{2, 1, "this.zarl.roi"},
                       Case{2, 2, "all.zarl.roi"}, Case{0, 2, "default.zarl.roi"}}) {
    SCOPED_TRACE(k.name);
    ornu_test::TempDir dir;
    choices->SaveMode = k.format;
    choices->SaveWhat = k.extent;
    if (k.format == 0) PLIVg_CF->X->DrawROI = nullptr;
    testing::internal::CaptureStderr();
    PLIV_DrawROI_Save(dir.file(k.name).c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    PLIVg_CF->X->DrawROI = choices;
    const auto r = ornu_test::run_python(reader, {dir.file(k.name)});
    ASSERT_TRUE(r.ok()) << r.err << err;
    const bool markup = k.format != 1;
    std::string want = std::string(markup ? "first " : "3 ") + nodes_of(roi) + "\n";
    if (k.extent == 2) {
      want += std::string(markup ? "other " : "9 ") + nodes_of(other) + "\n";
      EXPECT_NE(err.find("ROI empty has no nodes and is not saved"), std::string::npos) << err;
    }
    EXPECT_EQ(r.out, want) << err;
  }
  ornu_test::TempDir dir;
  PLIV_DrawROI_SetCurrent(empty);
  PLIVg_CF->X->DrawROI->SaveWhat = 1;
  for (int format : {1, 2}) {
    PLIVg_CF->X->DrawROI->SaveMode = format;
    testing::internal::CaptureStderr();
    PLIV_DrawROI_Save(dir.file("empty").c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No ROI with nodes to save"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(DrawROI, JoinRefusesEndsWithoutNodes) {
  PLIV_ROI_DATUM *empty = PLIV_AllocROIDatum();
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, empty));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawROI_Join());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to close path."), std::string::npos);
  EXPECT_EQ(strokes(roi), 1);
  EXPECT_EQ(roi->Type, 0);
}

// Two presses delete; the button disarms after a deletion, so that the
// press after it only arms again.  Armed on under "delete ROI", as the
// button would be without that, the third press below would have deleted
// the second ROI without being asked.
TEST_F(DrawROI, DeleteNeedsTwoPressesAndDisarmsAfterDeleting) {
  PLIV_DrawnROI *second = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, "second", 4);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, second, ROIdO_type, PLIV_LOCAL));
  auto rois = [] {
    int n = 0;
    for (int i = 0; i < PLIVg_N_DOv; ++i) n += PLIVg_DOv[i].ObjectType == ROIdO_type;
    return n;
  };
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawROI_DeletePress());  // arms
  EXPECT_TRUE(PLIV_DrawROI_DeleteArmed());
  PLIV_DrawROI_DeleteTimeout();
  EXPECT_FALSE(PLIV_DrawROI_DeleteArmed());
  EXPECT_FALSE(PLIV_DrawROI_DeletePress());  // arms again
  EXPECT_TRUE(PLIV_DrawROI_DeletePress());   // deletes
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(PLIV_DrawROI_DeleteArmed());
  EXPECT_EQ(g_live, (std::vector<unsigned long>{1, 0}));  // the pending time-out was removed
  // The window moved to the other ROI; one press only arms, the next deletes.
  ASSERT_EQ(PLIV_DrawROI_Current(), second);
  EXPECT_FALSE(PLIV_DrawROI_DeletePress());
  EXPECT_EQ(rois(), 1);
  EXPECT_TRUE(PLIV_DrawROI_DeleteArmed());
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_DrawROI_DeletePress());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(rois(), 0);
  EXPECT_EQ(g_labels, (std::vector<std::string>{"DELETE ROI", "delete ROI", "DELETE ROI", "delete ROI", "DELETE ROI",
                                                "delete ROI"}));
}

// A deletion that fails leaves the button armed, labelled "DELETE ROI",
// until the time-out.
TEST_F(DrawROI, AFailedDeletionStaysArmedUntilTheTimeOut) {
  PLIV_DrawnROI *loose = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, "loose", 5);  // not in the object list
  PLIV_DrawROI_SetCurrent(loose);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawROI_DeletePress());
  EXPECT_FALSE(PLIV_DrawROI_DeletePress());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to delete ROI"), std::string::npos) << err;
  EXPECT_TRUE(PLIV_DrawROI_DeleteArmed());
  EXPECT_EQ(g_labels, (std::vector<std::string>{"DELETE ROI"}));
  EXPECT_EQ(g_live, (std::vector<unsigned long>{1}));  // its time-out still pending
  PLIV_DrawROI_DeleteTimeout();
  EXPECT_FALSE(PLIV_DrawROI_DeleteArmed());
  EXPECT_EQ(g_labels.back(), "delete ROI");
  PLIV_DrawROI_SetCurrent(roi);
  PLIV_freeDrawnROI(loose);
}

}  // namespace

namespace {

PLIV_SurfaceViewer *g_source = nullptr;
PLIV_EngineStep g_step = PLIV_ENGINE_NEXT;
PLIV_EngineStep open_window(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  g_source = sv;
  return g_step;
}

}  // namespace

// The drawing window opens through the engine, from the first viewer when
// none is named; a failed engine is logged as an error with pop-up.
TEST_F(DrawROI, OpeningTheWindowGoesThroughTheEngine) {
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(2);
  PLIVg_N_SVv = 2;
  PLIV_EngineHandlersScope engine;
  engine.edit([](PLIV_EngineHandlers &h) { h.by_code[SE_OpenDrawROI] = open_window; });
  DList *log = PLIV_CreateMessageList(), *saved_log = PLIV_message_log();
  PLIV_set_message_log(log);
  struct Case {
    PLIV_SurfaceViewer *sv, *source;
    PLIV_EngineStep step;
    bool opened;
  } const cases[] = {{nullptr, &PLIVg_SVv[0], PLIV_ENGINE_NEXT, true},
                     {&PLIVg_SVv[1], &PLIVg_SVv[1], PLIV_ENGINE_NEXT, true},
                     {&PLIVg_SVv[1], &PLIVg_SVv[1], PLIV_ENGINE_STOP, false}};
  for (const Case &c : cases) {
    g_source = nullptr;
    g_step = c.step;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_OpenDrawROIController(c.sv), c.opened);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_source, c.source);
    EXPECT_EQ(err.find("Failed to open DrawROI") != std::string::npos, !c.opened) << err;
  }
  ASSERT_NE(log->tail, nullptr);
  const auto *last = static_cast<const PLIV_MessageData *>(log->tail->data);
  EXPECT_STREQ(last->text, "Failed to open DrawROI");
  EXPECT_EQ(last->kind, MLK_Error);
  EXPECT_EQ(last->action, MLA_PopUp);
  PLIV_set_message_log(saved_log);
  dlist_destroy(log);
  std::free(log);
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
}

namespace {

std::vector<std::pair<int, int>> g_redisplays;  // command code and source of each redisplay run
PLIV_EngineStep note_redisplay(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  g_redisplays.emplace_back(ED->CommandCode, ED->Src);
  return PLIV_ENGINE_NEXT;
}

}  // namespace

// Each drawing action runs its own redisplay of the visible viewers, from
// the viewer's code or from its widgets as the action is started.
TEST_F(DrawROI, EachActionRunsItsOwnRedisplay) {
  PLIV_EngineHandlersScope engine;
  engine.edit([](PLIV_EngineHandlers &h) {
    h.by_code[SE_Redisplay_AllVisible] = note_redisplay;
    h.by_code[SE_RedisplayNow_AllVisible] = note_redisplay;
  });
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, stroke(SO, a, b)));
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, stroke(SO, b, c)));
  roi->ColorByLabel = 1;
  PLIV_DrawnROI *second = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, "second", 4);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, second, ROIdO_type, PLIV_LOCAL));
  const struct {
    const char *what;
    bool (*act)();
    int code, source;
  } cases[] = {
      {"value", [] { return PLIV_DrawROI_NewValue(6.0f); }, SE_Redisplay_AllVisible, SES_PlivWidget},
      {"undo", PLIV_DrawROI_Undo, SE_Redisplay_AllVisible, SES_Pliv},
      {"redo", PLIV_DrawROI_Redo, SE_Redisplay_AllVisible, SES_Pliv},
      {"join", PLIV_DrawROI_Join, SE_RedisplayNow_AllVisible, SES_PlivWidget},
      {"finish", PLIV_DrawROI_Finish, SE_Redisplay_AllVisible, SES_PlivWidget},
      {"delete", [] { return !PLIV_DrawROI_DeletePress() && PLIV_DrawROI_DeletePress(); }, SE_Redisplay_AllVisible,
       SES_Pliv},
  };
  for (const auto &k : cases) {
    g_redisplays.clear();
    testing::internal::CaptureStderr();
    const bool done = k.act();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done) << k.what << "\n" << err;
    EXPECT_EQ(g_redisplays, (std::vector<std::pair<int, int>>{{k.code, k.source}})) << k.what << "\n" << err;
  }
}
