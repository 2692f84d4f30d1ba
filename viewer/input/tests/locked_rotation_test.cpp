// A rotation drag in a viewer whose view is locked turns the other locked
// viewers with it; the engine redraws them, this viewer last.  A double
// click of button 1 turns each standard view back to its home rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/log/engine_command_codes.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/engine/engine.h"
#include "viewer/input/event_recording.h"
#include "viewer/input/input_events.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/view_states.h"

namespace {

// Two tests send hand-built button and motion events through PLIV_PointerEvent and check the view
// quaternions that result. Each test puts its own common fields and viewer array into the process
// globals, hooks record in for SE_RedisplayNow, and restores the globals at its end. Events are
// first passed to PLIV_RecordEvent, whose result becomes LastEvent, and then dispatched. This list
// holds the viewers whose redraw was asked for, in order; the lock test clears it before its drag
// and compares it afterwards.
std::vector<PLIV_SurfaceViewer *> g_redrawn;

// Notes the viewer instead of drawing it; PLIV_ENGINE_NEXT lets the engine go on to its next
// command.
PLIV_EngineStep record(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  g_redrawn.push_back(sv);
  return PLIV_ENGINE_NEXT;
}

TEST(LockedRotation, TheLockedViewersTurnTogetherAndTheEngineRedrawsThem) {
  PLIV_CommonFields *saved_cf = PLIVg_CF;
  PLIV_SurfaceViewer *saved_svv = PLIVg_SVv;
  const int saved_n = PLIVg_N_SVv;
  testing::internal::CaptureStderr();
  PLIVg_CF = PLIV_Create_CommonFields();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(3);
  (void)testing::internal::GetCapturedStderr();
  PLIVg_N_SVv = 3;
  // The sizes are the allocator's (a 300 by 300 drawing area).
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(PLIV_New_ViewState(&PLIVg_SVv[i]));
    PLIVg_SVv[i].iState = 0;
    // All three viewers are open, so the lock flag is what sets viewer 2 apart from viewer 1.
    PLIVg_SVv[i].Open = 1;
  }
  PLIVg_CF->ViewPointLocked[0] = PLIVg_CF->ViewPointLocked[1] = 1;
  PLIVg_CF->ViewPointLocked[2] = 0;
  PLIV_EngineHandlersScope handlers;
  handlers.set(&PLIV_EngineHandlers::by_code, SE_RedisplayNow, record);
  g_redrawn.clear();
  // Pointer state belongs to the process, not to a viewer, so it is cleared before the first event
  // and again after the last; a press left over from another test could otherwise change how these
  // events are read.
  PLIV_ResetPointerState();

  PLIV_SurfaceViewer *a = &PLIVg_SVv[0];
  float before[4];
  // Copied by value, as the drag overwrites currentQuat in place. Viewer 2 is later compared with
  // this copy too, which relies on fresh view states starting at the same rotation.
  for (int k = 0; k < 4; ++k) before[k] = a->GVS[a->StdView].currentQuat[k];
  PLIV_InputEvent e{};
  e.type = PLIV_ButtonPressEvent;
  e.button = 1;
  e.x = 100;
  e.y = 100;
  e.time = 1000;
  PLIVg_CF->LastEvent = PLIV_RecordEvent(&e, PLIVg_CF->LastEvent);
  PLIV_PointerEvent(a, &e);
  e.type = PLIV_MotionEvent;
  e.state = PLIV_Button1Mask;
  // The pointer goes from (100, 100) to (130, 90) in 100 ms with button 1 held, well inside the
  // 300 by 300 area.
  e.x = 130;
  e.y = 90;
  e.time = 1100;
  PLIVg_CF->LastEvent = PLIV_RecordEvent(&e, PLIVg_CF->LastEvent);
  testing::internal::CaptureStderr();  // no objects, so no best view: said for each viewer
  PLIV_PointerEvent(a, &e);
  (void)testing::internal::GetCapturedStderr();

  const PLIV_GeomViewStruct &ga = a->GVS[a->StdView], &gb = PLIVg_SVv[1].GVS[PLIVg_SVv[1].StdView],
                            &gc = PLIVg_SVv[2].GVS[PLIVg_SVv[2].StdView];
  for (int k = 0; k < 4; ++k) EXPECT_EQ(gb.currentQuat[k], ga.currentQuat[k]) << k;
  // The locked viewer also takes over the drag's latest x, 130, and not only the rotation.
  EXPECT_EQ(gb.spinBeginX, 130.0f);
  // Without this check the equality above would also hold if the drag had turned nothing.
  bool turned = false;
  for (int k = 0; k < 4; ++k) {
    turned = turned || ga.currentQuat[k] != before[k];
    EXPECT_EQ(gc.currentQuat[k], before[k]) << k;  // not locked
  }
  EXPECT_TRUE(turned);
  // Exactly two redraws: locked viewer 1 first, then the dragged viewer. A repeated redraw, or one
  // of viewer 2, fails here.
  EXPECT_EQ(g_redrawn, (std::vector<PLIV_SurfaceViewer *>{&PLIVg_SVv[1], a}));

