// Spec files read into the specification record: comments and remarks,
// quotes, inheritance between blocks, the once-per-block rule, capacities,
// state checks, path resolution, the relation check, and bad files that
// must fail with a message naming the file.
#include "surface/loading/surface_list_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "surface/loading/surface_list_file.h"
#include "tests/support/oracle.h"

namespace {

// A directory with a few surface files, a surface list written into it, and the
// record read from that surface list.
class SpecFixture : public ::testing::Test {
 protected:
  // The surface files hold a dummy "0", since these tests check how names are resolved and not
  // what the surfaces contain. The record must be freshly allocated, because the reader refuses
  // one that was already filled.
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    for (const char *f : {"lh.asc", "rh.asc", "lh.inf.asc", "a.coord", "a.topo", "b.coord", "NewSurface.gii", "x.iv"})
      dir.write(f, "0\n");
    ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  }
  // Releases the record the test ended with. A test that reads more than once has to free and
  // allocate it again between reads.
  void TearDown() override { PLIV_FreeSpecFields(&spec); }
  // Reads text as surface list file `name`; the captured standard error goes to err.
  bool read(const std::string &text, const std::string &name = "s.spec") {
    // The file is written again at every call, so a second read under the same name sees the new
    // text. err likewise holds the messages of the latest read alone.
    std::string path = dir.write(name, text);
    testing::internal::CaptureStderr();
    bool ok = PLIV_Read_SpecFile(path.c_str(), &spec);
    err = testing::internal::GetCapturedStderr();
    return ok;
  }
  std::string in_dir(const std::string &f) const { return dir.path() + "/" + f; }

  ornu_test::TempDir dir{"spec_reader"};
  PLIV_SurfSpecFile spec{};
  std::string err;
};

// kHead defines the states and kFs is one complete block in state pial. Fields appended after kFs
// therefore belong to that block, which is how the tests below add one good or bad line to a valid
// list.
const std::string kHead = "StateDef = pial\nStateDef = inflated\n";
const std::string kFs = "NewSurface\nSurfaceType = FreeSurfer\nSurfaceState = pial\nSurfaceName = lh.asc\n";

// Repeats the same complete block n times after one head, so the number of surfaces is the one
// thing that can make the text fail.
std::string many_surfaces(int n) {
  std::string t = kHead;
  for (int i = 0; i < n; ++i) t += kFs;
  return t;
}

