// The template-space registry: built-in defaults, description files,
// transform chains between spaces and dataset spaces.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "atlas/atlas_zarl.h"
#include "atlas/dataset_space.h"
#include "atlas/space_chain.h"
#include "atlas/space_registry.h"
#include "atlas/xform_apply.h"
#include "atlas_fixture.h"
#include "dataset/dataset.h"
#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "runtime/program_settings.h"

using atlas_test::RegistryEnv;

namespace {

// Gives one TEMPLATE_SPACE element on its own line, so that results can be joined into a
// description file. The names go in unescaped and must hold no XML specials.
std::string space_el(const char* name, const char* generic) {
  return std::string("<TEMPLATE_SPACE space_name=\"") + name + "\" generic_space=\"" + generic + "\" />\n";
}

// Gives one Affine XFORM element. The type 12*float with dimension 1 means twelve columns of one
// row, which the reader turns into twelve values. A null dist leaves the distance attribute out
// altogether, which is a different case from "0".
std::string affine_el(const char* name, const char* src, const char* dst, const char* dist,
                      const std::string& vals, const char* extra = "") {
  std::string s = std::string("<XFORM ni_type=\"12*float\" ni_dimen=\"1\" xform_name=\"") + name +
                  "\" xform_type=\"Affine\" source=\"" + src + "\" dest=\"" + dst + "\" " + extra;
  if (dist) s += std::string(" distance=\"") + dist + "\"";
  return s + " >\n" + vals + "\n</XFORM>\n";
}

// Rows of a 3x4 matrix, the fourth number of each row being the shift: x becomes 2x + 1, y becomes
// 3y + 2 and z becomes 4z + 3.
const char* kScale = "2 0 0 1 0 3 0 2 0 0 4 3";
// The identity with a shift of 10, 20 and 30.
const char* kShift = "1 0 0 10 0 1 0 20 0 0 1 30";

// Copies the names out of the global space list in list order, duplicates included; a null list
// gives an empty vector. A test has to write its description file before the first call, since the
// getter works on what has been loaded.
std::vector<std::string> space_names() {
  std::vector<std::string> v;
  ATLAS_SPACE_LIST* sl = get_global_space_list();
  for (int i = 0; sl && i < sl->nspaces; ++i) v.push_back(sl->space[i].atlas_space);
  return v;
}

}  // namespace

// Writes no description file, so the lists come from the built-in defaults. Both output streams
// are captured around the first registry call, where loading takes place.
TEST_F(RegistryEnv, BuiltInDefaultsAreSilent) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  ATLAS_LIST* al = get_global_atlas_list();
  // Both streams are handed back before the first check, so that a failure message is printed and
  // not swallowed by the capture.
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "");
  ASSERT_NE(al, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < al->natlases; ++i) names.push_back(al->atlas[i].atlas_name);
  EXPECT_EQ(names, (std::vector<std::string>{"TT_Daemon", "CA_N27_MPM", "CA_N27_ML", "CA_N27_PM", "CA_N27_LR",
                                             "?CUSTOM?"}));
  EXPECT_STREQ(al->atlas[0].dset_name, "TTatlas");
  EXPECT_STREQ(al->atlas[0].atlas_space, "TLRC");
  EXPECT_EQ(space_names(), (std::vector<std::string>{"TLRC", "MNI", "MNI_ANAT"}));
  // Without a description file the transform and template lists are null rather than empty, so
  // code that uses them has to test the pointer before the count.
  EXPECT_EQ(get_global_xform_list(), nullptr);
  EXPECT_EQ(get_global_template_list(), nullptr);
  EXPECT_EQ(get_nspaces(), 3);
  // no space graph: no chain between two known spaces
  EXPECT_EQ(space_transform_chain("TLRC", "MNI", 0), nullptr);
  EXPECT_EQ(is_known_space("Unknown"), 0);
  EXPECT_EQ(is_known_space("MNI"), 1);
}

