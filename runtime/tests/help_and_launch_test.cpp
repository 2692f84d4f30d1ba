// Program help texts, option lists and completion files of one of the
// package's programs, and the editor and browser launchers (with fake
// viewer programs written by the test).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/help_viewers.h"
#include "runtime/program_help.h"
#include "runtime/program_launch.h"
#include "runtime/program_option_lists.h"
#include "runtime/file_system.h"
#include "runtime/program_options.h"
#include "runtime/upcalls.h"
#include "tests/support/oracle.h"

namespace {

std::string pammick() { return std::string(ORNU_BINARY_ROOT) + "/bin/Pammick"; }

// Waits (at most 20 s) for a file that a detached program writes last.
std::string wait_for(const std::string& path) {
  for (int i = 0; i < 2000; ++i) {
    if (access(path.c_str(), F_OK) == 0) return ornu_test::read_file(path);
    usleep(10000);
  }
  return "";
}

// A fake viewer: writes its argument count and each argument on a line to
// <dir>/seen.tmp, then renames it to <dir>/seen.
std::string fake_viewer(const ornu_test::TempDir& td, const std::string& name) {
  std::string p = td.file(name);
  ornu_test::write_file(p, "#!/bin/sh\nout=\"" + td.path() +
                               "/seen\"\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
                               "\"$out.tmp\"\nmv \"$out.tmp\" \"$out\"\n");
  chmod(p.c_str(), 0755);
  return p;
}

}  // namespace

TEST(ProgramHelp, HelpTextOfAPackageProgram) {
  std::string direct = ornu_test::run_program(pammick(), {"-help"}).out;
  ASSERT_NE(direct.find("Usage: Pammick"), std::string::npos);
  char* h = phelp(pammick().c_str(), 1, 0);  // raw: the text as printed
  ASSERT_NE(h, nullptr);
  EXPECT_NE(std::string(h).find("Usage: Pammick [options]"), std::string::npos);
  EXPECT_NE(std::string(h).find("-prefix"), std::string::npos);
  std::free(h);

  char opt[500], tout[128];
  ASSERT_EQ(phelp_cmd(pammick().c_str(), 2, opt, tout, 0), 1);
  EXPECT_STREQ(opt, "-help");
  struct stat st;
  ASSERT_EQ(stat(tout, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // private, made exclusively
  const std::string tname = tout;
  EXPECT_EQ(tname.rfind("/tmp/__morvaxen.", 0), 0u) << tname;
  EXPECT_EQ(tname.substr(tname.size() - 4), ".txt") << tname;
  unlink(tout);
  // help lines ranked against a word: each record's source is the temporary file's trailing name
  int nw = 0;
  STR_DIFF *D = nullptr;
  char **ranked = approx_str_sort_phelp(pammick().c_str(), 0, &nw, "-prefx", 0, nullptr, nullptr, &D, 0, '\\');
  ASSERT_NE(ranked, nullptr);
  ASSERT_GT(nw, 0);
  const std::string source = D[0].source;
  EXPECT_EQ(source.rfind("__morvaxen.", 0), 0u) << source;
  for (int i = 0; i < nw; i++) std::free(ranked[i]);
  std::free(ranked);
  std::free(D);

  testing::internal::CaptureStderr();
  EXPECT_EQ(phelp(pammick().c_str(), 6, 0), nullptr);
  EXPECT_EQ(phelp("/nonexistent/dir/prog", 2, 0), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("I hate myself for failing you with 6"), std::string::npos);
  EXPECT_NE(err.find("Failed to get help command"), std::string::npos);
  EXPECT_NE(err.find("Cannot run program /nonexistent/dir/prog"), std::string::npos);
}

// Whatever a program printed is its help, also when a signal ended it; a
// program that prints nothing gives null and leaves its empty file behind.
TEST(ProgramHelp, KilledAndSilentPrograms) {
  ornu_test::TempDir td("phelp_kill");
  const std::string killed = td.file("killed"), silent = td.file("silent");
  ornu_test::write_file(killed, "#!/bin/sh\necho 'Usage: killed [options]'\nkill -9 $$\n");
  // it names the file its output goes to, beside the test's own files
  ornu_test::write_file(silent, "#!/bin/sh\nn=$(readlink /proc/$$/fd/1)\necho \"$n\" > '" + td.file("name") + "'\n");
  chmod(killed.c_str(), 0755);
  chmod(silent.c_str(), 0755);
  testing::internal::CaptureStderr();
  char* h = phelp(killed.c_str(), 1, 0);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(h, nullptr);
  EXPECT_NE(std::string(h).find("Usage: killed [options]"), std::string::npos);
  std::free(h);

  EXPECT_EQ(phelp(silent.c_str(), 1, 0), nullptr);
  const std::string left = ornu_test::read_file(td.file("name"));
  ASSERT_EQ(left.rfind("/tmp/__morvaxen.", 0), 0u) << left;
  const std::string name = left.substr(0, left.find('\n'));
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0) << name;  // left in place, empty
  EXPECT_EQ(st.st_size, 0);
  unlink(name.c_str());
  // a run stopped at its time limit is told apart from one that failed
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_run_program("/bin/sleep", {"5"}, -1, 1), -2);
  testing::internal::GetCapturedStderr();
}