// One row per accepted or refused form of text. Some rows sit at a limit: 1,000 surfaces pass and
// 1,001 fail. Others pin lenient reading: "pia" passes as a piece of the defined state "pial", and
// the dimension "three" is reported as 0 because it holds no number.
TEST_F(SpecFixture, TableOfFiles) {
  struct Case {
    const char *what;
    // Texts with odd bytes need an explicit length. "SurfaceLabel = a", a zero byte, "b" and the
    // newline make 19 characters; without the count the string would end at the zero byte. In the
    // junk row the literal is split after \x7f, because the E of "ELF" would otherwise be read as
    // another hex digit.
    std::string text;
    bool ok;
    const char *err;  // a piece of the error text when !ok
  } cases[] = {
      {"comments, blank lines, remark, CR, no final newline",
       "# a comment\n\n   \n" + kHead +
           "NewSurface\n  SurfaceType = FreeSurfer\r\n SurfaceState = pial\n SurfaceName = lh.asc   # the left\n"
           "\tSurfaceLabel = 'my = label'",
       true, ""},
      {"a file name holding a keyword stays a name",
       kHead + kFs + "NewSurface\nSurfaceType = GIFTI\nSurfaceName = NewSurface.gii\n", true, ""},
      {"SurfaceName and InventorSurface: the later one is kept",
       kHead + "NewSurface\nSurfaceType = FreeSurfer\nSurfaceName = lh.asc\nInventorSurface = x.iv\n", true, ""},
      {"duplicate SurfaceName/FreeSurferSurface", kHead + kFs + "FreeSurferSurface = rh.asc\n", false,
       "Duplicate specification of FreeSurferSurface"},
      {"duplicate TopoFile/SureFitTopo", "NewSurface\nSurfaceType = SureFit\nTopoFile = a.topo\nSureFitTopo = a.topo\n",
       false, "Duplicate specification of SureFitTopo"},
      {"two groups before the first surface", "Group = a\nGroup = b\n" + kHead + kFs, false,
       "Duplicate specification of Group"},
      {"a field before NewSurface", "SurfaceType = FreeSurfer\n" + kFs, false, "You must start with NewSurface"},
      {"previous surface without type", "NewSurface\nSurfaceName = lh.asc\nNewSurface\n", false,
       "Failed to specify surface type for surface 0"},
      {"last surface without type", kHead + kFs + "NewSurface\nSurfaceType =\n", false,
       "Failed to specify surface type for surface 1"},
      {"1,000 surfaces", many_surfaces(1000), true, ""},
      {"1,001 surfaces", many_surfaces(1001), false, "Cannot read in more than 1000 new surfaces"},
      {"10,000 surfaces", many_surfaces(10000), false, "Cannot read in more than 1000 new surfaces"},
      {"embedding dimension 4", kHead + kFs + "EmbedDimension = 4\n", false, "Bad Embedding dimension 4"},
      {"embedding dimension text", kHead + kFs + "EmbedDimension = three\n", false, "Bad Embedding dimension 0"},
      {"Anatomical y", kHead + kFs + "Anatomical = y\n", false, "Anatomical can only be Y ot N"},
      {"Hemisphere LR", kHead + kFs + "Hemisphere = LR\n", false, "Hemisphere can only be L or R or B"},
      {"undefined state", "StateDef = pial\nNewSurface\nSurfaceType = FreeSurfer\nSurfaceState = white\n", false,
       "State white was not predefined"},
      {"a piece of a defined state is accepted", "StateDef = pial\nNewSurface\nSurfaceType = FS\nSurfaceState = pia\n",
       true, ""},
      {"gibberish", kHead + kFs + "hello world\n", false, "uncommented gibberish:\n  hello world"},
      {"keyword without =", kHead + kFs + "SurfaceLabel lh\n", false, "Error in PLIV_ParseLHS_RHS"},
      {"a missing surface file is left to its loader",
       kHead + "NewSurface\nSurfaceType = FreeSurfer\nSurfaceName = gone.asc\n", true, ""},
      {"no surface at all", kHead, false, "defines no surface"},
      {"a zero byte ends the line's text", kHead + kFs + std::string("SurfaceLabel = a\0b\n", 19), true, ""},
      {"binary junk",
       std::string("\x7f"
                   "ELF\x02\x01\n\x01\x02\n",
                   10),
       false, "uncommented gibberish"},
      {"overlong type", "NewSurface\nSurfaceType = " + std::string(400, 'x') + "\n", false,
       "longer than 299 characters"},
      {"overlong line", "NewSurface\nSurfaceType = FS\nSurfaceLabel = " + std::string(2100, 'x') + "\n", false,
       "Line longer than 1999"},
  };
  for (const Case &c : cases) {
    // A record can be read into once, so every row starts with a new one; otherwise a row would
    // fail as "not fresh" and hide its own result.
    PLIV_FreeSpecFields(&spec);
    ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
    bool ok = read(c.text);
    EXPECT_EQ(ok, c.ok) << c.what << "\n" << err;
    if (!c.ok) {
      EXPECT_NE(err.find(c.err), std::string::npos) << c.what << "\n" << err;
      // Every failure names the .spec file.
      EXPECT_NE(err.find("s.spec"), std::string::npos) << c.what << "\n" << err;
    }
  }
}

// On Linux a directory can be opened for reading and fails at the first read, so a check of the
// open alone would not notice it. The message must still name the path.
TEST_F(SpecFixture, DirectoryAsSpecFile) {
  ASSERT_EQ(mkdir(in_dir("dir.spec").c_str(), 0700), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Read_SpecFile(in_dir("dir.spec").c_str(), &spec));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("dir.spec"), std::string::npos) << err;
}