TEST_F(RegistryEnv, WorkingDirectoryFileIsNotPickedUp) {
  // a description file in the working directory is not read silently
  std::string cwd = std::filesystem::current_path();
  // The working directory belongs to the whole process. The checks up to the restoring line are
  // EXPECTs, which carry on after a failure, so later tests do not start in the temporary
  // directory.
  std::filesystem::current_path(dir_);
  unsetenv("ORNU_ATLAS_PATH");
  std::string sub = dir_ + "/home";
  std::filesystem::create_directory(sub);
  // The home directory is pointed at a new empty one, so that a description file in the real home
  // of the person running the test cannot affect the result.
  setenv("HOME", sub.c_str(), 1);
  write_spaces(space_el("EVIL", "EVIL"));
  // The defaults are still in place, so the EVIL file in the current directory was not loaded.
  EXPECT_EQ(space_names(), (std::vector<std::string>{"TLRC", "MNI", "MNI_ANAT"}));
  std::filesystem::current_path(cwd);
}

TEST_F(RegistryEnv, DescriptionFileFoundOnProgramPath) {
  // without an atlas path the program search path is tried; the home directory never is
  unsetenv("ORNU_ATLAS_PATH");
  // Two files with different contents show which one was taken: this one, or the one in bin on the
  // next line.
  write_spaces(space_el("HOMESPACE", "HOMESPACE"));
  atlas_test::write_file(dir_ + "/bin/ORNU_atlas_spaces.zarl", space_el("BINSPACE", "BINSPACE"));
  // The result carries a "file:" prefix in front of the path, so it cannot be passed to fopen as
  // it is.
  EXPECT_EQ(std::string(find_atlas_zarl_file("ORNU_atlas_spaces.zarl", 1)),
            "file:" + dir_ + "/bin/ORNU_atlas_spaces.zarl");
  // A description file replaces the built-in spaces instead of adding to them: TLRC, MNI and
  // MNI_ANAT are gone.
  EXPECT_EQ(space_names(), (std::vector<std::string>{"BINSPACE"}));
}

TEST_F(RegistryEnv, DescriptionFileRecordsInFileOrder) {
  // Packs several edge cases into one file: TLRC defined twice, a distance of 0, a missing
  // distance, a matrix stored as one column, and an element of a kind that the registry does not
  // know.
  std::string f = space_el("ORIG", "ORIG") + space_el("TLRC", "TLRC") + space_el("MNI_2009", "MNI") +
                  space_el("TLRC", "SECOND") +
                  affine_el("zero", "ORIG", "TLRC", "0", kScale) + affine_el("none", "TLRC", "MNI_2009", nullptr, kShift) +
                  "<XFORM ni_type=\"float\" ni_dimen=\"12\" xform_name=\"col\" xform_type=\"Affine\" "
                  "source=\"MNI_2009\" dest=\"ORIG\" >\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n</XFORM>\n"
                  "<ATLAS atlas_name=\"Toy\" dset_name=\"toy_atlas.nii\" template_space=\"TLRC\" "
                  "description=\"a toy\" />\n"
                  "<TEMPLATE template_name=\"T1\" template_space=\"TLRC\" />\n"
                  "<OTHER foo=\"bar\" />\n";
  write_spaces(f);
  // the atlas dataset lies beside the description file, not in the working directory
  atlas_test::write_file(dir_ + "/toy_atlas.nii", "x");
  testing::internal::CaptureStderr();
  // Asking for the spaces loads the whole file, transforms included: the message about the
  // distance, which comes from an XFORM, is already in this capture.
  ATLAS_SPACE_LIST* sl = get_global_space_list();
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(sl, nullptr);
  // The second TLRC is kept as an entry of its own, but a lookup by name stops at the first, index
  // 1. Its generic space SECOND is therefore not reached through the name.
  EXPECT_EQ(space_names(), (std::vector<std::string>{"ORIG", "TLRC", "MNI_2009", "TLRC"}));
  EXPECT_EQ(find_space_index("TLRC"), 1);
  EXPECT_NE(err.find("Distance less than or equal to 0 reset to 1"), std::string::npos) << err;

  ATLAS_XFORM_LIST* xl = get_global_xform_list();
  ASSERT_NE(xl, nullptr);
  ASSERT_EQ(xl->nxforms, 3);
  // The first transform gave distance 0 and was reset to 1 with the message; the second gave none
  // and has 1 as its default.
  EXPECT_FLOAT_EQ(xl->xform[0].dist, 1.0f);
  EXPECT_FLOAT_EQ(xl->xform[1].dist, 1.0f);
  // The element has no coordinate order attribute, so this is the default.
  EXPECT_STREQ(xl->xform[1].coord_order, "rai");
  ASSERT_EQ(xl->xform[0].nelts, 12);
  // Reads the same text that went into the file, so the comparison also checks that the order of
  // the twelve values was kept.
  std::istringstream vs(kScale);
  for (int k = 0; k < 12; ++k) {
    float v;
    vs >> v;
    EXPECT_FLOAT_EQ(xl->xform[0].xform[k], v) << k;
  }
  EXPECT_EQ(xl->xform[2].nelts, 1);  // one column of 12 rows: one value
  EXPECT_FLOAT_EQ(xl->xform[2].xform[0], 1.0f);

  ATLAS_LIST* al = get_global_atlas_list();
  ASSERT_EQ(al->natlases, 1);
  // The dataset name becomes a full path by joining it to the directory of the description file.
  // The doubled slash is part of the expected text, so a change in how the two are joined shows up
  // here.
  EXPECT_EQ(std::string(al->atlas[0].dset_name), std::string(dir_) + "//toy_atlas.nii");
  EXPECT_STREQ(al->atlas[0].description, "a toy");
  // A missing attribute stays null and does not become an empty string.
  EXPECT_EQ(al->atlas[0].comment, nullptr);
  ASSERT_NE(get_global_template_list(), nullptr);
  EXPECT_EQ(get_global_template_list()->ntemplates, 1);
}

