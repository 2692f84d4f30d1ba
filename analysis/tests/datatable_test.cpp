// Data tables and their Cartesian index: file grammar, command-line words,
// numeric columns, printing, and every refusal message that names a fault.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "analysis/datatable.h"
#include "analysis/datatable_index.h"
#include "image/files/mri_read_1D.h"
#include "tests/support/memory_growth.h"
#include "tests/support/oracle.h"

namespace {

// A refused build: null, the wanted text in THD_datatable_error, and
// nothing printed (the program that called it prints the message).
#define EXPECT_REFUSED(call, want)                                               \
  do {                                                                          \
    testing::internal::CaptureStderr();                                         \
    const void *got_ = (call);                                                  \
    const std::string err_ = testing::internal::GetCapturedStderr();            \
    EXPECT_EQ(got_, nullptr);                                                   \
    EXPECT_NE(std::string(THD_datatable_error()).find(want), std::string::npos) \
        << THD_datatable_error();                                               \
    EXPECT_EQ(err_, "");                                                        \
  } while (0)

// Small tables are written to files, pipes or word lists, read back through the THD_datatable
// functions, and checked for cells, numeric columns, labels and messages. The fixture supplies a
// temporary directory to the file and pipe tests; the index tests further down build their tables
// from words and need none. A failed build returns null and leaves its text in
// THD_datatable_error, so tests that read on another thread copy the text there, right after the
// read. Where an index is built on a table, the index is freed first.
class DataTable : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test writes to a directory
  // that was not made.
  void SetUp() override { ASSERT_TRUE(tmp_.ok()); }
  // Inside the fixture's tests this name hides the system call, which is why they write to
  // descriptors with ::write.
  std::string write(const std::string &name, const std::string &text) {
    std::string p = dir_ + "/" + name;
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before a reader gets the path.
    std::ofstream(p) << text;
    return p;
  }
  // Must stay declared before dir_, whose initialiser reads it: members are initialised in the
  // order of declaration.
  ornu_test::TempDir tmp_{"ornu_adt"};
  const std::string dir_ = tmp_.path();
};

TEST_F(DataTable, FileGrammarCommentsContinuationsAndNumbers) {
  // The backslash after b joins two physical lines into the one five-cell row of s02. The comment
  // and the blank line make no row, so three rows remain.
  const std::string p = write("t.txt",
                              "# study table\n"
                              "Subj  age  grp  score  InputFile\n"
                              "\n"
                              "s01   31   a    1      s01.nii   # first\n"
                              "s02   2.5  b \\\n"
                              "   -3e2    s02.nii\n"
                              "s03   nan  2a   0x1p3  s03#x.nii\n");
  THD_datatable *dt = THD_datatable_read(p.c_str());
  ASSERT_NE(dt, nullptr);
  EXPECT_EQ(dt->ncol, 5);
  EXPECT_EQ(dt->nrow, 3);
  EXPECT_STREQ(dt->source, p.c_str());
  EXPECT_EQ(dt->from_cmdline, 0);
  // Cells lie row after row without the header: index row * ncol + column, here 1 * 5 + 3 = 8, the
  // score of s02.
  EXPECT_STREQ(dt->cell[1 * 5 + 3], "-3e2");
  EXPECT_STREQ(dt->cell[2 * 5 + 4], "s03");  // '#' cut the word
  EXPECT_EQ(dt->subj_col, 0);
  EXPECT_EQ(dt->inputfile_col, 4);
  EXPECT_EQ(dt->is_numeric[0], 0);
  ASSERT_EQ(dt->is_numeric[1], 1);  // 31, 2.5, nan
  // The word nan counts as a number, so a missing age does not turn the column into text.
  EXPECT_TRUE(std::isnan(dt->numcol[1][2]));
  EXPECT_EQ(dt->is_numeric[2], 0);  // a, b, 2a
  EXPECT_EQ(dt->numcol[2], nullptr);
  ASSERT_EQ(dt->is_numeric[3], 1);
  EXPECT_EQ(dt->numcol[3][1], -300.0f);
  // 0x1p3 is a hexadecimal float, 1 * 2^3 = 8.
  EXPECT_EQ(dt->numcol[3][2], 8.0f);
  EXPECT_STREQ(dt->rowlabel[1], "s02");
  EXPECT_STREQ(dt->inputfile[2], "s03");
  // Column names are matched without regard to case; an absent name gives -1, which must not be
  // used as an index.
  EXPECT_EQ(THD_datatable_colindex(dt, "SCORE"), 3);
  EXPECT_EQ(THD_datatable_colindex(dt, "nope"), -1);
  // The result is the table's own array, not a copy, so the caller must not free it.
  EXPECT_EQ(THD_datatable_numeric_col(dt, "Age"), dt->numcol[1]);
  EXPECT_EQ(THD_datatable_numeric_col(dt, "grp"), nullptr);

  char *buf = nullptr;
  size_t len = 0;
  FILE *mem = open_memstream(&buf, &len);
  THD_datatable_print(dt, mem);
  // buf and len are only sure to be current after a flush or close, so the stream is closed before
  // they are read; the buffer is then the caller's to free.
  fclose(mem);
  std::string out(buf, len);
  free(buf);
  const std::string head = "# dataTable from " + p + ": 3 rows x 5 columns\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  // Each name fills 16 characters, the last one too, which leaves blanks before the newline.
  EXPECT_NE(out.find("Subj            age             grp             score           InputFile       \n"),
            std::string::npos);
  EXPECT_NE(out.find("# numeric columns: age score\n"), std::string::npos);
  THD_datatable_free(dt);
}

