// The message log keeps the newest 100 entries with their own copies of the
// texts, and runs the update hook once per logged report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/message_log.h"
#include "surface/report.h"

namespace {

// count_update raises this through PLIV_update_log_hook; a test sets it to 0 before it counts,
// because it is shared by the whole program.
int update_calls = 0;
bool count_update() {
  ++update_calls;
  return true;
}

TEST(MessageLog, KeepsTheNewestHundredWithTheirOwnCopies) {
  DList *log = PLIV_CreateMessageList();
  ASSERT_NE(log, nullptr);
  // One more report than the log holds: numbers 0 to 100 go in and number 0 drops out, so the head
  // is "message 1" and the tail "message 100".
  for (int i = 0; i < 101; ++i) {
    std::string text = "message " + std::to_string(i);
    char source[32];
    std::snprintf(source, sizeof source, "routine%d", i);
    ASSERT_TRUE(PLIV_RegisterMessage(log, text.c_str(), source, MLK_Notice, 0));
    // Covers all eight characters of "routine1", so a log that had kept the pointer would not give
    // that name back below.
    std::memset(source, 'x', 8);  // the log keeps its own copy
  }
  ASSERT_EQ(log->size, 100);
  auto *oldest = static_cast<PLIV_MessageData *>(log->head->data);
  auto *newest = static_cast<PLIV_MessageData *>(log->tail->data);
  EXPECT_STREQ(oldest->text, "message 1");
  EXPECT_STREQ(oldest->source, "routine1");
  EXPECT_STREQ(newest->text, "message 100");
  dlist_destroy(log);
  std::free(log);
}

TEST(MessageLog, NullLogWarnsAndSucceeds) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_RegisterMessage(nullptr, "t", "s", MLK_Error, MLA_Log));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning PLIV_RegisterMessage: list has not been initialized.\nNothing done.\n");
}

TEST(MessageLog, ReportPrintsTheHeadAndRunsTheUpdateOncePerLoggedReport) {
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  PLIV_update_log_hook = count_update;
  update_calls = 0;
  static const char FuncName[] = "PLIV_test_routine";
  testing::internal::CaptureStderr();
  PLIV_SL_Err("node %d is out of range", 7);
  // Action 0 stores the entry and prints it without running the hook, so the log ends with two
  // entries but one update call.
  PLIV_report(MLK_Warning, 0, FuncName, "mesh.cpp", 12, "stored only");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_test_routine (message_log_test.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find("node 7 is out of range\n"), std::string::npos);
  EXPECT_NE(err.find("oo     Warning PLIV_test_routine (mesh.cpp:12):\nstored only\n"), std::string::npos);
  EXPECT_EQ(update_calls, 1);
  EXPECT_EQ(log->size, 2);
  // The hook and the current log are global, so both are cleared before the list is freed; a later
  // report would otherwise reach freed memory.
  PLIV_update_log_hook = nullptr;
  PLIV_set_message_log(nullptr);
  dlist_destroy(log);
  std::free(log);
}

}  // namespace
