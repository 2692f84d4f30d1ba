// Label datasets (colour map lookup, the two kinds of label dataset,
// conversion), labels and renaming with id codes; the labels of unlabelled
// columns; dataset-record identity; column attribute texts; time steps and
// unique values.
#include "surface/datasets/label_datasets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_write.h"
#include "runtime/ni_uniq.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_element_text.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// The keys 3, 1, 3, 2 are unsorted and hold a duplicate, which the unique-value test relies on.
// The node indices go in as a separate index column and do not count among the data columns, so
// the next column added is number 1.
PLIV_DSET *int_dset(const char *fname, int ctp = Generic_Int) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(fname, PLIV_NODE_BUCKET, nullptr, nullptr, 4);
  const int v[] = {3, 1, 3, 2};
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "keys", ctp, v, nullptr, 1), 1);
  const int n[] = {0, 1, 2, 3};
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", Node_Index, n, nullptr, 1), 1);
  return d;
}

// The labels of all columns are one string joined by semicolons. A dataset without the attribute
// gives an empty text.
std::string labs_text(const PLIV_DSET *d) {
  NI_element *e = PLIV_FindDsetAttributeElement(d, "COLMS_LABS");
  return e ? static_cast<char **>(e->vec[0])[0] : "";
}

TEST(LabelDsets, ColourMapLookupAndNaming) {
  PLIV_DSET *d = int_dset("cm.dset");
  EXPECT_EQ(PLIV_NI_Cmap_of_Dset(d), nullptr);
  NI_group *first = NI_new_group_element(), *second = NI_new_group_element();
  NI_rename_group(first, "ORNU_labeltable");
  NI_rename_group(second, "ORNU_labeltable");
  // Once added, the two groups belong to the dataset's group, and the test does not free them
  // itself.
  NI_add_to_group(d->ngr, first);
  NI_add_to_group(d->ngr, second);
  // With two label tables present the first one added is returned, and the lookup gives it a name
  // made of LT_ and the file name.
  EXPECT_EQ(PLIV_NI_Cmap_of_Dset(d), first);
  EXPECT_STREQ(NI_get_attribute(first, "Name"), "LT_cm.dset");
  // A changed label would show if the lookup made the name again.
  NI_set_attribute(d->ngr, "label", "other");
  PLIV_NI_Cmap_of_Dset(d);
  EXPECT_STREQ(NI_get_attribute(first, "Name"), "LT_cm.dset");  // keeps its name
  PLIV_FreeDset(d);
}

TEST(LabelDsets, ConversionAndTests) {
  PLIV_DSET *d = int_dset("conv.dset");
  // Integer keys alone do not make a label dataset; the conversion has to mark it as one.
  EXPECT_EQ(PLIV_is_Label_dset(d, nullptr), 0);
  ASSERT_EQ(PLIV_dset_to_Label_dset(d), 1);
  // The conversion retypes the key column and renames the types of the group, the data element and
  // the index element together. The column's label is left alone.
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 0), Node_Index_Label);
  EXPECT_STREQ(NI_get_attribute(d->ngr, "dset_type"), "Node_Label");
  EXPECT_STREQ(NI_get_attribute(d->dnel, "data_type"), "Node_Label_data");
  EXPECT_STREQ(NI_get_attribute(d->inel, "data_type"), "Node_Label_node_indices");
  char *lab = PLIV_DsetColLabelCopy(d, 0, 0);
  EXPECT_STREQ(lab, "keys");
  std::free(lab);
  // A pointer that is neither null nor usable, so the null found afterwards shows that the call
  // wrote to it.
  NI_group *cmap = reinterpret_cast<NI_group *>(1);
  EXPECT_EQ(PLIV_is_Label_dset(d, &cmap), 1);  // no colour map: a label dataset with none
  EXPECT_EQ(cmap, nullptr);
  PLIV_FreeDset(d);

  PLIV_DSET *f = PLIV_CreateDsetPointer("f.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  const float v[] = {1, 2};
  PLIV_AddDsetNelCol(f, "x", Generic_Float, v, nullptr, 1);
  const int n[] = {0, 1};
  PLIV_AddDsetNelIndexCol(f, "n", Node_Index, n, nullptr, 1);
  // A float column cannot hold keys. The refusal leaves the dataset type as it was, so a failed
  // conversion does not half change the dataset.
  EXPECT_EQ(PLIV_dset_to_Label_dset(f), 0);
  EXPECT_STREQ(NI_get_attribute(f->ngr, "dset_type"), "Node_Bucket");
  PLIV_FreeDset(f);
}