// The compiled-in table holds the five programs' option words, as the
// option table writer took them from their help.
TEST(ProgramHelp, CompiledTableKnowsThePrograms) {
  EXPECT_EQ(program_supports("Quorrel", "-mask", nullptr, 0), 1);
  EXPECT_EQ(program_supports("/any/dir/Velmora", "-nthreads", nullptr, 0), 1);
  EXPECT_EQ(program_supports("Quorrel", "-mas", nullptr, 0), 0) << "a shorter beginning counts 0";
  EXPECT_EQ(progopt_table_has_option("Pammick", "-stat"), 1);
  EXPECT_EQ(progopt_table_has_option("Dravik", "-h_raw"), 0);
  for (const char* p : {"Dravik", "Oskern", "Pammick", "Quorrel", "Velmora"})
    EXPECT_EQ(progopt_table_has_option(p, "-prefix"), 1) << p;
  testing::internal::CaptureStderr();
  EXPECT_EQ(program_supports("Oskern", "-nperm", "100", 1), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Oskern -- OK for -nperm 100 (quick)\n");
  // no program offers -h_raw, -h_spx or -HELP: the raw help comes from -help
  char opt[500], tout[128];
  ASSERT_EQ(phelp_cmd(pammick().c_str(), 1, opt, tout, 0), 1);
  EXPECT_STREQ(opt, "-help");
  unlink(tout);
}

// The option words of Pammick, as a completion file, against the options
// python finds at the start of its help lines.
TEST(ProgramHelp, CompletionFilesHoldTheProgramsOptions) {
  ornu_test::TempDir td("completion");
  std::string base = td.file("Pammick.complete");
  // completion files name the program as installed, found on the path
  std::string keep_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string(ORNU_BINARY_ROOT) + "/bin:" + keep_path).c_str(), 1);
  EXPECT_EQ(prog_complete_to_file("Pammick", base.c_str(), -1), 0);
  setenv("PATH", keep_path.c_str(), 1);
  std::string tcsh = ornu_test::read_file(base), bash = ornu_test::read_file(base + ".bash"),
              zsh = ornu_test::read_file(base + ".zsh");
  std::string p = "Pammick";
  EXPECT_EQ(tcsh.rfind("set ARGS=(", 0), 0u);
  EXPECT_NE(tcsh.find(") ; complete " + p + " \"C/-/($ARGS)/\" \"p/*/f:/\" ; ##" + p + "##\n"), std::string::npos);
  ASSERT_EQ(bash.rfind("ARGS=(", 0), 0u);
  std::string tail = ") ; complete -W \"${ARGS[*]}\" -o bashdefault -o default " + p + " ; ##" + p + "##\n";
  ASSERT_GT(bash.size(), tail.size());
  EXPECT_EQ(bash.substr(bash.size() - tail.size()), tail);
  EXPECT_EQ(zsh, bash);  // no '=', '>' or '|' in Pammick's options

  std::set<std::string> words;
  std::istringstream in(bash.substr(6, bash.size() - tail.size() - 6));
  std::string w;
  while (in >> w) {
    ASSERT_GE(w.size(), 3u);
    ASSERT_EQ(w.front(), '\'');
    ASSERT_EQ(w.back(), '\'');
    words.insert(w.substr(1, w.size() - 2));
  }
  auto r = ornu_test::run_python(
      "import re, subprocess, sys\n"
      "t = subprocess.run([sys.argv[1], '-help'], capture_output=True, text=True, stdin=subprocess.DEVNULL)\n"
      "for l in (t.stdout + t.stderr).splitlines():\n"
      "    m = re.match(r'^\\s*(-[A-Za-z][\\w.-]*)', l)\n"
      "    if m: print(m.group(1))\n",
      {pammick()});
  ASSERT_TRUE(r.ok());
  std::set<std::string> expect;
  std::istringstream pin(r.out);
  while (pin >> w) expect.insert(w);
  EXPECT_EQ(words, expect);

  // the listing of the pre-filter's -all_opts
  testing::internal::CaptureStdout();
  print_prog_options(pammick().c_str());
  std::string listing = testing::internal::GetCapturedStdout();
  EXPECT_NE(listing.find("   -stat S "), std::string::npos) << listing;
}

