// Start-up options and help blurbs of the surface programs, and the table
// of surface-library settings with its lookups and listing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "child_process.h"
#include "runtime/environ.h"
#include "runtime/pliv_basics.h"
#include "runtime/pliv_env.h"
#include "runtime/trace.h"
#include "runtime/upcalls.h"

namespace {

// Sets or clears a variable for one test and puts the old value back.
struct EnvGuard {
  std::string name;
  // Tells a variable that was unset from one that was set to an empty string. The settings code
  // treats the two differently: only an unset variable falls back to its default.
  bool had;
  std::string old;
  // The old value is copied before the change, because the pointer from getenv may no longer be
  // valid after setenv or unsetenv. A null v clears the variable.
  EnvGuard(const char* n, const char* v) : name(n) {
    const char* o = std::getenv(n);
    had = o != nullptr;
    if (had) old = o;
    if (v)
      ::setenv(n, v, 1);
    else
      ::unsetenv(n);
  }
  ~EnvGuard() {
    if (had)
      ::setenv(name.c_str(), old.c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
};

// Copies an allocated text into a std::string and releases it, so that a test can use the help
// functions inline. The pointer must not be used afterwards. A null pointer is accepted, since
// free ignores it.
std::string take(char* p) {
  std::string s = p ? p : "(null)";
  std::free(p);
  return s;
}

TEST(SurfaceBasics, ResourceFilesPlivrcFirst) {
  TempDir home;
  // Both files set RT2_TEST_A and a value already set is kept, so "from_pliv" can only win if this
  // file is read first. RT2_TEST_B appears in the other file alone and shows that it is read as
  // well.
  home.write(".plivrc", "***ENVIRONMENT\n  RT2_TEST_A = from_pliv\n");
  home.write(".ornurc", "***ENVIRONMENT\n  RT2_TEST_A = from_ornu\n  RT2_TEST_B = only_ornu\n");
  // Processing the files sets a process-wide mark that they are done. The earlier state is
  // remembered so that the mark can be taken back at the end.
  int was_done = ORNU_environ_done();
  // The two test variables must start unset, or their old values would be kept and the files
  // ignored. The guards live until the end of the test and so also undo what the files set.
  EnvGuard h("HOME", home.path.c_str()), a("RT2_TEST_A", nullptr), b("RT2_TEST_B", nullptr),
      w("ORNU_ENVIRON_WARNINGS", "NO");
  PLIV_process_environ();
  EXPECT_STREQ(std::getenv("RT2_TEST_A"), "from_pliv");
  EXPECT_STREQ(std::getenv("RT2_TEST_B"), "only_ornu");
  EXPECT_EQ(PLIV_get_no_plivrc(), 0);
  EXPECT_EQ(ORNU_environ_done(), 1);

  TempDir home2;  // no .plivrc: the flag says so even though .ornurc loads
  home2.write(".ornurc", "***ENVIRONMENT\n  RT2_TEST_B = second\n");
  ::unsetenv("RT2_TEST_B");
  ::setenv("HOME", home2.path.c_str(), 1);
  // RT2_TEST_B was cleared just before; otherwise the value from the first pass would be kept and
  // "second" would never show.
  PLIV_process_environ();
  EXPECT_EQ(PLIV_get_no_plivrc(), 1);
  EXPECT_STREQ(std::getenv("RT2_TEST_B"), "second");
  if (!was_done) ORNU_unmark_environ_done();
}

// Well-formed lines of a .plivrc follow the user resource file's rules:
// names are tested as pure file names, only a lone "#" starts a comment, and
// a value already set is kept with a notice naming both values.
TEST(SurfaceBasics, PlivrcLinesFollowResourceFileRules) {
  TempDir dir;
  // With a blank after it, "#" makes the line a comment. Without one it belongs to the name, so
  // the third setting line defines a variable called "#RT2_TEST_E". A name may also begin with a
  // digit.
  dir.write("rc",
            "***ENVIRONMENT\n"
            "  RT2_TEST_D = 7\n"
            "  # RT2_TEST_E = commented\n"
            "  #RT2_TEST_E = hashed\n"
            "  9RT2_TEST_F = digits\n");
  const std::string rc = dir.path + "/rc";
  // RT2_TEST_D is set beforehand to force a conflict with the file's 7. The two control variables
  // are cleared so that the environment the test was started from does not decide the outcome.
  EnvGuard d("RT2_TEST_D", "5"), e("#RT2_TEST_E", nullptr), f("9RT2_TEST_F", nullptr),
      w("ORNU_ENVIRON_WARNINGS", nullptr), r("ORNU_ENVIRON_RESET", nullptr);
  testing::internal::CaptureStderr();
  // Three lines count: RT2_TEST_D, "#RT2_TEST_E" and "9RT2_TEST_F". The first is counted although
  // its value is ignored; the comment line is not.
  EXPECT_EQ(PLIV_read_resource_file(rc.c_str()), 3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(std::getenv("RT2_TEST_D"), "5");
  EXPECT_STREQ(std::getenv("#RT2_TEST_E"), "hashed");
  EXPECT_STREQ(std::getenv("9RT2_TEST_F"), "digits");
  EXPECT_NE(err.find("Environment variable RT2_TEST_D already set to '5'. Value of '7' from " + rc + " is ignored."),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("not of the form"), std::string::npos) << err;
}

TEST(SurfaceBasics, ResourceFilesWithoutHome) {
  TempDir dir;
  dir.write(".ornurc", "***ENVIRONMENT\n  RT2_TEST_C = cwd_file\n");
  int was_done = ORNU_environ_done();
  EnvGuard h("HOME", nullptr), c("RT2_TEST_C", nullptr);
  // The working directory belongs to the whole process, so it is saved here and put back right
  // after the call, before results are tested.
  char keep[4096];
  ASSERT_NE(::getcwd(keep, sizeof keep), nullptr);
  ASSERT_EQ(::chdir(dir.path.c_str()), 0);
  PLIV_process_environ();
  EXPECT_EQ(::chdir(keep), 0);
  // Without HOME no .plivrc is found, yet .ornurc is still read, from the current directory.
  EXPECT_EQ(PLIV_get_no_plivrc(), 1);
  EXPECT_STREQ(std::getenv("RT2_TEST_C"), "cwd_file");
  if (!was_done) ORNU_unmark_environ_done();
}

TEST(SurfaceBasics, OptionScanner) {
  // Options are matched with exact case: "-Trace" is neither "-trace" nor "-TRACE" and is passed
  // over without a message. The arrays are writable because argv holds char pointers.
  char p[] = "prog", t[] = "-trace", T[] = "-TRACE", m[] = "-memdbg", n[] = "-nomall", nv[] = "-noxform",
       odd[] = "-Trace";
  int saved_trace = DBG_trace;
  PLIV_set_NoVolReg(0);
  PLIV_set_MemTrace(0);
  // A starting value other than the default, so that the reset by the next valid scan can be seen.
  PLIV_set_IOTrace(2);
  EXPECT_EQ(PLIV_ParseInput_basics_eng(nullptr, 3), 0);
  EXPECT_EQ(PLIV_get_MemTrace(), 0);  // unchanged for a null argv
  char* one[] = {p};
  // Each scan with a valid argv starts again from the defaults, memory trace 1 and I/O trace 0,
  // even when no option follows the program name.
  EXPECT_EQ(PLIV_ParseInput_basics_eng(one, 1), 1);
  EXPECT_EQ(PLIV_get_MemTrace(), 1);
  EXPECT_EQ(PLIV_get_IOTrace(), 0);

  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  char* a1[] = {p, t, T};
  PLIV_ParseInput_basics_eng(a1, 3);
  EXPECT_EQ(PLIV_get_IOTrace(), 2);
  char* a2[] = {p, T, t, m, n, odd, nv};
  // The last of two opposing options wins: -TRACE then -trace leaves level 1, and -memdbg then
  // -nomall leaves memory trace off. Every one of them still prints its warning, memory trace to
  // stdout and I/O trace to stderr.
  PLIV_ParseInput_basics_eng(a2, 7);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIV_get_IOTrace(), 1);
  EXPECT_EQ(PLIV_get_MemTrace(), 0);
  EXPECT_EQ(PLIV_get_NoVolReg(), 1);
  EXPECT_EQ(out,
            "Warning PLIV_ParseInput_basics_eng:  running in memory trace mode.\n"
            "Warning PLIV_ParseInput_basics_eng:  turning off memory trace mode.\n");
  EXPECT_EQ(err,
            "Warning PLIV_ParseInput_basics_eng: PLIV running in I/O trace mode.\n"
            "Warning PLIV_ParseInput_basics_eng: PLIV running in detailed I/O trace mode.\n"
            "Warning PLIV_ParseInput_basics_eng: PLIV running in detailed I/O trace mode.\n"
            "Warning PLIV_ParseInput_basics_eng: PLIV running in I/O trace mode.\n");

  // the start-up forms hand the level to the debug trace and the viewer
  static int notified = 0;
  ORNU_RuntimeUpcallScope upcalls;
  upcalls.set(&ORNU_Upcalls::io_notify, [](int on) { notified = on; });
  // Starts from 0 to show that a scan without trace options leaves the debug trace off and tells
  // the hook 0.
  DBG_trace = 0;
  char* none[] = {p, nv};
  PLIV_ParseInput_basics(none, 2);
  EXPECT_EQ(DBG_trace, 0);
  EXPECT_EQ(notified, 0);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();  // full tracing prints the routine's exit
  char* big[] = {p, T};
  PLIV_ParseInput_basics(big, 2);
  // The level is saved and tracing switched off at once, so that later traced routines print
  // nothing.
  int level = DBG_trace;
  DBG_trace = 0;
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(level, 2);
  // The hook is told on or off and not the level: level 2 arrives as 1.
  EXPECT_EQ(notified, 1);
  char* small[] = {p, t};
  PLIV_ParseInput_basics_trace(small, 2);
  EXPECT_EQ(DBG_trace, 1);
  testing::internal::GetCapturedStderr();
  DBG_trace = saved_trace;
  PLIV_set_IOTrace(0);
}

TEST(SurfaceBasics, HelpTextsAndLowerCase) {
  std::string mask = take(PLIV_help_mask());
  EXPECT_EQ(mask.rfind(" PLIV mask options:\n      -n_mask INDEXMASK: Apply operations to nodes listed in\n", 0), 0u);
  EXPECT_NE(mask.find("            (AND operation) of all masks.\n\n"), std::string::npos);
  EXPECT_EQ(mask.back(), '\n');
  std::string talk = take(PLIV_help_talk());
  EXPECT_EQ(talk.rfind("  PLIV communication options:\n      -talk_pliv: Send progress with each iteration to PLIV.\n", 0),
            0u);
  // The port options must follow directly after the last talk option, with no blank line between
  // them.
  EXPECT_NE(talk.find("      -feed_ornu: Send updates to ORNU via PLIV's talk.\n   -np PORT_OFFSET"), std::string::npos);
  std::string basics = take(PLIV_help_basics());
  EXPECT_NE(basics.find("   [-noxform]: Same as -novolreg\n"), std::string::npos);
  EXPECT_NE(basics.find("This option replaces the old -iodbg and -memdbg."), std::string::npos);
  EXPECT_NE(basics.find("Global Options (available to all ORNU/PLIV programs)\n     -h: Mini help"), std::string::npos);
  std::string dset = take(PLIV_help_dset());
  for (const char* want : {"Append #SEL# to select certain nodes.", "Append [SEL] to select certain columns.",
                           "Append {SEL} to select certain rows.", "dset[44,10..20] is the same as dset[10..20,44]",
                           "so dset[13, 13] is the same as dset[13]."})
    EXPECT_NE(dset.find(want), std::string::npos) << want;
  std::string cmap = take(PLIV_help_cmap());
  EXPECT_EQ(cmap.rfind(" Selecting Colormaps: \n", 0), 0u);
  EXPECT_NE(cmap.find("should be accessed with -cmap deco_p13"), std::string::npos);

  // The two bytes in the middle are one accented UTF-8 capital and must pass unchanged: only ASCII
  // letters are lowered, since changing single bytes would break the character. The final x also
  // ends the hex escape.
  char t[] = "AbC-Z9\xc3\x89x";
  EXPECT_STREQ(PLIV_to_lower(t), "abc-z9\xc3\x89x");
  EXPECT_EQ(PLIV_to_lower(nullptr), nullptr);
}

TEST(SurfaceSettings, TableAndLookups) {
  EXPECT_STREQ(PLIV_env_table[0].name, "PLIV_ArrowRotAngle");
  // The 88 settings have indexes 0 to 87, and a null name at index 88 ends the table for code that
  // walks it.
  EXPECT_STREQ(PLIV_env_table[87].name, "PLIV_SHOWPOPUPS");
  EXPECT_EQ(PLIV_env_table[88].name, nullptr);
  EXPECT_STREQ(PLIV_env_table_entry(53).default_value, "None");
  {
    EnvGuard g("PLIV_ColorPattern", nullptr);
    EXPECT_STREQ(PLIV_EnvVal("PLIV_ColorPattern"), "EURO");
    ::setenv("PLIV_ColorPattern", "", 1);
    // A variable set to an empty string counts as set, so the default EURO is not used.
    EXPECT_STREQ(PLIV_EnvVal("PLIV_ColorPattern"), "");
  }
  EXPECT_EQ(PLIV_EnvVal("RT2_NOT_A_SETTING"), nullptr);
  EXPECT_EQ(PLIV_EnvVal(nullptr), nullptr);

  {
    EnvGuard g("PLIV_SwapButtons_1_3", nullptr);
    EXPECT_EQ(PLIV_isEnv("PLIV_SwapButtons_1_3", "YES"), nullptr);
    // The comparison ignores case and covers only the shorter of the two texts, so "y" matches YES
    // and so does "YESSS".
    for (const char* v : {"y", "yes", "Yes", "YESSS"}) {
      ::setenv("PLIV_SwapButtons_1_3", v, 1);
      EXPECT_NE(PLIV_isEnv("PLIV_SwapButtons_1_3", "YES"), nullptr) << v;
    }
    ::setenv("PLIV_SwapButtons_1_3", "NO", 1);
    EXPECT_EQ(PLIV_isEnv("PLIV_SwapButtons_1_3", "YES"), nullptr);
    ::setenv("PLIV_SwapButtons_1_3", "", 1);
    // By the shorter-length rule an empty value would match anything, so it is excluded, except
    // when empty text is what is asked for.
    EXPECT_EQ(PLIV_isEnv("PLIV_SwapButtons_1_3", "YES"), nullptr);
    EXPECT_STREQ(PLIV_isEnv("PLIV_SwapButtons_1_3", ""), "");
  }

  {
    EnvGuard g("RT2_LIST", "a,b,c");
    // The result is the position of the match counted from 1, so "b" in "a,b,c" gives 2, and 0
    // means no match.
    EXPECT_EQ(PLIV_EnvEquals("RT2_LIST", "b", 0, ","), 2);
    ::setenv("RT2_LIST", "a, b", 1);
    // A blank before an item is skipped, but a blank after it belongs to the item: "b " in the
    // next case is not "b".
    EXPECT_EQ(PLIV_EnvEquals("RT2_LIST", "b", 0, ","), 2);
    ::setenv("RT2_LIST", "a,b ,c", 1);
    EXPECT_EQ(PLIV_EnvEquals("RT2_LIST", "b", 0, ","), 0);
    ::setenv("RT2_LIST", "x;Y z", 1);
    // Each character of the last argument separates items, so "x;Y z" splits into x, Y and z. The
    // third argument 1 ignores case.
    EXPECT_EQ(PLIV_EnvEquals("RT2_LIST", "y", 1, " ,;"), 2);
    EXPECT_EQ(PLIV_EnvEquals("RT2_LIST", "y", 0, " ,;"), 0);
    // Asking for null means asking whether the variable is unset: 0 here, 1 for the unset name
    // below.
    EXPECT_EQ(PLIV_EnvEquals("RT2_LIST", nullptr, 0, nullptr), 0);
  }
  EXPECT_EQ(PLIV_EnvEquals("RT2_UNSET_NAME", nullptr, 0, nullptr), 1);
  EXPECT_EQ(PLIV_EnvEquals("RT2_UNSET_NAME", "x", 0, nullptr), 0);
  {
    EnvGuard g("PLIV_IxT_LinkMode", nullptr);
    // The variable is unset, so the table's default is compared, and it matches only when case is
    // ignored.
    EXPECT_EQ(PLIV_EnvEquals("PLIV_IxT_LinkMode", "stat", 1, nullptr), 1);
    EXPECT_EQ(PLIV_EnvEquals("PLIV_IxT_LinkMode", "stat", 0, nullptr), 0);
  }
  {
    EnvGuard g("PLIV_ConvBrightFactor", nullptr);
    // The table's 0.5 takes precedence over the argument 7, which is used only when the value has
    // no number to read, as with "abc". Leading blanks and trailing letters do not matter: " 2.5x"
    // reads as 2.5.
    EXPECT_EQ(PLIV_floatEnv("PLIV_ConvBrightFactor", 7), 0.5f);
    ::setenv("PLIV_ConvBrightFactor", "abc", 1);
    EXPECT_EQ(PLIV_floatEnv("PLIV_ConvBrightFactor", 7), 7.0f);
    ::setenv("PLIV_ConvBrightFactor", " 2.5x", 1);
    EXPECT_EQ(PLIV_floatEnv("PLIV_ConvBrightFactor", 7), 2.5f);
  }
}

TEST(SurfaceSettings, Listings) {
  // A value unlike the default 5, so that a listing of defaults can be told from one of current
  // values.
  EnvGuard g("PLIV_ArrowRotAngle", "9");
  // The first argument picks the values: 1 lists defaults, 0 what is in force. The second picks
  // the form, 2 for a commented settings file and 3 for the manual's markup.
  std::string defaults = take(PLIV_env_list_help(1, 2));
  EXPECT_EQ(defaults.rfind("// 000-PLIV_ArrowRotAngle:\n"
                           "//     Incremental arrow rotation angle in degrees\n"
                           "//     default:   PLIV_ArrowRotAngle = 5\n"
                           "   PLIV_ArrowRotAngle = 5\n",
                           0),
            0u);
  EXPECT_NE(defaults.find("// 087-PLIV_SHOWPOPUPS:\n"
                          "//     If YES, then show popup message windows in pliv\n"
                          "//      Choose from YES or NO\n"),
            std::string::npos);
  EXPECT_NE(defaults.find("Original FOV. Set between 1.0 and 100.0 \n//       Default is 30.0, -1 == auto\n"),
            std::string::npos);
  // the plain form keeps the plain part of the markup
  EXPECT_NE(defaults.find("(*.cmap)"), std::string::npos);
  // every entry's last line is the only line that is not a comment
  int settings = 0;
  size_t pos = 0;
  // Comment lines start with "//", so the pattern finds only the setting lines. Moving one
  // character past each match keeps the search from finding the same one again.
  while ((pos = defaults.find("\n   PLIV_", pos)) != std::string::npos) {
    ++settings;
    ++pos;
  }
  EXPECT_EQ(settings, 88);
  std::string current = take(PLIV_env_list_help(0, 2));
  EXPECT_NE(current.find("   PLIV_ArrowRotAngle = 9\n"), std::string::npos);
  std::string manual = take(PLIV_env_list_help(0, 3));
  // In the manual form the default 5 is shown although current values were asked for and the
  // variable holds 9.
  EXPECT_EQ(manual.rfind(".. _PLIV_ArrowRotAngle:\n\n:ref:`PLIV_ArrowRotAngle (env)<PLIV_ArrowRotAngle>`: "
                         "Incremental arrow rotation angle in degrees\n\n"
                         "  default value:   PLIV_ArrowRotAngle = 5\n\n",
                         0),
            0u);
  // The same help text keeps its markup in this form, while the plain form above reduces it to
  // "(*.cmap)".
  EXPECT_NE(manual.find("(`*`.cmap)"), std::string::npos);
}

}  // namespace