TEST_F(DataTable, ContinuationEndsAtBlankLineAndNumericSubj) {
  // The blank line ends the continued row of 101. Were it skipped, "102 b" would join that row and
  // give four cells under a two-column header.
  const std::string p = write("c.txt",
                              "Subj x\n"
                              "101 a \\\n"
                              "\n"
                              "102 b\n");
  THD_datatable *dt = THD_datatable_read(p.c_str());
  EXPECT_EQ(dt->nrow, 2);
  EXPECT_EQ(dt->is_numeric[0], 0);  // Subj is never numeric
  EXPECT_STREQ(dt->rowlabel[0], "101");
  // A table file may lack an InputFile column; the inputfile list is then null and must be tested
  // before use.
  EXPECT_EQ(dt->inputfile, nullptr);
  THD_datatable_free(dt);
  const std::string q = write("n.txt", "a b\n1 2\n3 4\n");
  dt = THD_datatable_read(q.c_str());
  // Without a Subj column the labels are made from the row number, counted from 1 and padded to
  // three digits.
  EXPECT_STREQ(dt->rowlabel[0], "row001");
  EXPECT_STREQ(dt->rowlabel[1], "row002");
  THD_datatable_free(dt);
}

TEST_F(DataTable, FileErrorsReturnNullWithTheirMessages) {
  const std::string empty = write("e.txt", "# nothing\n\n   # more\n");
  EXPECT_REFUSED(THD_datatable_read(empty.c_str()),
                 "dataTable file '" + empty + "' is empty");
  const std::string hdr = write("h.txt", "Subj InputFile\n");
  EXPECT_REFUSED(THD_datatable_read(hdr.c_str()),
                 "dataTable file '" + hdr + "' has a header but no data rows");
  const std::string wide = write("w.txt",
                                 "Subj cond InputFile\n"
                                 "s1 A f1.nii\n"
                                 "s2 B \\\n"
                                 "f2.nii extra\n");
  EXPECT_REFUSED(THD_datatable_read(wide.c_str()),
                 "dataTable file '" + wide +
                  "', line 3: found 4 columns, but the header has\n       3.  A file name");
  EXPECT_REFUSED(THD_datatable_read((dir_ + "/missing.txt").c_str()),
                 "can't open dataTable file '" + dir_ + "/missing.txt'");
  // Here the number stands under InputFile because the cells are out of step with the header. The
  // row in the message is a data row counted from 1, not a line of the file.
  const std::string num = write("m.txt", "Subj InputFile cond\ns1 12 A\n");
  EXPECT_REFUSED(THD_datatable_read(num.c_str()),
                 "dataTable (" + num + "): the InputFile column of row 1 holds '12', which\n"
                  "       is a number, not a dataset.  The columns are misaligned.");
  // four continued lines of 15,000 characters fit; the fifth (line 6) does not
  std::string body = "a b\n";
  for (int i = 0; i < 6; i++) body += std::string(15000, 'x') + " \\\n";
  // Five joined lines make 75,000 characters. This message names the line that crosses the limit,
  // not the one where the row started.
  const std::string lng = write("l.txt", body);
  EXPECT_REFUSED(THD_datatable_read(lng.c_str()),
                 "': line 6 is absurdly long");
}