// A spec file is read only up to a size no spec file comes near: a huge
// file or a device is refused, naming it, without being read whole.
TEST_F(SpecFixture, HugeFilesAndDevicesAreRefusedAtTheSizeLimit) {
  const std::string huge = in_dir("huge.spec");
  FILE *fp = std::fopen(huge.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  // 64 << 20 is 67108864, so one byte more is the smallest size that must be refused. The file is
  // extended without writing data and takes almost no disk space.
  ASSERT_EQ(ftruncate(fileno(fp), (off_t(64) << 20) + 1), 0);  // sparse
  std::fclose(fp);
  // /dev/zero reports no useful size and never ends, so the limit has to hold for the bytes
  // actually read and not just for the size the file system gives.
  for (const std::string &name : {huge, std::string("/dev/zero")}) {
    PLIV_FreeSpecFields(&spec);
    ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Read_SpecFile(name.c_str(), &spec)) << name;
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Spec file " + name + " is larger than 67108864 bytes."), std::string::npos) << err;
  }
}

TEST_F(SpecFixture, ValuesCommentsQuotesAndLastLine) {
  ASSERT_TRUE(read("# head\n" + kHead +
                   "NewSurface\n  SurfaceType = FreeSurfer\r\n SurfaceState = pial\n"
                   " SurfaceName = lh.asc   # the left\n\tSurfaceLabel 'a=b' = 'my label'  \n"
                   "NewSurface\nSurfaceType = GIFTI\nSurfaceName = NewSurface.gii\nEmbedDimension = 2.5"))
      << err;
  ASSERT_EQ(spec.N_Surfs, 2);
  EXPECT_STREQ(spec.SurfFileName[0], "");  // its line holds a "#": a comment as a whole
  // The "=" inside 'a=b' does not split the line; the next one outside quotes does. The value
  // keeps its own quotes and loses the blanks after it.
  EXPECT_STREQ(spec.SurfaceLabel[0], "'my label'");
  EXPECT_STREQ(spec.Type[0], "FreeSurfer");
  // No SurfaceFormat was given, so ASCII is the default for this type; the dimension 3 below is a
  // default too.
  EXPECT_STREQ(spec.Format[0], "ASCII");
  EXPECT_EQ(spec.EmbedDim[0], 3);
  EXPECT_EQ(std::string(spec.SurfFileName[1]), in_dir("NewSurface.gii"));
  // 2.5 is cut to the whole number 2 and not refused.
  EXPECT_EQ(spec.EmbedDim[1], 2);  // the unterminated last line is read
  EXPECT_EQ(spec.N_DefinedStates, 2);
  // Every name is closed by a bar, the last one included.
  EXPECT_STREQ(spec.StateDefList, "pial|inflated|");
}

// A field given twice in a block: the second value is stored and checked
// before the once-per-block check refuses it.
TEST_F(SpecFixture, SecondValueIsStoredBeforeTheDuplicateIsRefused) {
  EXPECT_FALSE(read(kHead + kFs + "SurfaceLabel = first\nSurfaceLabel = second\n"));
  EXPECT_NE(err.find("Duplicate specification of SurfaceLabel"), std::string::npos) << err;
  // The failed read leaves "second" in the record, so after a failure the fields cannot be taken
  // for the first values given.
  EXPECT_STREQ(spec.SurfaceLabel[0], "second");
  PLIV_FreeSpecFields(&spec);
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  // The value's own check comes first: a bad second Hemisphere fails on its value.
  EXPECT_FALSE(read(kHead + kFs + "Hemisphere = L\nHemisphere = X\n"));
  EXPECT_NE(err.find("Hemisphere can only be L or R or B"), std::string::npos) << err;
  EXPECT_EQ(err.find("Duplicate specification"), std::string::npos) << err;
}

