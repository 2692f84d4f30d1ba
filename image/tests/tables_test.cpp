// Tab- and comma-separated tables: cells, missing values, quotes,
// selectors, conversion to images, writing, and the 1-D reader's use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/tables.h"
#include "image/image.h"
#include "markup/ni_columns.h"
#include "tests/support/oracle.h"

namespace {

// Fixture that gives each test a temporary directory of its own, so names such as "t.tsv" cannot
// clash between tests. A fatal failure in SetUp keeps the test body from running.
class Tables : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp_.ok()); }
  std::string file(const std::string &name, const std::string &text) {
    std::string path = dir_ + "/" + name;
    // Binary mode keeps line ends such as "\r\n" exactly as given. The unnamed stream is closed at
    // the end of the statement, so the file is complete when its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ornu_test::TempDir tmp_{"formats_table"};
  // It is initialised from tmp_ and must stay declared after it, since members are built in the
  // order of declaration.
  const std::string dir_ = tmp_.path();
};

// Copies a numeric column, so that it can be compared whole and outlives the element. A wrong type
// is only recorded as a failure; the cast still goes ahead.
std::vector<float> column(NI_element *nel, int c) {
  EXPECT_EQ(nel->vec_type[c], NI_FLOAT);
  const float *f = static_cast<float *>(nel->vec[c]);
  return std::vector<float>(f, f + nel->vec_len);
}

std::string cell(NI_element *nel, int c, int r) {
  EXPECT_EQ(nel->vec_type[c], NI_STRING);
  const char *s = static_cast<char **>(nel->vec[c])[r];
  // A null cell is turned into visible text, because a std::string must not be built from a null
  // pointer. It also keeps a null cell apart from an empty one.
  return s ? s : "(null)";
}

TEST_F(Tables, NumericAndStringColumnsWithMissingValues) {
  // The comment and the blank line make no rows, so three rows remain. The second has an empty age
  // and N/A as its score.
  std::string path = file("t.tsv",
                          "subj\tage\tscore\tgroup\n"
                          "s1\t20\t1\tA\n"
                          "s2\t\tN/A\tB\n"
                          "# a comment line\n"
                          "\n"
                          "s3\t30\t3\tA B\n");
  NI_element *nel = THD_read_tsv(path.c_str());
  ASSERT_NE(nel, nullptr);
  ASSERT_EQ(nel->vec_num, 4);
  ASSERT_EQ(nel->vec_len, 3);
  EXPECT_STREQ(nel->name, "tsv");
  EXPECT_EQ(cell(nel, 0, 1), "s2");
  // the empty cell stays in its column and is missing, like N/A
  EXPECT_EQ(column(nel, 1), (std::vector<float>{20, 25, 30}));
  EXPECT_EQ(column(nel, 2), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(cell(nel, 3, 2), "A B");
  EXPECT_STREQ(nel->vec_label[2], "score");

  // Only the two numeric columns go into the image, one per image row, so nx is the number of
  // table rows. Their labels travel in the comments.
  MRI_IMAGE *im = THD_zarl_to_mri(nel);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 3);
  EXPECT_EQ(im->ny, 2);
  ASSERT_NE(im->comments, nullptr);
  EXPECT_STREQ(im->comments, "LABELS:\tage\tscore");
  mri_free(im);
  NI_free_element(nel);
}

TEST_F(Tables, QuotedCsvCellsKeepTheirCommas) {
  std::string path = file("q.csv",
                          "name,value,note\r\n"
                          "\"Smith, J\",1.5,\"said \"\"hi\"\"\"\r\n"
                          "Doe,-inf,plain\r\n"
                          "Roe,nan,\r\n");
  NI_element *nel = THD_read_csv(path.c_str());
  ASSERT_NE(nel, nullptr);
  ASSERT_EQ(nel->vec_num, 3);
  ASSERT_EQ(nel->vec_len, 3);
  EXPECT_STREQ(nel->name, "csv");
  EXPECT_EQ(cell(nel, 0, 0), "Smith, J");
  EXPECT_EQ(cell(nel, 2, 0), "said \"hi\"");
  // -inf is a number that becomes 0; nan is missing and takes the mean
  EXPECT_EQ(column(nel, 1), (std::vector<float>{1.5f, 0.0f, 0.75f}));
  // In a string column an empty cell stays an empty string and is not filled in.
  EXPECT_EQ(cell(nel, 2, 2), "");
  NI_free_element(nel);
}