// A physical line longer than any read buffer stays one row: a table of one
// long line per subject never gains a subject.
TEST_F(DataTable, LongPhysicalLinesAreNeverSplit) {
  for (size_t width : {16383u, 16384u, 40000u}) {
    const std::string pad(width - 12, 'v');
    const std::string p = write("long.txt", "Subj note InputFile\ns1 " + pad + " f1.nii\ns2 n f2.nii\n");
    THD_datatable *dt = THD_datatable_read(p.c_str());
    ASSERT_NE(dt, nullptr) << width << ": " << THD_datatable_error();
    // A line cut at a buffer's end would show up as an extra row, so the row count is checked as
    // well as the long cell.
    EXPECT_EQ(dt->nrow, 2) << width;
    EXPECT_EQ(std::string(dt->cell[1]), pad) << width;
    EXPECT_STREQ(dt->inputfile[0], "f1.nii");
    THD_datatable_free(dt);
  }
  // The limit holds for a single line as for joined ones: the line of about 40,000 characters
  // above is read, this one of 70,000 is refused.
  const std::string huge = write("huge.txt", "Subj InputFile\ns1 " + std::string(70000, 'f') + "\n");
  EXPECT_REFUSED(THD_datatable_read(huge.c_str()), "dataTable file '" + huge + "': line 2 is absurdly long");
}