TEST(ProgramHelp, TableAndCompletionLines) {
  char a[] = "-a/b", eq[] = "-x=y|z", plain[] = "-q";
  char* ws[] = {a, nullptr, plain};
  char* line = progopt_options_line("tool", ws, 3);
  EXPECT_STREQ(line, "{ \"tool\", \"-a; -b; -q; \", 3}");
  std::free(line);
  line = build_completion_line("tool", ws, 3, 1);
  EXPECT_STREQ(line, "ARGS=('-a' '-b' '-q' ) ; complete -W \"${ARGS[*]}\" -o bashdefault -o default tool ; ##tool##\n");
  std::free(line);
  char* zw[] = {eq};
  line = build_completion_line("tool", zw, 1, 2);
  EXPECT_STREQ(eq, "-x y z");  // blanked in the caller's array
  std::free(line);
  char* none[] = {nullptr};
  line = build_completion_line("tool", none, 1, 0);
  EXPECT_STREQ(line, "# tool : empty ARGS list\n");
  std::free(line);
  EXPECT_EQ(progopt_table_has_option(nullptr, "-a"), -2);
  EXPECT_EQ(progopt_table_has_option("no_such_tool", "-a"), -1);
  EXPECT_EQ(program_supports("no_such_tool", "-h_raw", nullptr, 0), 0);

  // words that split into many pieces outgrow the line buffer: refused, not cut
  std::string many = "-a";
  for (int k = 0; k < 59; ++k) many += "/b";
  std::vector<std::string> big(4, many);
  std::vector<char*> bw;
  for (auto& b : big) bw.push_back(b.data());
  testing::internal::CaptureStderr();
  EXPECT_EQ(progopt_options_line("tool", bw.data(), (int)bw.size()), nullptr);
  EXPECT_EQ(build_completion_line("tool", bw.data(), (int)bw.size(), 1), nullptr);
  std::string cut = testing::internal::GetCapturedStderr();
  EXPECT_NE(cut.find("Truncated complete string possible"), std::string::npos) << cut;
  line = progopt_options_line("tool", bw.data(), 1);  // one such word still fits
  ASSERT_NE(line, nullptr);
  EXPECT_NE(std::string(line).find("\", 60}"), std::string::npos) << line;
  std::free(line);

  char text[] = "Usage: tool\n  -in FILE  input\n  -out F\n  -in again\n";
  int nb = -1;
  testing::internal::CaptureStderr();
  char* hit = find_popt(text, "-in", &nb);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(hit, text + 14);
  EXPECT_EQ(nb, 2);
  EXPECT_NE(err.find("More than one match for 'opt' -in"), std::string::npos);
  EXPECT_NE(err.find("<<  Returning first hit\n"), std::string::npos);
}

