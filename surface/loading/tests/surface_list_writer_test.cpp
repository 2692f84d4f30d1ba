// Surface list records written back as surface list files (exact text, relative names,
// overwrite refusal, group refusal), merged, thinned by state, and
// reported.
#include "surface/loading/surface_list_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/prefilter.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_merge.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/objects/object_upcalls.h"
#include "surface/loading/surface_list_report.h"
#include "tests/support/oracle.h"

namespace {

// Shared set-up for the list tests: text goes into a and b through read, and m receives the
// merges. The three records start zeroed, and TearDown hands each to PLIV_FreeSpecFields whether
// or not the test ever allocated it.
class SpecRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    // The contents are no mesh. The tests on this fixture handle names and records and load no
    // surface.
    for (const char *f : {"lh.asc", "lh.inf.asc", "a.coord", "a.topo"}) dir.write(f, "0\n");
    // The overwrite switch outlives a test, and WriterRefusals turns it on for a while, so each
    // test starts with it off whatever ran before.
    THD_set_overwrite(0);
  }
  void TearDown() override {
    for (PLIV_SurfSpecFile *s : {&a, &b, &m}) PLIV_FreeSpecFields(s);
  }
  // Reads text as surface list file name into rec.
  void read(PLIV_SurfSpecFile &rec, const std::string &text, const std::string &name) {
    // A fatal ASSERT leaves just this helper, so the calling test runs on into its own checks
    // after a failed read.
    ASSERT_TRUE(PLIV_AllocSpecFields(&rec));
    std::string path = dir.write(name, text);
    ASSERT_TRUE(PLIV_Read_SpecFile(path.c_str(), &rec));
  }
  ornu_test::TempDir dir{"spec_writer"};
  PLIV_SurfSpecFile a{}, b{}, m{};
};

// One entry of each naming scheme: FreeSurfer with a single SurfaceName, SureFit with a CoordFile
// and TopoFile pair. Neither gives a format or an embedding dimension, and the first leaves out
// its domain parent, so the written text also shows what gets filled in.
const char kTwo[] =
    "Group = subj\nStateDef = pial\nStateDef = inflated\n"
    "NewSurface\nSurfaceType = FreeSurfer\nSurfaceState = pial\nSurfaceName = lh.asc\n"
    "SurfaceVolume = vol+orig\nAnatomical = Y\nHemisphere = L\n"
    "NewSurface\nSurfaceType = SureFit\nCoordFile = a.coord\nTopoFile = a.topo\nSurfaceState = inflated\n"
    "LocalDomainParent = lh.asc\nAnatomical = N\nSurfaceLabel = infl\n";