// A line without an end (a device, a writer that never ends the line) is
// refused at the row limit, without reading on; a comment of any length is
// passed over.
TEST_F(DataTable, LinesWithoutAnEndStopAtTheRowLimit) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The reader takes a path only; /dev/fd/N lets it open the pipe's read end by name.
  const std::string name = "/dev/fd/" + std::to_string(fds[0]);
  // The read runs on its own thread because the write below may block until the pipe is drained,
  // and so that a reader that hangs can be noticed.
  auto read = std::async(std::launch::async, [&] {
    THD_datatable *dt = THD_datatable_read(name.c_str());
    return std::make_pair(dt, std::string(THD_datatable_error()));
  });
  const std::string line = "Subj InputFile " + std::string(70000, 'x');
  // 70,015 bytes are more than a Linux pipe holds by default (65,536), so this returns only once
  // the reader has taken some. fds[0] stays open here, so a reader that stops early does not make
  // the write fail.
  EXPECT_EQ(::write(fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  // Judged while the write end is still open: closing it first would give the reader an end of
  // file and hide that it was waiting for the end of the line.
  const bool stopped = read.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  ::close(fds[1]);  // releases a reader still waiting for the end of the line
  const auto [dt, err] = read.get();
  ::close(fds[0]);
  EXPECT_TRUE(stopped) << "the reader waited for the end of the line";
  EXPECT_EQ(dt, nullptr);
  if (dt != nullptr) THD_datatable_free(dt);
  EXPECT_NE(err.find("dataTable file '" + name + "': line 1 is absurdly long"), std::string::npos) << err;

  EXPECT_REFUSED(THD_datatable_read("/dev/zero"), "dataTable file '/dev/zero': line 1 is absurdly long");
  // The 200,000 characters of the remark do not count towards the row limit. Blanks and a tab
  // before the backslash are allowed too, and the continued line that holds only a comment adds no
  // cell to s1.
  const std::string remark = write("remark.txt", "Subj InputFile # " + std::string(200000, 'r') +
                                                     "\ns1 f1.nii    \t \\\n # cont\ns2 f2.nii\n");
  THD_datatable *ok = THD_datatable_read(remark.c_str());
  ASSERT_NE(ok, nullptr) << THD_datatable_error();
  EXPECT_EQ(ok->nrow, 2);
  THD_datatable_free(ok);
}

// A pipe of short rows that never ends is refused once its rows cost the
// pipe's byte limit in memory, not when its bytes reach it (a row of one
// letter costs tens of times its two bytes): the reader's memory stays
// near the limit.  The writer writes until the pipe is closed.
TEST_F(DataTable, APipeOfShortRowsIsBoundedInWhatItsRowsCost) {
  const auto read_short_rows = [](long long limit, std::string *err) {
    // A named object, so it lives until the lambda returns and covers the whole read; the limit is
    // not passed to the reader in any other way.
    const mri_1D_pipe_bound bound(600000, limit);
    int fds[2];
    if (pipe(fds) != 0) return;
    // By default a write to a pipe without a reader kills the process with SIGPIPE. Ignored, it
    // makes ::write return -1, which ends the writer's loop.
    void (*saved)(int) = signal(SIGPIPE, SIG_IGN);
    std::thread writer([fd = fds[1]] {
      const std::string rows = "Subj\n" + [] {
        std::string r;
        for (int i = 0; i < 4096; i++) r += "x\n";
        return r;
      }();
      // Blocks while the pipe is full and ends only when a write fails. The header word comes
      // again with each batch and is then just another one-cell row.
      while (::write(fd, rows.data(), rows.size()) > 0) {
      }
      ::close(fd);
    });
    THD_datatable *dt = THD_datatable_read(("/dev/fd/" + std::to_string(fds[0])).c_str());
    if (err != nullptr) *err = THD_datatable_error();
    ::close(fds[0]);  // the writer's next write fails
    // Joined after the read end is closed, since a writer blocked on a full pipe would otherwise
    // never finish, and before the signal handler is restored, since its last write must still
    // find SIGPIPE ignored.
    writer.join();
    signal(SIGPIPE, saved);
    if (dt != nullptr) THD_datatable_free(dt);
  };
  std::string err;
  // 1 << 20 is the 1048576 bytes that the message names.
  read_short_rows(1 << 20, &err);
  EXPECT_NE(err.find("is not read: its rows would take more than 1048576 bytes of memory"), std::string::npos) << err;
  constexpr long long kLimit = 4LL << 20;
  // Counting only the pipe's bytes would let in about two million two-byte rows before 4 MiB is
  // reached; at some 80 bytes each they would take about 160 MiB, against the 40 MiB allowed
  // below.
  const long mb = ornu_test::peak_growth_mb([&] { read_short_rows(kLimit, nullptr); });
  ASSERT_GE(mb, 0);
  EXPECT_LT(mb, 10 * (kLimit >> 20)) << "the rows of a " << (kLimit >> 20) << " MiB pipe took " << mb << " MiB";
}

// A table that must name a column has its header judged before any data
// row is read: a header without it is refused with the caller's message
// even where a later row could never be read (a line past the row limit);
// one that names it, in any case, is read whole.
TEST_F(DataTable, AHeaderWithoutTheNeededColumnIsRefusedBeforeTheRows) {
  const char *missing = "Tester: the table has no InputFile column";
  // The header runs over two physical lines, so it can be judged only once they are joined: score
  // and age, no InputFile.
  const std::string bad = write("b.1D", "score \\\n  age\n1 2\n" + std::string(70000, '7') + "\n");
  EXPECT_REFUSED(THD_datatable_read_needing(bad.c_str(), "dataTable file", "InputFile", missing), missing);
  const std::string good = write("g.txt", "Subj inputfile\ns1 a.nii\ns2 b.nii\n");
  THD_datatable *dt = THD_datatable_read_needing(good.c_str(), "dataTable file", "InputFile", missing);
  ASSERT_NE(dt, nullptr) << THD_datatable_error();
  EXPECT_EQ(dt->nrow, 2);
  EXPECT_STREQ(dt->inputfile[1], "b.nii");
  THD_datatable_free(dt);
}

// Rows of many short cells cost many times their bytes (each cell a string,
// a pointer and an allocation, near 80 bytes): a table whose cells alone
// would take twice the bound is refused, from a pipe and from a file alike,
// and one whose cells take a quarter of it is read.
TEST_F(DataTable, RowsOfManyCellsAreBoundedInWhatTheyCost) {
  constexpr long long kBound = 1 << 20;
  constexpr int kCells = 64;
  const auto table = [](int rows) {
    std::string t;
    for (int c = 0; c < kCells; c++) t += (c ? " c" : "c") + std::to_string(c);
    t += "\n";
    std::string row;
    for (int c = 0; c < kCells; c++) row += c ? " x" : "x";
    for (int r = 0; r < rows; r++) t += row + "\n";
    return t;
  };
  // With 64 cells of 80 bytes a row costs 5,120 bytes: 2,097,152 / 5,120 gives 409 rows for twice
  // the bound, and 409 / 8 gives 51 rows, about a quarter of it.
  const int twice = int(2 * kBound / (80 * kCells)), quarter = twice / 8;
  const std::string said = "is not read: its rows would take more than 1048576 bytes of memory";
  const mri_1D_pipe_bound bound(600000, kBound);
  for (const int rows : {twice, quarter}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    const std::string text = table(rows);
    // Even 409 rows are only some 52,600 bytes of text, far below the bound, so a refusal can come
    // only from the cost of the cells.
    ASSERT_LT((long long)text.size(), kBound / 8);
    const std::string file = write("cells.txt", text);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
      (void)!::write(fds[1], text.data(), text.size());
      ::close(fds[1]);
    });
    const std::string piped = "/dev/fd/" + std::to_string(fds[0]);
    // The pipe can be read only once and has its turn first; its read end stays open until after
    // both reads, so the writer does not fail when the reader refuses early.
    for (const std::string &path : {piped, file}) {
      if (rows == twice) {
        EXPECT_REFUSED(THD_datatable_read(path.c_str()), said);
      } else {
        THD_datatable *dt = THD_datatable_read(path.c_str());
        EXPECT_NE(dt, nullptr) << path << ": " << THD_datatable_error();
        EXPECT_EQ(dt != nullptr ? dt->nrow : -1, rows);
        THD_datatable_free(dt);
      }
    }
    ::close(fds[0]);
    writer.join();
  }
}