TEST(LabelDsets, LabelsAndRenaming) {
  PLIV_DSET *d = int_dset("/tmp/dir/subject_one.dset");
  ASSERT_EQ(PLIV_LabelDset(d, "abcdefghijklmnopqrstuvwxyz"), 1);
  // A long label is cut to 20 characters: the first 17 letters and three dots.
  EXPECT_STREQ(NI_get_attribute(d->ngr, "label"), "abcdefghijklmnopq...");
  ASSERT_EQ(PLIV_LabelDset(d, nullptr), 1);
  // Without a label, one is made from the file name, with the directory and the extension taken
  // off.
  EXPECT_STREQ(NI_get_attribute(d->ngr, "label"), "subject_one");
  NI_remove_attribute(d->ngr, "filename");
  // With no file name to use, the call returns 0 and yet writes a label, so the attribute is set
  // even on failure.
  EXPECT_EQ(PLIV_LabelDset(d, nullptr), 0);
  EXPECT_STREQ(NI_get_attribute(d->ngr, "label"), "No label");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_LabelDset(nullptr, "x"), 0);
  EXPECT_EQ(PLIV_RenameDset(d, nullptr, 1), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL Input"), std::string::npos);
  EXPECT_NE(err.find("No filename"), std::string::npos);
  PLIV_FreeDset(d);

  // An id made from the old name follows the new name; the label made from
  // the old name is made anew.
  PLIV_DSET *h = int_dset("old.dset");
  ASSERT_EQ(PLIV_RenameDset(h, "new.dset", 1), 1);
  // The id of a dataset made from a file name is the hash of that name, so the expected id can be
  // worked out here. The string returned is the caller's to free.
  char *want = UNIQ_hashcode("new.dset");
  EXPECT_STREQ(PLIV_sdset_id(h), want);
  std::free(want);
  EXPECT_STREQ(PLIV_sdset_filename(h), "new.dset");
  // This label keeps the extension, unlike the one PLIV_LabelDset makes from a file name.
  EXPECT_STREQ(NI_get_attribute(h->ngr, "label"), "new.dset");
  PLIV_FreeDset(h);

  // An id from elsewhere and a label not in the old name both stay.
  PLIV_DSET *k = int_dset("old.dset");
  // Not the hash of the old name, so the renaming must not take it for an id of its own making.
  NI_set_attribute(k->ngr, "self_idcode", "FIXED");
  NI_set_attribute(k->ngr, "label", "mine");
  ASSERT_EQ(PLIV_RenameDset(k, "new.dset", 1), 1);
  EXPECT_STREQ(PLIV_sdset_id(k), "FIXED");
  EXPECT_STREQ(NI_get_attribute(k->ngr, "label"), "mine");
  PLIV_FreeDset(k);
}

TEST(ColumnLabels, UnlabelledColumnTakesTheReadingLabel) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("x.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  const float v[] = {1, 2};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "a", Generic_Float, v, nullptr, 1), 1);
  // A null label still has to fill its place in the joined list. If it were left out, the label of
  // the column added next would move to column 1.
  ASSERT_EQ(PLIV_AddDsetNelCol(d, nullptr, Generic_Float, v, nullptr, 1), 1);
  EXPECT_EQ(labs_text(d), "a;x.dset");
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "c", Generic_Float, v, nullptr, 1), 1);
  EXPECT_EQ(labs_text(d), "a;x.dset;c");
  char *lab = PLIV_DsetColLabelCopy(d, 2, 0);
  EXPECT_STREQ(lab, "c");  // later labels stay on their own columns
  std::free(lab);
  // Retyping a column without giving its label keeps the label.
  ASSERT_EQ(PLIV_AddDsetColAttr(d, nullptr, Generic_Float, nullptr, 0, 0), 1);
  EXPECT_EQ(labs_text(d), "a;x.dset;c");
  PLIV_FreeDset(d);
}

