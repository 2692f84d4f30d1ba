// The undo and redo history of a drawn ROI, walked as a table of cases:
// each case is a list of steps (push of an ROI change, undo, redo) with the
// ROI's type, stroke count, position and message after each.
#include "viewer/rois/roi_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/input/tests/scene.h"

namespace {

PLIV_ROI_DATUM *datum(int type, std::vector<int> nodes) {
  PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
  d->Type = type;
  d->N_n = static_cast<int>(nodes.size());
  d->nPath = static_cast<int *>(calloc(nodes.size() + 1, sizeof(int)));
  for (size_t i = 0; i < nodes.size(); ++i) d->nPath[i] = nodes[i];
  return d;
}

// Position as its index in the stack, -1 for none.
int index_of(const DList *stack, const DListElmt *pos) {
  int i = 0;
  for (const DListElmt *e = stack->head; e; e = e->next, ++i)
    if (e == pos) return i;
  return -1;
}

struct Step {
  char op;            // 'a' append, 'j' join, 'f' fill, 'F' finish, 'u' undo, 'r' redo
  int type;           // ROI Type after the step
  int strokes;        // entries of the stroke list
  int pos;            // index of the position in the stack, -1 none
  int stack;          // entries of the stack
  const char *msg;    // part of what is printed, "" for nothing asked
};

struct Case {
  const char *name;
  std::vector<Step> steps;
};

// Runs one step the way the draw-ROI window and the stroke driver do:
// pushes store the returned position, an undo that returns the same
// element leaves no position.
void run(PLIV_DrawnROI *roi, char op) {
  if (op == 'u') {
    DListElmt *p = PLIV_UndoAction(roi->ActionStack, roi->StackPos);
    if (p == roi->StackPos) p = nullptr;
    if (p != nullptr || roi->StackPos != nullptr) roi->StackPos = p;
    return;
  }
  if (op == 'r') {
    DListElmt *p = PLIV_RedoAction(roi->ActionStack, roi->StackPos);
    if (p) roi->StackPos = p;
    return;
  }
  PLIV_ActionRoutine fn = PLIV_AddToTailROIDatum;
  PLIV_ROI_DATUM *d = nullptr;
  switch (op) {
    case 'a': d = datum(4, {1, 2, 3}); break;
    case 'j': d = datum(4, {3, 4, 1}), fn = PLIV_AddToTailJunctionROIDatum; break;
    case 'f': d = datum(1, {5, 6}), fn = PLIV_AddFillROIDatum; break;
    case 'F': fn = PLIV_FinishedROI; break;
  }
  if (d) d->action = op == 'a' ? 1 : op == 'j' ? 3 : 4;
  PLIV_ROI_ACTION_DATA *ad = PLIV_NewROIActionData(d, roi);
  DListElmt *p = PLIV_PushActionStack(roi->ActionStack, roi->StackPos, fn, ad, PLIV_DestroyROIActionData);
  if (p)
    roi->StackPos = p;
  else
    PLIV_DestroyROIActionData(ad);  // a refused push leaves the data with the caller
}

TEST(RoiActionStack, UndoAndRedoWalkTheStack) {
  const std::vector<Case> cases = {
      {"append, join, fill; undo each; redo each",
       {{'a', 0, 1, 0, 1, ""}, {'j', 1, 2, 1, 2, ""}, {'f', 2, 3, 2, 3, ""},
        {'u', 1, 2, 1, 3, ""}, {'u', 0, 1, 0, 3, ""}, {'u', 0, 0, -1, 3, ""},
        {'r', 0, 1, 0, 3, ""}, {'r', 1, 2, 1, 3, ""}, {'r', 2, 3, 2, 3, ""},
        {'r', 2, 3, 2, 3, "At top of stack, nothing to do."}}},
      {"undo at the bottom", {{'a', 0, 1, 0, 1, ""}, {'u', 0, 0, -1, 1, ""},
                              {'u', 0, 0, -1, 1, "At bottom of stack."}}},
      {"a push after an undo drops the undone action",
       {{'a', 0, 1, 0, 1, ""}, {'a', 0, 2, 1, 2, ""}, {'u', 0, 1, 0, 2, ""},
        {'j', 1, 2, 1, 2, ""}, {'r', 1, 2, 1, 2, "At top of stack"}}},
      {"a second fill stays filled when undone",
       {{'a', 0, 1, 0, 1, ""}, {'j', 1, 2, 1, 2, ""}, {'f', 2, 3, 2, 3, ""},
        {'f', 2, 4, 3, 4, ""}, {'u', 2, 3, 2, 4, ""}, {'u', 1, 2, 1, 4, ""}}},
      {"closing a closed path is refused",
       {{'a', 0, 1, 0, 1, ""}, {'j', 1, 2, 1, 2, ""},
        {'j', 1, 2, 1, 2, "Trying to close a closed path!"}}},
      {"finish without parent surface, then undo",
       {{'a', 0, 1, 0, 1, ""}, {'F', 0, 1, 1, 2, "No contour will"}, {'u', 0, 1, 0, 2, ""}}},
  };
  input_test::Scene scene;  // an empty object vector: no parent surface
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI("no_such_surface", 0, 0, "r", 1);
    (void)testing::internal::GetCapturedStderr();
    ASSERT_NE(roi, nullptr);
    int k = 0;
    for (const auto &s : c.steps) {
      SCOPED_TRACE("step " + std::to_string(k++) + " '" + s.op + "'");
      testing::internal::CaptureStderr();
      run(roi, s.op);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(roi->Type, s.type);
      EXPECT_EQ(roi->ROIstrokelist->size, s.strokes);
      EXPECT_EQ(index_of(roi->ActionStack, roi->StackPos), s.pos);
      EXPECT_EQ(roi->ActionStack->size, s.stack);
      if (*s.msg) {
        EXPECT_NE(err.find(s.msg), std::string::npos) << err;
      }
      if (s.op == 'F') {
        EXPECT_EQ(roi->DrawStatus, 1);
      }
    }
    // Undone actions are released with the ROI (leak checks see them).
    PLIV_freeDrawnROI(roi);
  }
}