TEST_F(Tables, SelectorsByIndexAndLabel) {
  std::string path = file("s.tsv", "a\tb\tc\n1\t2\t3\n4\t5\t6\n");
  struct Case {
    std::string sel;
    std::vector<std::string> labels;
  };
  // Square brackets choose columns by index or label, in the order given. The curly form leaves
  // this table whole: three columns and still two rows.
  for (const Case &c : std::vector<Case>{{"[2,0]", {"c", "a"}}, {"[b]", {"b"}}, {"{1}", {"a", "b", "c"}}}) {
    SCOPED_TRACE(c.sel);
    std::string name = path + c.sel;
    NI_element *nel = THD_read_tsv(name.c_str());
    ASSERT_NE(nel, nullptr);
    ASSERT_EQ(nel->vec_num, static_cast<int>(c.labels.size()));
    for (size_t i = 0; i < c.labels.size(); ++i) EXPECT_STREQ(nel->vec_label[i], c.labels[i].c_str());
    EXPECT_EQ(nel->vec_len, 2);
    NI_free_element(nel);
  }
  // the 1-D reader hands such names to this reader
  std::string name = path + "[2,0]";
  MRI_IMAGE *im = mri_read_1D(name.c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 2);
  EXPECT_EQ(im->ny, 2);
  const float *f = mri_float_ptr(im);
  // The image holds column c and then column a, each one complete: 3, 6, 1, 4.
  EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{3, 6, 1, 4}));
  mri_free(im);
}

TEST_F(Tables, FailuresAreErrors) {
  EXPECT_EQ(THD_read_tsv(nullptr), nullptr);
  EXPECT_EQ(THD_read_tsv("-"), nullptr);
  EXPECT_EQ(THD_read_tsv("1D:1 2"), nullptr);
  EXPECT_EQ(THD_read_tsv("[1]x.tsv"), nullptr);
  EXPECT_EQ(THD_read_tsv((dir_ + "/none.tsv").c_str()), nullptr);
  // A file with only comments and blank lines has no header and is an error, unlike the header
  // without rows further down.
  EXPECT_EQ(THD_read_tsv(file("e.tsv", "# only\n\n").c_str()), nullptr);
  // an over-long line is an error, not a shorter table
  std::string big = "a\tb\n1\t2\n" + std::string(40000, '7') + "\t1\n3\t4\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_read_tsv(file("long.tsv", big).c_str()), nullptr);
  const std::string long_err = testing::internal::GetCapturedStderr();
  EXPECT_NE(long_err.find("**Error: Line too long for buffer of 32766 chars."), std::string::npos) << long_err;
  EXPECT_NE(long_err.find("line 3 of file"), std::string::npos) << long_err;
  // every usual line end, and a last line without one
  for (const char *end : {"\n", "\r", "\r\n", "\n\r"}) {
    const std::string e = end;
    // Both characters of a two-character line end must count as one end, and the text after the
    // last one is still a row. The result is two rows in each case.
    NI_element *t = THD_read_tsv(file("ends.tsv", "a\tb" + e + "1\t2" + e + "3\t4").c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->vec_num, 2);
    EXPECT_EQ(t->vec_len, 2);
    // The checks above do not stop the test, so this guards the column access against a table of
    // the wrong shape.
    if (t->vec_num == 2 && t->vec_len == 2) {
      EXPECT_EQ(column(t, 1), (std::vector<float>{2, 4}));
    }
    NI_free_element(t);
  }
  // a header alone gives a table without rows, which is no image
  NI_element *nel = THD_read_tsv(file("h.tsv", "a\tb\n").c_str());
  ASSERT_NE(nel, nullptr);
  EXPECT_EQ(nel->vec_len, 0);
  EXPECT_EQ(THD_zarl_to_mri(nel), nullptr);
  NI_free_element(nel);
}