TEST(Launchers, ArgumentsReachTheViewerLiterally) {
  ornu_test::TempDir td("launch");
  std::string browser = fake_viewer(td, "fake browser");
  const std::string url = "http://example.invalid/a b;c&d $(touch " + td.path() + "/pwned) `id` 'q\"";
  EXPECT_EQ(open_link_in_browser(url.c_str(), browser.c_str()), 1);
  EXPECT_EQ(wait_for(td.file("seen")), "1\n" + url + "\n");
  EXPECT_NE(access(td.file("pwned").c_str(), F_OK), 0);

  // the editor, from ORNU_GUI_EDITOR, on a file name with blanks and ';'
  unlink(td.file("seen").c_str());
  setenv("ORNU_GUI_EDITOR", browser.c_str(), 1);
  std::string f = td.file("my notes; rm -rf x.txt");
  ornu_test::write_file(f, "x");
  EXPECT_EQ(open_text_file_in_editor(f.c_str()), 1);
  EXPECT_EQ(wait_for(td.file("seen")), "1\n" + f + "\n");

  // a program's cached help file in the editor, with its completion files
  unlink(td.file("seen").c_str());
  const char* old_home = std::getenv("HOME");
  std::string keep_home = old_home ? old_home : "";
  setenv("HOME", td.path().c_str(), 1);
  // completion files name the program as installed: found on the path
  std::string keep_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string(ORNU_BINARY_ROOT) + "/bin:" + keep_path).c_str(), 1);
  view_prog_help(pammick().c_str());
  std::string seen = wait_for(td.file("seen"));
  ASSERT_EQ(seen.rfind("1\n", 0), 0u) << seen;
  std::string help = seen.substr(2, seen.size() - 3);
  EXPECT_EQ(help.rfind(td.path() + "/.ornu/help/Pammick.", 0), 0u) << help;
  EXPECT_EQ(ornu_test::read_file(help), ornu_test::run_program(pammick(), {"-help"}, ornu_test::error_to(ornu_test::ErrorStream::merge)).out);
  std::string comp = td.path() + "/.ornu/help/Pammick.complete";
  EXPECT_EQ(ornu_test::read_file(comp).rfind("set ARGS=('-", 0), 0u);
  EXPECT_EQ(ornu_test::read_file(comp + ".bash").rfind("ARGS=('-", 0), 0u);
  EXPECT_EQ(ornu_test::read_file(comp + ".zsh").rfind("ARGS=('-", 0), 0u);
  EXPECT_NE(ornu_test::read_file(comp + ".bash").find("-o default Pammick ; ##Pammick##"), std::string::npos);
  if (old_home) setenv("HOME", keep_home.c_str(), 1);
  setenv("PATH", keep_path.c_str(), 1);

  // a missing or unrunnable program is a clear error, not a silent success
  std::string noexec = td.file("not_executable");
  ornu_test::write_file(noexec, "#!/bin/sh\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(open_link_in_browser("http://x/", "/nonexistent/browser"), 0);
  EXPECT_EQ(open_link_in_browser("http://x/", noexec.c_str()), 0);
  EXPECT_EQ(open_text_file_in_editor(td.file("absent").c_str()), 0);
  EXPECT_EQ(THD_run_program("no-such-program-here", {}, -1, 5), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot run program /nonexistent/browser: No such file or directory"), std::string::npos);
  EXPECT_NE(err.find("Cannot run program " + noexec + ": Permission denied"), std::string::npos);
  EXPECT_NE(err.find("file " + td.file("absent") + " not on disk."), std::string::npos);
  EXPECT_NE(err.find("Cannot run program no-such-program-here"), std::string::npos);
  EXPECT_EQ(THD_run_program("/bin/sh", {"-c", "exit 3"}, -1, 5), 3);
}

TEST(Launchers, HelpPageAddresses) {
  std::string site = web_help_site();
  EXPECT_EQ(std::string(web_prog_help_link("ALL", 0)), site + "/pub/dist/doc/htmldoc/programs/alpha/main_toc.html");
  EXPECT_EQ(std::string(web_prog_help_link("ALL", 1)), site + "/pub/dist/doc/program_help/all-of-them.html");
  // the program is found on the search path by its trailing name
  std::string keep_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string(ORNU_BINARY_ROOT) + "/bin:" + keep_path).c_str(), 1);
  EXPECT_EQ(std::string(web_prog_help_link(pammick().c_str(), 1)),
            site + "/pub/dist/doc/htmldoc/programs/alpha/Pammick_sphx.html");
  setenv("PATH", keep_path.c_str(), 1);
  char* first = web_prog_help_link("ALL", 0);
  for (int i = 0; i < 9; ++i) (void)web_prog_help_link("ALL", 1);
  EXPECT_EQ(web_prog_help_link("ALL", 0), first);  // ten buffers in turn
  // a program named by a path is looked up on the search path too: one outside it is not found
  ornu_test::TempDir td("help_link");
  const std::string tool = fake_viewer(td, "tool_off_the_path");
  testing::internal::CaptureStderr();
  EXPECT_STREQ(web_prog_help_link(tool.c_str(), 0), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not find executable " + tool + "."), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_STREQ(web_prog_help_link("/nonexistent/no_such_program", 0), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not find executable /nonexistent/no_such_program."),
            std::string::npos);
}

