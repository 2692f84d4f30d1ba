// The work message log: pushes cut their texts, a walk visits every entry
// once and releases the log, and the two flushes print (and record) each
// entry by its kind.
#include "surface/datasets/work_log.h"

#include <gtest/gtest.h>

#include <string>

#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"

namespace {

// Each test shares one process-wide work log and message log pointer, so TearDown empties the
// first and clears the second even when an assertion ends a test early. The flush runs under a
// stderr capture to keep leftover entries out of the test output.
struct WorkLog : testing::Test {
  void TearDown() override {
    testing::internal::CaptureStderr();
    WorkErrLog_ns();  // leave no log behind
    testing::internal::GetCapturedStderr();
    PLIV_set_message_log(nullptr);
  }
};

TEST_F(WorkLog, PushCutsTextsAndAWalkReleasesTheLog) {
  // Each text is longer than its field, so the expected lengths come from the cut alone: 2000
  // becomes 998, 250 becomes 198 and 50 becomes 38.
  const std::string msg(2000, 'm'), routine(250, 'r'), kind(50, 'k');
  PLIV_PushWorkErrLog(kind.c_str(), msg.c_str(), routine.c_str());
  PLIV_PushWorkErrLog("SL_Err", "second", "f2");
  ASSERT_EQ(PLIV_WorkErrLog_size(), 2);
  DListElmt *el = PLIV_WorkErrLog_next(nullptr);
  ASSERT_NE(el, nullptr);
  const auto *e = static_cast<const PLIV_WorkErrLogEntry *>(el->data);
  EXPECT_EQ(std::string(e->msg), msg.substr(0, 998));
  EXPECT_EQ(std::string(e->FuncName), routine.substr(0, 198));
  EXPECT_EQ(std::string(e->macroname), kind.substr(0, 38));
  // Stopping before the last entry keeps the log.
  EXPECT_EQ(PLIV_WorkErrLog_size(), 2);
  el = PLIV_WorkErrLog_next(el);
  ASSERT_NE(el, nullptr);
  // Asking for the entry after the last one is what empties the log. From here on el and e point
  // into released entries and must not be read.
  EXPECT_EQ(PLIV_WorkErrLog_next(el), nullptr);
  EXPECT_EQ(PLIV_WorkErrLog_size(), 0);
  EXPECT_EQ(PLIV_WorkErrLog_next(nullptr), nullptr);
}

// Covers the four outcomes of the recording flush: SL_Warn is printed and recorded, L_Note is
// recorded but not printed, SLP_Err is printed and recorded as a pop-up, and the unknown S_Err is
// replaced by a printed error that names WorkErrLog_s as its source.
TEST_F(WorkLog, RecordingFlushPrintsAndRecordsByKind) {
  DList *log = PLIV_CreateMessageList();
  ASSERT_NE(log, nullptr);
  PLIV_set_message_log(log);
  PLIV_PushWorkErrLog("SL_Warn", "careful", "PLIV_LoadDset_eng");
  PLIV_PushWorkErrLog("L_Note", "quiet", "g");
  PLIV_PushWorkErrLog("S_Err", "lost", "h");
  PLIV_PushWorkErrLog("SLP_Err", "broken", "k");
  testing::internal::CaptureStderr();
  WorkErrLog_s();
  const std::string err = testing::internal::GetCapturedStderr();
  const size_t w = err.find("oo     Warning PLIV_LoadDset_eng (");
  const size_t bad = err.find("--     Error WorkErrLog_s (");
  const size_t e = err.find("--     Error k (");
  ASSERT_NE(w, std::string::npos) << err;
  ASSERT_NE(bad, std::string::npos) << err;
  ASSERT_NE(e, std::string::npos) << err;
  EXPECT_LT(w, bad);
  EXPECT_LT(bad, e);
  EXPECT_NE(err.find("):\ncareful\n"), std::string::npos);
  EXPECT_NE(err.find("Bad macroname S_Err\n"), std::string::npos);
  EXPECT_NE(err.find("):\nbroken\n"), std::string::npos);
  EXPECT_EQ(err.find("quiet"), std::string::npos);
  EXPECT_EQ(err.find("lost"), std::string::npos);

  // Four entries were pushed but three are recorded, because the one with the bad macroname leaves
  // no record. The arrays below therefore skip from "g" to "k".
  ASSERT_EQ(log->size, 3);
  const int kinds[] = {MLK_Warning, MLK_Notice, MLK_Error}, actions[] = {MLA_Log, MLA_Log, MLA_PopUp};
  const char *sources[] = {"PLIV_LoadDset_eng", "g", "k"};
  int i = 0;
  for (DListElmt *el = log->head; el; el = el->next, ++i) {
    const auto *m = static_cast<const PLIV_MessageData *>(el->data);
    EXPECT_EQ(m->kind, kinds[i]);
    EXPECT_EQ(m->action, actions[i]);
    EXPECT_STREQ(m->source, sources[i]);
  }
  EXPECT_EQ(PLIV_WorkErrLog_size(), 0);
  // The first flush emptied the log, so a second one has nothing to print.
  testing::internal::CaptureStderr();
  WorkErrLog_s();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The list is detached before it is destroyed, so that the flush in TearDown cannot reach a
  // freed list.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
}

TEST_F(WorkLog, RecordedTextsAreCutToTheKindsLimitWithItsTerminator) {
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  // At 900 characters the text stays below the 998 that a push keeps, so a shorter recorded text
  // can only come from the recording step: 254 for L_Err, 510 for L_Crit, and the whole text for
  // SLP_Err.
  const std::string msg(900, 'm');
  PLIV_PushWorkErrLog("L_Err", msg.c_str(), "f");
  PLIV_PushWorkErrLog("L_Crit", msg.c_str(), "f");
  PLIV_PushWorkErrLog("SLP_Err", msg.c_str(), "f");
  testing::internal::CaptureStderr();
  WorkErrLog_s();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(log->size, 3);
  const size_t lengths[] = {254, 510, 900};
  int i = 0;
  for (DListElmt *el = log->head; el; el = el->next, ++i)
    EXPECT_EQ(std::string(static_cast<const PLIV_MessageData *>(el->data)->text).size(), lengths[i]) << i;
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
}

// No message log is set here, so there is nowhere to record the entry, yet its text must still
// reach stderr.
TEST_F(WorkLog, RecordingFlushWithoutAMessageLogStillPrints) {
  PLIV_PushWorkErrLog("SL_Crit", "gone", "f");
  testing::internal::CaptureStderr();
  WorkErrLog_s();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("**     Critical f ("), std::string::npos) << err;
  EXPECT_NE(err.find("gone\n"), std::string::npos);
}