  PLIV_ResetPointerState();
  std::free(PLIVg_CF->LastEvent);
  PLIVg_CF->LastEvent = nullptr;
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 3);
  PLIV_Free_CommonFields(PLIVg_CF);
  PLIVg_CF = saved_cf;
  PLIVg_SVv = saved_svv;
  PLIVg_N_SVv = saved_n;
}

// A press, and its release 5 ms later, of button 1 at time t.
void click_button_1(PLIV_SurfaceViewer *sv, int64_t t) {
  PLIV_InputEvent e{};
  e.button = 1;
  e.x = e.y = 100;
  // For t = 15000 the press is at 15000 and the release at 15005. The state mask tells which
  // buttons were down before the event, so it is empty for the press and holds button 1 for the
  // release.
  for (const int type : {PLIV_ButtonPressEvent, PLIV_ButtonReleaseEvent}) {
    e.type = type;
    e.time = type == PLIV_ButtonPressEvent ? t : t + 5;
    e.state = type == PLIV_ButtonPressEvent ? 0u : static_cast<unsigned>(PLIV_Button1Mask);
    PLIVg_CF->LastEvent = PLIV_RecordEvent(&e, PLIVg_CF->LastEvent);
    PLIV_PointerEvent(sv, &e);
  }
}

TEST(LockedRotation, ADoubleClickTurnsEachStandardViewToItsHome) {
  PLIV_CommonFields *saved_cf = PLIVg_CF;
  PLIV_SurfaceViewer *saved_svv = PLIVg_SVv;
  const int saved_n = PLIVg_N_SVv;
  testing::internal::CaptureStderr();
  PLIVg_CF = PLIV_Create_CommonFields();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
  (void)testing::internal::GetCapturedStderr();
  PLIVg_N_SVv = 1;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  ASSERT_TRUE(PLIV_New_ViewState(sv));
  sv->iState = 0;
  PLIV_EngineHandlersScope handlers;
  handlers.set(&PLIV_EngineHandlers::by_code, SE_RedisplayNow, record);
  PLIV_ResetPointerState();
  // The last quaternion element is the cosine of half the angle. For a half turn about x that is
  // cos(pi/2), which in float is a tiny nonzero number, not exactly 0.
  const float half_turn_w = std::cos(3.1415927f / 2.0f);
  struct Case {
    int view;
    float home[4];
  } cases[] = {{0, {0, 0, 0, 1}},
               {1, {1, 0, 0, half_turn_w}},
               {2, {0.252199f, -0.129341f, -0.016295f, 0.958854f}},
               {3, {0, 0, 0, 1}}};
  int64_t t = 10000;
  testing::internal::CaptureStderr();  // no objects, so no best view
  for (const Case &c : cases) {
    SCOPED_TRACE("standard view " + std::to_string(c.view));
    sv->StdView = c.view;
    float *q = sv->GVS[sv->StdView].currentQuat;
    const float turned[4] = {0.0f, 0.6f, 0.0f, 0.8f};
    // The first click comes 4.9 s after the previous case's second one (15100, then 20000), so
    // clicks of different cases do not pair up.
    click_button_1(sv, t += 5000);
    // Written between the two clicks, so the second one must bring the view home. The values have
    // unit length (0.36 + 0.64 = 1) and match no home rotation; q points into the view itself, so
    // the check below reads what the click left there.
    std::copy(turned, turned + 4, q);
    click_button_1(sv, t + 100);
    EXPECT_TRUE(PLIV_LastPressWasDoubleClick());
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(q[k], c.home[k], 1e-6) << k;
  }
  (void)testing::internal::GetCapturedStderr();

  PLIV_ResetPointerState();
  std::free(PLIVg_CF->LastEvent);
  PLIVg_CF->LastEvent = nullptr;
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 1);
  PLIV_Free_CommonFields(PLIVg_CF);
  PLIVg_CF = saved_cf;
  PLIVg_SVv = saved_svv;
  PLIVg_N_SVv = saved_n;
}

}  // namespace
