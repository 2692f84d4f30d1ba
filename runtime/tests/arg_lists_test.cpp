// Argument lists from text and from standard input, and multivector table
// files written and read back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "runtime/arg_lists.h"
#include "runtime/multivector.h"
#include "runtime/prefilter.h"

// GCC 12 at -O2 reports a possible overlap in the memcpy that std::string's
// insert and replace inline (GCC bugs 105329 and 105651) for the string
// building below; the copies are between distinct buffers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

extern char** environ;

namespace {

// Copies the n strings so that lists can be compared by value. With n of 0 the list is not
// touched, so a null list is fine then.
std::vector<std::string> as_vector(int n, char** list) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.emplace_back(list[i]);
  return v;
}

// Runs the driver with the given file as standard input; returns stdout.
std::string run_driver_with_stdin(const std::vector<std::string>& args, const std::string& in_file,
                                  const TempDir& dir) {
  // Standard output goes to a file instead of a pipe, so the driver can write any amount while
  // this process simply waits; a full pipe that nobody reads would block both.
  std::string outp = dir.file("stdout");
  std::string prog = driver_path();
  std::vector<char*> argv{const_cast<char*>(prog.c_str())};
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::string home = "HOME=" + dir.path;
  // The list of strings has to be complete before envp takes pointers into it: a later push_back
  // may move the strings and leave those pointers dangling. The same holds for argv, which borrows
  // from prog and args.
  std::vector<std::string> env{home, "ORNU_QUIET_STARTUP=YES"};
  for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in_file.c_str(), O_RDONLY, 0);
  // O_TRUNC matters because one TempDir serves several runs: without it, a short output would keep
  // the end of a longer earlier one. Standard error is not redirected.
  posix_spawn_file_actions_addopen(&fa, 1, outp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns the error number itself. Failures come back as plain text that equals no
  // expected output, so the caller's comparison fails and shows what went wrong.
  if (rc != 0) return "spawn failed";
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return "driver failed";
  return dir.read("stdout");
}

// Each list that comes back non-null is released with free_arg_list and its own count before the
// variables serve the next call.
TEST(ArgLists, TokenizeAppendInsert) {
  // Space, tab, CR, LF, form feed and vertical tab all separate words. The run "\r\n" yields no
  // empty word, and the blanks at both ends yield none either, which leaves four words.
  char text[] = " x\ty\r\nz\f\vw ";
  int n = -1;
  char** list = nullptr;
  tokenize_blank_list(text, &n, &list);
  EXPECT_EQ(as_vector(n, list), (std::vector<std::string>{"x", "y", "z", "w"}));
  free_arg_list(n, list);

  char blank[] = " \n\t";
  tokenize_blank_list(blank, &n, &list);
  // n still holds 4 from the call before, so 0 shows that the tokenizer writes the count even when
  // it finds no word. args_append_tokens differs: it leaves the count alone in that case.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list, nullptr);

  char a0[] = "prog", a1[] = "-a", a2[] = "-b";
  char* argv[] = {a0, a1, a2};
  int nc = 0;
  char** nl = nullptr;
  args_append_tokens("u v", 3, argv, &nc, &nl);
  EXPECT_EQ(as_vector(nc, nl), (std::vector<std::string>{"prog", "-a", "-b", "u", "v"}));
  EXPECT_NE(nl[0], argv[0]);  // copies, not the caller's strings
  free_arg_list(nc, nl);

  // The new words go in after element 0, so the program name stays first and the old options
  // follow them.
  args_insert_tokens("u v", 3, argv, &nc, &nl);
  EXPECT_EQ(as_vector(nc, nl), (std::vector<std::string>{"prog", "u", "v", "-a", "-b"}));
  free_arg_list(nc, nl);

  args_insert_tokens("u", 1, argv, &nc, &nl);  // n of 1 behaves as append
  EXPECT_EQ(as_vector(nc, nl), (std::vector<std::string>{"prog", "u"}));
  free_arg_list(nc, nl);

  // With n of 0 no element of argv is copied, and the list holds the new word alone.
  args_append_tokens("u", 0, argv, &nc, &nl);
  EXPECT_EQ(as_vector(nc, nl), (std::vector<std::string>{"u"}));
  free_arg_list(nc, nl);

  // 42 is neither 0 nor the 3 entries of argv, so finding it again shows that the count was not
  // written. A caller therefore has to test the list for null before it uses the count.
  nc = 42;
  args_append_tokens("   ", 3, argv, &nc, &nl);  // no word: null list, count kept
  EXPECT_EQ(nl, nullptr);
  EXPECT_EQ(nc, 42);

  int cnt = 0;
  char** grow = nullptr;
  // Starting from a null list and a count of 0, the first call adds two copies and the second
  // extends the same list by argv[2], giving 3.
  append_string_copies(&cnt, &grow, 2, argv);
  append_string_copies(&cnt, &grow, 1, argv + 2);
  EXPECT_EQ(as_vector(cnt, grow), (std::vector<std::string>{"prog", "-a", "-b"}));
  free_arg_list(cnt, grow);
}

