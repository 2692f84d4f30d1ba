// The trace steps, the name stack, the history ring and their printers.

#include "runtime/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Elapsed times differ from run to run, so they are masked before whole lines are compared.
std::string mask_ms(const std::string& s) { return std::regex_replace(s, std::regex("\\{[0-9]+ ms\\}"), "{T ms}"); }

// The stream has just been written to, so it is flushed and rewound before reading; afterwards its
// position is at the end.
std::string read_all(FILE* fp) {
  std::fflush(fp);
  std::rewind(fp);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  return s;
}

// Each test starts at depth 1 with tracing off, history on, and a
// temporary stream for the printed lines.
struct Trace : ::testing::Test {
  FILE* out = nullptr;
  void SetUp() override {
    DBG_num = 1;
    DBG_trace = 0;
    DBG_hist = 1;
    DBG_stoff = 0;
    last_status[0] = '\0';
    // A command line left by an earlier test would add lines to the history and the traceback.
    DBG_set_command_line(nullptr);
    out = std::tmpfile();
    DBG_fp = out;
    DBG_traceback_fp = out;
  }
  void TearDown() override {
    // The globals get the standard streams back before the temporary one is closed, so they never
    // point at a closed file.
    DBG_fp = stdout;
    DBG_traceback_fp = stderr;
    DBG_trace = 0;
    DBG_num = 1;
    std::fclose(out);
  }
  // Returns what was printed since the last call and puts a fresh stream in place, so each check
  // sees only its own output. Tests that pass out directly must read it again after this call.
  std::string printed() {
    std::string s = read_all(out);
    std::fclose(out);
    out = std::tmpfile();
    DBG_fp = out;
    DBG_traceback_fp = out;
    return s;
  }
  // the ring as DBG_print_history prints it, without the rules
  std::string ring() {
    FILE* fp = std::tmpfile();
    DBG_print_history(fp);
    std::string s = read_all(fp);
    std::fclose(fp);
    return s;
  }
};

// The constants after this function find its ENTRY and RETURN by counting back from their own
// __LINE__. Adding or removing a line between ENTRY and those constants breaks the expected file
// positions.
int traced_leaf(int x) {
  ENTRY("traced_leaf");
  RETURN(x + 1);
}
const int kLeafEntry = __LINE__ - 3, kLeafReturn = __LINE__ - 2;

// Covers both an early exit and one after a status, in a routine without a result.
void traced_void(bool early) {
  ENTRY("traced_void");
  if (early) EXRETURN;
  STATUS("late");
  EXRETURN;
}

// Leaves by exception, so only the unwinding of the ENTRY guard can pop the name.
void traced_throw() {
  ENTRY("traced_throw");
  throw std::runtime_error("x");
}

int traced_plain_return() {
  ENTRY("traced_plain_return");
  return 3;  // no RETURN: the guard still pops
}

// The routine stack alone, innermost first, each name indented by its
// depth, down to the bottom marker; a negative depth says there is none.
TEST_F(Trace, StackAloneInnermostFirst) {
  // Depth 1 belongs to the bottom marker, so "outer" is at depth 2 with two blanks and "inner" at
  // depth 3 with three.
  DBG_entry_step("outer", "f.cpp", 1);
  DBG_entry_step("inner", "f.cpp", 2);
  DBG_print_stack(out);
  EXPECT_EQ(printed(), "   inner\n  outer\n Bottom of Debug Stack\n");
  DBG_exit_step("f.cpp", 3);
  DBG_exit_step("f.cpp", 4);
  DBG_num = -2;
  DBG_print_stack(out);
  EXPECT_EQ(printed(), "[No debug tracing stack: DBG_num=-2]\n");
  DBG_num = 1;
}

TEST_F(Trace, EntryAndExitLinesFromTheBottom) {
  // Level 2 prints the steps. Both lines show depth 2, since the entry line is written after the
  // push and the exit line reports the depth before the pop.
  DBG_trace = 2;
  EXPECT_EQ(traced_leaf(1), 2);
  EXPECT_EQ(DBG_num, 1);
  EXPECT_EQ(mask_ms(printed()),
            "++traced_leaf [2]: {ENTRY (file=trace_test.cpp line=" + std::to_string(kLeafEntry) +
                ") from Bottom of Debug Stack {T ms}\n"
                "--traced_leaf [2]: EXIT} (file=trace_test.cpp line=" + std::to_string(kLeafReturn) +
                ") to Bottom of Debug Stack {T ms}\n");
}

