// Command-line surfaces turned into specification records: the entry the
// builder makes for each surface option, states and groups, surface list files
// narrowed by selectors, and the failures that give no record.
#include "surface/link/surface_list_from_args.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/link/surface_io_args.h"
#include "surface/loading/surface_list_file.h"
#include "tests/support/oracle.h"

namespace {

// Runs one command line through the parser and the builder and keeps the results, so a test reads
// n, specs and err once construction is done. The arguments are given without the program name,
// which the constructor puts in front.
struct Built {
  Built(std::vector<std::string> a, const char *accept = "-spec;-i;-sv;-s;") : args(std::move(a)) {
    args.insert(args.begin(), "prog");
    // Pointers are taken once the list is complete: inserting "prog" shifts the strings, and a
    // short string may hold its characters inside itself, so pointers taken earlier could dangle.
    for (std::string &s : args) argv.push_back(s.data());
    ps = PLIV_Parse_IO_Args(int(argv.size()), argv.data(), accept);
    // Capture starts after parsing, so err holds what the builder printed and nothing from the
    // parser.
    testing::internal::CaptureStderr();
    specs = PLIV_IO_args_2_spec(ps, &n);
    err = testing::internal::GetCapturedStderr();
  }
  ~Built() {
    // The fields go before the array that holds them. After a failure n is 0 and specs is null, so
    // the loop does nothing and free accepts the null.
    for (int i = 0; i < n; ++i) PLIV_FreeSpecFields(&specs[i]);
    std::free(specs);
    PLIV_FreeGenericArgParse(ps);
  }
  std::vector<std::string> args;
  std::vector<char *> argv;
  PLIV_GenericArgParse *ps = nullptr;
  PLIV_SurfSpecFile *specs = nullptr;
  // Starts at a count no test expects, so a builder that left n unset would fail the checks.
  int n = -1;
  std::string err;
};

class FromArgs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.ok());
    // The content is no real surface: the tests check names and records, and the files are there
    // to be found.
    for (const char *f : {"x.asc", "y.asc", "s.coord", "s.topo", "b.srf", "g.gii", "lh.pial.asc", "lh.white.asc"})
      d.write(f, "0\n");
  }
  std::string f(const char *name) const { return d.file(name); }
  ornu_test::TempDir d{"spec_from_args"};
};

TEST_F(FromArgs, OneFreeSurferSurfaceWithVolume) {
  Built b({"-i_fs", f("x.asc"), "-sv", "V"});
  ASSERT_EQ(b.n, 1) << b.err;
  const PLIV_SurfSpecFile &s = b.specs[0];
  ASSERT_EQ(s.N_Surfs, 1);
  EXPECT_STREQ(s.Type[0], "FreeSurfer");
  EXPECT_STREQ(s.Format[0], "ASCII");
  EXPECT_EQ(std::string(s.SurfFileName[0]), f("x.asc"));
  EXPECT_STREQ(s.VolParName[0], "V");
  // The state name is iS_ followed by the surface's index in the record; a second surface gets
  // iS_1. StateDefList ends each name with a bar.
  EXPECT_STREQ(s.State[0], "iS_0");
  EXPECT_STREQ(s.Group[0], "DefGroup");
  EXPECT_STREQ(s.AnatCorrect[0], "Y");
  EXPECT_EQ(s.EmbedDim[0], 3);
  EXPECT_STREQ(s.LocalDomainParent[0], "SAME");
  EXPECT_EQ(s.IDcode[0], nullptr);
  EXPECT_STREQ(s.StateDefList, "iS_0|");
  EXPECT_EQ(s.N_DefinedStates, 1);
  EXPECT_EQ(s.N_GroupCount, 1);
  EXPECT_STREQ(s.SpecFilePath, "./");
  EXPECT_STREQ(s.SpecFileName, "FromCommandLine.spec");
}

TEST_F(FromArgs, StatesFormatsAndTwoFileSurfaces) {
  {
    Built b({"-i_fs", f("x.asc"), f("y.asc")});
    ASSERT_EQ(b.n, 1) << b.err;
    EXPECT_STREQ(b.specs[0].State[1], "iS_1");
    EXPECT_STREQ(b.specs[0].StateDefList, "iS_0|iS_1|");
    EXPECT_EQ(b.specs[0].N_DefinedStates, 2);
  }
  {
    // With -onestate both surfaces share the state iS, so the list names it once and the state
    // count is 1 for two surfaces.
    Built b({"-onestate", "-i_fs", f("x.asc"), f("y.asc")});
    ASSERT_EQ(b.n, 1) << b.err;
    EXPECT_STREQ(b.specs[0].State[1], "iS");
    EXPECT_STREQ(b.specs[0].StateDefList, "iS|");
    EXPECT_EQ(b.specs[0].N_DefinedStates, 1);
  }
  {
    // Three surface options fill one record in command-line order, at indices 0, 1 and 2. The
    // first takes two files, and the second word after -sv becomes its SureFitVolParam.
    Built b({"-i_sf", f("s.coord"), f("s.topo"), "-sv", "V", "P.param", "-i_bv", f("b.srf"), "-i_gii", f("g.gii")});
    ASSERT_EQ(b.n, 1) << b.err;
    const PLIV_SurfSpecFile &s = b.specs[0];
    EXPECT_EQ(std::string(s.CoordFile[0]), f("s.coord"));
    EXPECT_EQ(std::string(s.TopoFile[0]), f("s.topo"));
    EXPECT_STREQ(s.SureFitVolParam[0], "P.param");
    EXPECT_STREQ(s.VolParName[0], "V");
    EXPECT_STREQ(s.Format[0], "ASCII");
    EXPECT_STREQ(s.Format[1], "BINARY");
    EXPECT_STREQ(s.Format[2], "XML");
  }
}