TEST_F(SpecFixture, InheritanceGroupsAndSharedTopology) {
  // The second block names nothing but its coordinate file. Type, format, topology, state, group
  // and dimension must come from the block before, so two surfaces can share a.topo without
  // repeating it.
  ASSERT_TRUE(read("Group = subj\n" + kHead +
                   "NewSurface\nSurfaceFormat = ASCII\nSurfaceType = SureFit\nTopoFile = a.topo\n"
                   "CoordFile = a.coord\nSurfaceState = inflated\nEmbedDimension = 2\nSurfaceLabel = first\n"
                   "Anatomical = N\nNewSurface\nCoordFile = b.coord\n"))
      << err;
  ASSERT_EQ(spec.N_Surfs, 2);
  EXPECT_STREQ(spec.Type[1], "SureFit");
  EXPECT_STREQ(spec.Format[1], "ASCII");
  EXPECT_EQ(std::string(spec.TopoFile[1]), in_dir("a.topo"));
  EXPECT_EQ(std::string(spec.CoordFile[1]), in_dir("b.coord"));
  EXPECT_STREQ(spec.State[1], "inflated");
  EXPECT_STREQ(spec.Group[1], "subj");
  EXPECT_EQ(spec.EmbedDim[1], 2);
  EXPECT_STREQ(spec.SurfaceLabel[1], "");  // not inherited
  EXPECT_STREQ(spec.AnatCorrect[1], "");
  // The inherited group is not counted again: two surfaces, one Group line, count 1.
  EXPECT_EQ(spec.N_GroupCount, 1);

  PLIV_FreeSpecFields(&spec);
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  // Here the Group lines stand inside blocks, one in each, so a second group is no duplicate and
  // the count becomes 2.
  ASSERT_TRUE(read(kHead + kFs + "Group = g1\n" + kFs + "Group = g2\n")) << err;
  EXPECT_EQ(spec.N_GroupCount, 2);

  // Only a block after one without a type is refused, naming that block;
  // a last block without a type is refused as well.
  for (const std::string &tail : {std::string(""), std::string("NewSurface\nSurfaceType = GIFTI\nSurfaceName = c.gii\n")}) {
    PLIV_FreeSpecFields(&spec);
    ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
    EXPECT_FALSE(read(kHead + "NewSurface\nSurfaceName = a.asc\n" + tail));
    EXPECT_NE(err.find("Failed to specify surface type for surface 0"), std::string::npos) << err;
  }
}

TEST_F(SpecFixture, StateUnification) {
  // The state is defined for one hemisphere and used for the other, so it matches only when the
  // endings are dropped.
  const std::string text =
      "StateDef = pial_lh\nNewSurface\nSurfaceType = FreeSurfer\nSurfaceState = pial_rh\n"
      "SurfaceName = lh.asc\n";
  // With YES both pial_lh and pial_rh become pial, in the list and in the surface. With NO pial_rh
  // is looked up as written in "pial_lh|" and is not found.
  ASSERT_EQ(setenv("PLIV_LHunify", "YES", 1), 0);
  EXPECT_TRUE(read(text)) << err;
  EXPECT_STREQ(spec.State[0], "pial");
  EXPECT_STREQ(spec.StateDefList, "pial|");
  PLIV_FreeSpecFields(&spec);
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  ASSERT_EQ(setenv("PLIV_LHunify", "NO", 1), 0);
  EXPECT_FALSE(read(text));
  EXPECT_NE(err.find("State pial_rh was not predefined"), std::string::npos) << err;
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("PLIV_LHunify");
}