TEST_F(Trace, ExitAtDepthOneNamesNone) {
  DBG_trace = 2;
  // The bottom marker is never popped: the step prints its line, but the depth stays at 1.
  DBG_exit_step("f.cpp", 9);
  EXPECT_EQ(DBG_num, 1);
  EXPECT_EQ(mask_ms(printed()), "-Bottom of Debug Stack [1]: EXIT} (file=f.cpp line=9) to none {T ms}\n");
}

TEST_F(Trace, IndentationBeyondFiftyNineLevels) {
  // Starting from depth 1, 58 pushes reach 59, and the traced push then makes 60. At that depth
  // the entry and exit lines start with one blank and 59 signs, still 60 columns, and the status
  // line with 60 blanks.
  for (int i = 0; i < 58; ++i) DBG_entry_step("deep", "f.cpp", 1);
  ASSERT_EQ(DBG_num, 59);
  DBG_trace = 2;
  DBG_entry_step("sixty", "f.cpp", 2);
  STATUS("st");
  DBG_exit_step("f.cpp", 3);
  std::string s = mask_ms(printed());
  EXPECT_EQ(s, " " + std::string(59, '+') + "sixty [60]: {ENTRY (file=f.cpp line=2) from deep {T ms}\n" +
                   std::string(60, ' ') + "sixty -- st {T ms}\n" + " " + std::string(59, '-') +
                   "sixty [60]: EXIT} (file=f.cpp line=3) to deep {T ms}\n");
  EXPECT_EQ(DBG_num, 59);
}

TEST_F(Trace, LongStatusIsCut) {
  std::string text(2000, 'x');
  DBG_entry_step("rout", "f.cpp", 1);
  DBG_trace = 2;
  // One status meets three limits: last_status keeps 1023 characters, the printed line keeps 1666
  // of the text, and the ring keeps 1023 of the whole line. The prefix "  rout -- " takes 10 of
  // those, which leaves 1013.
  STATUS(text.c_str());
  EXPECT_EQ(std::strlen(last_status), 1023u);
  std::string line = mask_ms(printed());
  EXPECT_EQ(line, "  rout -- " + std::string(1666, 'x') + " {T ms}\n");
  // the ring keeps the first 1023 characters of the line
  char buf[2048];
  // nhist_status is the slot to be written next. Adding 31 modulo 32 steps back by one without
  // going negative, so 0 leads to slot 31.
  int newest = (nhist_status + 31) % 32;
  EXPECT_EQ(DBG_format_hist_slot(newest, buf, sizeof buf), 1023);
  EXPECT_EQ(std::string(buf), "  rout -- " + std::string(1013, 'x'));
  DBG_exit_step("f.cpp", 2);
}

TEST_F(Trace, RingKeepsLastThirtyOneLinesOldestFirst) {
  DBG_entry_step("r", "f.cpp", 1);
  char txt[32];
  for (int i = 0; i < 40; ++i) {
    std::snprintf(txt, sizeof txt, "step %d", i);
    STATUS(txt);
  }
  std::string s = mask_ms(ring());
  std::string expect = ".......... recent internal history .........................................\n";
  // Of 40 status lines the last 31 survive, so the oldest one shown is step 40 - 31 = 9 and the
  // entry line is gone too.
  for (int i = 9; i < 40; ++i) expect += "  r -- step " + std::to_string(i) + " {T ms}\n";
  expect += std::string(76, '.') + "\n";
  EXPECT_EQ(s, expect);
  DBG_set_command_line("prog -a b");
  // The command line follows the closing rule and gets a rule of its own.
  EXPECT_EQ(mask_ms(ring()), expect + "** Command line was:\nprog -a b\n" + std::string(76, '.') + "\n");
  DBG_exit_step("f.cpp", 2);
}

TEST_F(Trace, LightTracingPrintsNothingButKeepsState) {
  DBG_trace = 1;
  traced_void(false);
  EXPECT_EQ(printed(), "");
  char buf[1024];
  // Nothing was printed at level 1, yet the newest ring slot holds the exit line.
  int newest = (nhist_status + 31) % 32;
  DBG_format_hist_slot(newest, buf, sizeof buf);
  EXPECT_NE(std::string(buf).find("--traced_void [2]: EXIT}"), std::string::npos);
  DBG_entry_step("r", "f.cpp", 1);
  STATUS("kept");
  EXPECT_STREQ(last_status, "kept");
  DBG_exit_step("f.cpp", 1);
  // Leaving a routine clears the last status.
  EXPECT_STREQ(last_status, "");
}

