// The pre-filter in process (its return value and run-once rule), its
// helpers, and the start-up settings and pickers through the driver.

#include "runtime/prefilter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "runtime/environ.h"

namespace {

// Five words go in and three come out: "-DRT7_VAR=1" and "-overwrite" are consumed, so the return
// value is 2 and argc drops from 5 to 3. Options are used up once per process, which is why the
// tests below that need options on a command line start a child program instead.
TEST(Prefilter, ConsumesOptionsOnceAndCountsThem) {
  ORNU_mark_environ_done();
  std::vector<std::string> words = {"prog", "-DRT7_VAR=1", "-overwrite", "in1", "in2"};
  std::vector<char*> argv;
  // argv points into the strings' own storage, so words must outlive av and must not be changed
  // after this loop.
  for (auto& w : words) argv.push_back(w.data());
  // The terminating null is not counted in argc. It has to move down with the words that are kept,
  // which the check of av[3] confirms.
  argv.push_back(nullptr);
  int argc = 5;
  char** av = argv.data();
  EXPECT_EQ(ORNU_prefilter_args(&argc, &av), 2);
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(av[0], "prog");
  EXPECT_STREQ(av[1], "in1");
  EXPECT_STREQ(av[2], "in2");
  EXPECT_EQ(av[3], nullptr);
  // Each option shows by its effect: -Dname=val sets an environment variable, and -overwrite sets
  // ORNU_DECONFLICT to OVERWRITE.
  EXPECT_STREQ(std::getenv("RT7_VAR"), "1");
  EXPECT_STREQ(std::getenv("ORNU_DECONFLICT"), "OVERWRITE");
  EXPECT_EQ(THD_overwrite_allowed(), 1);
  // a second call does nothing
  std::vector<std::string> more = {"prog", "-DRT7_OTHER=1"};
  char* av2[] = {more[0].data(), more[1].data(), nullptr};
  char** p2 = av2;
  int argc2 = 2;
  EXPECT_EQ(ORNU_prefilter_args(&argc2, &p2), 0);
  EXPECT_EQ(argc2, 2);
  EXPECT_EQ(std::getenv("RT7_OTHER"), nullptr);
}

// With n = depth, or n = 2^depth when binary is 1, the wanted counts are 10 n^2 + 2 for "n" and
// "v", 30 n^2 for "e" and 20 n^2 for "t". Depth 2 gives 10 * 16 + 2 = 162 in binary form and 42 in
// linear form. A negative depth, an unknown letter or a count too large to return gives -1.
TEST(Prefilter, IcosahedronCounts) {
  struct Case {
    int depth, binary;
    const char* what;
    int want;
  } cases[] = {{2, 1, "n", 162}, {2, 0, "n", 42}, {0, 0, "n", 2},   {1, 0, "e", 30}, {1, 0, "t", 20},
               {1, 0, "v", 12},  {-1, 0, "n", -1}, {2, 0, "x", -1}, {120, 0, "n", 144002}, {6, 1, "n", 40962},
               {40, 1, "n", -1}, {2000000000, 0, "e", -1}};  // the last: 30 n^2 beyond 64 bits
  for (auto& c : cases) EXPECT_EQ(PLIV_IcosahedronCount(c.depth, c.binary, c.what), c.want) << c.depth << c.what;
}

TEST(Prefilter, InclusionStrings) {
  for (const char* ok : {"<<IM a", "<<i1 a", "<<GM *.x", "<<g1\tb"}) EXPECT_EQ(ORNU_is_valid_inclusion_string(ok), 1) << ok;
  for (const char* bad : std::initializer_list<const char*>{"<<IM ", "<<XM a", "<<I2 a", "<IM ab", "<<IMa b", "", nullptr})
    EXPECT_EQ(ORNU_is_valid_inclusion_string(bad), 0) << (bad ? bad : "null");
}

TEST(Prefilter, SettingsTheOptionsDrive) {
  ORNU_mark_environ_done();
  ::setenv("ORNU_DECONFLICT", "NO", 1);
  // The comparison is case-sensitive: "NO" counts and "no" does not.
  EXPECT_EQ(THD_deconflict_is_no(), 1);
  ::setenv("ORNU_DECONFLICT", "no", 1);
  EXPECT_EQ(THD_deconflict_is_no(), 0);
  ::setenv("ORNU_DECONFLICT", "OVERWRITE", 1);

  ::setenv("ORNU_IMAGE_GLOBALRANGE", "dset", 1);
  ORNU_set_globalrange(-1);  // undecided: read the variable again
  EXPECT_EQ(ORNU_globalrange_mode(), 2);
  EXPECT_STREQ(ORNU_globalrange_label(), "Dset");
  // The call returns 2 while the mode read next is 0, so the return value is not the new mode.
  // Dset (2) wraps round to Slice (0).
  EXPECT_EQ(ORNU_globalrange_cycle(), 2);
  EXPECT_EQ(ORNU_globalrange_mode(), 0);
  EXPECT_STREQ(ORNU_globalrange_label(), "Slice");
  ORNU_set_globalrange(1);
  EXPECT_STREQ(ORNU_globalrange_label(), "Vol");
  THD_set_overwrite(1);
  EXPECT_EQ(THD_get_overwrite(), 1);

  std::string g = ORNU_global_options_help(), h = ORNU_help_options_help();
  for (const char* opt : {"-overwrite", "-ok_1D_text", "-Dname=val", "-Vname=", "-skip_ornurc", "-pad_to_node",
                          "-pif", "-echo_edu", "<<GM", "<<G1", "<<IM", "<<I1", "ORNU_GLOB_SELECTORS"})
    EXPECT_NE(g.find(opt), std::string::npos) << opt;
  for (const char* opt : {"-h:", "-help:", "-HELP:", "-h_view:", "-hview", "-h_web:", "-hweb", "-h_find WORD:",
                          "-h_raw:", "-h_spx:", "-h_aspx:", "-all_opts:"})
    EXPECT_NE(h.find(opt), std::string::npos) << opt;
}

// Runs the driver as a child process, so start-up code runs afresh for each call. HOME is an empty
// temporary directory, which keeps settings in the user's own home out of the results.
struct Startup : ::testing::Test {
  TempDir home;
  ChildResult run(const std::vector<std::string>& args, std::vector<std::string> env) {
    env.push_back("HOME=" + home.path);
    env.push_back("ORNU_QUIET_STARTUP=YES");
    return run_child(driver_path(), args, env);
  }
};

TEST_F(Startup, SeedMakesRunsRepeatable) {
  auto a = run({"rand"}, {"ORNU_RANDOM_SEEDVAL=1234"});
  auto b = run({"rand"}, {"ORNU_RANDOM_SEEDVAL=1234"});
  auto c = run({"rand"}, {});
  auto d = run({"rand"}, {});
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.out.size(), 3u * 15u);
  // Without a seed, two runs must differ; otherwise the equality of a and b would prove nothing
  // about the seed.
  EXPECT_NE(c.out, d.out);
  // -D on the command line reaches the seed
  auto e = run({"rand", "-DORNU_RANDOM_SEEDVAL=1234"}, {});
  EXPECT_EQ(e.out, a.out);
}

