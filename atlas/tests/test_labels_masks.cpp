// Label tables of atlas datasets, value labels, and ROI-string masks from a
// small synthetic atlas held in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atlas/atlas_catalog.h"
#include "atlas/atlas_hooks.h"
#include "atlas/atlas_labels.h"
#include "atlas/atlas_load.h"
#include "atlas/atlas_points.h"
#include "atlas/atlas_roi.h"
#include "runtime/program_settings.h"
#include "atlas/atlas_zarl.h"
#include "atlas/old_atlas_tables.h"
#include "atlas/value_labels.h"
#include "atlas/where_am_i_coords.h"
#include "atlas_fixture.h"
#include "dataset/dataset.h"
#include "dataset/dataset_selectors.h"
#include "dataset/formats/nifti_write.h"
#include "markup/zarl.h"
#include "numeric/typed_lists.h"

namespace {

// Checks how label tables turn into text and back, how labels and values find each other, and how
// ROI strings become masks, on one-line datasets of a few voxels. A dataset gets its table as
// attribute text, and ToyAtlas then wraps it as an atlas that is already loaded, so lookups need
// neither a file nor the registry. The wrapper takes over the dataset, so tests that use it do not
// delete it. Points start zeroed with okey -999, the mark for "no separate key". Name type, debug
// level and probability threshold are process-wide, so a test that changes one affects later tests
// unless it sets it back.
ATLAS_POINT point(int val, const char* name, const char* longname = "", const char* sb = "") {
  ATLAS_POINT p;
  std::memset(&p, 0, sizeof p);
  p.val = (short)val;
  std::snprintf(p.name, sizeof p.name, "%s", name);
  std::snprintf(p.longname, sizeof p.longname, "%s", longname);
  std::snprintf(p.sb_label, sizeof p.sb_label, "%s", sb);
  p.okey = -999;
  return p;
}

// A 4x1x1 dataset whose voxel centres lie at x = -1.5, -0.5, 0.5, 1.5.
THD_3DIM_DATASET* line_dataset(int kind, const std::vector<double>& vals) {
  THD_3DIM_DATASET* ds = EDIT_empty_copy(nullptr);
  // The line is as long as the value list. Seven values keep the same origin and step and so reach
  // x = 4.5.
  THD_ivec3 n = {{(int)vals.size(), 1, 1}};
  THD_fvec3 d = {{1.0f, 1.0f, 1.0f}};
  THD_fvec3 o = {{-1.5f, 0.0f, 0.0f}};
  // The prefix equals the dset_name that ToyAtlas gives its atlas.
  EDIT_dset_items(ds, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o, EKV_datum_all, kind, EKV_nvals, 1, EKV_type,
                  GEN_ANAT_TYPE, EKV_view_type, 2, EKV_prefix, "toy_atlas", EKV_none);
  // Any kind other than byte or short is stored as a 4-byte float, here and in the loop below, so
  // only these three kinds may be passed.
  size_t esz = kind == MRI_byte ? 1 : kind == MRI_short ? 2 : 4;
  void* arr = std::calloc(vals.size(), esz);
  for (size_t i = 0; i < vals.size(); ++i) {
    if (kind == MRI_byte) ((unsigned char*)arr)[i] = (unsigned char)vals[i];
    else if (kind == MRI_short) ((short*)arr)[i] = (short)vals[i];
    else ((float*)arr)[i] = (float)vals[i];
  }
  // The array goes to the dataset and is not freed here.
  EDIT_substitute_brick(ds, 0, kind, arr);
  return ds;
}

// Takes the points by value because the list struct needs a writable pointer to them. The function
// must return void for ASSERT_NE to compile, and a failure there leaves only this helper, not the
// calling test.
void set_label_table(THD_3DIM_DATASET* ds, std::vector<ATLAS_POINT> pts) {
  ATLAS_POINT_LIST apl{(int)pts.size(), pts.data()};
  char* txt = atlas_list_to_zarl_string(&apl);
  ASSERT_NE(txt, nullptr);
  THD_set_string_atr(ds->dblk, "ATLAS_LABEL_TABLE", txt);
  std::free(txt);
}

// For datasets a test owns itself, such as masks and opened files. The contents and the struct are
// released in two steps.
void delete_dset(THD_3DIM_DATASET* ds) {
  THD_delete_3dim_dataset(ds, false);
  std::free(ds);
}

// A one-atlas list whose atlas is already loaded from memory.
struct ToyAtlas {
  ATLAS_LIST list{};
  ATLAS atlas{};
  explicit ToyAtlas(THD_3DIM_DATASET* ds) {
    // Heap copies are needed because the destructor passes the atlas to free_atlas_fields.
    atlas.atlas_name = strdup("Toy");
    atlas.dset_name = strdup("toy_atlas");
    atlas.atlas_space = strdup("TLRC");
    // Marks the atlas as found, so that the dataset put into the holder is used and no search for
    // a file takes place.
    atlas.atlas_found = 1;
    // The holder has to exist before the dataset can be hung on it.
    New_Atlas_Dset_Holder(&atlas);
    atlas.adh->dset = ds;
    list.natlases = 1;
    // The list points at the member next to it, so a ToyAtlas must not be copied: the copy's list
    // would still refer to the original, and both destructors would free the same strings and
    // holder.
    list.atlas = &atlas;
  }
  // The holder goes first and its pointer is cleared, so that free_atlas_fields does not meet a
  // holder that is already freed.
  ~ToyAtlas() {
    free_atlas_dset_holder(atlas.adh);
    atlas.adh = nullptr;
    free_atlas_fields(&atlas);
  }
};

// Reads short bricks as shorts and everything else as bytes, so it suits byte and short masks but
// not float ones.
std::vector<double> mask_values(THD_3DIM_DATASET* m) {
  std::vector<double> v;
  int n = (int)DSET_NVOX(m);
  void* a = DSET_ARRAY(m, 0);
  for (int i = 0; i < n; ++i)
    v.push_back(DSET_BRICK_TYPE(m, 0) == MRI_short ? ((short*)a)[i] : ((unsigned char*)a)[i]);
  return v;
}

}  // namespace