TEST_F(Trace, StepsOffChangeNothing) {
  DBG_entry_step("r", "f.cpp", 1);
  STATUS("before");
  int slot = nhist_status;
  // With steps off, entry, status and exit are all ignored. Pushes and pops are skipped together,
  // so the depth stays at 2 and neither the status nor the ring moves.
  DBG_stoff = 1;
  traced_leaf(1);
  traced_void(false);
  STATUS("ignored");
  EXPECT_EQ(DBG_num, 2);
  EXPECT_STREQ(last_status, "before");
  EXPECT_EQ(nhist_status, slot);
  DBG_stoff = 0;
  DBG_exit_step("f.cpp", 1);
}

TEST_F(Trace, TracebackOfMainAlone) {
  DBG_entry_step("Prog main", "f.cpp", 1);
  // No status has been set since SetUp emptied last_status, so the traceback has no status line.
  DBG_traceback();
  EXPECT_EQ(printed(), "  Prog main\n");
  STATUS("reading");
  DBG_entry_step("inner", "f.cpp", 2);
  STATUS("deeper");
  DBG_set_command_line("prog x");
  DBG_traceback();
  // The newest status comes first, then the stack from the innermost name, then the command line.
  EXPECT_EQ(printed(), "Last STATUS: deeper\n   inner\n  Prog main\n** Command line was:\nprog x\n");
  DBG_exit_step("f.cpp", 3);
  DBG_exit_step("f.cpp", 4);
}

TEST_F(Trace, GuardPopsOnEveryWayOut) {
  traced_void(true);
  EXPECT_EQ(DBG_num, 1);
  // The exception is caught inside the macro, so unwinding has finished when the depth is checked.
  EXPECT_THROW(traced_throw(), std::runtime_error);
  EXPECT_EQ(DBG_num, 1);
  EXPECT_EQ(traced_plain_return(), 3);
  EXPECT_EQ(DBG_num, 1);
}

TEST_F(Trace, FullStackRefusesPushesAndStaysBalanced) {
  // SetUp does not reset the overflow count, so the test compares against its value at the start.
  int before = DBG_overflow;
  // The bottom marker fills one level, hence DBG_MAX_DEPTH - 1 pushes fill the stack and the same
  // number of exits empties it.
  for (int i = 1; i < DBG_MAX_DEPTH; ++i) DBG_entry_step("fill", "f.cpp", 1);
  ASSERT_EQ(DBG_num, DBG_MAX_DEPTH);
  // If the guard popped after a refused push, it would remove a "fill" entry and the depth would
  // end one too low.
  EXPECT_EQ(traced_leaf(5), 6);  // refused push, no pop
  EXPECT_EQ(DBG_num, DBG_MAX_DEPTH);
  EXPECT_EQ(DBG_overflow, before + 1);
  DBG_trace = 2;
  STATUS(std::string(3000, 's').c_str());  // a line longer than the line buffer
  std::string s = printed();
  EXPECT_EQ(s.size(), 2048u);  // cut to 2047 characters plus the newline
  // Tracing goes off first so that the unwinding prints no exit lines.
  DBG_trace = 0;
  for (int i = 1; i < DBG_MAX_DEPTH; ++i) DBG_exit_step("f.cpp", 1);
  EXPECT_EQ(DBG_num, 1);
}

TEST_F(Trace, WorkerThreadsLeaveTheStateAlone) {
  DBG_entry_step("main side", "f.cpp", 1);
  int slot = nhist_status;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([] {
      for (int i = 0; i < 1000; ++i) {
        traced_leaf(i);
        STATUS("worker");
      }
    });
  // The workers must be joined before the shared trace state is read.
  for (auto& w : workers) w.join();
  EXPECT_EQ(DBG_num, 2);
  EXPECT_EQ(nhist_status, slot);
  EXPECT_STREQ(last_status, "");
  DBG_exit_step("f.cpp", 2);
}

TEST_F(Trace, NoHistoryMeansNoRecording) {
  DBG_hist = 0;
  int slot = nhist_status;
  traced_leaf(1);
  EXPECT_EQ(nhist_status, slot);
  DBG_hist = 1;
}

TEST_F(Trace, FullTraceRecordsEvenWithoutHistory) {
  DBG_hist = 0;
  DBG_trace = 2;
  FILE* sink = std::tmpfile();
  FILE* old = DBG_fp;
  DBG_fp = sink;
  int slot = nhist_status;
  traced_leaf(1);
  // The ring moves although history is off, because level 2 records as well. An entry and an exit
  // line cannot carry the index round 32 slots back to its start.
  EXPECT_NE(nhist_status, slot);
  // DBG_fp must leave the sink before the sink is closed.
  DBG_fp = old;
  std::fclose(sink);
  DBG_trace = 0;
  DBG_hist = 1;
}

}  // namespace