// A named pipe that nobody writes is refused after the 1-D readers' wait,
// naming it; one whose writer is there but writes later than that, and one
// whose writer closes it at once, are read (the last as empty).
TEST_F(DataTable, ANamedPipeThatNobodyWritesIsRefusedAfterTheWait) {
  const std::string fifo = dir_ + "/t.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a named pipe for reading normally waits until a writer opens it, so the read gets its
  // own thread and the test a time limit.
  auto read = std::async(std::launch::async, [&] {
    THD_datatable *dt = THD_datatable_read(fifo.c_str());
    return std::make_pair(dt, std::string(THD_datatable_error()));
  });
  const bool stopped = read.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // Opening and closing the write end gives a waiting reader its end of file, without which
  // read.get() would hang. With O_NONBLOCK the open fails at once instead of waiting if no reader
  // is there.
  if (!stopped) ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // releases a reader still waiting
  const auto [dt, err] = read.get();
  EXPECT_TRUE(stopped) << "the reader waited for a writer that never came";
  EXPECT_EQ(dt, nullptr);
  if (dt != nullptr) THD_datatable_free(dt);
  EXPECT_NE(err.find("named pipe " + fifo + " is not read: nothing was written to it within 2000 ms"),
            std::string::npos)
      << err;

  for (const bool writes : {true, false}) {
    SCOPED_TRACE(writes ? "a writer that writes late" : "a writer that closes at once");
    std::thread writer([&] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for the reader
      if (fd < 0) return;
      if (writes) {
        // With the 2000 ms named in the message above, the writer stays silent for 2500 ms: a pipe
        // that a writer holds open is waited for beyond that time.
        std::this_thread::sleep_for(std::chrono::milliseconds(mri_1D_pipe_grace_ms + 500));
        const std::string table = "Subj InputFile\ns1 f1.nii\n";
        EXPECT_EQ(::write(fd, table.data(), table.size()), static_cast<ssize_t>(table.size()));
      }
      ::close(fd);
    });
    // Reads on the test's own thread while the writer opens the other end; the text is copied
    // before the join, next to the read it belongs to.
    THD_datatable *got = THD_datatable_read(fifo.c_str());
    const std::string why = THD_datatable_error();
    writer.join();
    if (writes) {
      ASSERT_NE(got, nullptr) << why;
      EXPECT_EQ(got->nrow, 1);
      THD_datatable_free(got);
    } else {
      EXPECT_EQ(got, nullptr);
      // A writer that came and left without a byte makes an empty table, which has a different
      // message from a pipe nobody opened.
      EXPECT_NE(why.find("' is empty"), std::string::npos) << why;
    }
  }
}