TEST(LabelTable, WritesAndReadsBackIdentically) {
  // The three points differ in which optional texts they carry: a long name, none, and a sub-brick
  // label.
  std::vector<ATLAS_POINT> pts = {point(5, "Left Amygdala", "Left amygdaloid body"), point(12, "Caudate"),
                                  point(3, "Hipp. (CA)", "", "Hippocampus_CA")};
  pts[0].cog_x = 1;
  pts[0].cog_y = 2;
  pts[0].cog_z = 3;
  // Key 44 differs from val 12, so the read-back shows that the two are stored apart.
  pts[1].okey = 44;
  pts[1].gyoar = 2;
  THD_3DIM_DATASET* ds = line_dataset(MRI_byte, {0, 5, 5, 12});
  set_label_table(ds, pts);
  ATLAS_POINT_LIST* apl = dset_zarl_to_atlas_list(ds);
  ASSERT_NE(apl, nullptr);
  ASSERT_EQ(apl->n_points, 3);
  EXPECT_EQ(apl->points[0].val, 5);
  EXPECT_EQ(apl->points[0].okey, 5);  // -999 is written as the key itself
  EXPECT_STREQ(apl->points[0].longname, "Left amygdaloid body");
  EXPECT_FLOAT_EQ(apl->points[0].cog_z, 3.0f);
  EXPECT_EQ(apl->points[1].okey, 44);
  EXPECT_EQ(apl->points[1].gyoar, 2);
  EXPECT_STREQ(apl->points[2].sb_label, "Hippocampus_CA");
  // writing the read list gives the same attribute text again
  std::vector<ATLAS_POINT> again(apl->points, apl->points + apl->n_points);
  // This list only borrows the copied points; the one that was read is freed on its own below.
  ATLAS_POINT_LIST al2{(int)again.size(), again.data()};
  char* t2 = atlas_list_to_zarl_string(&al2);
  THD_ATR* atr = THD_find_char_atr(ds->dblk, "ATLAS_LABEL_TABLE");
  EXPECT_STREQ(t2, atr->ch);
  std::free(t2);
  free_atlas_point_list(apl);
  delete_dset(ds);
}

