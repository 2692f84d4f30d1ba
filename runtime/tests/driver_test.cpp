// End-to-end checks of the runtime layer through the driver program:
// message prefixes, resource files, the argument pre-filter, the crash
// handlers and the trace output, each in a child process.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

// The end of every full report of the standard handler. Signals treated as an interrupt stop here;
// crashes go on with kRequest and the name of the crash log.
const std::string kDeathTail =
    "** ORNU version = ORNU_26.3.04  Compile date = Nov  1 2026\n"
    "** Program Death **\n";
const std::string kRequest =
    "** If you report this crash to the ORNU message board,\n"
    "** please copy the error messages EXACTLY, and give\n"
    "** the command line you used to run the program, and\n"
    "** any other information needed to repeat the problem.\n"
    "** You may later be asked to upload data to help debug.\n";

// Each test gets an empty directory of its own as HOME, so resource files and crash logs of one
// test cannot reach another, nor the real home directory.
struct Driver : ::testing::Test {
  TempDir home;
  std::vector<std::string> env() const { return {"HOME=" + home.path, "ORNU_QUIET_STARTUP=YES"}; }
  // Adds extra to the usual environment. The quiet setting keeps the version banner out of
  // standard error, which many tests compare whole.
  ChildResult run(const std::vector<std::string>& args, std::vector<std::string> extra = {}) const {
    auto e = env();
    e.insert(e.end(), extra.begin(), extra.end());
    return run_child(driver_path(), args, e);
  }
};

// Source line of the first line of the driver holding `needle`.
int driver_line(const std::string& needle) {
  // Expected reports quote line numbers of the driver's source. Looking them up here keeps the
  // tests valid when that source gains or loses lines. A text that is not found gives -1, which
  // matches no real report.
  std::ifstream in(std::string(ORNU_SOURCE_ROOT) + "/runtime/driver/runtime_driver.cpp");
  std::string l;
  for (int n = 1; std::getline(in, l); ++n)
    if (l.find(needle) != std::string::npos) return n;
  return -1;
}