// A file of 200,000 state definitions is read whole, each name closed by
// its bar in file order, and a surface may take the last one defined.  (The
// list used to be copied for every definition, which took minutes here.)
TEST_F(SpecFixture, ManyStateDefinitions) {
  const int n = 200000;
  std::string text, list;
  text.reserve(size_t(n) * 20);
  for (int i = 0; i < n; ++i) {
    text += "StateDef = state" + std::to_string(i) + "\n";
    list += "state" + std::to_string(i) + "|";
  }
  // The two surfaces take the last and the first definition, so a lookup that stops short at
  // either end of the long list would be noticed.
  text += "NewSurface\nSurfaceType = FreeSurfer\nSurfaceName = lh.asc\nSurfaceState = state" + std::to_string(n - 1) +
          "\nNewSurface\nSurfaceName = rh.asc\nSurfaceState = state0\n";
  // The message is cut to 500 characters, since an error could quote very long text.
  ASSERT_TRUE(read(text)) << err.substr(0, 500);
  EXPECT_EQ(spec.N_DefinedStates, n);
  EXPECT_EQ(std::string(spec.StateDefList), list);
  EXPECT_STREQ(spec.State[0], ("state" + std::to_string(n - 1)).c_str());
  EXPECT_STREQ(spec.State[1], "state0");
  EXPECT_STREQ(spec.Type[1], "FreeSurfer");  // taken over from the block before
}

TEST_F(SpecFixture, PathResolution) {
  ASSERT_EQ(mkdir(in_dir("sub").c_str(), 0700), 0);
  // The surface file must exist in sub as well as in the parent, so the result shows which
  // directory was used. The dummy lh.spec is overwritten by the read below.
  for (const char *f : {"sub/lh.asc", "sub/lh.spec"}) dir.write(f, "0\n");
  ASSERT_TRUE(read(kHead +
                       "NewSurface\nSurfaceType = FreeSurfer\nSurfaceName = lh.asc\nSurfaceVolume = vol+orig\n"
                       "SurfaceLabel = lab\nLocalDomainParent = ../rh.asc\nNewSurface\nSurfaceType = FreeSurfer\nSurfaceName = " +
                       in_dir("rh.asc") + "\n",
                   "sub/lh.spec"))
      << err;
  // The stored path keeps its closing slash, so a file name can be appended directly.
  EXPECT_EQ(std::string(spec.SpecFilePath), in_dir("sub/"));
  EXPECT_STREQ(spec.SpecFileName, "lh.spec");
  EXPECT_EQ(std::string(spec.SurfFileName[0]), in_dir("sub/lh.asc"));
  // The directory is put in front as plain text and "sub/.." is not shortened. Code that compares
  // such paths must expect both spellings of the same file.
  EXPECT_EQ(std::string(spec.LocalDomainParent[0]), in_dir("sub/../rh.asc"));
  EXPECT_EQ(std::string(spec.LocalCurvatureParent[0]), in_dir("sub/../rh.asc"));  // completed by the check
  EXPECT_STREQ(spec.VolParName[0], "vol+orig");                                   // as written
  EXPECT_STREQ(spec.SurfaceLabel[0], "lab");
  EXPECT_EQ(std::string(spec.SurfFileName[1]), in_dir("rh.asc"));  // absolute names are kept

  // A surface list named without a directory resolves against "./".
  char *old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  PLIV_FreeSpecFields(&spec);
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  dir.write("here.spec", kHead + kFs);
  testing::internal::CaptureStderr();
  bool ok = PLIV_Read_SpecFile("here.spec", &spec);
  err = testing::internal::GetCapturedStderr();
  // The old directory is restored before the assertion on ok, because a failing ASSERT leaves the
  // test at once and later tests would run in the wrong place.
  EXPECT_EQ(chdir(old), 0);
  std::free(old);
  ASSERT_TRUE(ok) << err;
  EXPECT_STREQ(spec.SurfFileName[0], "./lh.asc");
}

