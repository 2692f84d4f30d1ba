// The dataset information report: the lines a dataset gives of itself.
#include "dataset/dataset_info_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dataset/notes.h"
#include "dataset/tests/dsrec_test_util.h"

namespace {

using dsrec_test::make_dataset;

// Holds one report as a std::string. The constructor copies the C string and frees it at once, so
// a test never handles the raw buffer. A null report leaves text empty, and has() is then false
// for a non-empty search string.
struct Report {
  std::string text;
  Report(THD_3DIM_DATASET *ds, int verbose, int hist) {
    char *t = THD_dataset_info(ds, verbose, hist);
    if (t != nullptr) text = t;
    // free() accepts null, so the failed-report case needs no branch of its own.
    std::free(t);
  }
  bool has(const std::string &s) const { return text.find(s) != std::string::npos; }
};

TEST(DatasetInfoReport, HeaderGridTimeAndSubBricks) {
  THD_3DIM_DATASET *ds = make_dataset(4, 5, 6, 10, MRI_short);
  ASSERT_NE(ds, nullptr);
  THD_fvec3 del{{2.0f, 2.0f, 3.0f}}, org{{-3.0f, 0.0f, 10.0f}};
  THD_ivec3 orient{{0, 2, 4}};  // R-L, P-A, I-S
  float toff[3] = {0.0f, 0.5f, 1.0f};
  // The arguments are key and value pairs closed by EKV_none. Adding 1 to a "_one" key selects
  // sub-brick 1, so the label and factor go there and nowhere else. The value 3 for EKV_nsl
  // matches the length of toff, which is passed as a bare pointer.
  ASSERT_EQ(EDIT_dset_items(ds, EKV_xyzdel, del, EKV_xyzorg, org, EKV_xyzorient, orient, EKV_type, HEAD_ANAT_TYPE,
                            EKV_func_type, 2, EKV_ntt, 10, EKV_ttdel, 2.0, EKV_ttorg, 0.0, EKV_tunits,
                            UNITS_SEC_TYPE, EKV_nsl, 3, EKV_toff_sl, toff, EKV_dz_sl, -3.0, EKV_keywords_replace,
                            "alpha", EKV_brick_label_one + 1, "lab", EKV_brick_fac_one + 1, 0.01, EKV_none),
            0);
  // The second argument sets the level of detail. This test compares 0 (normal), 1 (long) and -1
  // (short) on the same dataset.
  Report normal(ds, 0, 0);
  EXPECT_TRUE(normal.has("Dataset Type:    Echo Planar (-epan)\n")) << normal.text;
  EXPECT_TRUE(normal.has("Keywords:        alpha\n"));
  EXPECT_TRUE(normal.has("Data Axes Tilt:  ")) << normal.text;
  EXPECT_TRUE(normal.has("  first  (x) = Right-to-Left\n  second (y) = Posterior-to-Anterior\n"
                         "  third  (z) = Inferior-to-Superior   [-orient RPI]\n"))
      << normal.text;
  // x runs -3 .. 3 (R to L), y 0 .. 8, z 10 .. 25; a bound at exactly 0 has no side
  EXPECT_TRUE(normal.has("R-to-L extent:    -3.000 [R] -to-     3.000 [L] -step-     2.000 mm [  4 voxels]\n"))
      << normal.text;
  // This line reads A-to-P although the axis was listed as Posterior-to-Anterior, because its
  // bounds are given in order of rising coordinate: 0 + 4 * 2 = 8, which lies on the P side.
  EXPECT_TRUE(normal.has("A-to-P extent:     0.000     -to-     8.000 [P] -step-     2.000 mm [  5 voxels]\n"))
      << normal.text;
  EXPECT_TRUE(normal.has("I-to-S extent:    10.000 [S] -to-    25.000 [S] -step-     3.000 mm [  6 voxels]\n"));
  // The slice step was set to -3.0, yet the thickness is printed as a magnitude, 3.000.
  EXPECT_TRUE(normal.has("Number of time steps = 10  Time step = 2.00000s  Origin = 0.00000s"
                         "  Number time-offset slices = 3  Thickness = 3.000\n"))
      << normal.text;
  // The normal report gives the number of offsets but not their values; the long report below
  // lists them.
  EXPECT_FALSE(normal.has("Time-offsets per slice:"));
  EXPECT_TRUE(normal.has("  -- At sub-brick #1 'lab' datum type is short [*0.01]\n")) << normal.text;
  // #9 is the last of the ten sub-bricks, so its presence shows that the normal report does not
  // cut the list short.
  EXPECT_TRUE(normal.has("  -- At sub-brick #9 "));
  EXPECT_FALSE(normal.has("R-to-L center:"));

  Report lng(ds, 1, 0);
  EXPECT_TRUE(lng.has("Time-offsets per slice: 0.000 0.500 1.000\n")) << lng.text;
  // The centre is the midpoint of the extent, (-3 + 3) / 2 = 0. Like a bound at zero it has no
  // side letter, and blanks fill that column.
  EXPECT_TRUE(lng.has("R-to-L center:     0.000    \n")) << lng.text;

  Report shrt(ds, -1, 0);
  EXPECT_FALSE(shrt.has("Keywords:"));
  // The short report stops after sub-brick #2 and then states the full count of ten.
  EXPECT_TRUE(shrt.has("  -- At sub-brick #2 "));
  EXPECT_FALSE(shrt.has("  -- At sub-brick #3 "));
  EXPECT_TRUE(shrt.has("** For info on all 10 sub-bricks, use 'pendrel -verb' **\n"));

  EXPECT_EQ(THD_dataset_info(nullptr, 0, 0), nullptr);
  THD_free_dataset(ds);
}

TEST(DatasetInfoReport, StatisticsScaledRangesStatcodesAndNotes) {
  THD_3DIM_DATASET *ds = make_dataset(2, 2, 2, 2, MRI_short);
  ASSERT_NE(ds, nullptr);
  float aux[3] = {3.0f, 1.0f, 20.0f};  // code 3 (t), one parameter: 20
  ASSERT_EQ(EDIT_dset_items(ds, EKV_brick_label_one + 0, "lab", EKV_brick_fac_one + 0, 0.01, EKV_brick_stataux_one + 1,
                            aux, EKV_none),
            0);
  // st and bs live on the stack and are only lent to the dataset. The pointer must be set back to
  // null before THD_free_dataset, which must not release them.
  THD_STATISTICS st{STATISTICS_TYPE, 2, nullptr, ds};
  // These ranges are in scaled units. With factor 0.01 the internal values are -100 / 0.01 =
  // -10000 and 250 / 0.01 = 25000, the numbers expected on the first line of the text.
  THD_BRICK_STATS bs[2] = {{-100.0f, 250.0f}, {0.0f, 1.0f}};
  st.bstat = bs;
  ds->statistics = &st;
  // Each note repeats a letter of its own, so a run of 'a' can come only from the first note. That
  // lets the checks below measure how much of one note is printed.
  for (int i = 0; i < 8; ++i) THD_append_note(ds, std::string(1300, char('a' + i)).c_str());
  char *sub = THD_dset_subbrick_info(ds, 0);
  ASSERT_NE(sub, nullptr);
  const std::string s = sub;
  std::free(sub);
  const std::string first = "  -- At sub-brick #0 'lab' datum type is short";
  const size_t colon = first.size();
  // If the text held no newline, npos + 1 would wrap to 0 and the first-line comparison would fail
  // against an empty string.
  const size_t line2 = s.find('\n') + 1;
  EXPECT_EQ(s.substr(0, line2), first + ":       -10000 to         25000 [internal]\n") << s;
  // the factor tag ends just before the column of the colon
  const std::string tag = "[*         0.01]";
  EXPECT_EQ(s.substr(line2, colon), std::string(colon - tag.size(), ' ') + tag) << s;
  EXPECT_NE(s.find("] " + std::string("         -100 to           250 [scaled]\n")), std::string::npos) << s;
  // The statistic was attached to sub-brick 1, so the text has to reach beyond sub-brick #0 for
  // this line to appear.
  EXPECT_NE(s.find("     statcode = fitt;  statpar = 20\n"), std::string::npos) << s;

  Report normal(ds, 0, 0);
  // The normal report stops after five notes and cuts a note at 1200 characters; the long one
  // prints all eight in full.
  EXPECT_TRUE(normal.has("----- NOTE 5 [")) << normal.text;
  EXPECT_FALSE(normal.has("----- NOTE 6 ["));
  EXPECT_TRUE(normal.has(std::string(1200, 'a') + "\n"));
  EXPECT_FALSE(normal.has(std::string(1201, 'a')));
  Report lng(ds, 1, 0);
  EXPECT_TRUE(lng.has("----- NOTE 8 ["));
  EXPECT_TRUE(lng.has(std::string(1300, 'a')));
  ds->statistics = nullptr;
  THD_free_dataset(ds);
}

TEST(DatasetInfoReport, StorageLabelsAndFileNames) {
  struct {
    int code;
    const char *name;
  } cases[] = {{0, "Undefined"}, {1, "Undefined"}, {2, "BRIK"}, {10, "NIFTI"}, {12, "ZARL"}, {15, "NI_TRACT"}, {16, "Undefined"}};
  for (const auto &c : cases) EXPECT_STREQ(THD_storage_mode_label(c.code), c.name) << c.code;
  testing::internal::CaptureStderr();
  // The complaint about a null dataset goes to stderr even though stdout is the stream passed in.
  THD_print_dset_file_names(nullptr, "x", stdout);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "NULL dset");
  THD_3DIM_DATASET *ds = make_dataset(2, 2, 2, 1, MRI_float);
  ASSERT_NE(ds, nullptr);
  EDIT_dset_items(ds, EKV_prefix, "probe", EKV_none);
  testing::internal::CaptureStderr();
  // With a null stream the listing falls back to stderr, which is why stderr is captured here.
  THD_print_dset_file_names(ds, "here", nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // rfind with start position 0 can match only at the beginning, so this is a prefix check.
  EXPECT_EQ(err.rfind("*** FileLove: here\n    filecode: ", 0), 0u) << err;
  EXPECT_NE(err.find("    prefix: probe\n    storage_mode: "), std::string::npos) << err;
  THD_free_dataset(ds);
}

}  // namespace