// A description file without atlases gives a list that exists but is empty. The built-in atlases
// are not filled in, unlike the case where no file is found.
TEST_F(RegistryEnv, NoAtlasInFileGivesEmptyAtlasList) {
  write_spaces(space_el("A", "A"));
  ATLAS_LIST* al = get_global_atlas_list();
  ASSERT_NE(al, nullptr);
  EXPECT_EQ(al->natlases, 0);
}

// The search adds up distances. Going by B costs 1 + 1 = 2 and beats the direct transform at 5, so
// the first chain has two steps.
TEST_F(RegistryEnv, ShortestChainPrefersFirstReached) {
  std::string base = space_el("A", "A") + space_el("B", "B") + space_el("C", "C") +
                     affine_el("ab", "A", "B", "1", kScale) + affine_el("bc", "B", "C", "1", kShift);
  write_spaces(base + affine_el("ac", "A", "C", "5", kShift));
  ATLAS_XFORM_LIST* ch = space_transform_chain("A", "C", 0);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->nxforms, 2);
  // The chain belongs to the caller, who frees it; the global transform list is left alone.
  free_xform_list(ch);

  // The lists stay loaded until they are reset; without this the second file would not be read.
  reset_global_atlas_lists();
  // Now both routes cost 2. The direct one wins the tie, because C was first reached from A and an
  // equal distance does not replace an earlier route.
  write_spaces(base + affine_el("ac", "A", "C", "2", kShift));
  ch = space_transform_chain("A", "C", 0);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->nxforms, 1);
  EXPECT_STREQ(ch->xform[0].xform_name, "ac");
  free_xform_list(ch);
}

TEST_F(RegistryEnv, ChainsCompactAndCarryPoints) {
  write_spaces(space_el("A", "A") + space_el("B", "B") + space_el("C", "C") + affine_el("ab", "A", "B", "1", kScale) +
               affine_el("bc", "B", "C", "1", kShift));
  ATLAS_XFORM_LIST* ch = space_transform_chain("A", "C", 0);
  // Compacting multiplies adjoining affines into one matrix and gives a new chain. The original is
  // left as it was, which is why both are freed at the end.
  ATLAS_XFORM_LIST* cc = compact_transform_chain(ch);
  ASSERT_NE(cc, nullptr);
  ASSERT_EQ(cc->nxforms, 1);
  // A merged transform is named after its two ends, source::dest, and not after the transforms
  // that went into it.
  EXPECT_STREQ(cc->xform[0].xform_name, "A::C");
  EXPECT_STREQ(cc->xform[0].source, "A");
  EXPECT_STREQ(cc->xform[0].dest, "C");
  float x, y, z;
  // The point (1, 1, 1) goes to (3, 5, 7) by the scale and then to (13, 25, 37) by the shift. In
  // the opposite order x would be 2 * 11 + 1 = 23, so the result also shows the order of
  // multiplication.
  ASSERT_EQ(chain_xform_point(cc, &x, &y, &z, 1, 1, 1), 0);
  std::string want = atlas_test::python(
      "import numpy as np\n"
      "a=np.array([[2,0,0,1],[0,3,0,2],[0,0,4,3],[0,0,0,1]],float)\n"
      "b=np.array([[1,0,0,10],[0,1,0,20],[0,0,1,30],[0,0,0,1]],float)\n"
      "p=b@a@np.array([1,1,1,1.0])\n"
      "print('%.6f %.6f %.6f'%tuple(p[:3]))\n");
  char got[128];
  std::snprintf(got, sizeof got, "%.6f %.6f %.6f\n", x, y, z);
  EXPECT_EQ(std::string(got), want);
  free_xform_list(ch);
  free_xform_list(cc);

  float xo, yo, zo;
  // The same point by space names alone: this call finds the chain itself and must agree with the
  // explicit steps above. A space that cannot be reached gives -1.
  EXPECT_EQ(wami_xform_coords_xyz("A", "C", 1, 1, 1, &xo, &yo, &zo), 0);
  EXPECT_FLOAT_EQ(xo, x);
  EXPECT_EQ(wami_xform_coords_xyz("A", "Nowhere", 1, 1, 1, &xo, &yo, &zo), -1);
}