TEST_F(SpecFixture, RelationCheck) {
  // The mapping reference is inherited by the next block.
  ASSERT_TRUE(read(kHead + kFs + "LocalDomainParent = lh.asc\n" + kFs + "MappingRef = rh.asc\n" + kFs)) << err;
  // The word SAME gets the list's directory in front like any file name, so code testing for it
  // has to expect the path too.
  EXPECT_EQ(std::string(spec.LocalDomainParent[0]), in_dir("SAME"));  // its own file
  for (int i : {1, 2}) {
    EXPECT_EQ(std::string(spec.LocalDomainParent[i]), in_dir("rh.asc"));
    EXPECT_EQ(std::string(spec.LocalCurvatureParent[i]), in_dir("rh.asc"));
    // The reference has been turned into the two parents above and is then emptied, so it is not
    // held in two places.
    EXPECT_STREQ(spec.MappingRef[i], "");
  }

  // Both texts contradict themselves: a mapping reference together with an originator, and a
  // domain parent that differs from the curvature parent.
  for (const char *bad :
       {"MappingRef = rh.asc\nOriginatorID = x\n", "LocalDomainParent = rh.asc\nLocalCurvatureParent = lh.asc\n"}) {
    PLIV_FreeSpecFields(&spec);
    ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
    EXPECT_FALSE(read(kHead + kFs + bad)) << bad;
    EXPECT_NE(err.find("Badness in the spec file"), std::string::npos) << err;
  }
}

TEST_F(SpecFixture, FreshnessAndRelease) {
  ASSERT_TRUE(read(kHead + kFs)) << err;
  // The first read filled the record and nothing released it, so the same good text is now
  // refused.
  EXPECT_FALSE(read(kHead + kFs));  // read once only
  EXPECT_NE(err.find("Spec is not fresh"), std::string::npos);
  PLIV_SurfSpecFile fresh{};
  testing::internal::CaptureStderr();
  // The comma expression allocates the record and then passes its address. Allocated but never
  // filled, it must not pass the check.
  EXPECT_FALSE(PLIV_CheckOnSpecFile((PLIV_AllocSpecFields(&fresh), &fresh)));
  EXPECT_TRUE(PLIV_FreeSpecFields(&fresh));
  // The second release returns false with a message about N_Surfs instead of freeing the same
  // memory twice.
  EXPECT_FALSE(PLIV_FreeSpecFields(&fresh));  // twice
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Struct fresh out of PLIV_AllocSpecFields"), std::string::npos);
  EXPECT_NE(err.find("Suspicious values in Spec->N_Surfs"), std::string::npos);
  // A null record counts as already released and gives true.
  EXPECT_TRUE(PLIV_FreeSpecFields(nullptr));
}

// The rows pin the quoting rules: the apostrophe in "it's=" opens no new quote inside double
// quotes, and quotes stay part of both sides. A left side that already holds text, "Keep", is left
// alone while the value is still read.
TEST(SpecAssignment, SplitsAtFirstUnquotedEquals) {
  struct Case {
    const char *line, *lhs_in, *lhs, *rhs;
    bool ok;
  } cases[] = {
      {"  key = value  \r\n", "", "key", "value", true}, {"a 'x=y' = \"q=r\" ", "", "a 'x=y'", "\"q=r\"", true},
      {"a \"it's=\" = v", "", "a \"it's=\"", "v", true}, {"name=", "", "name", "", true},
      {"no assignment", "", "no assignment", "", false}, {"x = 1", "Keep", "Keep", "1", true},
  };
  for (const Case &c : cases) {
    // rhs starts as "junk" to prove that it is emptied even when the line has no value or no "="
    // at all.
    char lhs[64], rhs[64] = "junk";
    std::snprintf(lhs, sizeof lhs, "%s", c.lhs_in);
    EXPECT_EQ(PLIV_ParseLHS_RHS(c.line, lhs, sizeof lhs, rhs, sizeof rhs), c.ok) << c.line;
    EXPECT_STREQ(lhs, c.lhs) << c.line;
    EXPECT_STREQ(rhs, c.rhs) << c.line;
  }
  char l[4] = "", r[4];
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ParseLHS_RHS(nullptr, l, 4, r, 4));
  // "too long" needs nine bytes with its end mark and the buffer has four. The call must fail and
  // not hand back a shortened value.
  EXPECT_FALSE(PLIV_ParseLHS_RHS("k = too long", l, 4, r, 4));
  std::string e = testing::internal::GetCapturedStderr();
  EXPECT_NE(e.find("Error PLIV_ParseLHS_RHS: NULL s"), std::string::npos);
}

}  // namespace
