// A pick in one viewer while another of the open viewers turns by momentum
// is refused: the refusal names that viewer in the message log (to pop up)
// and is not printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "surface/log/message_log.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/input/event_recording.h"
#include "viewer/input/input_events.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/view_states.h"

namespace {

// Sends one button-3 motion to the first viewer while the second has its momentum flag set, then
// looks for the refusal in two places: captured stderr must not mention momentum, and the message
// log must hold the full text exactly once. The log is a fresh list swapped in for the process's
// own, so earlier messages cannot affect the count.
TEST(MomentumGuard, APickWhileAnotherViewerTurnsIsLoggedOnly) {
  PLIV_CommonFields *saved_cf = PLIVg_CF;
  PLIV_SurfaceViewer *saved_svv = PLIVg_SVv;
  const int saved_n = PLIVg_N_SVv;
  DList *saved_log = PLIV_message_log();
  testing::internal::CaptureStderr();
  PLIVg_CF = PLIV_Create_CommonFields();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(2);
  (void)testing::internal::GetCapturedStderr();
  PLIVg_N_SVv = 2;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PLIV_New_ViewState(&PLIVg_SVv[i]));
    PLIVg_SVv[i].iState = 0;
    PLIVg_SVv[i].Open = 1;
  }
  PLIV_SurfaceViewer &b = PLIVg_SVv[1];
  // Set on the view state that StdView selects, and on the second viewer only: the first viewer,
  // which gets the event, is not the one turning.
  b.GVS[b.StdView].ApplyMomentum = 1;
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  PLIV_ResetPointerState();

  PLIV_InputEvent e{};
  e.type = PLIV_MotionEvent;  // a button-3 sweep
  e.state = PLIV_Button3Mask;
  e.x = e.y = 50;
  e.time = 1000;
  PLIVg_CF->LastEvent = PLIV_RecordEvent(&e, PLIVg_CF->LastEvent);
  testing::internal::CaptureStderr();
  PLIV_PointerEvent(&PLIVg_SVv[0], &e);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("momentum"), std::string::npos) << err;
  // The viewer at index 1 is named by the letter B. The whole text is compared, line breaks
  // included.
  const std::string want = "You cannot select or draw while viewers\n(like viewer B) are in momentum mode.\n";
  int logged = 0;
  for (DListElmt *el = log->head; el != nullptr; el = el->next) {
    const auto *m = static_cast<const PLIV_MessageData *>(el->data);
    // Other messages may share the log; they are passed over, not counted as failures.
    if (want == m->text) {
      ++logged;
      EXPECT_EQ(m->kind, MLK_Error);
      EXPECT_EQ(m->action, MLA_PopUp);
      EXPECT_STREQ(m->source, "PLIV_input");
    }
  }
  EXPECT_EQ(logged, 1);

  // The saved log goes back before the test's list is destroyed, so the global does not point at
  // freed memory. The list header is freed separately, after its elements.
  PLIV_set_message_log(saved_log);
  dlist_destroy(log);
  std::free(log);
  PLIV_ResetPointerState();
  std::free(PLIVg_CF->LastEvent);
  PLIVg_CF->LastEvent = nullptr;
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 2);
  PLIV_Free_CommonFields(PLIVg_CF);
  PLIVg_CF = saved_cf;
  PLIVg_SVv = saved_svv;
  PLIVg_N_SVv = saved_n;
}

}  // namespace