TEST_F(RegistryEnv, ReversedAffineUsesInvertedMatrix) {
  // The matrix has determinant 8, so its inverse holds multiples of 1/8, which five decimals show
  // exactly. The first row of the inverse is 0.25 -0.5 0.75 -7.5.
  const char* m = "1 2 0 5 0 1 3 -2 1 0 2 7";
  write_spaces(space_el("A", "A") + space_el("B", "B") + affine_el("ba", "B", "A", "1", m));
  ATLAS_XFORM_LIST* ch = space_transform_chain("A", "B", 0);
  ASSERT_NE(ch, nullptr);
  ASSERT_EQ(ch->nxforms, 1);
  // The file holds just B to A. The search may walk an affine backwards and then marks the step as
  // inverse, while the matrix in that step is still the one for B to A.
  EXPECT_EQ(ch->xform[0].inverse, 1);
  ATLAS_XFORM_LIST* cc = compact_transform_chain(ch);
  ASSERT_EQ(cc->nxforms, 1);
  EXPECT_STREQ(cc->xform[0].source, "A");
  EXPECT_STREQ(cc->xform[0].dest, "B");
  EXPECT_STREQ(cc->xform[0].xform_name, "A::B");
  // Compacting puts the inverted matrix in place and clears the flag. Were the flag left at 1,
  // applying the transform would invert it a second time.
  EXPECT_EQ(cc->xform[0].inverse, 0);
  std::string want = atlas_test::python(
      "import numpy as np\n"
      "m=np.array([[1,2,0,5],[0,1,3,-2],[1,0,2,7],[0,0,0,1]],float)\n"
      "i=np.linalg.inv(m)\n"
      "print(' '.join('%.5f'%v for v in i[:3].ravel()))\n");
  std::string got;
  // Builds the text as Python's join does, with a blank before every number but the first, so that
  // the two strings can be compared whole.
  for (int k = 0; k < 12; ++k) {
    char b[32];
    std::snprintf(b, sizeof b, "%s%.5f", k ? " " : "", cc->xform[0].xform[k]);
    got += b;
  }
  EXPECT_EQ(got + "\n", want);
  free_xform_list(ch);
  free_xform_list(cc);
}

// Transforms of these two types can be used from source to dest only, so B reaches A but A does
// not reach B. The elements carry no numbers and are still accepted.
TEST_F(RegistryEnv, NonInvertibleTypesDoNotLinkBackwards) {
  write_spaces(space_el("A", "A") + space_el("B", "B") + space_el("C", "C") +
               "<XFORM xform_name=\"tp\" xform_type=\"2-piece\" source=\"B\" dest=\"A\" />\n"
               "<XFORM xform_name=\"dr\" xform_type=\"drummel_tt2mni\" source=\"C\" dest=\"A\" />\n");
  EXPECT_EQ(space_transform_chain("A", "B", 0), nullptr);
  EXPECT_EQ(space_transform_chain("A", "C", 0), nullptr);
  ATLAS_XFORM_LIST* ch = space_transform_chain("B", "A", 0);
  ASSERT_NE(ch, nullptr);
  free_xform_list(ch);
  // the same space: one identity transform, without a search
  ch = space_transform_chain("Q", "Q", 0);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->nxforms, 1);
  EXPECT_STREQ(ch->xform[0].xform_type, "Identity");
  EXPECT_STREQ(ch->xform[0].source, "Q");
  free_xform_list(ch);
  EXPECT_EQ(spaces_equivalent("Q", "Q"), 1);
  EXPECT_EQ(spaces_equivalent("A", "B"), 0);
  // Two different names that are both unknown give null, as a missing route does; the caller
  // cannot tell these cases apart by the result.
  EXPECT_EQ(space_transform_chain("X1", "X2", 0), nullptr);
  EXPECT_EQ(reachable_space_list("X1", nullptr), nullptr);
}