// In the plain flush the prefix before the underscore does not silence an entry: L_Note is printed
// here, while the recording flush keeps it off stderr. An unknown prefix such as X_ is reported as
// an error of WorkErrLog_ns, and its own text x1 is dropped.
TEST_F(WorkLog, PlainFlushPrintsEveryEntryBySeverity) {
  testing::internal::CaptureStderr();
  WorkErrLog_ns();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  PLIV_PushWorkErrLog("SL_Warn", "w1", "PLIV_LoadDset_eng");
  PLIV_PushWorkErrLog("L_Err", "e1", "other");
  PLIV_PushWorkErrLog("L_Note", "n1", "third");
  PLIV_PushWorkErrLog("SLP_Crit", "c1", "fourth");
  PLIV_PushWorkErrLog("X_Err", "x1", "fifth");
  testing::internal::CaptureStderr();
  WorkErrLog_ns();
  const std::string err = testing::internal::GetCapturedStderr();
  const size_t w = err.find("Warning PLIV_LoadDset_eng:\n w1\n");
  const size_t e = err.find("Error other (");
  const size_t n = err.find("Notice third:\nn1\n");
  const size_t c = err.find("Critical error fourth (");
  const size_t x = err.find("Error WorkErrLog_ns (");
  ASSERT_NE(w, std::string::npos) << err;
  ASSERT_NE(e, std::string::npos) << err;
  ASSERT_NE(n, std::string::npos) << err;
  ASSERT_NE(c, std::string::npos) << err;
  ASSERT_NE(x, std::string::npos) << err;
  // Rising positions in the captured text prove that entries are printed in the order they were
  // pushed, not grouped by severity.
  EXPECT_TRUE(w < e && e < n && n < c && c < x) << err;
  EXPECT_NE(err.find("Bad macroname X_Err\n"), std::string::npos);
  EXPECT_EQ(err.find("x1"), std::string::npos);
  EXPECT_EQ(PLIV_WorkErrLog_size(), 0);
  EXPECT_FLOAT_EQ(PLIV_version_stamp(), 2006.0704f);
}

}  // namespace