// Suggestions for a mistyped option come from the program's help, and the
// help log grows by what they append: every earlier entry is kept, and the
// date of the header line comes through the runtime's upcall table.
TEST(ProgramHelp, SuggestionsAppendToTheHelpLog) {
  ornu_test::TempDir td("suggest");
  const char* old_home = std::getenv("HOME");
  std::string keep_home = old_home ? old_home : "";
  setenv("HOME", td.path().c_str(), 1);
  setenv("ORNU_LOG_BEST_PROG_OPTION", "YES", 1);
  unsetenv("ORNU_NO_OPTION_HINT");
  std::string dir = td.path() + "/.ornu/help";
  ASSERT_EQ(ornu_test::run_program("/bin/mkdir", {"-p", dir}).status, 0);
  std::string log = THD_helplog_path(1);
  const std::string earlier(1200000, 'x');
  ornu_test::write_file(log, earlier);
  ORNU_RuntimeUpcallScope upcalls;
  upcalls.set(&ORNU_Upcalls::datetime_string, []() { return strdup("Mon Jan  2 03:04:05 2006"); });
  testing::internal::CaptureStderr();
  suggest_best_prog_option(pammick().c_str(), "-prefx");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Here's hoping these excerpts from '" + pammick() + " -help' enlighten:"), std::string::npos);
  EXPECT_NE(err.find("-prefix"), std::string::npos) << err;
  std::string text = ornu_test::read_file(log);
  ASSERT_GT(text.size(), earlier.size());
  EXPECT_EQ(text.compare(0, earlier.size(), earlier), 0);
  const std::string header = "popt(" + pammick() + ",-prefx); Mon Jan  2 03:04:05 2006\n";
  EXPECT_EQ(text.substr(earlier.size(), header.size()), header);
  unsetenv("ORNU_LOG_BEST_PROG_OPTION");
  if (old_home) setenv("HOME", keep_home.c_str(), 1);
}