// PATH holds just the temporary directory, so only programs created here can be found. The browser
// named by the variable is reported although no such file exists there.
TEST_F(Startup, PickersHonourVariablesAndSearchPath) {
  TempDir bin;
  auto make_exec = [&](const std::string& name) {
    bin.write(name, "#!/bin/sh\nexit 0\n");
    ::chmod(bin.file(name).c_str(), 0755);
  };
  make_exec("wget");
  make_exec("evince");
  auto r = run({"pickers"}, {"PATH=" + bin.path, "ORNU_WEB_BROWSER=mybrowser"});
  EXPECT_EQ(r.out,
            "browser=mybrowser\neditor=(null)\ndownloader=" + bin.file("wget") + "\npdf=" + bin.file("evince") +
                "\nsheet=open\nimage=(null)\n");
  // With both present, curl is chosen over wget and is reported as a command with its flags, not
  // as a full path.
  make_exec("curl");
  r = run({"pickers"}, {"PATH=" + bin.path});
  EXPECT_EQ(r.out, "browser=(null)\neditor=(null)\ndownloader=curl -O -f\npdf=" + bin.file("evince") +
                       "\nsheet=open\nimage=(null)\n");
}

TEST_F(Startup, IndexPrefixOnlyFromPrintableCharacters) {
  // The default prefix is taken from a run without the variable, so this test need not change when
  // the default does.
  std::string dflt = run({"prefix"}, {}).out;
  EXPECT_EQ(run({"prefix"}, {"ORNU_INDEX_PREFIX=#"}).out, "prefix=#\n");
  // A blank and a tilde are the first and last printable ASCII characters; both fall back to the
  // default.
  EXPECT_EQ(run({"prefix"}, {"ORNU_INDEX_PREFIX=~"}).out, dflt);
  EXPECT_EQ(run({"prefix"}, {"ORNU_INDEX_PREFIX= "}).out, dflt);
}

TEST_F(Startup, AllOptionsOfTheProgram) {
  auto r = run({"-all_opts"}, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("-repeat"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("-verbose"), std::string::npos) << r.out;
}

TEST_F(Startup, UnknownSignalNumber) {
  auto r = run({"handler3"}, {});
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 tests for a prefix, so further text after the signal line is allowed.
  EXPECT_EQ(r.err.rfind("\nFatal Signal 3 (unknown) received\n", 0), 0u) << r.err;
}

}  // namespace