bool ends_with(const std::string& s, const std::string& tail) {
  // The size test must come first: with a shorter s the unsigned subtraction would wrap round and
  // compare would throw.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Times differ from run to run, so "{12 ms}" becomes "{T ms}" before texts are compared.
std::string mask_ms(const std::string& s) { return std::regex_replace(s, std::regex("\\{[0-9]+ ms\\}"), "{T ms}"); }

TEST_F(Driver, MessagePrefixesColourAndUserPrefix) {
  auto r = run({"messages"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,  // standard error is a pipe: no reverse video
            "++ info 1\n"
            " + more info\n"
            "*+ WARNING: careful\n"
            "** ERROR: broken thing\n");

  // The prefix is given without its separator; the driver puts "::" between it and each message.
  r = run({"messages"}, {"ORNU_MESSAGE_COLORIZE=no", "ORNU_MESSAGE_PREFIX=abc"});
  EXPECT_EQ(r.err,
            "abc::++ info 1\n"
            "abc:: + more info\n"
            "abc::*+ WARNING: careful\n"
            "abc::** ERROR: broken thing\n");
}

TEST_F(Driver, MessageSettingsFromResourceFile) {
  home.write(".ornurc", "***ENVIRONMENT\nORNU_MESSAGE_COLORIZE = NO\nORNU_MESSAGE_PREFIX = rc\n");
  auto r = run({"messages"});
  EXPECT_EQ(r.err, "rc::++ info 1\nrc:: + more info\nrc::*+ WARNING: careful\nrc::** ERROR: broken thing\n");
}

TEST_F(Driver, FatalErrorExitsWithStatusOne) {
  auto r = run({"fatal"}, {"ORNU_MESSAGE_COLORIZE=NO"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "** FATAL ERROR: cannot go on: 7\n** Program compile date = Nov  1 2026\n");
}

TEST_F(Driver, VersionBannerUnlessQuiet) {
  // Calls run_child directly, because run() would add the quiet setting that suppresses the
  // banner.
  auto r = run_child(driver_path(), {}, {"HOME=" + home.path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "++ RtDriver: ORNU version=ORNU_26.3.04 (Nov  1 2026) [64-bit]\n");
  r = run({});
  EXPECT_EQ(r.err, "");
}

TEST_F(Driver, ResourceFileAppliedUnlessAlreadySet) {
  // Only equations inside an ***ENVIRONMENT section count. Another section header suspends
  // reading, so RT_OTHER stays unset; a second ***ENVIRONMENT resumes it for RT_SECOND, and ***END
  // stops it before RT_AFTER.
  home.write(".ornurc",
             "// settings\n"
             "***ENVIRONMENT\n"
             "RT_FROM_RC = 7\n"
             "RT_KEPT = 9\n"
             "! a comment line RT_CMT = 1\n"
             "# RT_HASH = 2\n"
             "#RT_JOINED = 3\n"
             "***OTHER\n"
             "RT_OTHER = 4\n"
             "***ENVIRONMENT\n"
             "RT_SECOND = 5\n"
             "***END\n"
             "RT_AFTER = 6\n");
  auto r = run({"env", "RT_FROM_RC", "RT_KEPT", "RT_CMT", "RT_HASH", "RT_OTHER", "RT_SECOND", "RT_AFTER"},
               {"RT_KEPT=5"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "RT_FROM_RC=7\nRT_KEPT=5\nRT_CMT unset\nRT_HASH unset\nRT_OTHER unset\n"
            "RT_SECOND=5\nRT_AFTER unset\n");
  // Compared whole, so RT_KEPT is the only variable warned about: the environment's 5 stands and
  // the file's 9 is reported as ignored.
  EXPECT_EQ(r.err, "++ Environment variable RT_KEPT already set to '5'. Value of '9' from " + home.path +
                       "/.ornurc is ignored. \nTo kill such warnings Set ORNU_ENVIRON_WARNINGS to NO\n");

  // ORNU_ENVIRON_RESET lets the file win; the warning can be silenced
  r = run({"env", "RT_KEPT"}, {"RT_KEPT=5", "ORNU_ENVIRON_RESET=Yes"});
  EXPECT_EQ(r.out, "RT_KEPT=9\n");
  r = run({"env", "RT_KEPT"}, {"RT_KEPT=5", "ORNU_ENVIRON_WARNINGS=NO"});
  EXPECT_EQ(r.out, "RT_KEPT=5\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Driver, SystemResourceFileLoadedBeforeUserFile) {
  home.write(".ornurc", "***ENVIRONMENT\nRT_A = user\n");
  home.write("site.rc", "***ENVIRONMENT\nRT_A = site\nRT_B = site\n");
  auto r = run({"env", "RT_A", "RT_B"}, {"ORNU_SYSTEM_ORNURC=" + home.file("site.rc")});
  // A variable that is already set wins over a file. The site file is read first, so its RT_A
  // stands and the user's file is the one that gets the warning.
  EXPECT_EQ(r.out, "RT_A=site\nRT_B=site\n");
  EXPECT_NE(r.err.find("RT_A already set to 'site'. Value of 'user'"), std::string::npos);
}

TEST_F(Driver, ResourceFileWarningsForFilesWithoutSettings) {
  home.write(".ornurc", "RT_X = 1\n");
  // Two different failures: a file without the section header, then one with the header but no
  // equation under it. Both messages show the name as ~/.ornurc, not as the full path.
  auto r = run({"env", "RT_X"}, {"ORNU_MESSAGE_COLORIZE=no"});
  EXPECT_EQ(r.out, "RT_X unset\n");
  EXPECT_EQ(r.err, "*+ WARNING: didn't find '***ENVIRONMENT' line in ~/.ornurc\n");
  home.write(".ornurc", "***ENVIRONMENT\n// nothing\n");
  r = run({"env", "RT_X"}, {"ORNU_MESSAGE_COLORIZE=no"});
  EXPECT_EQ(r.err, "*+ WARNING: didn't find any environment equations in ~/.ornurc\n");
}

TEST_F(Driver, ResourceFileNeverReadFromWorkingDirectory) {
  TempDir cwd;
  cwd.write(".ornurc", "***ENVIRONMENT\nRT_CWD_ONLY = bad\n");
  cwd.write("ORNU.ornurc", "***ENVIRONMENT\nRT_CWD_ONLY = bad\n");
  // HOME points at an empty directory; and without HOME at all
  auto r = run_child(driver_path(), {"env", "RT_CWD_ONLY"}, {"HOME=" + home.path, "ORNU_QUIET_STARTUP=YES"},
                     cwd.path);
  EXPECT_EQ(r.out, "RT_CWD_ONLY unset\n");
  // The child gets only the listed variables, so leaving HOME out here means that it has none at
  // all.
  r = run_child(driver_path(), {"env", "RT_CWD_ONLY"}, {"ORNU_QUIET_STARTUP=YES"}, cwd.path);
  EXPECT_EQ(r.out, "RT_CWD_ONLY unset\n");
}

TEST_F(Driver, AlternateUserResourceFileName) {
  home.write("ORNU.ornurc", "***ENVIRONMENT\nRT_ALT = yes\n");
  // This home has no .ornurc, so the settings can only have come from the other name.
  EXPECT_EQ(run({"env", "RT_ALT"}).out, "RT_ALT=yes\n");
}

TEST_F(Driver, PrefilterConsumesGlobalOptions) {
  home.write(".ornurc", "***ENVIRONMENT\nRT_RC = 1\n");
  auto r = run({"args", "-DRT_SET=1", "p", "-overwrite", "-ok_1D_text", "-D", "-Dnoequals", "-DRT_EMPTY=",
                "-pif", "tag", "-npb", "3", "q"});
  EXPECT_EQ(r.status, 0);
  // -pif and -npb disappear together with their values. The bare -D and -Dnoequals are no
  // settings, since they lack a name or an equals sign, and they are passed on as ordinary
  // arguments.
  EXPECT_EQ(r.out, "[p]\n[-D]\n[-Dnoequals]\n[q]\n");
  // The same options seen from their effect: the switches are turned into environment variables
  // that the rest of the program can read. An empty value, as in -DRT_EMPTY=, leaves the variable
  // unset.
  r = run({"env", "-DRT_SET=1", "-overwrite", "-ok_1D_text", "-DRT_EMPTY=", "RT_SET", "ORNU_DECONFLICT",
           "ORNU_1D_ZERO_TEXT", "RT_EMPTY", "RT_RC"});
  EXPECT_EQ(r.out,
            "RT_SET=1\nORNU_DECONFLICT=OVERWRITE\nORNU_1D_ZERO_TEXT=YES\nRT_EMPTY unset\nRT_RC=1\n");
  // -skip_ornurc keeps the resource file out; -D settings win over it
  r = run({"env", "-skip_ornurc", "RT_RC"});
  EXPECT_EQ(r.out, "RT_RC unset\n");
  r = run({"env", "-DRT_RC=cmd", "RT_RC"}, {"ORNU_ENVIRON_WARNINGS=NO"});
  EXPECT_EQ(r.out, "RT_RC=cmd\n");
}

TEST_F(Driver, PrefilterVerboseLines) {
  auto r = run({"args", "-DRT_V=1", "-overwrite", "x"}, {"ORNU_TRACE=y"});
  EXPECT_EQ(r.out, "[x]\n");
  // Numbering starts at the program itself: argv[1] is args, argv[2] the -D setting, argv[3]
  // -overwrite and argv[4] x. Five entries less the two used up leave three.
  EXPECT_EQ(r.err,
            "++ ORNU_prefilter_args() processing argv[1..4]\n"
            "++ argv[2] does setenv -DRT_V=1\n"
            "++ argv[3] is -overwrite\n"
            "++ 'used up' 2 argv[] entries, leaving 3\n");
}

TEST_F(Driver, PrefilterPrintAndExitOptions) {
  home.write(".ornurc", "***ENVIRONMENT\nRT_SHOWN = fromrc\n");
  // The option prints its value and ends the program, so the args command after it prints nothing.
  // The value comes from the resource file, which is therefore loaded before the option is
  // answered.
  auto r = run({"-VRT_SHOWN=", "args", "-overwrite"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "fromrc\n");
  r = run({"-VRT_NOT_SET=", "args"});
  EXPECT_EQ(r.out, "\n");
  r = run({"-max_port_bloc_quiet"});
  EXPECT_EQ(r.out, "2686\n");
  r = run({"-max_port_bloc"});
  EXPECT_EQ(r.out, "Maximum port bloc number: 2686\n");
  r = run({"-num_assigned_ports"});
  EXPECT_EQ(r.out, "Number of assigned ports: 24\n");
  r = run({"-h_find"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "** -h_find needs a string.\n");
  r = run({"args", "-echo_edu", "a", "b"});
  // The echoed command already lacks -echo_edu and ends with a blank. Unlike the options above,
  // this one lets the program carry on.
  EXPECT_EQ(r.out, "\n+++ Command Echo:\n   " + driver_path() + " args a b \n\n[a]\n[b]\n");
  // -h_aspx is only a help request as the first argument
  r = run({"args", "-h_aspx"});
  EXPECT_EQ(r.out, "[-h_aspx]\n");
}

TEST_F(Driver, ReferencePageOfTheProgramsHelp) {
  auto r = run({"-h_aspx"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string name = driver_path();
  // rfind with position 0 finds the text only at the very start, so a result of 0 means "begins
  // with". The title is the program's name as it was called, here the full path, and its underline
  // has to be just as long.
  EXPECT_EQ(r.out.rfind(":tocdepth: 2\n\n.. _" + name + ":\n\n" + name + "\n" + std::string(name.size(), '-') +
                            "\n\n`Link to classic view <",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("Options\n^^^^^^^\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n.. _" + name + "--repeat:\n\n  **-repeat**\\  N"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n.. _" + name + "--verbose:\n\n  **-verbose**\\  "), std::string::npos) << r.out;
}

TEST_F(Driver, PrefilterPortOptions) {
  // 99 lies below 1024 and is refused, yet it is still taken off the list together with its
  // option, so only x remains. -npq does this without a word, where -np prints the reason.
  auto r = run({"args", "-npq", "99", "x"});
  EXPECT_EQ(r.out, "[x]\n");
  EXPECT_EQ(r.err, "");
  r = run({"args", "-np", "99", "x"}, {"ORNU_MESSAGE_COLORIZE=no"});
  EXPECT_EQ(r.out, "[x]\n");
  // the port registry may name the refused value first
  EXPECT_TRUE(ends_with(r.err, "** -np is not an integer such that 1024 <= NP <= 65500\n   -np was ignored\n"))
      << r.err;
  r = run({"args", "-np", "2000"});
  EXPECT_EQ(r.err, "++ -np set to 2000\n");
  // A missing value ends the program with status 1, whereas an unusable one is only ignored.
  r = run({"args", "-np"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "** -np needs an integer NP such that 1024 <= NP <= 65500\n");
  // A value is read whole, never from its leading digits, and another option
  // after -np, -npb or -pif is a missing value, never taken (and lost) as one.
  r = run({"args", "-np", "2000x", "x"});
  EXPECT_EQ(r.out, "[x]\n");
  EXPECT_EQ(r.err, "** -np is not an integer such that 1024 <= NP <= 65500\n   -np was ignored\n");
  // The refused 2000x leaves no port set, so the later -np 3000 still takes effect.
  r = run({"args", "-npq", "2000x", "-np", "3000"});
  EXPECT_EQ(r.err, "++ -np set to 3000\n");
  for (const char* opt : {"-np", "-npq"}) {
    r = run({"args", opt, "-overwrite", "x"});
    EXPECT_EQ(r.status, 1) << opt;
    EXPECT_EQ(r.err, "** -np needs an integer NP such that 1024 <= NP <= 65500\n") << opt;
  }
  r = run({"args", "-npb", "-overwrite"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("** -npb needs an integer NPB such that 0 <= NPB <= "), std::string::npos) << r.err;
  r = run({"args", "-npb", "1x", "x"});
  EXPECT_EQ(r.out, "[x]\n");
  EXPECT_NE(r.err.find("** -npb is not an integer such that 0 <= NPB <= "), std::string::npos) << r.err;
  r = run({"args", "-pif", "-overwrite", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "** -pif needs a string value\n");
  // A lone "-" counts as a value, although words such as -overwrite do not.
  r = run({"args", "-pif", "-", "x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[x]\n");
}

TEST_F(Driver, PrefilterPadToNode) {
  // err is a part that standard error must contain. An empty one is found in any text, so the
  // first two cases check just the status and the remaining argument.
  struct Case {
    std::string value;
    int status;
    std::string err;
  } cases[] = {
      {"ld120", 0, ""},
      {"rd6", 0, ""},
      {"-3", 1, "** parameter for -pad_to_node (-3) is negative!\n"},
      {"600000", 0, "** parameter for -pad_to_node (600000) is suspiciously large.\n   I hope you know what you're doing.\n"},
      {"ld", 1, "** need a number right after ld (like ld120)\n"},
      {"RD", 1, "** need a number right after rd (like rd6)\n"},
      {"d:", 1, "** need a dataset right after d: (like d:hello.zarl.dset)\n"},
      // read whole: neither the leading digits of a word nor another option
      {"12x", 1, "** -pad_to_node needs a positive integer,\n"},
      {"1e3", 1, "** -pad_to_node needs a positive integer,\n"},
      {"-overwrite", 1, "** -pad_to_node needs a positive integer,\n"},
      {"ld12x", 1, "** need a number right after ld (like ld120)\n"},
      {"rd6.5", 1, "** need a number right after rd (like rd6)\n"},
      // the previous value (-1, no padding) is kept, and that is refused
      {"d:nothere.zarl.dset", 1,
       "** Could not load dset nothere.zarl.dset to determine padding\n"
       "** parameter for -pad_to_node (-1) is negative!\n"},
  };
  for (auto& c : cases) {
    auto r = run({"args", "-pad_to_node", c.value, "x"}, {"ORNU_TRACE=y"});
    EXPECT_EQ(r.status, c.status) << c.value;
    if (c.status == 0) {
      EXPECT_EQ(r.out, "[x]\n") << c.value;
    }
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.value << "\n" << r.err;
  }
  auto r = run({"args", "-pad_to_node", "ld120"}, {"ORNU_TRACE=y"});
  // 144001 is 10 * 120 * 120 + 1, and the 40961 expected for rd6 is 10 * 4^6 + 1, where 4^6 is
  // 4096.
  EXPECT_NE(r.err.find("ld pad_to_node 144001\n"), std::string::npos);
  r = run({"args", "-pad_to_node", "rd6"}, {"ORNU_TRACE=y"});
  EXPECT_NE(r.err.find("rd pad_to_node 40961\n"), std::string::npos);
  r = run({"args", "-pad_to_node"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "** -pad_to_node needs a positive integer,\n   or standard mesh description such as ld120\n");
}

TEST_F(Driver, PrefilterInclusions) {
  home.write("words.txt", "a b\nc\n");
  // Option and file name form a single argument with a blank inside. IM splits the text into one
  // argument per word, while I1 keeps it as one argument, line ends included; the letters may be
  // in either case.
  auto r = run({"args", "first", "<<IM " + home.file("words.txt"), "last"});
  EXPECT_EQ(r.out, "[first]\n[a]\n[b]\n[c]\n[last]\n");
  r = run({"args", "first", "<<i1 " + home.file("words.txt"), "last"});
  EXPECT_EQ(r.out, "[first]\n[a b\nc\n]\n[last]\n");
  // Several files: their texts are joined with one blank, so the last word
  // of one file and the first of the next stay two words.
  home.write("one.txt", "a");
  home.write("two.txt", "b");
  r = run({"args", "<<IM " + home.file("one.txt") + " " + home.file("two.txt")});
  EXPECT_EQ(r.out, "[a]\n[b]\n");
  r = run({"args", "<<I1 " + home.file("one.txt") + " " + home.file("two.txt")});
  EXPECT_EQ(r.out, "[a b]\n");

  home.write("f1.dat", "1");
  home.write("f2.dat", "2");
  // The program expands the pattern itself: GM gives one argument per matching file, and G1 a
  // single one with the names joined by blanks.
  r = run({"args", "<<GM " + home.path + "/f*.dat"});
  EXPECT_EQ(r.out, "[" + home.file("f1.dat") + "]\n[" + home.file("f2.dat") + "]\n");
  r = run({"args", "<<G1 " + home.path + "/f*.dat"});
  EXPECT_EQ(r.out, "[" + home.file("f1.dat") + " " + home.file("f2.dat") + "]\n");

  r = run({"args", "<<GM " + home.path + "/none*.xyz", "x"}, {"ORNU_MESSAGE_COLORIZE=no"});
  // When nothing matches, the argument stays in the list exactly as it was given and a warning is
  // printed; the program goes on. A file that cannot be included is treated the same way.
  EXPECT_EQ(r.out, "[<<GM " + home.path + "/none*.xyz]\n[x]\n");
  EXPECT_EQ(r.err, "*+ WARNING: No results from wildcard expansion in '<<GM " + home.path + "/none*.xyz'\n");

  r = run({"args", "<<IM " + home.file("missing.txt")}, {"ORNU_MESSAGE_COLORIZE=no"});
  EXPECT_EQ(r.out, "[<<IM " + home.file("missing.txt") + "]\n");
  EXPECT_EQ(r.err, "*+ WARNING: Cannot include data from file " + home.file("missing.txt") + "\n");
}

TEST_F(Driver, SegvPrintsStackAndAppendsCrashLog) {
  std::string log = home.file(".ornu.crashlog");
  std::string expect_err =
      "\nFatal Signal 11 (SIGSEGV) received\n"
      "Last STATUS: about to fail\n"
      "    driver_leaf\n"
      "   driver_middle\n"
      "  RtDriver main\n"
      " Bottom of Debug Stack\n"
      "** Command line was:\ndriver segv\n" +
      kDeathTail + kRequest + "** Crash log is appended to file " + log + "\n";
  // This variable supplies the command line that the report quotes. Runs without it, such as those
  // for SIGINT below, have no such lines in their report.
  auto r = run({"segv"}, {"RTDRIVER_COMMAND_LINE=driver segv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, expect_err);

  std::string text = home.read(".ornu.crashlog");
  const std::string head = "\n*********------ CRASH LOG ------------------------------***********\nFatal Signal 11 (SIGSEGV) received\n";
  // The log is checked at its head and its tail only. Between them stands the recent trace
  // history, which also holds entries from before driver_leaf.
  ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
  int leaf = driver_line("ENTRY(\"driver_leaf\")");
  std::string hist_tail =
      "++++driver_leaf [4]: {ENTRY (file=runtime_driver.cpp line=" + std::to_string(leaf) +
      ") from driver_middle {T ms}\n"
      "    driver_leaf -- about to fail {T ms}\n"
      "............................................................................\n"
      "** Command line was:\ndriver segv\n"
      "............................................................................\n"
      "Last STATUS: about to fail\n"
      "    driver_leaf\n"
      "   driver_middle\n"
      "  RtDriver main\n"
      "** Command line was:\ndriver segv\n"
      "** ORNU compile date = Nov  1 2026\n"
      "** Program Crash **\n";
  std::string masked = mask_ms(text);
  // Has to stop the test when it fails: otherwise the subtraction in the next line would wrap
  // round and substr would throw.
  ASSERT_GE(masked.size(), hist_tail.size());
  EXPECT_EQ(masked.substr(masked.size() - hist_tail.size()), hist_tail);
  EXPECT_NE(masked.find(".......... recent internal history .........................................\n"),
            std::string::npos);

  struct stat st;
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  // Readable and writable by the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // a second crash appends a second report
  r = run({"bus"});
  EXPECT_EQ(r.status, 1);
  std::string two = home.read(".ornu.crashlog");
  // The new log must begin with the whole text of the first one. The searches below start behind
  // that text, so they can only find the second report.
  EXPECT_EQ(two.compare(0, text.size(), text), 0);
  EXPECT_NE(two.find("\n*********------ CRASH LOG", text.size()), std::string::npos);
  // SIGBUS is 7 on common Linux systems; other platforms number it differently.
  EXPECT_NE(two.find("Fatal Signal 7 (SIGBUS) received", text.size()), std::string::npos);
}

TEST_F(Driver, CrashLogGoesToWorkingDirectoryWithoutHome) {
  // With no HOME the log gets a relative name. The working directory is the test's own, so the
  // file is removed with it.
  auto r = run_child(driver_path(), {"segv"}, {"ORNU_QUIET_STARTUP=YES"}, home.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.err, "** Crash log is appended to file .ornu.crashlog\n")) << r.err;
  EXPECT_EQ(home.read(".ornu.crashlog").rfind("\n*********------ CRASH LOG", 0), 0u);
}

TEST_F(Driver, RealNullPointerWriteIsReported) {
  auto r = run({"nullwrite"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("\nFatal Signal 11 (SIGSEGV) received\nLast STATUS: about to fail\n", 0), 0u) << r.err;
}

TEST_F(Driver, InterruptAndTerminateWriteNoLog) {
  for (auto [act, line] : {std::pair{"int", "\nFatal Signal 2 (SIGINT) received\n"},
                           std::pair{"term", "\nFatal Signal 15 (SIGTERM) received\n"}}) {
    auto r = run({act});
    EXPECT_EQ(r.status, 1);
    // No command line was supplied and no log is written, so the report ends with kDeathTail and
    // neither the request nor a log name follows.
    EXPECT_EQ(r.err, std::string(line) +
                         "Last STATUS: about to fail\n    driver_leaf\n   driver_middle\n  RtDriver main\n"
                         " Bottom of Debug Stack\n" +
                         kDeathTail);
  }
  struct stat st;
  // stat fails because the file does not exist, so neither run has written a log.
  EXPECT_NE(::stat(home.file(".ornu.crashlog").c_str(), &st), 0);
}

// Every other signal whose default ends the process is handled: one from
// outside (a hang-up, a scheduler's warning, a timer, a CPU limit) as an
// interrupt, without a crash log; a fault as a crash.
TEST_F(Driver, OtherEndingSignalsAreHandled) {
  const std::string stack = "Last STATUS: about to fail\n    driver_leaf\n   driver_middle\n  RtDriver main\n"
                            " Bottom of Debug Stack\n";
  // The expected number is taken from the signal's constant, since numbers vary between platforms.
  // The handler has no name for any of these and prints "unknown".
  for (auto [act, sig] : {std::pair{"quit", SIGQUIT}, std::pair{"hup", SIGHUP}, std::pair{"usr1", SIGUSR1},
                          std::pair{"usr2", SIGUSR2}, std::pair{"alrm", SIGALRM}, std::pair{"vtalrm", SIGVTALRM},
                          std::pair{"prof", SIGPROF}, std::pair{"xcpu", SIGXCPU}}) {
    auto r = run({act});
    EXPECT_EQ(r.status, 1) << act;
    EXPECT_EQ(r.err, "\nFatal Signal " + std::to_string(sig) + " (unknown) received\n" + stack + kDeathTail) << act;
  }
  struct stat st;
  // Has to come before the fpe run below, which does write a crash log.
  EXPECT_NE(::stat(home.file(".ornu.crashlog").c_str(), &st), 0);
  auto r = run({"fpe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.err, kRequest + "** Crash log is appended to file " + home.file(".ornu.crashlog") + "\n"))
      << r.err;
  // With this variable set the other handler is at work, and it uses the signal's number as exit
  // status instead of 1.
  r = run({"usr1"}, {"RTDRIVER_PLIV_HANDLER=1"});
  EXPECT_EQ(r.status, SIGUSR1);
  EXPECT_EQ(r.err.find("Crash log"), std::string::npos) << r.err;
}

// The crash log's name is HOME as it stands followed by "/.ornu.crashlog":
// a trailing slash stays.
TEST_F(Driver, CrashLogNameKeepsHomeAsItStands) {
  // run() would set HOME without the slash, so the environment is given in full here. "/tmp/x/" as
  // HOME gives "/tmp/x//.ornu.crashlog" in the report.
  auto r = run_child(driver_path(), {"segv"}, {"HOME=" + home.path + "/", "ORNU_QUIET_STARTUP=YES"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.err, "** Crash log is appended to file " + home.path + "//.ornu.crashlog\n")) << r.err;
  EXPECT_EQ(home.read(".ornu.crashlog").rfind("\n*********------ CRASH LOG", 0), 0u);
}

TEST_F(Driver, AbortIsNamedAndAClosedPipeIsQuiet) {
  auto r = run({"abort"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("\nFatal Signal 6 (SIGABRT) received\n", 0), 0u);
  // A closed output pipe is no crash: the program ends as a broken pipe
  // ends it, quietly and without a crash log.
  ::unlink(home.file(".ornu.crashlog").c_str());  // the abort's
  r = run({"pipe"});
  EXPECT_EQ(r.err, "");
  // Only a failure status is required here, without fixing which one; the silence and the missing
  // log are the point.
  EXPECT_NE(r.status, 0);
  struct stat st;
  EXPECT_NE(::stat(home.file(".ornu.crashlog").c_str(), &st), 0);
}

// A signal that comes while a section holds the ending signals (a commit
// of outputs) waits for the section to end and then ends the run as it
// would have at once: with the report and status 1, or quietly as a broken
// pipe ends a program; whether it reached the holding thread or another.
TEST_F(Driver, HeldSignalsEndTheRunWhenTheSectionEnds) {
  // Three signals at two places make six runs. The empty word stands for the thread that holds the
  // section and is not passed on; "thread" goes to the driver as a third argument.
  for (auto [act, sig] : {std::pair{"usr1", SIGUSR1}, std::pair{"term", SIGTERM}, std::pair{"pipe", SIGPIPE}})
    for (const char* where : {"", "thread"}) {
      std::vector<std::string> args = {"held", act};
      if (*where != '\0') args.push_back(where);
      const std::string what = std::string(act) + " " + where;
      auto r = run(args);
      EXPECT_EQ(r.out, "held\n") << what;
      if (sig == SIGPIPE) {
        // The child was really killed by the signal, which ChildResult reports as 128 plus its
        // number, so 128 + 13 = 141 on Linux. The other two signals go through the handler, which
        // exits with 1.
        EXPECT_EQ(r.status, 128 + SIGPIPE) << what;
        EXPECT_EQ(r.err, "") << what;
        continue;
      }
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err.rfind("\nFatal Signal " + std::to_string(sig) + " (", 0), 0u) << what << "\n" << r.err;
      EXPECT_TRUE(ends_with(r.err, kDeathTail)) << what << "\n" << r.err;
    }
  // Checked once after all six runs, so a log from any of them would show.
  struct stat st;
  EXPECT_NE(::stat(home.file(".ornu.crashlog").c_str(), &st), 0);
}

// Signals that come while a handler removes the temporaries, in its own
// thread or in another, wait for it: every temporary goes and one report
// is written whole.
TEST_F(Driver, SignalsDuringTheCleanupWaitForIt) {
  TempDir dir;
  auto r = run({"burst", dir.path, "5000"});
  EXPECT_EQ(r.status, 1);
  int left = 0;
  if (DIR* d = ::opendir(dir.path.c_str())) {
    while (dirent* e = ::readdir(d)) left += e->d_name[0] != '.';
    ::closedir(d);
  }
  EXPECT_EQ(left, 0);
  // Which signal arrives first depends on timing, so any of SIGINT, SIGTERM and the numbers 34 to
  // 37 may be the one reported.
  EXPECT_TRUE(std::regex_search(r.err, std::regex("^\nFatal Signal (2|15|3[4-7]) \\((SIGINT|SIGTERM|unknown)\\) received\n")))
      << r.err;
  // The report starts with a newline, so its own "Fatal Signal" stands at position 1. Searching
  // from 2 can only find the start of a second report.
  EXPECT_EQ(r.err.find("Fatal Signal", 2), std::string::npos) << r.err;  // one report
  EXPECT_TRUE(ends_with(r.err, kDeathTail)) << r.err;
}

TEST_F(Driver, SurfaceHandlerExitsWithSignalNumber) {
  // The variable selects the other handler. Its exit status is the signal's number, 11 here, and
  // its wording for signal and ending differs from the standard report.
  auto r = run({"segv"}, {"RTDRIVER_PLIV_HANDLER=1"});
  EXPECT_EQ(r.status, 11);
  std::string log = home.file(".ornu.crashlog");
  EXPECT_EQ(r.err,
            "\nFatal Signal 11 (SIGSEGV(access outside limits)) received\n"
            "Last STATUS: about to fail\n    driver_leaf\n   driver_middle\n  RtDriver main\n"
            "*** PLIV Abort ***\nCompile Date: Nov  1 2026\n"
            "** If you report this crash to the ORNU message\n"
            "** board, please copy the error messages EXACTLY.\n"
            "** Crash log recorded in: " +
                log + "\n");
  // This handler's log has no trace history and therefore no times or line numbers, so the whole
  // file can be compared without masking.
  EXPECT_EQ(home.read(".ornu.crashlog"),
            "\n*********-----------------------------------------------*********"
            "\nFatal Signal 11 (SIGSEGV(access outside limits)) received\n"
            "Last STATUS: about to fail\n    driver_leaf\n   driver_middle\n  RtDriver main\n"
            "*** PLIV Abort ***\nCompile Date: Nov  1 2026\n"
            "** PLIV Program Tragically Lost **\n");
  r = run({"int"}, {"RTDRIVER_PLIV_HANDLER=1"});
  EXPECT_EQ(r.status, 2);
}

TEST_F(Driver, TraceLinesInSpecifiedForm) {
  // driver_line returns the first match, so each of these texts must occur in the driver's source
  // first at the line meant; an earlier copy, even in a comment, would shift the expected number.
  int mid = driver_line("ENTRY(\"driver_middle\")"), leaf = driver_line("ENTRY(\"driver_leaf\")");
  int tr = driver_line("ENTRY(\"driver_trace\")");
  int leaf_ret = driver_line("RETURN(sig);"), mid_ret = driver_line("RETURN(r);");
  int tr_ret = driver_line("EXRETURN;");
  // The number in brackets is the call depth, and it also sets the marks in front: driver_leaf at
  // depth 5 has five plus signs on entry, five minus signs on exit and five blanks before its
  // status line.
  std::string expect =
      "+++driver_trace [3]: {ENTRY (file=runtime_driver.cpp line=" + std::to_string(tr) +
      ") from RtDriver main {T ms}\n"
      "   driver_trace -- working {T ms}\n"
      "++++driver_middle [4]: {ENTRY (file=runtime_driver.cpp line=" + std::to_string(mid) +
      ") from driver_trace {T ms}\n"
      "+++++driver_leaf [5]: {ENTRY (file=runtime_driver.cpp line=" + std::to_string(leaf) +
      ") from driver_middle {T ms}\n"
      "     driver_leaf -- about to fail {T ms}\n"
      "-----driver_leaf [5]: EXIT} (file=runtime_driver.cpp line=" + std::to_string(leaf_ret) +
      ") to driver_middle {T ms}\n"
      "----driver_middle [4]: EXIT} (file=runtime_driver.cpp line=" + std::to_string(mid_ret) +
      ") to driver_trace {T ms}\n"
      "---driver_trace [3]: EXIT} (file=runtime_driver.cpp line=" + std::to_string(tr_ret) +
      ") to RtDriver main {T ms}\n";
  auto r = run({"trace"}, {"ORNU_TRACE=Y"});
  EXPECT_EQ(r.status, 0);
  std::string out = mask_ms(r.out);
  EXPECT_NE(out.find(expect), std::string::npos) << out;
  // The main routine is already at depth 2, with the bottom marker below it, which is why
  // driver_trace starts at 3.
  EXPECT_EQ(out.rfind("++RtDriver main [2]: {ENTRY (file=runtime_driver.cpp line=", 0), 0u) << out;
  EXPECT_NE(out.find(" from Bottom of Debug Stack {T ms}\n"), std::string::npos);
  // the main routine's own exit names the bottom marker
  EXPECT_NE(out.find("--RtDriver main [2]: EXIT} (file=runtime_driver.cpp line="), std::string::npos);
  EXPECT_TRUE(ends_with(out, ") to Bottom of Debug Stack {T ms}\n"));

  // light tracing prints nothing; ORNU_TRACE_FILE takes the lines
  r = run({"trace"}, {"ORNU_TRACE=y"});
  EXPECT_EQ(r.out, "");
  r = run({"trace"}, {"ORNU_TRACE=Y", "ORNU_TRACE_FILE=" + home.file("trace.txt")});
  EXPECT_EQ(r.out, "");
  // The file receives the same lines that went to standard output before, so the same expected
  // text applies once the times are masked.
  EXPECT_NE(mask_ms(home.read("trace.txt")).find(expect), std::string::npos);
}

}  // namespace