TEST_F(DataTable, CommandLineWords) {
  // The words start at index 2. Reading stops at -MASK, which matches the stop word -mask in
  // another case, while -1.5 is no stop word and stays a cell. Three header words and two rows of
  // three make the 9 words used.
  const char *ok[] = {"prog", "-dataTable", "Subj", "cond", "InputFile", "s1", "A", "f1.nii",
                      "s1", "-1.5", "f2.nii", "-MASK", "m.nii"};
  const char *stops[] = {"-mask", "-prefix", nullptr};
  int used = -1;
  THD_datatable *dt = THD_datatable_from_argv(13, (char **)ok, 2, stops, &used);
  EXPECT_EQ(used, 9);
  EXPECT_EQ(dt->nrow, 2);
  EXPECT_EQ(dt->ncol, 3);
  EXPECT_STREQ(dt->cell[4], "-1.5");
  EXPECT_STREQ(dt->source, "given on the command line");
  EXPECT_EQ(dt->from_cmdline, 1);
  THD_datatable_free(dt);

  const std::string p = write("tab.txt", "Subj InputFile\ns1 a.nii\n");
  std::string at = "@" + p;
  const char *fileform[] = {"prog", at.c_str(), "more"};
  // A word that starts with @ names a table file and counts as one word used; "more" is left to
  // the caller. No stop list is needed here.
  dt = THD_datatable_from_argv(3, (char **)fileform, 1, nullptr, &used);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(dt->nrow, 1);
  THD_datatable_free(dt);

  // A flat word list has no line ends, so the header is taken to end at InputFile. With that word
  // second, the header has 2 columns and the 7 values after it do not fill whole rows.
  const char *ragged[] = {"Subj", "InputFile", "cond", "s1", "f1.nii", "A", "s1", "f2.nii", "B"};
  EXPECT_REFUSED(THD_datatable_from_words((char **)ragged, 9, "given on the command line", 1),
                 "dataTable (given on the command line): 7 values after a 2-column header");
  // Without InputFile nothing marks the end of the header, so words are refused where a file with
  // the same columns would be read.
  const char *noinput[] = {"Subj", "cond", "s1", "A"};
  EXPECT_REFUSED(THD_datatable_from_words_plain((char **)noinput, 4, "cmd"),
                 "dataTable (cmd): no 'InputFile' column found in the header.");
  const char *norows[] = {"Subj", "InputFile"};
  EXPECT_REFUSED(THD_datatable_from_words_plain((char **)norows, 2, "cmd"),
                 "dataTable (cmd): a header but no data rows");
  const char *numfile[] = {"Subj", "InputFile", "s1", "3"};
  EXPECT_REFUSED(THD_datatable_from_words((char **)numfile, 4, "cmd", 1),
                 "Given directly on the command line, 'InputFile' must be\n       the LAST column.");
  // Only two words exist and reading would start at index 2, so nothing is left to read.
  EXPECT_REFUSED(THD_datatable_from_argv(2, (char **)ok, 2, stops, &used),
                 "dataTable: nothing follows the option");
}