TEST_F(RegistryEnv, TemplateSpaceListFromEnvironment) {
  // Semicolons and commas both separate names. The empty entry between the two commas and the
  // second MNI are dropped, so four fields give two names in the order of their first appearance.
  setenv("ORNU_TEMPLATE_SPACE_LIST", "MNI;TLRC,,MNI", 1);
  int n = 0;
  char** names = env_template_space_list(&n);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(names[0], "MNI");
  EXPECT_STREQ(names[1], "TLRC");
  // The caller owns both the strings and the array that holds them.
  for (int i = 0; i < n; ++i) std::free(names[i]);
  std::free(names);
  setenv("ORNU_TEMPLATE_SPACE_LIST", "ALL", 1);
  names = env_template_space_list(&n);
  // No description file was written, so ALL stands for the three built-in spaces.
  EXPECT_EQ(n, 3);
  for (int i = 0; i < n; ++i) std::free(names[i]);
  std::free(names);
  unsetenv("ORNU_TEMPLATE_SPACE_LIST");
}

TEST(AtlasCodes, OldCodeTables) {
  // This name ends in a blank, unlike the atlas name for the same code; code that compares it has
  // to allow for that.
  EXPECT_STREQ(Atlas_Code_to_Atlas_Dset_Name(0), "Unknown ");
  EXPECT_STREQ(Atlas_Code_to_Atlas_Name(0), "Unknown");
  // A code past the end of the table and a negative one are treated alike.
  EXPECT_STREQ(Atlas_Code_to_Atlas_Name(8), Atlas_Code_to_Atlas_Name(-1));
  testing::internal::CaptureStderr();
  // The directory in front of the name and the view suffix behind it do not disturb the match.
  EXPECT_EQ(Atlas_Dset_Name_to_Atlas_Code("/a/b/TT_N27_CA_EZ_MPM+tlrc"), 2);
  // The text starts with TTatlas and goes on with another atlas name; the result is the code for
  // TTatlas.
  EXPECT_EQ(Atlas_Dset_Name_to_Atlas_Code("TTatlas_TT_N27_EZ_ML"), 1);
  EXPECT_EQ(Atlas_Dset_Name_to_Atlas_Code("TT_N27_EZ_LR"), 5);
  EXPECT_EQ(Atlas_Dset_Name_to_Atlas_Code("nothing"), 0);
  testing::internal::GetCapturedStderr();
  // The lower-case name is not matched and gets 0.
  EXPECT_EQ(Atlas_Space_Name_to_Atlas_Space_Code("mni"), 0);
  EXPECT_EQ(Atlas_Space_Name_to_Atlas_Space_Code("MNI_ANAT"), 3);
}