TEST_F(SpecRecord, WriterExactTextAndRoundTrip) {
  read(a, kTwo, "in.spec");
  std::string out = dir.file("out");  // ".spec" is added
  ASSERT_TRUE(PLIV_Write_SpecFile(&a, out.c_str(), "Tester", "a test"));
  // Compared byte for byte, so field order and tabs count. Filled in beyond kTwo are SurfaceFormat
  // = ASCII, EmbedDimension = 3, SAME as the first surface's parent, and for the second a
  // LocalCurvatureParent equal to its domain parent. Names carry no directory because the list
  // lies beside the surfaces.
  const std::string expected =
      "# Tester generated spec file\n#History: a test\n\n"
      "#define the group\n\tGroup = subj\n\n"
      "#define various States\n\tStateDef = pial\n\tStateDef = inflated\n"
      "\nNewSurface\n\tSurfaceFormat = ASCII\n\tSurfaceType = FreeSurfer\n\tSurfaceName = lh.asc\n"
      "\tLocalDomainParent = SAME\n\tSurfaceState = pial\n\tEmbedDimension = 3\n\tSurfaceVolume = vol+orig\n"
      "\tAnatomical = Y\n\tHemisphere = L\n"
      "\nNewSurface\n\tSurfaceFormat = ASCII\n\tSurfaceType = SureFit\n\tCoordFile = a.coord\n\tTopoFile = a.topo\n"
      "\tLocalDomainParent = lh.asc\n\tSurfaceState = inflated\n\tEmbedDimension = 3\n\tSurfaceLabel = infl\n"
      "\tAnatomical = N\n\tLocalCurvatureParent = lh.asc\n";
  EXPECT_EQ(dir.read("out.spec"), expected);

  // Reading the written file names the same files.
  ASSERT_TRUE(PLIV_AllocSpecFields(&b));
  ASSERT_TRUE(PLIV_Read_SpecFile((out + ".spec").c_str(), &b));
  // The records hold names with the directory in front, so equality here means that the bare names
  // in the file resolved to the same paths.
  EXPECT_STREQ(b.SurfFileName[0], a.SurfFileName[0]);
  EXPECT_STREQ(b.CoordFile[1], a.CoordFile[1]);
  EXPECT_STREQ(b.LocalDomainParent[1], a.LocalDomainParent[1]);

  // A surface list written elsewhere holds absolute names of the same files.
  ASSERT_EQ(mkdir(dir.file("other").c_str(), 0700), 0);
  // With a null program name and null history both header lines drop out, and the text starts at
  // the blank line before the group.
  ASSERT_TRUE(PLIV_Write_SpecFile(&a, dir.file("other/x.spec").c_str(), nullptr, nullptr));
  std::string other = dir.read("other/x.spec");
  EXPECT_EQ(other.rfind("\n#define the group", 0), 0u);
  EXPECT_NE(other.find("\tSurfaceName = " + dir.file("lh.asc") + "\n"), std::string::npos) << other;
}

// Each refusal must return false, say why on stderr and leave the disk as it was. The order
// matters: the cases needing an intact record come first, then Group[1] is changed.
TEST_F(SpecRecord, WriterRefusals) {
  read(a, kTwo, "in.spec");
  std::string out = dir.write("taken.spec", "keep me");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Write_SpecFile(&a, out.c_str(), nullptr, nullptr));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("exists, will not overwrite"), std::string::npos);
  EXPECT_EQ(dir.read("taken.spec"), "keep me");
  // A dangling link is an existing name: refused without overwriting, and
  // with it replaced by a file, never written through.
  const std::string link = dir.file("link.spec"), target = dir.file("made_through_link");
  // The target does not exist, so a check that follows links would call this name free. The
  // refusal shows that the link itself counts as the existing file.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Write_SpecFile(&a, link.c_str(), nullptr, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, will not overwrite"), std::string::npos);
  // Switched on for two writes and off again, so that the refusals further down run under the
  // default.
  THD_set_overwrite(1);
  EXPECT_TRUE(PLIV_Write_SpecFile(&a, out.c_str(), nullptr, nullptr));
  EXPECT_TRUE(PLIV_Write_SpecFile(&a, link.c_str(), nullptr, nullptr));
  THD_set_overwrite(0);
  struct stat st {};
  // lstat looks at the name itself. Had the write gone through the link, it would still report a
  // link here and the target would exist.
  EXPECT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_NE(stat(target.c_str(), &st), 0);  // the link's target was not created

  // Two groups: refused before anything is written.
  std::snprintf(a.Group[1], PLIV_SPEC_TEXT_SIZE, "other");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Write_SpecFile(&a, dir.file("groups.spec").c_str(), nullptr, nullptr));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Group[1]=other and Group[0]=subj"), std::string::npos) << err;
  EXPECT_EQ(dir.read("groups.spec"), "");  // no file
  // An unwritable place is a failure, not an exit.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Write_SpecFile(&b, nullptr, nullptr, nullptr));  // unallocated record
  // Equal groups again, so the next write passes the group comparison and fails at opening the
  // file.
  std::snprintf(a.Group[1], PLIV_SPEC_TEXT_SIZE, "subj");
  EXPECT_FALSE(PLIV_Write_SpecFile(&a, dir.file("no/such/dir/x").c_str(), nullptr, nullptr));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed in opening " + dir.file("no/such/dir/x")), std::string::npos) << err;
  // The opening failure is printed as a plain line, without the function's error header in front.
  EXPECT_EQ(err.find("Error PLIV_Write_SpecFile: Failed in opening"), std::string::npos) << err;
}