TEST_F(Tables, WriteAndReadBack) {
  MRI_IMAGE *im = mri_new(3, 2, MRI_float);
  float *f = mri_float_ptr(im);
  // Multiples of 0.5 are exact in binary and short in text, so the values read back can be
  // compared for equality.
  for (int i = 0; i < 6; ++i) f[i] = 0.5f * i;
  std::string out = dir_ + "/w.tsv";
  // A name ending in .tsv gives a table with a header line. The image has no labels, so they are
  // made from the column numbers.
  ASSERT_EQ(mri_write_1D(out.c_str(), im), 1);
  std::ifstream in(out);
  std::string head;
  std::getline(in, head);
  EXPECT_EQ(head, "Col#0\tCol#1");
  MRI_IMAGE *back = mri_read_1D(out.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->nx, 3);
  EXPECT_EQ(back->ny, 2);
  const float *b = mri_float_ptr(back);
  EXPECT_EQ(std::vector<float>(b, b + 6), std::vector<float>(f, f + 6));
  mri_free(back);
  EXPECT_EQ(mri_write_1D(out.c_str(), im), 0);  // exists: not replaced

  // labels given to the columns head the written table
  NI_element *lab = THD_mri_to_tsv_element(im, nullptr);
  ASSERT_NE(lab, nullptr);
  // The labels are passed as pointers to non-const char, which string literals cannot supply, so
  // they are held in arrays.
  char l0[] = "alpha", l1[] = "beta";
  char *labels[2] = {l0, l1};
  THD_set_tsv_column_labels(lab, labels);
  THD_set_tsv_column_labels(lab, nullptr);  // nothing given: unchanged
  const std::string out3 = dir_ + "/labelled.tsv";
  ASSERT_EQ(THD_write_tsv(out3.c_str(), lab), 1);
  NI_free_element(lab);
  std::ifstream in3(out3);
  std::getline(in3, head);
  EXPECT_EQ(head, "alpha\tbeta");
  mri_free(im);

  // cells holding the separator are quoted so that they read back whole
  std::string src = file("c.csv", "name,x\n\"a,b\",1\nc,2\n");
  NI_element *nel = THD_read_csv(src.c_str());
  ASSERT_NE(nel, nullptr);
  std::string out2 = dir_ + "/c2.csv";
  // The cell a,b must be quoted on writing; otherwise it would come back as two cells and shift
  // the number beside it.
  ASSERT_EQ(THD_write_csv(out2.c_str(), nel), 1);
  NI_free_element(nel);
  nel = THD_read_csv(out2.c_str());
  ASSERT_NE(nel, nullptr);
  EXPECT_EQ(cell(nel, 0, 0), "a,b");
  EXPECT_EQ(column(nel, 1), (std::vector<float>{1, 2}));
  NI_free_element(nel);
}

TEST_F(Tables, CellCleaning) {
  // An array is needed because the text is changed in place. The bytes c3 a9 are dropped, c2 a0 (a
  // no-break space in UTF-8) becomes a plain blank, and both quotes listed in the call are
  // removed.
  char s[] = "caf\xc3\xa9\xc2\xa0x'\"y";
  THD_table_strip_chars(s, "\"'");
  EXPECT_STREQ(s, "caf xy");
}

}  // namespace

namespace {

TEST_F(Tables, StringTableModesAndSelector) {
  std::string path = file("m.txt", "a;b c\n  1;2 3\n");
  // This reader does not split off a header: the first line is row 0, so the 3 is found in row 1.
  // The blanks before the 1 make no empty cell.
  NI_element *nel = THD_string_table_read(path.c_str(), 0);  // semicolons and white space
  ASSERT_NE(nel, nullptr);
  EXPECT_STREQ(nel->name, "ORNU_table");
  ASSERT_EQ(nel->vec_num, 3);
  ASSERT_EQ(nel->vec_len, 2);
  EXPECT_EQ(cell(nel, 2, 1), "3");
  NI_free_element(nel);

  std::string csv = file("m.csv", "x,y,z\n1,2,3\n");
  std::string name = csv + "[2,0]";
  // Tabs are asked for, but the by-extension flag makes the .csv name decide, so the cells are
  // split at commas. The selector after the name does not hinder that, and it reorders the columns
  // to z, x.
  nel = THD_string_table_read(name.c_str(), THD_TABLE_TABS | THD_TABLE_BYEXT);
  ASSERT_NE(nel, nullptr);
  ASSERT_EQ(nel->vec_num, 2);
  EXPECT_EQ(cell(nel, 0, 0), "z");
  EXPECT_EQ(cell(nel, 1, 1), "1");
  NI_free_element(nel);
}

}  // namespace
