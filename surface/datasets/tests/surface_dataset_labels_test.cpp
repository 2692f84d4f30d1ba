// Column labels: parts of the label attribute, their fall-backs, the
// rotating static buffers, lookup by label and bare-element labels.
#include "surface/datasets/surface_dataset_labels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// A three-column dataset labelled "mylabel" whose COLMS_LABS holds `labs`
// (no element when null).
PLIV_DSET *three_columns(const char *labs) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("mylabel", PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  const float v[2] = {0, 1};
  for (int i = 0; i < 3; ++i) NI_add_column(d->dnel, NI_FLOAT, v);
  if (labs) {
    NI_element *nel = NI_new_data_element("ORNU_atr", 1);
    NI_set_attribute(nel, "atr_name", "COLMS_LABS");
    // All labels form one string, parted by semicolons, in a column with a single row.
    const char *col[1] = {labs};
    NI_add_column(nel, NI_STRING, col);
    NI_add_to_group(d->ngr, nel);
  }
  return d;
}

// Takes over the malloc'd string and frees it, so each check can be one expression. Null becomes
// "(null)", and freeing null does nothing.
std::string take(char *s) {
  std::string r = s ? s : "(null)";
  std::free(s);
  return r;
}

TEST(DsetLabels, PartsAndFallBacks) {
  // Empty parts are skipped, not counted: in "alpha;;gamma;" gamma is part 1, and column 2, left
  // without a part, takes the dataset label. Indexes -1 and 3 lie outside the three columns and
  // give null. Without a label attribute the answer is "no_label", not the dataset label.
  struct Case {
    const char *labs;
    int icol, prefix;
    const char *want;
  } cases[] = {
      {"alpha;beta;gamma;", 1, 0, "beta"},   {"alpha;beta;gamma;", 1, 1, "1: beta"},
      {"alpha;beta;gamma;", 3, 0, "(null)"}, {"alpha;beta;gamma;", -1, 0, "(null)"},
      {"alpha;;gamma;", 1, 0, "gamma"},      {"alpha;;gamma;", 2, 0, "mylabel"},
      {"alpha;;gamma;", 2, 1, "2: mylabel"}, {nullptr, 0, 0, "no_label"},
  };
  for (const auto &c : cases) {
    PLIV_DSET *d = three_columns(c.labs);
    EXPECT_EQ(take(PLIV_DsetColLabelCopy(d, c.icol, c.prefix)), c.want) << c.labs << " " << c.icol;
    PLIV_FreeDset(d);
  }
  // Column 1 has no part here, so each removal uncovers the next fall-back: group label, file
  // name, dataset type and last "bone". Label and file name both read "mylabel", as both come from
  // the name given at creation.
  PLIV_DSET *d = three_columns("alpha;");
  NI_remove_attribute(d->ngr, "label");
  EXPECT_EQ(take(PLIV_DsetColLabelCopy(d, 1, 0)), "mylabel");  // the file name
  NI_remove_attribute(d->ngr, "filename");
  EXPECT_EQ(take(PLIV_DsetColLabelCopy(d, 1, 0)), "Node_Bucket");
  NI_remove_attribute(d->ngr, "dset_type");
  EXPECT_EQ(take(PLIV_DsetColLabelCopy(d, 1, 0)), "bone");
  PLIV_FreeDset(d);
}

TEST(DsetLabels, StaticBuffersAndAllLabels) {
  const std::string longlab(100, 'x');
  PLIV_DSET *d = three_columns((longlab + ";b;c;").c_str());
  char *first = PLIV_DsetColLabel_static(d, 0);
  // A static buffer holds 63 characters and the terminator, so the label of 100 is cut.
  EXPECT_EQ(std::string(first), longlab.substr(0, 63));
  // Five buffers take turns. The next four calls get other ones and the sixth gets the first
  // again, so the text behind an old pointer changes to "c". Callers must copy a label they want
  // to keep.
  for (int i = 0; i < 4; ++i) EXPECT_NE(PLIV_DsetColLabel_static(d, 1), first);
  EXPECT_EQ(PLIV_DsetColLabel_static(d, 2), first);
  EXPECT_STREQ(first, "c");
  // A column out of range gives an empty string here, where the copying function gives null.
  EXPECT_STREQ(PLIV_DsetColLabel_static(d, 9), "");
  // The array ends with a null entry after the three labels and goes back through its own free
  // function, which returns null so the caller can clear its pointer.
  char **all = PLIV_AllDsetColLabels(d);
  ASSERT_NE(all, nullptr);
  EXPECT_STREQ(all[1], "b");
  EXPECT_EQ(all[3], nullptr);
  EXPECT_EQ(PLIV_FreeAllDsetColLabels(all), nullptr);
  EXPECT_EQ(PLIV_AllDsetColLabels(nullptr), nullptr);
  PLIV_FreeDset(d);
}

TEST(DsetLabels, FindByLabel) {
  // "betas" stands before "beta" to show that whole labels are compared: a prefix match would
  // return 1 for "beta" and find "bet".
  PLIV_DSET *d = three_columns("alpha;betas;beta;");
  EXPECT_EQ(PLIV_FindDsetColLabeled(d, "beta"), 2);
  EXPECT_EQ(PLIV_FindDsetColLabeled(d, "bet"), -1);
  EXPECT_EQ(PLIV_FindDsetColLabeled(d, "delta"), -1);
  PLIV_FreeDset(d);
  d = three_columns(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FindDsetColLabeled(d, "beta"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input"), std::string::npos);
  // The raw attribute copy has no fall-back and returns null, unlike the label copy with its
  // "no_label".
  EXPECT_EQ(take(PLIV_DsetColStringAttrCopy(d, 0, 0, "COLMS_LABS")), "(null)");
  PLIV_FreeDset(d);
}

// For a bare element the order is the column's own LabelCol_ attribute, then the file name, then
// the element name. The element has no columns, yet column 2 gets its label, so only the negative
// index is refused.
TEST(DsetLabels, BareElementLabels) {
  NI_element *nel = NI_new_data_element("Node_Bucket", 3);
  EXPECT_EQ(take(PLIV_ColLabelCopy(nel, 0, 0)), "Node_Bucket");
  NI_set_attribute(nel, "filename", "f.dset");
  EXPECT_EQ(take(PLIV_ColLabelCopy(nel, 0, 0)), "f.dset");
  NI_set_attribute(nel, "LabelCol_2", "thick");
  EXPECT_EQ(take(PLIV_ColLabelCopy(nel, 2, 1)), "2: thick");
  EXPECT_EQ(take(PLIV_ColLabelCopy(nel, -1, 0)), "(null)");
  // This element was put in no group, so the test frees it itself.
  NI_free_element(nel);
}

}  // namespace