TEST_F(SpecRecord, MergeAndRemoveState) {
  read(a, kTwo, "lh.spec");
  read(b, kTwo, "rh.spec");
  ASSERT_TRUE(PLIV_Merge_SpecFiles(&a, &b, &m, dir.file("both.spec").c_str()));
  // Both inputs are the same text, named lh.spec and rh.spec. The surfaces of a come first, then
  // those of b. The anatomical pial stays one shared state while inflated splits in two, so 4
  // surfaces carry 3 states.
  ASSERT_EQ(m.N_Surfs, 4);
  EXPECT_STREQ(m.State[0], "pial");
  EXPECT_STREQ(m.State[1], "inflated_lh");
  EXPECT_STREQ(m.State[2], "pial");
  EXPECT_STREQ(m.State[3], "inflated_rh");
  EXPECT_STREQ(m.StateDefList, "pial|inflated_lh|inflated_rh|");
  EXPECT_EQ(m.N_DefinedStates, 3);
  EXPECT_EQ(std::string(m.SpecFilePath), dir.path() + "/");
  EXPECT_STREQ(m.SpecFileName, "both.spec");

  // Mode 2 drops nothing; mode 1 exact names; mode 0 pieces.
  EXPECT_EQ(PLIV_RemoveSpecState(&m, "inflated", 2, nullptr), 4);
  // The result is the number of surfaces left. No state is exactly "inflated" after the merge, so
  // all 4 stay; "inflated_lh" matches one and leaves 3.
  EXPECT_EQ(PLIV_RemoveSpecState(&m, "inflated", 1, nullptr), 4);
  EXPECT_EQ(PLIV_RemoveSpecState(&m, "inflated_lh", 1, nullptr), 3);
  // The later entries move down to close the gap: old 2 and 3 are now 1 and 2, so an index kept
  // from before the call no longer fits.
  EXPECT_STREQ(m.State[1], "pial");
  EXPECT_STREQ(m.State[2], "inflated_rh");
  // One state fewer; the list still names the removed state.
  EXPECT_STREQ(m.StateDefList, "pial|inflated_lh|inflated_rh|");
  EXPECT_EQ(m.N_DefinedStates, 2);
  // "infl" is a piece of inflated_rh, which leaves the two pial surfaces and lowers the state
  // count from 2 to 1.
  EXPECT_EQ(PLIV_RemoveSpecState(&m, "infl", 0, nullptr), 2);
  EXPECT_STREQ(m.StateDefList, "pial|inflated_lh|inflated_rh|");
  EXPECT_EQ(m.N_DefinedStates, 1);
  // Nothing dropped: the count stays.
  EXPECT_EQ(PLIV_RemoveSpecState(&m, "white", 1, nullptr), 2);
  EXPECT_EQ(m.N_DefinedStates, 1);
  EXPECT_EQ(PLIV_RemoveSpecState(nullptr, "pial", 1, nullptr), 0);

  // The merge fills m itself, so the test empties it before passing it in again.
  PLIV_FreeSpecFields(&m);
  // A state that the list text already holds as a piece is not listed again.
  std::snprintf(a.State[0], PLIV_SPEC_TEXT_SIZE, "smoothwm");
  std::snprintf(b.State[0], PLIV_SPEC_TEXT_SIZE, "smooth");
  ASSERT_TRUE(PLIV_Merge_SpecFiles(&a, &b, &m, dir.file("both.spec").c_str()));
  EXPECT_STREQ(m.State[2], "smooth");
  // "smooth" is found inside "smoothwm|", so it is neither appended nor counted: four different
  // states on the surfaces, three in the list.
  EXPECT_STREQ(m.StateDefList, "smoothwm|inflated_lh|inflated_rh|");
  EXPECT_EQ(m.N_DefinedStates, 3);
  PLIV_FreeSpecFields(&m);
  std::snprintf(b.Group[0], PLIV_SPEC_TEXT_SIZE, "other");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Merge_SpecFiles(&a, &b, &m, "x.spec"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready to merge different groups"), std::string::npos);
  PLIV_FreeSpecFields(&m);
  // A record without surfaces still has its group compared.
  PLIV_FreeSpecFields(&b);
  ASSERT_TRUE(PLIV_AllocSpecFields(&b));
  b.N_Surfs = 0;
  std::snprintf(b.Group[0], PLIV_SPEC_TEXT_SIZE, "other");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Merge_SpecFiles(&a, &b, &m, "x.spec"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready to merge different groups"), std::string::npos);
  PLIV_FreeSpecFields(&m);
  std::snprintf(b.Group[0], PLIV_SPEC_TEXT_SIZE, "subj");
  // A relative name lies in the working directory of the common fields.
  PLIV_ObjectUpcallScope upcalls;
  // Static, because a lambda without captures can name it and the returned pointer has to stay
  // valid after the lambda returns.
  static std::string kept;
  kept = dir.file("other");
  upcalls.set(&PLIV_ObjectUpcalls::working_directory, [] { return kept.c_str(); });
  ASSERT_TRUE(PLIV_Merge_SpecFiles(&a, &b, &m, "rel.spec"));
  // b has no surfaces, so both come from a.
  EXPECT_EQ(m.N_Surfs, 2);
  EXPECT_EQ(std::string(m.SpecFilePath), kept + "/");
  EXPECT_STREQ(m.SpecFileName, "rel.spec");
}

TEST_F(SpecRecord, Report) {
  read(a, kTwo, "in.spec");
  testing::internal::CaptureStderr();
  // The valid levels are 1, 2 and 3; the values on either side give null and a message.
  EXPECT_EQ(PLIV_ShowSpecStructInfo(&a, 0), nullptr);
  EXPECT_EQ(PLIV_ShowSpecStructInfo(&a, 4), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad value for detail, 0 < detail < 4"), std::string::npos);
  std::string sp = dir.path() + "/";
  // Each level shows more: 1 one file per surface, with the coordinate file standing for the
  // SureFit entry, 2 the topology file as well, 3 the single fields, with unset ones as "(empty)".
  char *r1 = PLIV_ShowSpecStructInfo(&a, 1), *r2 = PLIV_ShowSpecStructInfo(&a, 2), *r3 = PLIV_ShowSpecStructInfo(&a, 3);
  ASSERT_TRUE(r1 && r2 && r3);
  EXPECT_EQ(std::string(r1), "SpecFilePath: " + sp +
                                 "\nSpecFileName: in.spec\n2 surfaces in Spec, 2 defined states, 1 groups\n"
                                 "0) " +
                                 sp + "lh.asc \n1) " + sp + "a.coord \n");
  EXPECT_NE(std::string(r2).find("1) " + sp + "a.coord " + sp + "a.topo \n"), std::string::npos);
  EXPECT_NE(std::string(r3).find("\tState: inflated, Group subj\n\tSureFitVolParam: (empty)\n"), std::string::npos);
  EXPECT_NE(std::string(r3).find("\tIDcode: (empty)\n"), std::string::npos);
  // The caller owns the returned strings and releases them with free.
  for (char *r : {r1, r2, r3}) std::free(r);
  PLIV_SurfSpecFile fresh{};
  ASSERT_TRUE(PLIV_AllocSpecFields(&fresh));
  testing::internal::CaptureStderr();
  // A record that was allocated but never filled is refused with its own message, distinct from
  // the one for null.
  EXPECT_FALSE(PLIV_ShowSpecStruct(&fresh, stdout, 1));
  EXPECT_FALSE(PLIV_ShowSpecStruct(nullptr, stdout, 1));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Struct fresh out of PLIV_AllocSpecFields"), std::string::npos);
  EXPECT_NE(err.find("NULL Spec"), std::string::npos);
  PLIV_FreeSpecFields(&fresh);
}

}  // namespace