// A push discards the undone actions through their own release routine;
// a failed action is not pushed and its data stay with the caller.
TEST(RoiActionStack, PushReleasesUndoneActionsAndRefusesFailures) {
  static int released = 0;
  static int result = SAR_Succeed;
  auto act = [](void *, int) { return result; };
  auto rel = [](void *d) { ++released, free(d); };
  DList *stack = PLIV_CreateActionStack();
  DListElmt *pos = nullptr;
  for (int i = 0; i < 3; ++i) pos = PLIV_PushActionStack(stack, pos, act, malloc(4), rel);
  testing::internal::CaptureStderr();
  pos = PLIV_UndoAction(stack, PLIV_UndoAction(stack, pos));
  EXPECT_EQ(index_of(stack, pos), 0);
  pos = PLIV_PushActionStack(stack, pos, act, malloc(4), rel);
  EXPECT_EQ(released, 2);
  EXPECT_EQ(stack->size, 2);
  for (int r : {static_cast<int>(SAR_Fail), 7}) {
    result = r;
    void *mine = malloc(4);
    EXPECT_EQ(PLIV_PushActionStack(stack, pos, act, mine, rel), nullptr);
    free(mine);
    EXPECT_EQ(PLIV_UndoAction(stack, pos), nullptr);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Action failed."), std::string::npos);
  EXPECT_NE(err.find("Action result not understood."), std::string::npos);
  EXPECT_EQ(stack->size, 2);
  result = SAR_Succeed;
  // No position on a non-empty stack: redo does the first element.
  EXPECT_EQ(PLIV_RedoAction(stack, nullptr), stack->head);
  PLIV_DestroyActionStack(stack);
}

// Finishing an ROI on a loaded surface computes its contour; undoing the
// finish clears it and puts the ROI back in creation.
TEST(RoiActionStack, FinishComputesAndUndoClearsTheContour) {
  input_test::Scene s;
  s.sphere(10.0f, 4);
  PLIV_SurfaceObject *SO = s.surfaces[0];
  testing::internal::CaptureStderr();
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, "r", 1);
  (void)testing::internal::GetCapturedStderr();
  // A fill of node 0 and its first neighbours.
  std::vector<int> patch{0};
  for (int i = 0; i < SO->FN->N_Neighb[0]; ++i) patch.push_back(SO->FN->FirstNeighb[0][i]);
  PLIV_ROI_ACTION_DATA *fill = PLIV_NewROIActionData(datum(1, patch), roi);
  roi->StackPos = PLIV_PushActionStack(roi->ActionStack, roi->StackPos, PLIV_AddFillROIDatum, fill,
                                       PLIV_DestroyROIActionData);
  PLIV_ROI_ACTION_DATA *fin = PLIV_NewROIActionData(nullptr, roi);
  roi->StackPos = PLIV_PushActionStack(roi->ActionStack, roi->StackPos, PLIV_FinishedROI, fin,
                                       PLIV_DestroyROIActionData);
  ASSERT_NE(roi->StackPos, nullptr);
  EXPECT_EQ(roi->DrawStatus, 1);
  ASSERT_NE(roi->CE, nullptr);
  EXPECT_EQ(roi->N_CE, SO->FN->N_Neighb[0]);  // the ring around node 0
  roi->StackPos = PLIV_UndoAction(roi->ActionStack, roi->StackPos);
  EXPECT_EQ(roi->DrawStatus, 0);
  EXPECT_EQ(roi->CE, nullptr);
  EXPECT_EQ(roi->N_CE, -1);
  PLIV_freeDrawnROI(roi);
}

}  // namespace