TEST_F(FromArgs, SpecFilesAndSelectors) {
  std::string spec = d.write("lh.spec",
                             "StateDef = pial\nStateDef = white\n"
                             "NewSurface\nSurfaceType = FreeSurfer\nSurfaceState = pial\nSurfaceName = lh.pial.asc\n"
                             "NewSurface\nSurfaceType = FreeSurfer\nSurfaceState = white\nSurfaceName = lh.white.asc\n");
  {
    // The selector needs to match just part of a name: "white" picks lh.white.asc out of the two
    // surfaces. The file lists bare names, yet the record carries the path in the spec file's
    // directory.
    Built b({"-spec", spec, "-surf_A", "white"});
    ASSERT_EQ(b.n, 1) << b.err;
    ASSERT_EQ(b.specs[0].N_Surfs, 1);
    EXPECT_EQ(std::string(b.specs[0].SurfFileName[0]), f("lh.white.asc"));
  }
  {
    // A spec file and a directly named surface are not merged: each gives a record of its own.
    Built b({"-spec", spec, "-i_fs", f("x.asc")});
    EXPECT_EQ(b.n, 2) << b.err;
  }
  struct Bad {
    std::vector<std::string> args;
    const char *message;
  } bad[] = {
      {{"-spec", spec, "-spec", spec, "-surf_A", "pial"}, "Cannot deal with multiple -spec"},
      {{"-spec", spec, "-surf_A", "inflated"}, "Failed to find surfaces in spec file"},
      {{"-spec", spec, "-surf_A", "lh"}, "multiple matches"},
      {{"-spec", f("none.spec")}, "Failed to read SpecFile"},
      {{"-i_fs", f("gone.asc")}, "Could not locate surface "},
      {{}, ""},
  };
  for (const Bad &c : bad) {
    Built b(c.args);
    EXPECT_EQ(b.n, 0);
    EXPECT_EQ(b.specs, nullptr);
    // A fragment is searched for, and the empty fragment of the last row is found in any text. The
    // exact check after the loop is what pins the silence of an empty command line.
    EXPECT_NE(b.err.find(c.message), std::string::npos) << b.err;
    // The command-line record, released once, is not released again.
    EXPECT_EQ(b.err.find("Suspicious values"), std::string::npos) << b.err;
  }
  EXPECT_EQ(Built({}).err, "");  // an empty command line ends without a message
  Built missing({"-i_fs", f("gone.asc")});
  EXPECT_NE(missing.err.find("Error PLIV_IO_args_2_spec:\nCould not locate surface " + f("gone.asc") + " \n"),
            std::string::npos)
      << missing.err;
}

// A template surface name kept as written (the predefined row keeps it)
// needs no file of that name.
TEST_F(FromArgs, TemplateNamesNeedNoFile) {
  ASSERT_EQ(ornu_test::run_program("/bin/mkdir", {"-p", f("pliv_TT_N27")}).status, 0);
  d.write("pliv_TT_N27/rh.pial.asc", "x\n");
  d.write("pliv_TT_N27/TT_N27_rh.spec",
          "StateDef = pial\nNewSurface\nSurfaceType = FreeSurfer\nSurfaceName = rh.pial.asc\nSurfaceState = pial\n");
  const char *old = getenv("ORNU_TTAPATH");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old
  // serves just to tell whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("ORNU_TTAPATH", d.path().c_str(), 1);
  {
    Built b({"-i_pre", "TT_N27:rh:pial"});
    EXPECT_EQ(b.n, 1) << b.err;
    EXPECT_EQ(b.err.find("Could not locate surface"), std::string::npos) << b.err;
  }
  // A variable that was unset before is removed again, not left as an empty string, so later tests
  // in the process see the same environment.
  if (old)
    setenv("ORNU_TTAPATH", saved.c_str(), 1);
  else
    unsetenv("ORNU_TTAPATH");
}

}  // namespace