// The words come from the process's own standard input, so each case runs in a child with a file
// there. The driver prints one "[word]" line per argument, and the marker -@ itself is not among
// them.
TEST(ArgLists, FromStdinInAProgram) {
  TempDir dir;
  dir.write("in", "x y\r\nz\n");
  EXPECT_EQ(run_driver_with_stdin({"stdin_args", "a", "b", "-@"}, dir.file("in"), dir), "[a]\n[b]\n[x]\n[y]\n[z]\n");
  // a last argument that merely begins with -@ is not the marker
  EXPECT_EQ(run_driver_with_stdin({"stdin_args", "a", "-@x"}, dir.file("in"), dir), "no list\n");
  dir.write("empty", "");
  EXPECT_EQ(run_driver_with_stdin({"stdin_args", "a", "-@"}, dir.file("empty"), dir), "no list\n");
  // one line far longer than any line buffer loses nothing
  std::string longline;
  // The words w0 to w19999, each with a blank, make one line of 128890 bytes without a newline.
  // One output line per word gives 20000 newlines, and finding w19999 shows that the end was kept.
  for (int i = 0; i < 20000; ++i) longline += "w" + std::to_string(i) + " ";
  dir.write("long", longline);
  std::string out = run_driver_with_stdin({"stdin_args", "-@"}, dir.file("long"), dir);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20000);
  EXPECT_NE(out.find("[w19999]\n"), std::string::npos);
}

TEST(ArgLists, FromStdinNeedsTheMarkerAndOutParameters) {
  char a0[] = "prog", a1[] = "x";
  char* argv[] = {a0, a1};
  int nc = 5;
  // Starts out non-null so that the null found after the call shows it was reset, not merely left
  // alone.
  char** nl = reinterpret_cast<char**>(argv);
  args_from_stdin(2, argv, &nc, &nl);
  EXPECT_EQ(nl, nullptr);
  args_from_stdin(2, argv, nullptr, &nl);  // nothing done, no crash
}

struct Table : ::testing::Test {
  TempDir dir;
  std::string err;
  // Writes text under name and reads it as a table, leaving in err just what this one read
  // printed. The caller owns the result and releases it with multivector_free; it is null when the
  // text is refused.
  multivector* read(const std::string& name, const std::string& text) {
    dir.write(name, text);
    testing::internal::CaptureStderr();
    multivector* mv = multivector_read(dir.file(name).c_str());
    err = testing::internal::GetCapturedStderr();
    return mv;
  }
  std::string err_for(const std::string& name, const char* reason) {
    return "*** multivector_read error; file=" + dir.file(name) + ": " + reason + "\n";
  }
};