TEST(LabelTable, ParsingDetails) {
  THD_3DIM_DATASET* ds = line_dataset(MRI_byte, {0, 1, 2, 3});
  THD_set_string_atr(ds->dblk, "ATLAS_LABEL_TABLE",
                     "<atlas_point_list ni_form=\"ni_group\">\n<ATLAS_POINT STRUCT=\"A\" />\n"
                     "<ATLAS_POINT VAL=\"70000\" STRUCT=\"B\" COG=\"1.5 2.5\" />\n</atlas_point_list>\n");
  ATLAS_POINT_LIST* apl = dset_zarl_to_atlas_list(ds);
  ASSERT_NE(apl, nullptr);
  ASSERT_EQ(apl->n_points, 2);
  // A point without VAL is kept, not skipped: its val reads as 0 and its okey follows.
  EXPECT_EQ(apl->points[0].val, 0);
  EXPECT_EQ(apl->points[0].okey, 0);
  EXPECT_EQ(apl->points[1].val, 4464);  // low 16 bits of 70000
  // The centre gives only two numbers, so x and y are filled and z stays 0.
  EXPECT_FLOAT_EQ(apl->points[1].cog_y, 2.5f);
  EXPECT_FLOAT_EQ(apl->points[1].cog_z, 0.0f);
  free_atlas_point_list(apl);

  // Text that cannot be parsed gives a null list and a message, not an empty list.
  THD_set_string_atr(ds->dblk, "ATLAS_LABEL_TABLE", "not markup at all");
  testing::internal::CaptureStderr();
  EXPECT_EQ(dset_zarl_to_atlas_list(ds), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Poorly formatted ATLAS_LABEL_TABLE"), std::string::npos);
  // at debug level 2 the label lookup says it found the table before parsing it
  set_atlas_debug_level(2);
  char lb[] = "A";
  testing::internal::CaptureStderr();
  EXPECT_EQ(dset_atlas_label_index(ds, lb), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  set_atlas_debug_level(0);
  const size_t found = err.find("Label table found in attributes.\n");
  ASSERT_NE(found, std::string::npos) << err;
  EXPECT_LT(found, err.find("Poorly formatted ATLAS_LABEL_TABLE")) << err;
  // only the first three numbers of a centre are read
  THD_set_string_atr(ds->dblk, "ATLAS_LABEL_TABLE",
                     "<atlas_point_list ni_form=\"ni_group\">\n<ATLAS_POINT VAL=\"4\" COG=\" 1 -2.25 3e1 9\" />\n"
                     "</atlas_point_list>\n");
  apl = dset_zarl_to_atlas_list(ds);
  ASSERT_NE(apl, nullptr);
  ASSERT_EQ(apl->n_points, 1);
  // A leading blank, a sign and an exponent are accepted: 3e1 reads as 30. Plain equality is fine,
  // as a float holds all three numbers exactly.
  EXPECT_EQ(apl->points[0].cog_x, 1.0f);
  EXPECT_EQ(apl->points[0].cog_y, -2.25f);
  EXPECT_EQ(apl->points[0].cog_z, 30.0f);
  free_atlas_point_list(apl);
  delete_dset(ds);
}

TEST(LabelTable, LabelIndexMatchesBlanksAsUnderscores) {
  THD_3DIM_DATASET* ds = line_dataset(MRI_byte, {0, 5, 5, 12});
  set_label_table(ds, {point(5, "Left_Amygdala"), point(9, "Left_Amygdala"), point(12, "X", "Long Name")});
  // The lookup rewrites blanks as underscores in the caller's own buffer, so the label must be a
  // writable array and not a string literal.
  char lb[] = "Left Amygdala";
  EXPECT_EQ(dset_atlas_label_index(ds, lb), 5);  // the first of two wins
  EXPECT_STREQ(lb, "Left_Amygdala");
  // Long names are searched as well, and the match works in the other direction too: the
  // underscore asked for meets a blank in the table, giving key 12.
  char ln[] = "Long_Name";
  EXPECT_EQ(dset_atlas_label_index(ds, ln), 12);
  char none[] = "Nowhere";
  // Starts at 1 to show that the call clears it. The returned 0 alone would not settle the matter,
  // since 0 can also be a key.
  int found = 1;
  EXPECT_EQ(dset_atlas_label_lookup(ds, none, &found), 0);
  EXPECT_EQ(found, 0);
  delete_dset(ds);
}

TEST(ValueLabels, BothWaysAndNotFound) {
  THD_3DIM_DATASET* ds = line_dataset(MRI_short, {0, 1, 2, 3});
  Dtable* dt = Dtable_new(8);
  Dtable_add_pair("1", "Thalamus", dt);
  Dtable_add_pair("2", "Left Caudate", dt);
  // Key 0 is a real entry here, so a label that maps to 0 can be told from a label that is not
  // found.
  Dtable_add_pair("0", "Background", dt);
  char* txt = Dtable_to_zarl_text(dt, "VALUE_LABEL_DTABLE");
  THD_set_string_atr(ds->dblk, "VALUE_LABEL_DTABLE", txt);
  std::free(txt);
  Dtable_destroy(dt);

  // The status is 0 on success and the key comes back through v, which starts at -1 so that a
  // stored 0 is visible.
  double v = -1;
  char l1[] = "Left Caudate";
  EXPECT_EQ(ORNU_get_dset_label_val(ds, &v, l1), 0);
  EXPECT_EQ(v, 2.0);
  char l0[] = "Background";
  EXPECT_EQ(ORNU_get_dset_label_val(ds, &v, l0), 0);
  EXPECT_EQ(v, 0.0);
  // a label no table knows is reported, not turned into the value 0
  char lx[] = "Nowhere";
  EXPECT_EQ(ORNU_get_dset_label_val(ds, &v, lx), 1);
  int iv = 7;
  char lx2[] = "Nowhere";
  EXPECT_EQ(ORNU_get_dset_label_ival(ds, &iv, lx2), 0);
  // Digits are looked up as label text and not converted to a number, so "7" is unknown to this
  // table.
  char seven[] = "7";
  EXPECT_EQ(ORNU_get_dset_label_val(ds, &v, seven), 1);

  int_list il{};
  char l3[] = "Thalamus";
  // This call returns 1 on success, the reverse of the status codes above. A miss returns 0 and
  // also empties the list left by the previous call.
  EXPECT_EQ(thd_LT_label_to_int_list(ds, &il, l3), 1);
  ASSERT_EQ(il.num, 1);
  EXPECT_EQ(il.list[0], 1);
  char l4[] = "Nowhere";
  EXPECT_EQ(thd_LT_label_to_int_list(ds, &il, l4), 0);
  EXPECT_EQ(il.num, 0);
  free_int_list(&il);

  char buf[128];
  // The value is cut to an integer, not rounded: 2.7 becomes 2, whereas rounding would give 3 and
  // no label.
  EXPECT_EQ(ORNU_get_dset_val_label(ds, 2.7, buf), 0);
  EXPECT_STREQ(buf, "Left Caudate");
  EXPECT_EQ(ORNU_get_dset_val_label(ds, 0.0, buf), 0);
  EXPECT_STREQ(buf, "Background");
  // A value without a label still counts as success and yields an empty text. Only the null
  // dataset is an error here.
  EXPECT_EQ(ORNU_get_dset_val_label(ds, 5.0, buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(ORNU_get_dset_val_label(nullptr, 1.0, buf), 1);
  delete_dset(ds);
}

using LabelRegistry = atlas_test::RegistryEnv;

// The label shown for a value of a dataset that has both tables, by the
// table of ORNU_LABEL_PRIORITY. The dataset is written to disk and opened,
// so that the first lookup makes it a session atlas of the registry.
TEST_F(LabelRegistry, ValueAndAtlasLabelsByPriority) {
  const std::string path = dir_ + "/labelled.nii";
  // Long enough to overflow the label limits: the atlas label of value 6 takes 100 + 2 + 40 + 1 =
  // 143 characters, and both labels joined by '|' take 234.
  const std::string vlong(90, 'V'), name(100, 'N'), lname(40, 'L');
  {
    THD_3DIM_DATASET* w = line_dataset(MRI_short, {0, 2, 3, 5, 6, 4, -2});
    // The tables overlap on purpose: value 2 has different texts, 3 the same text, 5 only an atlas
    // label, 4 only a value label, and 6 the overlong ones.
    std::vector<ATLAS_POINT> pts = {point(0, "Unknown"), point(2, "Left_Caudate"), point(3, "Putamen"),
                                    point(5, "Pallidum"), point(6, name.c_str(), lname.c_str()), point(-2, "Neg")};
    set_label_table(w, pts);
    Dtable* dt = Dtable_new(8);
    for (auto [k, l] : std::vector<std::pair<const char*, std::string>>{
             {"0", "Background"}, {"2", "Left Caudate"}, {"3", "Putamen"}, {"4", "Insula"}, {"6", vlong}, {"-2", "Minus"}})
      Dtable_add_pair(k, l.c_str(), dt);
    char* txt = Dtable_to_zarl_text(dt, "VALUE_LABEL_DTABLE");
    THD_set_string_atr(w->dblk, "VALUE_LABEL_DTABLE", txt);
    std::free(txt);
    Dtable_destroy(dt);
    ASSERT_EQ(THD_write_nifti(w, 0, path.c_str()), 0);
    // The in-memory dataset is gone before the file is opened, so the labels checked below come
    // from disk.
    delete_dset(w);
  }
  set_Atlas_Name_Type(2);  // "name [longname]"
  unsetenv("ORNU_LABEL_PRIORITY");
  THD_3DIM_DATASET* ds = THD_open_one_dataset(path.c_str());
  ASSERT_NE(ds, nullptr);
  // Counted before the first lookup, because that lookup is what adds the dataset to the registry.
  const int before = get_global_atlas_list()->natlases;
  char buf[256];
  // value 0 gives no atlas label, but the dataset is taken into the registry all the same
  EXPECT_EQ(ORNU_get_dset_val_label(ds, 0.0, buf), 0);
  EXPECT_STREQ(buf, "Background");
  EXPECT_EQ(get_global_atlas_list()->natlases, before + 1);

  const std::string atlas_long = name + " [" + lname + "]";
  const std::string both_long = vlong + "|" + atlas_long;
  // Priority words match in any case. Unset prefers the atlas label, and NEITHER gives a text only
  // if the tables do not disagree. Cut lengths differ by path: 127 characters for unset and BOTH,
  // 63 for LABEL, 111 for ATLAS. For value 6, BOTH keeps 90 V, the bar and 36 N. Negative values
  // are cut towards zero, so -2.9 looks up -2.
  struct Case {
    const char* priority;  // null: unset
    double value;
    std::string want;
  } cases[] = {
      {nullptr, 2.7, "Left_Caudate"},
      {"BOTH", 2.0, "Left Caudate|Left_Caudate"},
      {"both", 2.0, "Left Caudate|Left_Caudate"},
      {"LABEL", 2.0, "Left Caudate"},
      {"Atlas", 2.0, "Left_Caudate"},
      {"NEITHER", 2.0, ""},
      {nullptr, 6.0, atlas_long.substr(0, 127)},
      {"BOTH", 6.0, both_long.substr(0, 127)},
      {"LABEL", 6.0, vlong.substr(0, 63)},
      {"ATLAS", 6.0, atlas_long.substr(0, 111)},
      {"NEITHER", 3.0, "Putamen"},   // the same text in both tables
      {"NEITHER", 5.9, "Pallidum"},  // an atlas label only
      {"NEITHER", 4.0, "Insula"},    // a value label only
      {"BOTH", -2.9, "Minus|Neg"},
      {"BOTH", 7.0, ""},
      {"BOTH", std::nan(""), ""},  // values no int holds name no label
      {"BOTH", 3e9, ""},
      {"BOTH", -HUGE_VAL, ""},
  };
  for (const Case& c : cases) {
    // A null priority has to remove the variable, since setenv needs a string and an empty one
    // would not be the same as unset.
    if (c.priority != nullptr)
      setenv("ORNU_LABEL_PRIORITY", c.priority, 1);
    else
      unsetenv("ORNU_LABEL_PRIORITY");
    EXPECT_EQ(ORNU_get_dset_val_label(ds, c.value, buf), 0);
    EXPECT_EQ(std::string(buf), c.want) << (c.priority ? c.priority : "unset") << " " << c.value;
  }
  unsetenv("ORNU_LABEL_PRIORITY");
  // Puts the name type back, as it would otherwise change the labels seen by later tests.
  set_Atlas_Name_Type(-1);
  delete_dset(ds);
}

// The "<a,b>" label selector takes each label's key from the label list
// (the value-label table first), refusing a label that no table knows.
TEST(ValueLabels, SelectorListsTakeTheValueTableKey) {
  // The selector belongs to the dataset layer, so the atlas lookups are hooked in before it is
  // called.
  THD_install_atlas_hooks();
  THD_3DIM_DATASET* ds = line_dataset(MRI_short, {0, 2, 7, 9});
  Dtable* dt = Dtable_new(8);
  Dtable_add_pair("2", "Left_Caudate", dt);
  char* txt = Dtable_to_zarl_text(dt, "VALUE_LABEL_DTABLE");
  THD_set_string_atr(ds->dblk, "VALUE_LABEL_DTABLE", txt);
  std::free(txt);
  Dtable_destroy(dt);
  // Left_Caudate is in both tables with different keys, 2 and 7, while Putamen is only in the
  // atlas table. One selector list therefore has to draw on both.
  set_label_table(ds, {point(7, "Left_Caudate"), point(9, "Putamen")});

  // Zero means success, and the keys are left in the dataset's master_values in the order the
  // labels were given.
  ASSERT_EQ(thd_get_labeltable_intlist(ds, "Left_Caudate,Putamen"), 0);
  ASSERT_EQ(ds->dblk->master_value_count, 2);
  EXPECT_EQ(ds->dblk->master_values[0], 2);  // the value table's key, not the atlas VAL 7
  EXPECT_EQ(ds->dblk->master_values[1], 9);
  testing::internal::CaptureStderr();
  // One unknown label fails the whole list, although Putamen is known.
  EXPECT_EQ(thd_get_labeltable_intlist(ds, "Nowhere,Putamen"), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("invalid label Nowhere"), std::string::npos);
  delete_dset(ds);
}

TEST(AtlasLabels, TextHelpers) {
  // Only the dots at the end are removed; a label made of nothing but dots becomes empty.
  EXPECT_STREQ(Clean_Atlas_Label("Area 17......"), "Area 17");
  EXPECT_STREQ(Clean_Atlas_Label("...."), "");
  EXPECT_STREQ(Clean_Atlas_Label_to_Prefix("007"), "7");
  EXPECT_STREQ(Clean_Atlas_Label_to_Prefix("Area 4a"), "Area_a");
  // The blank becomes an underscore of its own next to the one already there, so runs are not
  // merged.
  EXPECT_STREQ(Clean_Atlas_Label_to_Prefix("a _b"), "a__b");
  EXPECT_STREQ(Clean_Atlas_Label_to_Prefix("(x)"), "_x_");
  char bs[] = "BrightSpot";
  EXPECT_STREQ(NoLeftRight(bs), "Spot");
  char la[] = "left   Amygdala";
  // The side word goes together with all the blanks after it, whatever its case, and the caller's
  // text stays as it was.
  EXPECT_STREQ(NoLeftRight(la), "Amygdala");
  EXPECT_STREQ(la, "left   Amygdala");
  char nm[] = "X";
  // A side letter that is neither left nor right returns the very same pointer, which is why
  // pointers are compared here and not text.
  EXPECT_EQ(AddLeftRight(nm, 'x'), nm);
  EXPECT_STREQ(AddLeftRight(nm, 'L'), "Left X");
  set_Atlas_Name_Type(2);
  // The long name is added in brackets only where it differs from the name, so "Amy" with long
  // name "Amy" is not doubled.
  ATLAS_POINT p = point(1, "Amy", "Amy");
  EXPECT_STREQ(Atlas_Point_Label(&p), "Amy");
  ATLAS_POINT q = point(1, "Amy", "Amygdala");
  EXPECT_STREQ(Atlas_Point_Label(&q), "Amy [Amygdala]");
  set_Atlas_Name_Type(-1);
}

TEST(AtlasLabels, OldTables) {
  // Both names lead to one shared list, and the second request returns the same points without
  // building them anew. Callers must therefore not free what this function returns.
  ATLAS_POINT_LIST* a = atlas_point_list_old_way("CA_N27_MPM");
  ATLAS_POINT* ap = a->points;
  ATLAS_POINT_LIST* b = atlas_point_list_old_way("CA_N27_PM");
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->points, ap);
  EXPECT_EQ(b->n_points, 29);
  ATLAS_POINT_LIST* t = atlas_point_list_old_way("TT_Daemon");
  ASSERT_EQ(t->n_points, 241);
  EXPECT_EQ(t->points[2].val, 0);
  EXPECT_EQ(t->points[240].val, 67);
  // rfind with position 0 tests for a prefix, so whatever follows the name in the table does not
  // matter.
  EXPECT_EQ(std::string(t->points[240].name).rfind("Right Cerebellar Lingual", 0), 0u);
  ATLAS_POINT_LIST* m = atlas_point_list_old_way("CA_N27_ML");
  EXPECT_EQ(std::string(m->points[1].name).rfind("RightPrecentral Gyrus", 0), 0u);
  EXPECT_EQ(atlas_point_list_old_way("Other"), nullptr);

  ATLAS_DSET_HOLDER adh{};
  ASSERT_EQ(set_adh_old_way(&adh, "TT_Daemon"), 0);
  EXPECT_EQ(adh.lr_shared_keys, 1);
  EXPECT_EQ(adh.probkey, -1);
  EXPECT_EQ(adh.min_key, 0);
  // The last entry has key 67, yet the largest key is 151, so the range cannot be read off the
  // ends of the table.
  EXPECT_EQ(adh.max_key, 151);
  // Unlike the shared lists above, the holder's list is released by the test.
  free_atlas_point_list(adh.apl2);
}

TEST(RoiStrings, DecodeAndChunk) {
  // Decoding only takes the string apart, so it succeeds even with an empty atlas list.
  ATLAS_LIST none{0, nullptr};
  testing::internal::CaptureStderr();
  ATLAS_REGION* r = ROI_String_Decode("TT_Daemon:left:Amygdala", &none);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(r, nullptr);
  // The side word is reduced to its first letter, and the region text is lowercased before it is
  // stored as chunks.
  EXPECT_EQ(r->side, 'l');
  ASSERT_EQ(r->N_chnks, 1);
  EXPECT_STREQ(r->chnks[0], "amygdala");
  Free_Atlas_Region(r);
  // Chunks are lowercased and split at blanks, punctuation and the step from letters to digits, so
  // hIP2 gives hip and 2. A run of separators counts once. A dot stays with a digit at the start
  // (".5") but separates after a letter ("a.5"). A label without any word still gives a region,
  // with zero chunks.
  struct Case {
    const char* label;
    std::vector<std::string> chunks;
  } cases[] = {{"Left  Amygdala", {"left", "amygdala"}}, {"hIP2", {"hip", "2"}}, {"Hipp. (CA)", {"hipp", "ca"}},
               {".5", {".5"}}, {"a.5", {"a", "5"}}, {"---", {}}};
  for (const Case& c : cases) {
    ATLAS_REGION* a = Atlas_Chunk_Label(c.label, 0, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    std::vector<std::string> got(a->chnks, a->chnks + a->N_chnks);
    EXPECT_EQ(got, c.chunks) << c.label;
    Free_Atlas_Region(a);
  }
  testing::internal::CaptureStderr();
  // All three calls return null, so only the messages tell the causes apart: a string that is too
  // short, a bad side, and too many colons.
  Set_ROI_String_Decode_Verbose(1);
  EXPECT_EQ(ROI_String_Decode("ab", &none), nullptr);
  EXPECT_EQ(ROI_String_Decode("A:x:Amygdala", &none), nullptr);
  EXPECT_EQ(ROI_String_Decode("a:b:c:d", &none), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Get Shorty"), std::string::npos);
  EXPECT_NE(err.find("Bad side specifier"), std::string::npos);
  EXPECT_NE(err.find("Too many ':' in ROI string"), std::string::npos);
}

TEST(RoiMasks, RegionAndSideMasks) {
  // codes: 5 on voxels 1 and 2 (x = -0.5 right, 0.5 left), 7 on voxel 3
  THD_3DIM_DATASET* ds = line_dataset(MRI_byte, {0, 5, 5, 7});
  // Caudate Head has no voxel; it is there to compete with Caudate Tail in the name search.
  set_label_table(ds, {point(5, "Amygdala"), point(7, "Caudate Tail"), point(9, "Caudate Head")});
  ToyAtlas toy(ds);
  set_atlas_debug_level(0);

  // An empty field between the colons means no side, so code 5 is taken on both sides of the
  // midline.
  THD_3DIM_DATASET* m = THD_3dim_from_ROIstring("Toy::Amygdala", &toy.list);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mask_values(m), (std::vector<double>{0, 1, 1, 0}));
  EXPECT_STREQ(m->dblk->diskptr->prefix, "Toy.Amygdala");
  EXPECT_STREQ(m->dblk->brick_lab[0], "Amygdala");
  EXPECT_EQ(DSET_NVALS(m), 1);
  delete_dset(m);

  // With a side, voxel 1 at x = -0.5 drops out. The side letter ends the prefix but starts the
  // brick label, so the names differ from those of the two-sided mask.
  m = THD_3dim_from_ROIstring("Toy:left:Amygdala", &toy.list);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mask_values(m), (std::vector<double>{0, 0, 1, 0}));
  EXPECT_STREQ(m->dblk->diskptr->prefix, "Toy.Amygdala.l");
  EXPECT_STREQ(m->dblk->brick_lab[0], "l.Amygdala");
  delete_dset(m);

  // Matching ignores case. Caudate Head shares a word, but only the better match, code 7, enters
  // the mask.
  m = THD_3dim_from_ROIstring("Toy::caudate tail", &toy.list);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mask_values(m), (std::vector<double>{0, 0, 0, 1}));
  delete_dset(m);

  // nothing matches well: no dataset, quietly
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_3dim_from_ROIstring("Toy::Thalamus", &toy.list), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // a name without ':' is decoded too: quiet at the usual debug level, told from level 2
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_3dim_from_ROIstring("plain_name.nii", &toy.list), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Saved because the level is global and has to be put back after the noisy call.
  const int level = atlas_debug_level();
  set_atlas_debug_level(2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_3dim_from_ROIstring("plain_name.nii", &toy.list), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  set_atlas_debug_level(level);
  EXPECT_NE(err.find("Failed to find ':'"), std::string::npos) << err;
  EXPECT_NE(err.find("ROI string decoding failed."), std::string::npos) << err;
}

TEST(RoiMasks, SideWordOfSharedKeyAtlas) {
  // left and right regions share code 5, as in the Talairach daemon atlas
  THD_3DIM_DATASET* ds = line_dataset(MRI_byte, {0, 5, 5, 0});
  set_label_table(ds, {point(5, "Left Amygdala"), point(5, "Right Amygdala"), point(8, "Thalamus")});
  ToyAtlas toy(ds);
  // Looking the atlas up first gets its holder filled, so that the shared-key flag can be set by
  // hand before the mask is made.
  ATLAS* a = Atlas_With_Trimming("Toy", 0, &toy.list);
  ASSERT_NE(a, nullptr);
  a->adh->lr_shared_keys = 1;
  // The side field is empty; here the word Left inside the region name picks the side. Both
  // regions have key 5, so the key alone would also select voxel 1.
  THD_3DIM_DATASET* m = THD_3dim_from_ROIstring("Toy::Left Amygdala", &toy.list);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mask_values(m), (std::vector<double>{0, 0, 1, 0}));
  delete_dset(m);
}

TEST(RoiMasks, ProbabilityMapsKeepValues) {
  // The threshold is global and an earlier test may have raised it, which could remove the small
  // values expected below.
  set_wami_prob_min(1e-10f);
  THD_3DIM_DATASET* ds = line_dataset(MRI_short, {0, 1, 125, 1000});
  // The sub-brick index is added to the item code. The label equals the point's sb_label, which
  // ties the region to its sub-brick.
  EDIT_dset_items(ds, EKV_brick_label_one + 0, "amy_prob", EKV_none);
  set_label_table(ds, {point(3, "Amygdala", "", "amy_prob")});
  int one = 1;
  // Marks the dataset as a probability map, and has to be in place before the atlas is wrapped and
  // searched.
  THD_set_int_atr(ds->dblk, "ATLAS_PROB_MAP", 1, &one);
  ToyAtlas toy(ds);
  THD_3DIM_DATASET* m = THD_3dim_from_ROIstring("Toy::Amygdala", &toy.list);
  ASSERT_NE(m, nullptr);
  // The region's sub-brick comes back with its type and values, not as a mask of zeros and ones.
  EXPECT_EQ(DSET_BRICK_TYPE(m, 0), MRI_short);
  EXPECT_EQ(mask_values(m), (std::vector<double>{0, 1, 125, 1000}));
  delete_dset(m);
}

TEST(RoiSearch, WorkedExampleScoresAndReport) {
  THD_3DIM_DATASET* ds = line_dataset(MRI_byte, {0, 5, 6, 7});
  set_label_table(ds, {point(5, "Left Amygdala"), point(6, "Right Amygdala"), point(7, "Amygdala")});
  ToyAtlas toy(ds);
  REGION_ATLAS* aa = Build_Atlas("Toy", &toy.list);
  ASSERT_NE(aa, nullptr);
  ATLAS_REGION* ur = Atlas_Chunk_Label("Left Amygdala", 0, "Toy", nullptr);
  ATLAS_SEARCH* as = Find_Atlas_Regions(aa, ur, nullptr);
  ASSERT_NE(as, nullptr);
  EXPECT_EQ(as->n_match, 1);
  // Scores are listed from best to worst, and index gives the region belonging to each place.
  // Three regions are scored, but only the first counts as a match.
  EXPECT_EQ(std::vector<float>(as->score, as->score + 3), (std::vector<float>{11, 2, 1}));
  int nb = 0;
  // The report is allocated for the caller, who frees it; nb receives the number of best matches.
  char* rep = Report_Found_Regions(aa, ur, as, &nb);
  EXPECT_EQ(nb, 1);
  EXPECT_STREQ(rep, "Best match for Left Amygdala:\n   Left Amygdala (code 5  )\n");
  std::free(rep);
  Free_Atlas_Search(as);
  Free_Atlas_Region(ur);

  ur = Atlas_Chunk_Label("amyg", 0, "Toy", nullptr);
  as = Find_Atlas_Regions(aa, ur, nullptr);
  EXPECT_FLOAT_EQ(as->score[0], 4.0f);  // Amygdala: shortened word 2 + same position 1 + side 1
  // The plain Amygdala wins over the two sided names, because the request names no side either.
  EXPECT_EQ(aa->reg[as->index[0]]->id, 7);
  // The free function returns null, so a caller can clear its pointer in the same statement, and
  // it accepts null.
  EXPECT_EQ(Free_Atlas_Search(as), nullptr);
  EXPECT_EQ(Free_Atlas_Search(nullptr), nullptr);
  Free_Atlas_Region(ur);
  Free_Atlas(aa);
}

TEST(AtlasLabels, SharedKeyNames) {
  THD_3DIM_DATASET* ds = line_dataset(MRI_byte, {0, 5, 6, 0});
  set_label_table(ds, {point(5, "Left Amygdala"), point(5, "Right Amygdala"), point(6, "Left Amygdala"),
                       point(6, "Right Hippocampus")});
  ToyAtlas toy(ds);
  ATLAS* a = Atlas_With_Trimming("Toy", 0, &toy.list);
  ASSERT_NE(a, nullptr);
  a->adh->lr_shared_keys = 1;
  // The two names under key 5 differ only in their side, so the side is dropped. Under key 6 the
  // regions themselves differ, so both full names are joined.
  EXPECT_STREQ(Atlas_Val_Key_to_Val_Name(a, 5), "Amygdala");
  EXPECT_STREQ(Atlas_Val_Key_to_Val_Name(a, 6), "Left Amygdala-AND-Right Hippocampus");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Atlas_Val_Key_to_Val_Name(a, 99), nullptr);
  testing::internal::GetCapturedStderr();
  // A negative x is on the right, which selects the right one of the two points that share key 5.
  float right = -3.0f;
  EXPECT_STREQ(Atlas_Key_Side_Name(a, 5, &right), "Right Amygdala");
}

TEST(AtlasLabels, VoxelValuesKeysAndReferences) {
  THD_3DIM_DATASET* ds = line_dataset(MRI_float, {0, 12.7, -3.5, 2});
  set_label_table(ds, {point(12, "A"), point(2, "B")});
  ToyAtlas toy(ds);
  ATLAS* a = Atlas_With_Trimming("Toy", 0, &toy.list);
  ASSERT_NE(a, nullptr);
  // Voxel values are cut towards zero: 12.7 gives 12 and -3.5 gives -3, where rounding would give
  // 13 and -4. The float reader keeps the fraction.
  EXPECT_EQ(Atlas_Voxel_Ival(a, 0, 1), 12);
  EXPECT_EQ(Atlas_Voxel_Ival(a, 0, 2), -3);
  EXPECT_FLOAT_EQ(Atlas_Voxel_Fval(a, 0, 1), 12.7f);
  // The labels span keys 2 to 12. Both 0 and 13 lie outside, and 12 shows that the upper end is
  // included.
  EXPECT_EQ(atlas_key_in_range(a, 0), 0);
  EXPECT_EQ(atlas_key_in_range(a, 12), 1);
  EXPECT_EQ(atlas_key_in_range(a, 13), 0);
  // a float atlas whose voxel holds 12.7 matches code 12
  THD_3DIM_DATASET* m = THD_3dim_from_ROIstring("Toy::A", &toy.list);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mask_values(m), (std::vector<double>{0, 1, 0, 0}));
  delete_dset(m);

  // Starts at -1 to prove that the count is set to 0 even when there are no references and the
  // result is null.
  int n = -1;
  EXPECT_EQ(atlas_reference_string_list("TT_Daemon", &n), nullptr);
  EXPECT_EQ(n, 0);
  char** refs = atlas_reference_string_list("CA_N27_ML", &n);
  ASSERT_NE(refs, nullptr);
  int blanks = 0;
  // The caller owns both the strings and the array that holds them, so each is freed.
  for (int i = 0; i < n; ++i) {
    blanks += std::string(refs[i]) == " ";
    std::free(refs[i]);
  }
  std::free(refs);
  EXPECT_EQ(blanks, 1);  // the two single-blank lines give one entry
  EXPECT_EQ(Check_Version_Match(ds, "TT_Daemon"), 1);
  EXPECT_EQ(Check_Version_Match(ds, "CA_N27_ML"), 0);
  EXPECT_STREQ(atlas_version_string("CA_N27_PM"), "Version 1.5");
}

// The variable names an existing directory, yet a name containing a slash is not looked for there.
// A miss is reported as an empty string, not as null.
TEST(AtlasFiles, NamesWithSlashAreNotSearched) {
  setenv("ORNU_ATLAS_PATH", "/tmp", 1);
  EXPECT_STREQ(find_atlas_zarl_file("no/such/file.zarl", 0), "");
  unsetenv("ORNU_ATLAS_PATH");
}
