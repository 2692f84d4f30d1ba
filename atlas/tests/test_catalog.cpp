// The atlas catalogue, atlas loading from disk, ROI-string datasets through
// the dataset opener, and the where-am-I limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atlas/atlas_catalog.h"
#include "atlas/atlas_load.h"
#include "atlas/atlas_points.h"
#include "atlas/atlas_roi.h"
#include "atlas/where_am_i_coords.h"
#include "atlas_fixture.h"
#include "dataset/dataset.h"
#include "dataset/formats/nifti_write.h"

using atlas_test::RegistryEnv;

namespace {

// Exercises the global atlas registry by name, by environment variable, by disk file and by ROI
// string, then the limits and coordinate helpers of the where-am-I code. The registry tests first
// write a spaces file and then look things up in the list built from it, so files an entry names
// must exist before that list is built. A toy atlas makes the full trip: saved with its label
// table, loaded by name, cut into a mask and matched against opened datasets. Environment
// variables are shared by the whole process, so the tests unset the ones they set.
std::vector<std::string> names_of(ATLAS_LIST* al) {
  std::vector<std::string> v;
  for (int i = 0; al && i < al->natlases; ++i) v.push_back(al->atlas[i].atlas_name);
  return v;
}

// Frees only the entry array and the list header, never the strings or holders inside the entries.
// It must not be given the global list, which env_atlas_list() can return.
void free_reduced(ATLAS_LIST* al) {
  if (!al) return;
  std::free(al->atlas);
  std::free(al);
}

// Writes a 4x1x1 byte atlas (codes 0 5 5 7, x = -1.5 .. 1.5) with its label
// table to path; true on success.
bool write_toy_atlas(const std::string& path) {
  THD_3DIM_DATASET* ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n = {{4, 1, 1}};
  THD_fvec3 d = {{1.0f, 1.0f, 1.0f}};
  // With a step of 1 the centres fall at -1.5, -0.5, 0.5 and 1.5, so the two voxels of code 5 lie
  // on opposite sides of the midline.
  THD_fvec3 o = {{-1.5f, 0.0f, 0.0f}};
  EDIT_dset_items(ds, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o, EKV_datum_all, MRI_byte, EKV_nvals, 1,
                  EKV_view_type, 2, EKV_none);
  // The array is handed to the dataset below and is not freed here. calloc leaves voxel 0 at code
  // 0, the background.
  unsigned char* a = (unsigned char*)std::calloc(4, 1);
  a[1] = a[2] = 5;
  a[3] = 7;
  EDIT_substitute_brick(ds, 0, MRI_byte, a);
  ATLAS_POINT pts[2];
  // Fields not set by hand must be zero, because the points are turned into text as a whole.
  std::memset(pts, 0, sizeof pts);
  pts[0].val = 5;
  std::strcpy(pts[0].name, "Amygdala");
  pts[1].val = 7;
  std::strcpy(pts[1].name, "Caudate");
  ATLAS_POINT_LIST apl{2, pts};
  char* txt = atlas_list_to_zarl_string(&apl);
  THD_set_string_atr(ds->dblk, "ATLAS_LABEL_TABLE", txt);
  std::free(txt);
  bool ok = THD_write_nifti(ds, 0, path.c_str()) == 0;
  // The written file stays on disk for the tests to open; the struct itself needs the separate
  // free.
  THD_delete_3dim_dataset(ds, false);
  std::free(ds);
  return ok;
}

}  // namespace

