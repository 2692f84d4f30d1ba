// Start-up of the viewer layer's state and the hooks the lower layers use.

#include <gtest/gtest.h>

#include "runtime/pliv_basics.h"
#include "runtime/trace.h"
#include "surface/message_log.h"
#include "viewer/viewer.h"

namespace {

TEST(ViewerStartup, CreatesStateInstallsHooksAndTearsDown) {
  ASSERT_EQ(PLIVg_CF, nullptr);
  ASSERT_TRUE(PLIV_viewer_startup());
  ASSERT_NE(PLIVg_CF, nullptr);
  EXPECT_EQ(PLIV_message_log(), PLIVg_CF->MessageList);
  ASSERT_NE(PLIVg_DOv, nullptr);
  EXPECT_EQ(PLIVg_N_DOv, 0);
  PLIV_CommonFields *first = PLIVg_CF;
  ASSERT_TRUE(PLIV_viewer_startup());  // a second call keeps what exists
  EXPECT_EQ(PLIVg_CF, first);

  // reports of the surface layer land in the record's log
  const int before = PLIVg_CF->MessageList->size;
  EXPECT_TRUE(PLIV_RegisterMessage(PLIV_message_log(), "hello", "test", MLK_Notice, MLA_Log));
  EXPECT_EQ(PLIVg_CF->MessageList->size, before + 1);

  // a trace option reaches the I/O-notify flag of the record
  const int dbg = DBG_trace;
  char prog[] = "prog", opt[] = "-trace";
  char *argv[] = {prog, opt};
  testing::internal::CaptureStderr();
  PLIV_ParseInput_basics(argv, 2);
  (void)testing::internal::GetCapturedStderr();
  DBG_trace = dbg;
  EXPECT_TRUE(PLIVg_CF->InOut_Notify);

  PLIV_viewer_shutdown();
  EXPECT_EQ(PLIVg_CF, nullptr);
  EXPECT_EQ(PLIVg_DOv, nullptr);
  EXPECT_EQ(PLIV_message_log(), nullptr);
}

}  // namespace