TEST(DsetIdentity, RecordForms) {
  EXPECT_EQ(PLIV_sdset_id(nullptr), nullptr);
  EXPECT_STREQ(PLIV_sdset_filename(nullptr), "");
  EXPECT_EQ(PLIV_sdset_idmdom(nullptr), nullptr);
  // A record without a group: it has no domain to name and nowhere to store an id.
  PLIV_DSET bare{};
  EXPECT_STREQ(PLIV_sdset_idmdom(&bare), "~");
  EXPECT_EQ(PLIV_NewDsetID(&bare), 0);
  EXPECT_EQ(PLIV_NewDsetID2(nullptr, "x"), 0);

  PLIV_DSET *d = PLIV_CreateDsetPointer("a.zarl.dset", PLIV_NODE_BUCKET, nullptr, "MESH", 1);
  EXPECT_STREQ(PLIV_sdset_idmdom(d), "MESH");
  ASSERT_EQ(PLIV_NewDsetID2(d, "a.zarl.dset"), 1);
  // Kept as a copy, because the calls below replace the stored id.
  const std::string one = PLIV_sdset_id(d);
  ASSERT_EQ(PLIV_NewDsetID2(d, nullptr), 1);  // from the file name: the same code
  // The id depends on the text alone, and a null text stands for the file name, so both calls give
  // the same code.
  EXPECT_EQ(PLIV_sdset_id(d), one);
  ASSERT_EQ(PLIV_NewDsetID(d), 1);
  const std::string f1 = PLIV_sdset_id(d);
  ASSERT_EQ(PLIV_NewDsetID(d), 1);
  // PLIV_NewDsetID gives a new code at each call, even for the same dataset.
  EXPECT_NE(f1, PLIV_sdset_id(d));
  EXPECT_NE(f1, one);
  PLIV_FreeDset(d);
}