// An unknown name is reported and dropped while the rest of the list survives. A name asked for
// twice is kept twice, unlike in the list read from the environment.
TEST_F(RegistryEnv, ReducedListsFromNames) {
  char nope[] = "Nope", tt[] = "TT_Daemon";
  char* names[] = {nope, tt};
  testing::internal::CaptureStderr();
  ATLAS_LIST* rl = Atlas_Names_to_List(names, 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(names_of(rl), (std::vector<std::string>{"TT_Daemon"}));
  EXPECT_NE(err.find("No atlas named Nope found in global atlas list"), std::string::npos);
  free_reduced(rl);
  char* twice[] = {tt, tt};
  rl = Atlas_Names_to_List(twice, 2);
  EXPECT_EQ(names_of(rl), (std::vector<std::string>{"TT_Daemon", "TT_Daemon"}));
  free_reduced(rl);
}

TEST_F(RegistryEnv, AtlasListFromEnvironment) {
  write_spaces(
      "<TEMPLATE_SPACE space_name=\"TLRC\" generic_space=\"TLRC\" />\n"
      "<ATLAS atlas_name=\"A\" dset_name=\"a_missing\" template_space=\"TLRC\" />\n"
      "<ATLAS atlas_name=\"B\" dset_name=\"b_missing\" template_space=\"TLRC\" />\n");
  // Both ';' and ',' separate names. The empty item and the second A are dropped and the blank
  // before B is trimmed, which leaves A and B.
  setenv("ORNU_ATLAS_LIST", "A;;A, B", 1);
  ATLAS_LIST* rl = env_atlas_list();
  EXPECT_EQ(names_of(rl), (std::vector<std::string>{"A", "B"}));
  free_reduced(rl);
  // ALL hands back the global list itself, not a reduced copy, so this result is not freed. The
  // word is case sensitive: "all" is taken as an atlas name and finds nothing.
  setenv("ORNU_ATLAS_LIST", "ALL", 1);
  EXPECT_EQ(env_atlas_list(), get_global_atlas_list());
  setenv("ORNU_ATLAS_LIST", "all", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(env_atlas_list(), nullptr);
  testing::internal::GetCapturedStderr();
  setenv("ORNU_ATLAS_LIST", "", 1);
  EXPECT_EQ(env_atlas_list(), nullptr);
  unsetenv("ORNU_ATLAS_LIST");
  // a missing atlas dataset fails once and is not searched again
  EXPECT_EQ(Atlas_With_Trimming("A", 0, nullptr), nullptr);
  // The failed search leaves -1 on the registry entry itself.
  EXPECT_EQ(get_Atlas_Named("A", nullptr)->atlas_found, -1);
  EXPECT_EQ(Atlas_With_Trimming("A", 0, nullptr), nullptr);
}

TEST_F(RegistryEnv, AtlasFromDiskAndRoiStringDataset) {
  ASSERT_TRUE(write_toy_atlas(dir_ + "/toy_atlas.nii"));
  write_spaces(
      "<TEMPLATE_SPACE space_name=\"TLRC\" generic_space=\"TLRC\" />\n"
      "<ATLAS atlas_name=\"Toy\" dset_name=\"toy_atlas.nii\" template_space=\"TLRC\" />\n");
  reset_global_atlas_lists();  // writing the atlas built the registry before the file existed
  ATLAS* a = Atlas_With_Trimming("Toy", 0, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->adh, nullptr);
  ASSERT_NE(a->adh->apl2, nullptr);
  EXPECT_EQ(a->adh->apl2->n_points, 2);
  // The key range spans the two labelled codes; the background 0 does not widen it.
  EXPECT_EQ(a->adh->min_key, 5);
  EXPECT_EQ(a->adh->max_key, 7);
  EXPECT_EQ(atlas_n_points("Toy"), 2);

  // the opener the dataset layer falls back to for a name that is no file
  THD_3DIM_DATASET* m = open_ROIstring_dset("Toy:l:Amygdala");
  ASSERT_NE(m, nullptr);
  unsigned char* v = (unsigned char*)DSET_ARRAY(m, 0);
  ASSERT_NE(v, nullptr);
  // Voxels 1 and 2 both hold code 5, but only voxel 2 at x = 0.5 is on the left, since x grows
  // towards the left here. The mask holds 1, not the code.
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{0, 0, 1, 0}));
  THD_delete_3dim_dataset(m, false);
  std::free(m);

  // the atlas's own file is found by its identifier: nothing is added
  THD_3DIM_DATASET* same = THD_open_one_dataset((dir_ + "/toy_atlas.nii").c_str());
  ASSERT_NE(same, nullptr);
  ATLAS_LIST* gl = get_global_atlas_list();
  int before = gl->natlases;
  EXPECT_EQ(is_Dset_Atlasy(same, gl), 1);
  EXPECT_EQ(get_global_atlas_list()->natlases, before);
  THD_delete_3dim_dataset(same, false);
  std::free(same);

  // another labelled dataset becomes a session atlas once
  ASSERT_TRUE(write_toy_atlas(dir_ + "/other_atlas.nii"));
  THD_3DIM_DATASET* ds = THD_open_one_dataset((dir_ + "/other_atlas.nii").c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(is_Dset_Atlasy(ds, gl), 1);
  // The list is fetched again after the registration instead of relying on the earlier pointer.
  // The new entry is appended, so its index equals the old count.
  gl = get_global_atlas_list();
  ASSERT_EQ(gl->natlases, before + 1);
  EXPECT_STREQ(gl->atlas[before].description, "session atlas");
  const char* sname = gl->atlas[before].atlas_name;
  ATLAS* sa = get_Atlas_Named(sname, gl);
  ASSERT_NE(sa, nullptr);
  // The holder's dataset is passed on below, so a missing one has to stop the test here.
  ASSERT_TRUE(sa->adh && sa->adh->dset);
  // asking with the loaded dataset itself finds the entry by identifier
  EXPECT_EQ(is_Dset_Atlasy(sa->adh->dset, gl), 1);
  EXPECT_EQ(get_global_atlas_list()->natlases, before + 1);
  THD_STRING_LIST* names = get_atlas_name_list();
  // session atlases come before the default names
  int is = THD_sarr_find(names, sname, 0);
  EXPECT_GE(is, 0);
  EXPECT_LT(is, THD_sarr_find(names, "Julich_MNI2009c_v3.1", 0));
  THD_delete_3dim_dataset(ds, false);
  std::free(ds);
}

TEST(WamiLimits, EnvironmentAndSetters) {
  unsetenv("ORNU_WHEREAMI_MAX_FIND");
  // Zero means "take the environment value, or 9 if there is none". An explicit 4 wins although
  // the variable still says 25.
  set_wami_max_find(0);
  EXPECT_EQ(get_wami_max_find(), 9);
  setenv("ORNU_WHEREAMI_MAX_FIND", "25", 1);
  set_wami_max_find(0);
  EXPECT_EQ(get_wami_max_find(), 25);
  set_wami_max_find(4);
  EXPECT_EQ(get_wami_max_find(), 4);
  unsetenv("ORNU_WHEREAMI_MAX_FIND");

  setenv("ORNU_WHEREAMI_MAX_SEARCH_RAD", "12", 1);
  testing::internal::CaptureStderr();
  EXPECT_FLOAT_EQ(wami_env_max_search_rad(), 9.5f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Clipping search radius to 9.5"), std::string::npos);
  // Text that is no number reads as 0, which differs from the 7.5 used when the variable is unset.
  setenv("ORNU_WHEREAMI_MAX_SEARCH_RAD", "abc", 1);
  EXPECT_FLOAT_EQ(wami_env_max_search_rad(), 0.0f);
  unsetenv("ORNU_WHEREAMI_MAX_SEARCH_RAD");
  EXPECT_FLOAT_EQ(wami_env_max_search_rad(), 7.5f);

  set_wami_prob_min(0.0f);
  set_wami_prob_min(2.0f);
  set_wami_prob_min(1.0f);
  EXPECT_FLOAT_EQ(get_wami_prob_min(), 1.0f);
  // The threshold is global and outlasts this test, so a tiny value is left behind instead of 1.0.
  set_wami_prob_min(1e-10f);

  ATLAS_COORD ac;
  std::memset(&ac, 0, sizeof ac);
  std::strcpy(ac.space_name, "OLD");
  // A 64-character space name is refused whole with status 1, not cut to fit, so OLD stays. The
  // null orientation still becomes RAI in the same call.
  std::string longname(64, 'x');
  testing::internal::CaptureStderr();
  EXPECT_EQ(XYZ_to_AtlasCoord(nullptr, longname.c_str(), &ac, 1, 2, 3), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(ac.space_name, "OLD");
  EXPECT_STREQ(ac.orcode, "RAI");
  unsetenv("ORNU_ATLAS_COLORS");
  // An empty space name is replaced by the default atlas name, which depends on ORNU_ATLAS_COLORS;
  // hence the unset just before.
  XYZ_to_AtlasCoord("LPI", "", &ac, 1, 2, 3);
  EXPECT_STREQ(ac.space_name, "Julich_MNI2009c_v3.1");
  EXPECT_EQ(is_coord_space_named("", ac), 0);
  // The default name is the part between the double quotes; the text around them is ignored.
  setenv("ORNU_ATLAS_COLORS", "x\"Name Here\"y", 1);
  EXPECT_STREQ(wami_default_atlas_name(), "Name Here");
  unsetenv("ORNU_ATLAS_COLORS");
  ATLAS_COORD out[1];
  char sp[] = "TLRC";
  char* spaces[] = {sp};
  testing::internal::CaptureStderr();
  EXPECT_EQ(transform_atlas_coords(ac, spaces, 1, out, "RAI"), 0);  // input in LPI is refused
  testing::internal::GetCapturedStderr();
}