TEST_F(Table, GuessedKindsAndShortRows) {
  // The first data row, "1.5 abc", fixes two columns and their kinds: a number makes a float
  // column, another word a string column. The row "2" leaves its string empty, and the surplus
  // words r and s of the last row are dropped. Without a #NAME line the file's path becomes the
  // name.
  multivector* mv = read("t.mv", "# a comment\n\n1.5 abc\r\n2\n#later comment\n  \n-3e2 q r s\n");
  ASSERT_NE(mv, nullptr);
  EXPECT_EQ(mv->ndim, 2);
  EXPECT_EQ(mv->nvec, 3);
  EXPECT_EQ(mv->type[0], MV_FLOAT);
  EXPECT_EQ(mv->type[1], MV_STRING);
  EXPECT_EQ(mv->label, nullptr);
  EXPECT_EQ(std::string(mv->name), dir.file("t.mv"));
  // vec[i] is one whole column, indexed by row. Its element type follows type[i], so the casts are
  // right only because the types were checked above.
  float* f = static_cast<float*>(mv->vec[0]);
  char** s = static_cast<char**>(mv->vec[1]);
  EXPECT_EQ(f[0], 1.5f);
  EXPECT_EQ(f[1], 2.0f);
  EXPECT_EQ(f[2], -300.0f);
  EXPECT_STREQ(s[0], "abc");
  EXPECT_STREQ(s[1], "");
  EXPECT_STREQ(s[2], "q");
  multivector_free(mv);
}

TEST_F(Table, HeadersInAnyCase) {
  multivector* mv = read("h.mv", "#name tab1\n#label x y z\n#type float string STRING\n1 a\n");
  ASSERT_NE(mv, nullptr);
  EXPECT_STREQ(mv->name, "tab1");
  EXPECT_EQ(mv->ndim, 3);
  EXPECT_EQ(mv->type[2], MV_STRING);
  EXPECT_STREQ(mv->label[1], "y");
  EXPECT_STREQ(static_cast<char**>(mv->vec[2])[0], "");
  multivector_free(mv);
  // the label line sets the count; without #TYPE the columns beyond the
  // first row's words are float columns
  mv = read("l.mv", "#LABEL a b c\nword\n");
  ASSERT_NE(mv, nullptr);
  EXPECT_EQ(mv->type[0], MV_STRING);
  EXPECT_EQ(mv->type[1], MV_FLOAT);
  EXPECT_EQ(mv->type[2], MV_FLOAT);
  multivector_free(mv);
}

TEST_F(Table, FormatErrors) {
  std::string wide;
  for (int i = 0; i < 130; ++i) wide += " 1";
  std::string many_types = "#TYPE";
  for (int i = 0; i < 129; ++i) many_types += " FLOAT";
  // Whichever of #TYPE and #LABEL comes second is blamed when their counts differ: two labels
  // followed by one type give "illegal #TYPE count", and the reverse order gives "illegal #LABEL
  // count".
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"#TYPE FLOAT STRING\n", "no data"},
      {"", "no data"},
      {"#TYPE FLOAT\n#TYPE FLOAT\n1\n", "second #TYPE"},
      {"#TYPE\n1\n", "illegal #TYPE"},
      {"#TYPE FLOAT INT\n1 2\n", "illegal #TYPE"},
      {"#LABEL a b\n#TYPE FLOAT\n1\n", "illegal #TYPE count"},
      {"#LABEL a\n#LABEL b\n1\n", "second #LABEL"},
      {"#LABEL\n1\n", "illegal #LABEL"},
      {"#TYPE FLOAT\n#LABEL a b\n1\n", "illegal #LABEL count"},
  };
  int k = 0;
  for (const auto& c : cases) {
    std::string name = "e" + std::to_string(k++);
    EXPECT_EQ(read(name, c.text), nullptr) << c.text;
    EXPECT_EQ(err, err_for(name, c.reason)) << c.text;
  }
  EXPECT_EQ(read("wide", wide + "\n"), nullptr);
  EXPECT_EQ(err, err_for("wide", "too many columns"));
  EXPECT_EQ(read("types", many_types + "\n1\n"), nullptr);
  EXPECT_EQ(err, err_for("types", "oversize #TYPE"));
  EXPECT_EQ(read("long", "1 " + std::string(3000, 'x') + "\n"), nullptr);
  // the line reader names the buffer first
  EXPECT_NE(err.find(err_for("long", "line too long")), std::string::npos) << err;

  // The fixture's read() would create the file first, so the missing file is tried directly.
  testing::internal::CaptureStderr();
  EXPECT_EQ(multivector_read(dir.file("absent").c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), err_for("absent", "can't open file"));
  EXPECT_EQ(multivector_read(""), nullptr);
  EXPECT_EQ(multivector_read(nullptr), nullptr);
}