TEST(ElementText, ColumnAttributesAndElementText) {
  PLIV_DSET *d = int_dset("t.dset");
  const int v[] = {1, 2, 3, 4};
  PLIV_AddDsetNelCol(d, "b", Generic_Int, v, nullptr, 1);
  PLIV_AddDsetNelCol(d, "c", Generic_Int, v, nullptr, 1);
  EXPECT_EQ(PLIV_AttrOfDsetColNumb(d, 1), nullptr);  // no attribute: silent
  // Built by hand as one string with a part for each of the three data columns: keys, b and c.
  NI_element *ca = NI_new_data_element("ORNU_atr", 1);
  NI_set_attribute(ca, "atr_name", "ColumnsAttributes");
  const char *text[] = {"first;second;third"};
  NI_add_column(ca, NI_STRING, text);
  NI_add_to_group(d->ngr, ca);
  char *s = PLIV_AttrOfDsetColNumb(d, 1);
  EXPECT_STREQ(s, "second");
  std::free(s);
  testing::internal::CaptureStderr();
  // The columns are 0 to 2, so 3 is just past the end. Unlike the missing attribute above, a bad
  // index is reported.
  EXPECT_EQ(PLIV_AttrOfDsetColNumb(d, 3), nullptr);
  EXPECT_EQ(PLIV_GetNodeDefColIndex(d), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad index"), std::string::npos);
  EXPECT_NE(err.find("Function is obsolete. Make do with PLIV_GetNodeDef.\n\n"), std::string::npos);

  char *info = PLIV_NI_nel_Info(d->dnel, 0);
  ASSERT_NE(info, nullptr);
  const std::string path = testing::TempDir() + "element_text_test.txt";
  // The same element written in text mode to a file is the reference for the text built in memory.
  ASSERT_GE(NI_write_element_tofile(path.c_str(), d->dnel, NI_TEXT_MODE), 0);
  std::FILE *fp = std::fopen(path.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  std::string direct;
  // The character is held in an int, so that EOF differs from every byte value.
  for (int ch; (ch = std::fgetc(fp)) != EOF;) direct.push_back(char(ch));
  std::fclose(fp);
  std::remove(path.c_str());
  std::string shown = info;  // the stream form ends with line ends the file form lacks
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  while (!direct.empty() && direct.back() == '\n') direct.pop_back();
  EXPECT_EQ(shown, direct);
  EXPECT_NE(std::string(info).find("<SPARSE_DATA"), std::string::npos);
  std::free(info);
  // A null element also gives an allocated text, which has to be freed like the other one.
  char *nul = PLIV_NI_nel_Info(nullptr, 0);
  EXPECT_STREQ(nul, "NULL nel");
  std::free(nul);
  PLIV_FreeDset(d);
}

TEST(SeriesAttributes, TimeSteps) {
  PLIV_DSET *d = int_dset("ts.dset");
  // One attribute text with the step, the answer and the number of warnings it should give.
  struct Case {
    const char *text;
    double step;
    bool ok;
    int warnings;
  };
  // 150 is kept with one warning, while 2000 is divided by 1000 and warns twice. A negative step
  // is no time series but is still handed back, and text that is not a number reads as a step of 0
  // and is accepted.
  const Case cases[] = {
      {"2.5", 2.5, true, 0}, {"150", 150, true, 1}, {"2000", 2, true, 2}, {"-1", -1, false, 0}, {"abc", 0, true, 0}};
  for (const Case &c : cases) {
    NI_set_attribute(d->dnel, "ni_timestep", c.text);
    // None of the cases expects 99, so each match shows that the step was written, also when the
    // answer is no.
    double tr = 99;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_is_TimeSeries_dset(d, &tr), c.ok) << c.text;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_DOUBLE_EQ(tr, c.step) << c.text;
    int w = 0;
    for (size_t p = err.find("Warning"); p != std::string::npos; p = err.find("Warning", p + 1)) ++w;
    EXPECT_EQ(w, c.warnings) << c.text;
  }
  ASSERT_TRUE(PLIV_SetDsetTR(d, 0.5));
  EXPECT_STREQ(NI_get_attribute(d->dnel, "ni_timestep"), "0.500000");
  // A negative step is refused before the stored one is touched.
  EXPECT_FALSE(PLIV_SetDsetTR(d, -0.5));
  EXPECT_STREQ(NI_get_attribute(d->dnel, "ni_timestep"), "0.500000");
  PLIV_FreeDset(d);
}

TEST(SeriesAttributes, UniqueValuesAndIndices) {
  PLIV_DSET *d = int_dset("u.dset");
  ASSERT_TRUE(PLIV_SetUniqueValsAttr(d, 0, 0));
  NI_element *u = PLIV_GetUniqueValsAttr(d, 0);
  ASSERT_NE(u, nullptr);
  // The name ends in the column number, padded to six digits.
  EXPECT_STREQ(NI_get_attribute(u, "atr_name"), "UNIQUE_VALS_000000");
  const int *uv = static_cast<const int *>(u->vec[0]);
  // The keys 3, 1, 3, 2 come out sorted, with the duplicate 3 once.
  EXPECT_EQ(std::vector<int>(uv, uv + u->vec_len), (std::vector<int>{1, 2, 3}));
  // Reports success although nothing is computed; the same pointer on the next line shows that the
  // old element stayed.
  EXPECT_TRUE(PLIV_SetUniqueValsAttr(d, 0, 0));
  EXPECT_EQ(PLIV_GetUniqueValsAttr(d, 0), u);  // kept without replace

  const float f[] = {1, 2, 3, 4};
  PLIV_AddDsetNelCol(d, "f", Generic_Float, f, nullptr, 1);
  testing::internal::CaptureStderr();
  // Unique values are taken from integer columns only, and the refusal adds no empty element for
  // column 1.
  EXPECT_FALSE(PLIV_SetUniqueValsAttr(d, 1, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad column type 6 for unique values"), std::string::npos);
  EXPECT_EQ(PLIV_GetUniqueValsAttr(d, 1), nullptr);

  ASSERT_TRUE(PLIV_SetUniqueIndicesAttr(d, 0));
  const int *iv = PLIV_GetUniqueIndicesVec(d, 0);
  ASSERT_NE(iv, nullptr);
  // The node indices are already sorted and distinct, so they come back unchanged.
  EXPECT_EQ(std::vector<int>(iv, iv + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(PLIV_GetAtlasLabelTable(d), nullptr);
  PLIV_FreeDset(d);
}

}  // namespace