// Builds a table from subject and condition pairs. InputFile stands last because the word reader
// ends the header there, and "tbl" is the source name the messages quote. The caller frees the
// result.
THD_datatable *long_table(const std::vector<std::vector<const char *>> &rows) {
  std::vector<const char *> w = {"Subj", "cond", "InputFile"};
  for (const auto &r : rows) {
    w.push_back(r[0]);
    w.push_back(r[1]);
    w.push_back("f.nii");
  }
  return THD_datatable_from_words_plain((char **)w.data(), (int)w.size(), "tbl");
}

TEST(DataTableIndex, CellsWithTheLastKeyFastest) {
  THD_datatable *dt = long_table({{"s1", "A"}, {"s1", "B"}, {"s2", "A"}, {"s2", "B"}});
  const char *keys[] = {"subj", "COND"};
  THD_datatable_index *ix = THD_datatable_index_build(dt, 2, keys, nullptr, nullptr);
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(ix->ncell, 4);
  // A cell's number is the sum of level * stride over the keys: (s1, B) is 0 * 2 + 1 * 1 = 1 and
  // (s2, B) is 1 * 2 + 1 * 1 = 3.
  EXPECT_EQ(ix->stride[0], 2);
  EXPECT_EQ(ix->stride[1], 1);
  EXPECT_EQ(ix->cellrow[1], 1);  // (s1, B)
  // The key was asked for as "subj"; the index keeps the table's own spelling.
  EXPECT_STREQ(ix->keyname[0], "Subj");
  EXPECT_STREQ(ix->level[1][1], "B");
  // Levels are stored per row, then per key: row 3, key 0 of 2 holds level 1, which is s2.
  EXPECT_EQ(ix->rowlevel[3 * 2 + 0], 1);
  THD_datatable_index_free(ix);
  EXPECT_EQ(THD_datatable_index_build(dt, 0, keys, nullptr, nullptr), nullptr);
  THD_datatable_free(dt);
}

TEST(DataTableIndex, LevelOrders) {
  THD_datatable *dt = long_table({{"s1", "b"}, {"s1", "a"}, {"s1", "c"}, {"s1", "A"}});
  const char *keys[] = {"cond"};
  // The order code of a key: 0 keeps the levels as they first appear, -1 sorts them, and a
  // positive number is the length of an explicit list.
  int first[] = {0}, sorted[] = {-1};
  THD_datatable_index *ix = THD_datatable_index_build(dt, 1, keys, first, nullptr);
  EXPECT_EQ(ix->nlevel[0], 4);  // a and A are two levels
  EXPECT_STREQ(ix->level[0][0], "b");
  EXPECT_STREQ(ix->level[0][1], "a");
  THD_datatable_index_free(ix);
  ix = THD_datatable_index_build(dt, 1, keys, sorted, nullptr);
  EXPECT_STREQ(ix->level[0][0], "A");
  EXPECT_STREQ(ix->level[0][1], "a");
  EXPECT_STREQ(ix->level[0][2], "b");
  EXPECT_STREQ(ix->level[0][3], "c");
  // Sorted, level A comes first, and it stands in row 3 of the table.
  EXPECT_EQ(ix->cellrow[0], 3);
  THD_datatable_index_free(ix);
  const char *lv[] = {"c", "b", "a", "A"};
  const char *const *lists[] = {lv};
  int four[] = {4};
  ix = THD_datatable_index_build(dt, 1, keys, four, lists);
  // The caller's list puts c first, so cell 0 leads to row 2.
  EXPECT_EQ(ix->cellrow[0], 2);
  THD_datatable_index_free(ix);
  THD_datatable_free(dt);
}

