// Attribute elements: kinds by name, single-column names, lookups, the
// quiet switch and bare elements, and edits of composite strings.
#include "surface/datasets/surface_dataset_attributes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_strings.h"
#include "runtime/ni_memory.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_types.h"
#include "tests/support/trace_ring.h"

namespace {

// An attribute element named `atr` with one String row (text may be null)
// or one float row.
NI_element *atr_element(const char *atr, const char *text, bool as_string = true) {
  // The caller owns the element and must either free it or hand it to a group, which then frees
  // it.
  NI_element *nel = NI_new_data_element("ORNU_atr", 1);
  NI_set_attribute(nel, "atr_name", atr);
  if (as_string) {
    // A String column is passed as an array of char pointers, one per row, hence the one-entry
    // array around the text.
    const char *col[1] = {text};
    NI_add_column(nel, NI_STRING, col);
  } else {
    const float v = 1.0f;
    NI_add_column(nel, NI_FLOAT, &v);
  }
  return nel;
}

// Maps a null row to a marker, because building a std::string from a null pointer is undefined.
std::string text_of(const NI_element *nel) {
  const char *t = static_cast<char **>(nel->vec[0])[0];
  return t ? t : "(null)";
}

// Kind 0 is no attribute element, 1 a name with a column suffix, 2 a string attribute with one
// entry per column, 3 dataset-wide. A suffix counts only in the form %06d prints and within int
// range: 10 must appear as 000010, while 12 and 0000012 are refused and the whole name is kept.
// Kind 2 needs both a fitting name and a String column: COLMS_RANGE holding a float falls to 3.
TEST(DsetAttrNames, Kinds) {
  struct Case {
    const char *elname, *atr;
    bool string_col;
    int kind, icol;
    const char *name;
  } cases[] = {
      {"ORNU_atr", "COLMS_RANGE", true, 2, -1, "COLMS_RANGE"},
      {"ORNU_atr", "COLMS_RANGE", false, 3, -1, "COLMS_RANGE"},
      {"ORNU_atr", "UNIQUE_INDICES_000010", false, 1, 10, "UNIQUE_INDICES"},
      {"ORNU_atr", "X_1234567", false, 1, 1234567, "X"},
      {"ORNU_atr", "X_1000000000", false, 1, 1000000000, "X"},
      {"ORNU_atr", "X_2147483647", false, 1, 2147483647, "X"},
      {"ORNU_atr", "X_2147483648", false, 3, -1, "X_2147483648"},
      {"ORNU_atr", "X_12", false, 3, -1, "X_12"},
      {"ORNU_atr", "X_0000012", false, 3, -1, "X_0000012"},
      {"ORNU_atr", "X_", false, 3, -1, "X_"},
      {"ORNU_atr", "_000000", false, 1, 0, ""},
      {"ORNU_atr", "HISTORY_NOTE", true, 3, -1, "HISTORY_NOTE"},
      {"SPARSE_DATA", "COLMS_LABS", true, 0, -1, ""},
  };
  for (const auto &c : cases) {
    NI_element *nel = atr_element(c.atr, "a;", c.string_col);
    // The element owns its name and NI_free_element will free it, so the old one is released and
    // the new one is a heap copy, not the table's literal.
    NI_free(nel->name);
    nel->name = NI_strdup(c.elname);
    // Junk starting values prove that the outputs are written even for kind 0, where the column
    // must become -1 and the name empty.
    int kind = -9, icol = -9;
    char name[PLIV_ATTR_NAME_SIZE] = "junk";
    ASSERT_TRUE(PLIV_ParseAttrName(nel, &kind, &icol, name));
    EXPECT_EQ(kind, c.kind) << c.atr;
    EXPECT_EQ(icol, c.icol) << c.atr;
    EXPECT_STREQ(name, c.name) << c.atr;
    EXPECT_EQ(PLIV_isDsetwideColumnAttr(nel), c.kind == 3) << c.atr;
    NI_free_element(nel);
  }
  // A null element makes the parser return false, unlike kind 0, which still counts as a
  // successful parse.
  EXPECT_FALSE(PLIV_ParseAttrName(nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(PLIV_isDsetNelAttr(nullptr));
  // No atr_name: dataset-wide with an empty name.
  NI_element *bare = NI_new_data_element("ORNU_atr", 1);
  int kind = 0;
  char name[PLIV_ATTR_NAME_SIZE] = "junk";
  // With the history ring on, the name tests leave their trace lines.
  const int depth = DBG_num;
  const std::string ring =
      ornu_test::traced_lines([&] { EXPECT_TRUE(PLIV_ParseAttrName(bare, &kind, nullptr, name)); });
  // The trace depth must return to its old value, which shows that trace entries and exits are
  // paired on this path.
  EXPECT_EQ(DBG_num, depth);
  EXPECT_NE(ring.find("PLIV_ParseAttrName"), std::string::npos) << ring;
  // This name appears because the parser calls the other test from within, so both leave lines in
  // the ring.
  EXPECT_NE(ring.find("PLIV_isDsetwideColumnAttr"), std::string::npos) << ring;
  EXPECT_EQ(kind, 3);
  EXPECT_STREQ(name, "");
  NI_free_element(bare);
}

// List entries are bare names and the list ends with a null pointer. For a column of 0 or more,
// the suffix is added before comparing: UNIQUE_VALS with column 2 matches UNIQUE_VALS_000002, and
// with column 3 it does not. Column -1 compares the plain name.
TEST(DsetAttrNames, FindInAttrList) {
  char *list[] = {const_cast<char *>("HISTORY_NOTE"), const_cast<char *>("UNIQUE_VALS"), nullptr};
  int pos = -1;
  EXPECT_TRUE(PLIV_FindInAttrList(list, "UNIQUE_VALS_000002", 2, &pos));
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(PLIV_FindInAttrList(list, "UNIQUE_VALS_000002", 3, &pos));
  EXPECT_FALSE(PLIV_FindInAttrList(list, "UNIQUE_VALS_000002", -1, &pos));
  EXPECT_TRUE(PLIV_FindInAttrList(list, "HISTORY_NOTE", -1, &pos));
  EXPECT_EQ(pos, 0);
  EXPECT_FALSE(PLIV_FindInAttrList(nullptr, "X", 0, &pos));
}

TEST(DsetAttrNames, NewNelAndQuietSwitch) {
  // The quiet switch lasts for one call: the first PLIV_NewNel is silent, and the second warns
  // although nothing here turned the switch off.
  PLIV_set_dset_quiet(1);
  testing::internal::CaptureStderr();
  NI_element *a = PLIV_NewNel(PLIV_NODE_BUCKET, nullptr, nullptr, 4, nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  NI_element *b = PLIV_NewNel(PLIV_NODE_BUCKET, "D", nullptr, 4, "f.dset", nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning PLIV_NewNel:\n Obsolete, perhaps. Check on caller."),
            std::string::npos);
  ASSERT_TRUE(a && b);
  EXPECT_STREQ(a->name, "Node_Bucket");
  EXPECT_EQ(a->vec_len, 4);
  // Missing parent ids are stored as a tilde, whereas a missing file name leaves the attribute out
  // altogether.
  EXPECT_STREQ(NI_get_attribute(a, "domain_parent_idcode"), "~");
  EXPECT_STREQ(NI_get_attribute(a, "geometry_parent_idcode"), "~");
  EXPECT_EQ(NI_get_attribute(a, "filename"), nullptr);
  EXPECT_STREQ(NI_get_attribute(b, "domain_parent_idcode"), "D");
  EXPECT_STREQ(NI_get_attribute(b, "filename"), "f.dset");
  EXPECT_FALSE(PLIV_dset_quiet());
  NI_free_element(a);
  NI_free_element(b);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NewNel(PLIV_NODE_BUCKET, nullptr, nullptr, -3, nullptr, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Had N_el = -3"), std::string::npos);
}

TEST(DsetAttrElements, FindSkipsOtherPartsAndSubgroups) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  // Groups own what is added to them, so freeing the dataset at the end releases the subgroup and
  // the elements inside it.
  NI_group *sub = NI_new_group_element();
  NI_add_to_group(sub, atr_element("HIDDEN", "x"));
  NI_add_to_group(d->ngr, sub);
  NI_add_to_group(d->ngr, NI_new_processing_instruction("odd"));
  NI_element *labs = atr_element("COLMS_LABS", "a;b;");
  // The wanted element goes in last, so the search has to get past both the subgroup and the
  // processing instruction to reach it.
  NI_add_to_group(d->ngr, labs);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FindDsetAttributeElement(d, "COLMS_LABS"), labs);
  // The search stays at the dataset's top level and does not descend into subgroups.
  EXPECT_EQ(PLIV_FindDsetAttributeElement(d, "HIDDEN"), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Don't know what to make of this group element, ignoring."), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FindDsetAttributeElement(nullptr, "COLMS_LABS"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NUll input "), std::string::npos);
  PLIV_FreeDset(d);
}

// An index equal to the number of entries appends, a smaller one replaces or inserts, and a larger
// or negative one is refused. A closing separator starts no new entry, so P;Q; has two and index 2
// appends. Appending leaves no closing separator, while a rebuild does: P;Q;R becomes P;Z;R;. A
// null label changes nothing when replacing but inserts an empty entry. With no stored text the
// index is not checked, so 5 still gives P.
TEST(DsetCompString, EditsOfTheEntries) {
  struct Case {
    const char *before;  // null: no stored text
    int icol;
    const char *label;
    bool insert, ok;
    const char *after;
  } cases[] = {
      {nullptr, 5, "P", false, true, "P"},
      {"P", 1, "Q", false, true, "P;Q"},
      {"P;Q;", 2, "R", false, true, "P;Q;R"},
      {"P;Q;R", 1, "Z", false, true, "P;Z;R;"},
      {"P;Q;R", 1, "Z", true, true, "P;Z;Q;R;"},
      {"P;Q;R", 1, nullptr, false, true, "P;Q;R"},
      {"P;Q;R", 1, nullptr, true, true, "P;;Q;R;"},
      {"P;Q", 3, "X", false, false, "P;Q"},
      {"", 0, "X", false, false, ""},
      {"P;Q", -1, "X", false, false, "P;Q"},
  };
  for (const auto &c : cases) {
    NI_element *nel = atr_element("COLMS_LABS", c.before);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_AddColAtt_CompString(nel, c.icol, c.label, ";", c.insert), c.ok) << c.after;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text_of(nel), c.after);
    // A refusal must leave a message and a successful edit must be silent.
    EXPECT_EQ(err.empty(), c.ok) << err;
    NI_free_element(nel);
  }
  NI_element *nel = atr_element("COLMS_LABS", "P");
  EXPECT_TRUE(PLIV_AddColAtt_CompString(nel, 1, "Q", ";", false));
  // Growing the string records its capacity in the alloc_max attribute of the element.
  EXPECT_STREQ(NI_get_attribute(nel, "alloc_max"), "8196");
  NI_free_element(nel);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_AddColAtt_CompString(nullptr, 0, "x", ";", false));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL element"), std::string::npos);
}

TEST(DsetCompString, ManyAppendsAndAnUntrustedCapacity) {
  NI_element *nel = atr_element("COLMS_LABS", "c0");
  std::string want = "c0";
  // The labels add up to 52877 characters, several times the 8196 recorded after a first append,
  // so the buffer has to grow repeatedly without losing earlier entries.
  for (int i = 1; i < 3000; ++i) {
    const std::string lab = "column_label_" + std::to_string(i);
    ASSERT_TRUE(PLIV_AddColAtt_CompString(nel, i, lab.c_str(), ";", false));
    want += ";" + lab;
  }
  EXPECT_EQ(text_of(nel), want);
  NI_free_element(nel);

  // A capacity claimed by a file is never taken as room in memory.
  nel = atr_element("COLMS_LABS", "a");
  // The claim of 100000 would cover the 50000 characters added below, but the real text is one
  // letter and its terminator. Believing the attribute would write far outside the allocation.
  NI_set_attribute(nel, "alloc_max", "100000");
  const std::string big(50000, 'x');
  ASSERT_TRUE(PLIV_AddColAtt_CompString(nel, 1, big.c_str(), ";", false));
  EXPECT_EQ(text_of(nel), "a;" + big);
  NI_free_element(nel);
  nel = atr_element("COLMS_LABS", "a");
  // This number does not fit a 32-bit int, so reading it must not yield a usable capacity either.
  NI_set_attribute(nel, "alloc_max", "999999999999");
  ASSERT_TRUE(PLIV_AddColAtt_CompString(nel, 1, big.c_str(), ";", false));
  EXPECT_EQ(text_of(nel), "a;" + big);
  NI_free_element(nel);
}

TEST(DsetCompString, ReadOneColumn) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  const float v[2] = {1, 2};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetDsetColStringAttr(d, 0, "COLMS_LABS"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No columns in data set!"), std::string::npos);
  // Four columns against three labels, so that a valid column index can be told apart from one
  // past the last column.
  for (int i = 0; i < 4; ++i) NI_add_column(d->dnel, NI_FLOAT, v);
  // Reading trims the space before Q and skips the empty entry between the doubled separators, so
  // column 2 gives R.
  NI_add_to_group(d->ngr, atr_element("COLMS_LABS", "P; Q;;R;"));
  struct Case {
    int icol;
    const char *want;
  } cases[] = {{0, "P"}, {1, "Q"}, {2, "R"}, {-1, nullptr}};
  for (const auto &c : cases) {
    char *s = PLIV_GetDsetColStringAttr(d, c.icol, "COLMS_LABS");
    if (c.want)
      EXPECT_STREQ(s, c.want);
    else
      EXPECT_EQ(s, nullptr);  // column 3: the string has only three entries
    // The text is the caller's to free; for the case that returns null, free does nothing.
    std::free(s);
  }
  testing::internal::CaptureStderr();
  // Index 4 is past the last column, 3. The next call uses a valid column, so it fails on the
  // absent attribute instead.
  EXPECT_EQ(PLIV_GetDsetColStringAttr(d, 4, "COLMS_LABS"), nullptr);
  EXPECT_EQ(PLIV_GetDsetColStringAttr(d, 0, "COLMS_TYPE"), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("col_index >= nel->vec_num!"), std::string::npos);
  EXPECT_NE(err.find("Failed to find  attribute"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetShowNel, PrintsElementBetweenBanners) {
  NI_element *nel = atr_element("COLMS_LABS", "a;b;");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PLIV_ShowNel(nel));
  // Null is reported as failure but still prints a banner of its own.
  EXPECT_FALSE(PLIV_ShowNel(nullptr));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("    Element type.\n      vec_len   = 1\n      vec_num   = 1\n"), std::string::npos);
  EXPECT_NE(out.find("COLMS_LABS"), std::string::npos);
  EXPECT_NE(out.find("***********nel stdout end  ***********"), std::string::npos);
  EXPECT_NE(out.find("***********NULL nel  ************"), std::string::npos);
  NI_free_element(nel);
}

}  // namespace