TEST_F(RegistryEnv, DatasetSpaces) {
  write_spaces(space_el("MNI_2009", "MNI") + space_el("TLRC", "TLRC"));
  THD_3DIM_DATASET* ds = EDIT_empty_copy(nullptr);
  ASSERT_NE(ds, nullptr);
  ds->template_space[0] = '\0';
  ds->view_type = 0;
  // The getter does more than read: when the dataset has no space text it works one out from the
  // view type and stores it. That is why the text is cleared again before the next case.
  EXPECT_STREQ(THD_get_space(ds), "ORIG");
  EXPECT_STREQ(THD_get_generic_space(ds), "ORIG");
  ds->template_space[0] = '\0';
  ds->view_type = 2;
  // View type 2 says only that the dataset is in some standard space; this variable decides which
  // one.
  setenv("ORNU_DEFAULT_STD_SPACE", "MNI_2009", 1);
  EXPECT_STREQ(THD_get_space(ds), "MNI_2009");
  EXPECT_STREQ(THD_get_generic_space(ds), "MNI");
  unsetenv("ORNU_DEFAULT_STD_SPACE");
  EXPECT_STREQ(THD_get_space(ds), "MNI_2009");  // kept once set
  std::strcpy(ds->template_space, "Elsewhere");
  // A space that the registry does not know counts as its own generic space.
  EXPECT_STREQ(THD_get_generic_space(ds), "Elsewhere");
  EXPECT_EQ(is_dset_in_space(ds, "Elsewhere"), 1);
  ds->view_type = 3;  // beyond the view count: invalid
  EXPECT_EQ(THD_get_space(ds), nullptr);
  // The answer has a third value: -1 when the space cannot be determined. Testing it as a plain
  // truth value would take that for a yes.
  EXPECT_EQ(is_dset_in_space(ds, "Elsewhere"), -1);
  ds->view_type = 0;
  EXPECT_STREQ(gen_space_str("ORIG"), "ORIG");
  // An empty name gives null, whereas an unknown one such as ORIG above comes back as itself.
  EXPECT_EQ(gen_space_str(""), nullptr);
  // A dataset without a space has no space record; at debug level the
  // message shows the space text as it stands (empty).
  ds->template_space[0] = '\0';
  set_atlas_debug_level(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dset_space_record(ds), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // The debug level is shared by the whole process and goes back to 0 before the check, so that
  // other tests stay quiet.
  set_atlas_debug_level(0);
  EXPECT_NE(err.find("Null input: spacename = , asl = "), std::string::npos) << err;
  THD_delete_3dim_dataset(ds, false);
  std::free(ds);
}

TEST_F(RegistryEnv, CustomAtlasFileNamesGoToSessionList) {
  write_spaces(space_el("TLRC", "TLRC"));
  std::string custom = dir_ + "/mine.zarl";
  atlas_test::write_file(custom, "<ATLAS atlas_name=\"Mine\" dset_name=\"mine_missing\" template_space=\"TLRC\" />\n");
  // The variable has to be set when the lists are first loaded, which happens in the next call. It
  // is removed before the ASSERTs, which could leave the test early.
  setenv("ORNU_SUPP_ATLAS", custom.c_str(), 1);
  ATLAS_LIST* al = get_global_atlas_list();
  unsetenv("ORNU_SUPP_ATLAS");
  ASSERT_NE(al, nullptr);
  ASSERT_GE(al->natlases, 1);
  // The custom atlas comes first in the list although its dataset does not exist; a missing
  // dataset does not keep the entry out.
  EXPECT_STREQ(al->atlas[0].atlas_name, "Mine");
  THD_STRING_LIST* sess = get_session_atlas_name_list(0);
  ASSERT_NE(sess, nullptr);
  EXPECT_GE(THD_sarr_find(sess, "Mine", 0), 0);
}

// The custom and session atlas files of the working directory: the custom
// file before the custom atlas directory, the session file read with its
// atlas names going to the session list.
TEST_F(RegistryEnv, CustomAndSessionFilesOfTheWorkingDirectory) {
  std::string cwd = std::filesystem::current_path();
  std::filesystem::create_directory(dir_ + "/work");
  std::filesystem::create_directory(dir_ + "/custom");
  std::filesystem::current_path(dir_ + "/work");
  // The two slashes at the end are deliberate: the path found below has a single one.
  setenv("ORNU_SUPP_ATLAS_DIR", (dir_ + "/custom//").c_str(), 1);
  atlas_test::write_file(dir_ + "/custom/CustomAtlases.zarl", "");
  EXPECT_EQ(std::string(THD_supp_atlas_file(nullptr)), dir_ + "/custom/CustomAtlases.zarl");
  atlas_test::write_file("CustomAtlases.zarl",
                         "<ATLAS atlas_name=\"Here\" dset_name=\"here_missing\" template_space=\"TLRC\" />\n");
  // The same call now gives the file of the working directory, as a bare relative name. It is
  // therefore valid only while that directory stays current.
  EXPECT_STREQ(THD_supp_atlas_file(nullptr), "CustomAtlases.zarl");
  atlas_test::write_file("SessionAtlases.zarl",
                         "<ATLAS atlas_name=\"Sess\" dset_name=\"sess_missing\" template_space=\"TLRC\" />\n");
  write_spaces(space_el("TLRC", "TLRC"));
  // Loading happens here, while the directory and the variable still apply. Both are put back
  // straight afterwards, before any ASSERT can end the test.
  ATLAS_LIST* al = get_global_atlas_list();
  unsetenv("ORNU_SUPP_ATLAS_DIR");
  std::filesystem::current_path(cwd);
  ASSERT_NE(al, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < al->natlases; ++i) names.push_back(al->atlas[i].atlas_name);
  // The custom file is read before the session file, and the list keeps that order.
  EXPECT_EQ(names, (std::vector<std::string>{"Here", "Sess"}));
  THD_STRING_LIST* sess = get_session_atlas_name_list(0);
  ASSERT_NE(sess, nullptr);
  EXPECT_GE(THD_sarr_find(sess, "Here", 0), 0);
  EXPECT_GE(THD_sarr_find(sess, "Sess", 0), 0);
}

TEST(RegistryPrinting, WrappedTextAndCoordinates) {
  std::string text(200, 'a');
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  EXPECT_EQ(print_wrapped_text(text.c_str(), "P:", 2, mem), 0);
  // With 0 as the third argument the call returns 1 after writing its prefix: the Q is in the
  // expected text below and the x is not.
  EXPECT_EQ(print_wrapped_text("x", "Q", 0, mem), 1);
  // A memory stream gives its final buffer and length when it is closed, so buf is not read before
  // this; it is then freed by the caller.
  std::fclose(mem);
  // The 200 letters are cut into 81 + 81 + 38, and each line after the first is indented by two
  // blanks.
  std::string want = "P:" + std::string(81, 'a') + "\n  " + std::string(81, 'a') + "\n  " +
                     std::string(38, 'a') + "\nQ";
  EXPECT_EQ(std::string(buf, len), want);
  std::free(buf);
}

// A transform's values are the first value of each column, converted by the
// column's type; a complex column gives its real part, a text column 0.
TEST(XformElement, FirstValueOfEachColumnKind) {
  NI_element* nel = NI_new_data_element("XFORM", 1);
  const unsigned char b = 7;
  const short s = -3;
  const int i = 100000;
  // One complex value is a pair of floats, real part first, so the array c fills a single row.
  const float f = 2.5f, c[2] = {4.5f, -1.0f};
  const double d = 1.25;
  const char* txt[1] = {"x"};
  NI_add_column(nel, NI_BYTE, &b);
  NI_add_column(nel, NI_SHORT, &s);
  NI_add_column(nel, NI_INT, &i);
  NI_add_column(nel, NI_FLOAT, &f);
  NI_add_column(nel, NI_DOUBLE, &d);
  NI_add_column(nel, NI_COMPLEX, c);
  NI_add_column(nel, NI_STRING, txt);
  // The values play no part in this test, but the names and spaces are supplied so that the
  // element is complete when it is read.
  for (const char* a : {"xform_name", "xform_type", "source", "dest"}) NI_set_attribute(nel, a, "v");
  ATLAS_XFORM xf{};
  ASSERT_EQ(read_xform_element(nel, &xf), 0);
  // Seven columns give seven values; the text column still takes up a place, as 0, so the
  // positions of the others do not shift.
  ASSERT_EQ(xf.nelts, 7);
  const float want[7] = {7.0f, -3.0f, 100000.0f, 2.5f, 1.25f, 4.5f, 0.0f};
  for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(xf.xform[k], want[k]) << k;
  // The struct is on the stack, so its fields alone are released.
  free_xform_fields(&xf);
  NI_free_element(nel);
}

// The registry's debug lines: the element's name first (a group too), each
// count as it will be, before the first-time allocation line; none of them
// below their levels.  A transform's output line is printed at level 3
// whatever its result.
TEST(XformElement, DebugLinesInOrder) {
  const int level = atlas_debug_level();
  // The four lists start with zero counts, separate from the global registry, so the counts in the
  // messages depend on this test alone. They are heap blocks because the list functions free them
  // at the end.
  auto* spaces = static_cast<ATLAS_SPACE_LIST*>(std::calloc(1, sizeof(ATLAS_SPACE_LIST)));
  auto* xforms = static_cast<ATLAS_XFORM_LIST*>(std::calloc(1, sizeof(ATLAS_XFORM_LIST)));
  auto* atlases = static_cast<ATLAS_LIST*>(std::calloc(1, sizeof(ATLAS_LIST)));
  auto* templates = static_cast<ATLAS_TEMPLATE_LIST*>(std::calloc(1, sizeof(ATLAS_TEMPLATE_LIST)));
  // Adds one element at the given debug level and returns what went to stderr. The level is put
  // back before returning, so the building of the next element is not traced.
  auto at_level = [&](void* nel, int lev, int want) {
    set_atlas_debug_level(lev);
    testing::internal::CaptureStderr();
    EXPECT_EQ(add_atlas_space_element(nel, xforms, atlases, spaces, templates, nullptr, "."), want);
    const std::string err = testing::internal::GetCapturedStderr();
    set_atlas_debug_level(level);
    return err;
  };
  auto add = [&](const char* name, int lev) {
    NI_element* nel = NI_new_data_element(name, 0);
    // The element carries the attributes of all four kinds at once, so the same code can build any
    // of them; the element's name decides how it is read.
    for (const char* a : {"space_name", "generic_space", "xform_name", "xform_type", "source", "dest", "atlas_name",
                          "dset_name", "template_space", "template_name"})
      NI_set_attribute(nel, a, "v");
    const std::string err = at_level(nel, lev, 1);
    NI_free_element(nel);
    return err;
  };
  struct {
    const char* name;
    const char* count;
    const char* first;
  } kinds[] = {{"TEMPLATE_SPACE", "number of spaces now 1", "initial memory allocation for spaces"},
               {"XFORM", "number of xforms now 1", "initial memory allocation for xforms"},
               {"ATLAS", "Number of atlases now 1", "initial memory allocation for atlases"},
               {"TEMPLATE", "number of templates now 1", "initial memory allocation for templates"}};
  for (const auto& k : kinds) {
    std::string err = add(k.name, 3);
    const size_t named = err.find(std::string("nel name ") + k.name), count = err.find(k.count),
                 first = err.find(k.first);
    EXPECT_NE(named, std::string::npos) << err;
    EXPECT_NE(count, std::string::npos) << err;
    EXPECT_NE(first, std::string::npos) << err;
    // The offsets prove the order of the lines: name, then count, then first allocation.
    EXPECT_LT(named, count) << err;
    EXPECT_LT(count, first) << err;
    // the second of each kind: no first-time line; below the count's level nothing
    err = add(k.name, 3);
    EXPECT_EQ(err.find(k.first), std::string::npos) << err;
    // The spaces count line appears from level 2 on and the other three from level 3, so the quiet
    // level differs. The element is still added, which matters for the count checked below.
    EXPECT_EQ(add(k.name, std::string(k.name) == "TEMPLATE_SPACE" ? 1 : 2), "") << k.name;
  }
  // The loop added three spaces, two at level 3 and one silently at level 1, so this one is the
  // fourth.
  EXPECT_NE(add("TEMPLATE_SPACE", 2).find("number of spaces now 4"), std::string::npos);
  NI_group* grp = NI_new_group_element();
  NI_rename_group(grp, "GROUPED");
  // A group has no attributes to read and is refused with 0, but its name is still reported first.
  EXPECT_NE(at_level(grp, 3, 0).find("nel name GROUPED"), std::string::npos);
  NI_free_element(grp);
  free_space_list(spaces);
  free_xform_list(xforms);
  free_atlas_list(atlases);
  free_template_list(templates);

  ATLAS_XFORM bad{};
  // The type is a string literal, so this transform must not be handed to a function that frees
  // its fields.
  bad.xform_type = const_cast<char*>("no such kind");
  float x = 1, y = 2, z = 3;
  for (int lev : {2, 3}) {
    set_atlas_debug_level(lev);
    testing::internal::CaptureStderr();
    EXPECT_NE(xform_one_point(&bad, &x, &y, &z, 1, 2, 3), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    set_atlas_debug_level(level);
    // One check serves both levels: the line must be present at level 3 and absent at level 2,
    // although the transform itself fails both times.
    EXPECT_EQ(err.find("xform RAI out x y z") != std::string::npos, lev == 3) << err;
  }
}