TEST(DataTableIndex, FaultsReturnNullWithTheirMessages) {
  THD_datatable *missing = long_table({{"s1", "A"}, {"s1", "B"}, {"s2", "A"}});
  // Four rows for 2 x 2 cells look complete by count, yet (s1, A) is there twice and (s2, B) not
  // at all. The duplicate is the fault reported, with rows counted from 1.
  THD_datatable *dup = long_table({{"s1", "A"}, {"s1", "B"}, {"s1", "A"}, {"s2", "A"}});
  const char *keys[] = {"Subj", "cond"};
  EXPECT_REFUSED(THD_datatable_index_build(missing, 2, keys, nullptr, nullptr),
                 "dataTable (tbl): incomplete Cartesian table; missing {Subj=s2, cond=B}");
  EXPECT_REFUSED(THD_datatable_index_build(dup, 2, keys, nullptr, nullptr),
                 "dataTable (tbl): duplicate key {Subj=s1, cond=A} in rows 1 and 3");
  const char *nokey[] = {"Subj", "run"};
  EXPECT_REFUSED(THD_datatable_index_build(missing, 2, nokey, nullptr, nullptr),
                 "dataTable (tbl): index column 'run' is missing");
  int badcode[] = {0, -2};
  EXPECT_REFUSED(THD_datatable_index_build(missing, 2, keys, badcode, nullptr),
                 "dataTable: invalid level-order code -2 for column 'cond'");
  const char *one[] = {"cond"};
  // With cond as the only key, A also repeats in rows 1 and 3, but the level missing from the list
  // is what gets reported.
  const char *lacks[] = {"A"};
  const char *const *l1[] = {lacks};
  int c1[] = {1};
  EXPECT_REFUSED(THD_datatable_index_build(missing, 1, one, c1, l1),
                 "dataTable (tbl): unexpected cond 'B' in row 2");
  // A requested level that no row has still gets its cell, which then stays empty and is named as
  // missing.
  const char *extra[] = {"A", "B", "C"};
  const char *const *l3[] = {extra};
  int c3[] = {3};
  const char *k2[] = {"Subj", "cond"};
  int c23[] = {0, 3};
  // Code 0 for Subj needs no list, so its entry is null; only cond brings one.
  const char *const *l23[] = {nullptr, extra};
  THD_datatable *full = long_table({{"s1", "A"}, {"s1", "B"}});
  EXPECT_REFUSED(THD_datatable_index_build(full, 1, one, c3, l3),
                 "missing {cond=C}");
  EXPECT_REFUSED(THD_datatable_index_build(full, 2, k2, c23, l23),
                 "missing {Subj=s1, cond=C}");
  const char *dlv[] = {"A", "A"};
  const char *const *ld[] = {dlv};
  int c2[] = {2};
  EXPECT_REFUSED(THD_datatable_index_build(full, 1, one, c2, ld),
                 "dataTable: duplicate requested level 'A' for column 'cond'");
  EXPECT_REFUSED(THD_datatable_index_build(full, 1, one, c2, nullptr),
                 "dataTable: explicit level count for 'cond' has no level list");
  THD_datatable_free(full);
  THD_datatable_free(missing);
  THD_datatable_free(dup);
}

TEST(DataTableIndex, SelectRows) {
  const char *w[] = {"Subj", "x", "InputFile", "s0", "1", "a.nii", "s1", "q", "b.nii",
                     "s2", "3", "c.nii"};
  THD_datatable *dt = THD_datatable_from_words_plain((char **)w, 12, "tbl");
  EXPECT_EQ(dt->is_numeric[1], 0);
  // The chosen rows keep the order of the list, and a row may be taken more than once.
  const int pick[] = {2, 0, 2};
  THD_datatable *s = THD_datatable_select_rows(dt, pick, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nrow, 3);
  EXPECT_STREQ(s->rowlabel[0], "s2");
  EXPECT_STREQ(s->rowlabel[1], "s0");
  EXPECT_STREQ(s->inputfile[2], "c.nii");
  // Column x holds 1, q and 3 in the full table; without the row of q the chosen values are 3, 1
  // and 3.
  EXPECT_EQ(s->is_numeric[1], 1);  // derived again from the chosen rows
  EXPECT_STREQ(s->source, "subject rows selected from tbl");
  THD_datatable_free(s);
  // Row indices count from 0, so 3 is one past the last of three rows; a single bad index refuses
  // the whole selection.
  const int bad[] = {0, 3};
  EXPECT_REFUSED(THD_datatable_select_rows(dt, bad, 2),
                 "dataTable: selected row index 3 is outside 0..2");
  EXPECT_EQ(THD_datatable_select_rows(dt, pick, 0), nullptr);
  THD_datatable_free(dt);
}

}  // namespace
