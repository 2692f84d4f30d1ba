// The message log keeps the newest 100 entries with their own copies of the
// texts, runs the viewer command engine once per logged report or pop-up,
// and builds the log window's text.
#include "surface/log/message_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/log/report.h"
#include "surface/tests/upcall_scope.h"

namespace {

// Stands in for the viewer's engine: counts its runs, checks that each
// list is the one "UpdateLog" command from the library itself, and
// consumes the list as the engine does.
int engine_runs = 0;
bool counting_engine(DList **list) {
  ++engine_runs;
  EXPECT_NE(*list, nullptr);
  // A failed EXPECT does not stop the function, so this return keeps the lines below from reading
  // through a null list.
  if (*list == nullptr) return false;
  EXPECT_EQ((*list)->size, 1);
  EXPECT_EQ(PLIV_GetListNextCommand(*list), SE_UpdateLog);
  auto *ed = static_cast<EngineData *>((*list)->head->data);
  EXPECT_EQ(ed->Src, SES_Pliv);
  EXPECT_EQ(ed->Srcp, nullptr);
  return PLIV_run_engine_without_viewer(list);
}

// Installs the counting engine and starts each test with an empty log and a count of zero. The log
// is not made the common one here; a test that goes through PLIV_report does that itself.
struct HookedLog : testing::Test {
  PLIV_UpcallScope upcalls;
  DList *log = nullptr;
  void SetUp() override {
    log = PLIV_CreateMessageList();
    ASSERT_NE(log, nullptr);
    upcalls.set(&PLIV_LogUpcalls::engine, counting_engine);
    engine_runs = 0;
  }
  void TearDown() override {
    // The common log is cleared before the list is destroyed, so that no later report can reach
    // freed memory.
    PLIV_set_message_log(nullptr);
    // The environment belongs to the whole process, so the setting is removed to give the next
    // test the default.
    unsetenv("PLIV_SHOWPOPUPS");
    PLIV_EmptyDestroyList(log);
  }
};

TEST(MessageLog, KeepsTheNewestHundredWithTheirOwnCopies) {
  DList *log = PLIV_CreateMessageList();
  ASSERT_NE(log, nullptr);
  // 101 messages are one more than the log holds: storing the last drops "message 0", and "message
  // 1" becomes the head.
  for (int i = 0; i < 101; ++i) {
    std::string text = "message " + std::to_string(i);
    char source[32];
    std::snprintf(source, sizeof source, "routine%d", i);
    ASSERT_TRUE(PLIV_RegisterMessage(log, text.c_str(), source, MLK_Notice, 0));
    // Overwrites the name just after the call. The text string also ends with each pass, so the
    // entries checked below can only be right if both were copied.
    std::memset(source, 'x', 8);  // the log keeps its own copy
  }
  ASSERT_EQ(log->size, 100);
  auto *oldest = static_cast<PLIV_MessageData *>(log->head->data);
  auto *newest = static_cast<PLIV_MessageData *>(log->tail->data);
  EXPECT_STREQ(oldest->text, "message 1");
  EXPECT_STREQ(oldest->source, "routine1");
  EXPECT_STREQ(newest->text, "message 100");
  PLIV_EmptyDestroyList(log);
}

TEST(MessageLog, NullLogWarnsAndSucceeds) {
  testing::internal::CaptureStderr();
  // A missing log is not a failure: the call warns, stores nothing and returns true.
  EXPECT_TRUE(PLIV_RegisterMessage(nullptr, "t", "s", MLK_Error, MLA_Log));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning PLIV_RegisterMessage: list has not been initialized.\nNothing done.\n");
}

TEST_F(HookedLog, ReportPrintsTheHeadAndRunsTheEngineOncePerLoggedReport) {
  PLIV_set_message_log(log);
  // The report macros pass on a variable of exactly this name, so it must be in scope where they
  // are used.
  static const char FuncName[] = "PLIV_test_routine";
  testing::internal::CaptureStderr();
  PLIV_SL_Err("node %d is out of range", 7);
  // Action 0 stores the entry without running the engine, which is why two reports give two
  // entries but one run.
  PLIV_report(MLK_Warning, 0, FuncName, "mesh.cpp", 12, "stored only");
  const std::string err = testing::internal::GetCapturedStderr();
  // The search stops at the colon because the line number of the macro call changes whenever the
  // file is edited.
  EXPECT_NE(err.find("--     Error PLIV_test_routine (message_log_test.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find("node 7 is out of range\n"), std::string::npos);
  EXPECT_NE(err.find("oo     Warning PLIV_test_routine (mesh.cpp:12):\nstored only\n"), std::string::npos);
  EXPECT_EQ(engine_runs, 1);
  EXPECT_EQ(log->size, 2);
}

int popups = 0;
void count_popup(PLIV_MessageData *entry) {
  ++popups;
  EXPECT_EQ(entry->action, MLA_PopUp);
}

TEST_F(HookedLog, EngineRunsForLogAndPopUpAndPopUpsNeedTheSetting) {
  upcalls.set(&PLIV_LogUpcalls::popup_message, count_popup);
  popups = 0;
  EXPECT_TRUE(PLIV_RegisterMessage(log, "stored", "r", MLK_Error, 0));
  EXPECT_EQ(engine_runs, 0);
  EXPECT_TRUE(PLIV_RegisterMessage(log, "logged", "r", MLK_Text, MLA_Log));
  EXPECT_EQ(engine_runs, 1);
  // A pop-up request runs the engine like a logged one, even when the pop-up itself is not shown.
  EXPECT_TRUE(PLIV_RegisterMessage(log, "asked", "r", MLK_Warning, MLA_PopUp));  // default "NO"
  EXPECT_EQ(engine_runs, 2);
  EXPECT_EQ(popups, 0);
  // An empty value counts as no, and so does the single letter in either case of the word.
  for (const char *no : {"no", "", "N"}) {
    setenv("PLIV_SHOWPOPUPS", no, 1);
    PLIV_RegisterMessage(log, "asked", "r", MLK_Notice, MLA_PopUp);
  }
  EXPECT_EQ(popups, 0);
  for (const char *yes : {"Yes", "y"}) {
    setenv("PLIV_SHOWPOPUPS", yes, 1);
    PLIV_RegisterMessage(log, "shown", "r", MLK_Critical, MLA_PopUp);
  }
  EXPECT_EQ(popups, 2);
  setenv("PLIV_SHOWPOPUPS", "yes", 1);
  // With the setting on, an entry that is only logged still shows no pop-up; the action has to ask
  // for one.
  PLIV_RegisterMessage(log, "logged only", "r", MLK_Critical, MLA_Log);
  EXPECT_EQ(popups, 2);
  // The runs add up as 1 logged, 1 asked by default, 3 with the setting off, 2 with it on and 1
  // logged only, which makes 8. The first entry, with action 0, brings the log to 9.
  EXPECT_EQ(engine_runs, 8);
  EXPECT_EQ(log->size, 9);
}

// Consumes the list before reporting failure, so the test leaves no update list behind.
bool failing_engine(DList **list) {
  PLIV_run_engine_without_viewer(list);
  return false;
}

TEST_F(HookedLog, AFailedEngineRunFailsTheCallButKeepsTheEntry) {
  upcalls.set(&PLIV_LogUpcalls::engine, failing_engine);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_RegisterMessage(log, "t", "s", MLK_Error, MLA_Log));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_RegisterMessage: PLIV_Engine call failed.\n");
  // The entry remains in the log, so a caller that sees false must not register the message again.
  EXPECT_EQ(log->size, 1);
}

TEST(MessageLog, WithoutAViewerTheUpdateListIsConsumed) {
  DList *log = PLIV_CreateMessageList();
  testing::internal::CaptureStderr();
  // No engine or pop-up is installed in this test, so the pop-up requests simply succeed and, as
  // the next check shows, print nothing.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(PLIV_RegisterMessage(log, "t", "s", MLK_Error, MLA_PopUp));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(log->size, 3);
  PLIV_EmptyDestroyList(log);
}

TEST(MessageLog, BuildsTheWindowTextOldestFirst) {
  DList *log = PLIV_CreateMessageList();
  // An empty log gives null and not an empty string, so callers have to check before using the
  // result.
  EXPECT_EQ(PLIV_BuildMessageLog(log), nullptr);
  PLIV_RegisterMessage(log, "surface read", "PLIV_Load", MLK_Notice, 0);
  PLIV_RegisterMessage(log, "plain text", "PLIV_Load", MLK_Text, 0);
  char *text = PLIV_BuildMessageLog(log);
  ASSERT_NE(text, nullptr);
  // An entry of the text kind has neither a head nor a separator line after it.
  EXPECT_STREQ(text, "Notice PLIV_Load:\nsurface read\n---------------------\nplain text");
  // The text is a separate allocation that the caller releases with free.
  std::free(text);
  PLIV_RegisterMessage(log, "w", "A", MLK_Warning, 0);
  PLIV_RegisterMessage(log, "e", "B", MLK_Error, 0);
  PLIV_RegisterMessage(log, "c", "C", MLK_Critical, 0);
  // 9 is not a message kind. The entry is stored all the same, but the window text shows a fixed
  // line in place of its source and text.
  PLIV_RegisterMessage(log, "odd", "D", 9, 0);
  text = PLIV_BuildMessageLog(log);
  const std::string sep = "---------------------\n";
  // "Warning A:" follows "plain text" directly, because a text entry adds no newline of its own.
  EXPECT_EQ(std::string(text), "Notice PLIV_Load:\nsurface read\n" + sep + "plain text" + "Warning A:\nw\n" + sep +
                                   "Error B:\ne\n" + sep + "Critical Error C:\nc\n" + sep + "Bad message kind.\n" +
                                   sep);
  std::free(text);
  PLIV_EmptyDestroyList(log);

  testing::internal::CaptureStderr();
  PLIV_FreeMessageListData(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning PLIV_FreeMessageListData: H is null, nothing to do!\n");
}

}  // namespace