TEST_F(Table, WriteLayoutAndRoundTrip) {
  multivector* mv = read("src.mv", "#LABEL num txt\n1.5 abc\n-20 d\n0.25 longer\n");
  ASSERT_NE(mv, nullptr);
  multivector_set_name(mv, "mytab");
  // Labels are separate malloc blocks owned by the table, so the old one is freed before its
  // pointer is cleared. The writer then prints -none- for the null label.
  std::free(mv->label[1]);
  mv->label[1] = nullptr;
  std::string out = dir.file("out.mv");
  ASSERT_EQ(multivector_write(out.c_str(), mv), 1);
  // Each column is one blank plus the width of its longest entry, right-aligned: 4 for "0.25" and
  // 6 for "longer", so "1.5" gets two blanks before it.
  EXPECT_EQ(dir.read("out.mv"),
            "#NAME mytab\n"
            "#LABEL num -none-\n"
            "#TYPE FLOAT STRING\n"
            "  1.5    abc\n"
            "  -20      d\n"
            " 0.25 longer\n");
  multivector* back = multivector_read(out.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->name, "mytab");
  EXPECT_EQ(back->nvec, 3);
  EXPECT_EQ(static_cast<float*>(back->vec[0])[1], -20.0f);
  EXPECT_STREQ(static_cast<char**>(back->vec[1])[2], "longer");
  // The placeholder comes back as an ordinary label; reading does not turn it into null again.
  EXPECT_STREQ(back->label[1], "-none-");
  multivector_free(back);

  // refused: unsafe name, no rows, a missing column
  EXPECT_EQ(multivector_write(dir.file("bad;name").c_str(), mv), 0);
  EXPECT_EQ(multivector_write(dir.file("no/such/dir.mv").c_str(), mv), 0);
  // The pointer, and below it the row count, is put back after the refused write, because the same
  // table is written again and finally freed.
  void* keep = mv->vec[0];
  mv->vec[0] = nullptr;
  EXPECT_EQ(multivector_write(out.c_str(), mv), 0);
  mv->vec[0] = keep;
  int rows = mv->nvec;
  mv->nvec = 0;
  EXPECT_EQ(multivector_write(out.c_str(), mv), 0);
  mv->nvec = rows;
  EXPECT_EQ(multivector_write(out.c_str(), nullptr), 0);

  // An existing name, a dangling link included, is replaced only under the
  // overwrite switch, and a link is replaced, never written through.
  const std::string target = dir.file("target.mv"), link = dir.file("link.mv");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(multivector_write(out.c_str(), mv), 0);
  EXPECT_EQ(multivector_write(link.c_str(), mv), 0);
  const std::string refused = testing::internal::GetCapturedStderr();
  EXPECT_NE(refused.find("attempt to over-write file " + out), std::string::npos) << refused;
  EXPECT_NE(refused.find("attempt to over-write file " + link), std::string::npos) << refused;
  // The link's target still does not exist, so the refused write did not create it through the
  // link.
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  dir.write("target.mv", "precious");
  THD_set_overwrite(1);
  EXPECT_EQ(multivector_write(link.c_str(), mv), 1);
  // The switch belongs to no table, so it is turned off again at once; otherwise later writes
  // would replace files too.
  THD_set_overwrite(0);
  EXPECT_EQ(dir.read("target.mv"), "precious");
  EXPECT_EQ(dir.read("link.mv").rfind("#NAME mytab\n", 0), 0u);
  // With a null name the #NAME line is left out. The file name "-" sends the table to standard
  // output.
  multivector_set_name(mv, nullptr);
  EXPECT_EQ(mv->name, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(multivector_write("-", mv), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "#LABEL num -none-\n#TYPE FLOAT STRING\n  1.5    abc\n  -20      d\n 0.25 longer\n");
  multivector_free(mv);
  multivector_free(nullptr);
}

}  // namespace
