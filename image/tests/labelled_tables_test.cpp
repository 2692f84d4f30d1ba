// Labelled tables: simple and mixed readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/labelled_tables.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

namespace {

// Column vectors sit behind untyped pointers, so the caller must know the column's type: this
// helper fits string columns only, and cell_value float columns only. Neither checks the type or
// the range of col and row.
std::string cell_text(NI_element *nel, int col, int row) { return static_cast<char **>(nel->vec[col])[row]; }
float cell_value(NI_element *nel, int col, int row) { return static_cast<float *>(nel->vec[col])[row]; }

}  // namespace

TEST(LabelledTables, SimpleTable) {
  ornu_test::TempDir dir("ltab");
  ASSERT_TRUE(dir.ok());
  // The header mixes a semicolon, blanks and a tab as separators. The kept rows are s1, s2 and s1
  // again. A row is not dropped just for lacking a field: "s1    50" has two fields like "x 1",
  // yet it stays as the third row.
  const std::string f = dir.write("t.txt",
                                  "# subj ; age\tscore\n"
                                  "# a comment\n"
                                  "s1 30 1.5\n"
                                  "x 1\n"  // too short: skipped
                                  "s2;;41  2.5x\n"
                                  "s1    50\n");
  testing::internal::CaptureStderr();
  NI_element *t = THD_simple_table_read(f.c_str());
  // The captured text is fetched before the first assertion that can leave the test, so a failed
  // read does not leave stderr captured.
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->vec_len, 3);
  EXPECT_EQ(t->vec_num, 3);
  EXPECT_STREQ(NI_get_attribute(t, "Labels"), "subj;age;score");
  EXPECT_EQ(cell_text(t, 0, 1), "s2");
  // The two semicolons in "s2;;41" make no empty cell between them: 41 still lands in column 1.
  EXPECT_EQ(cell_value(t, 1, 1), 41.0f);
  EXPECT_EQ(cell_value(t, 2, 1), 2.5f);
  // The last row ends after 50, so its score is filled with 0 and reported below.
  EXPECT_EQ(cell_value(t, 2, 2), 0.0f);
  // A value with trailing text keeps its leading number: 2.5x is stored as 2.5, but the reader
  // still warns.
  EXPECT_NE(err.find("value '2.5x' in table file"), std::string::npos);
  EXPECT_NE(err.find("row #3 col #2 : no value present"), std::string::npos);
  // Repeated labels are reported and both rows stay. Rows count from 1 in these messages, while
  // columns count from 0, so "col #2" is score.
  EXPECT_NE(err.find("rows 1 & 3 have same label s1"), std::string::npos);
  NI_free_element(t);

  // The selector is part of the name given to the reader. Columns are renumbered after selection,
  // which is why score is read at index 1 below.
  const std::string sel = f + "[0,2]";
  t = THD_simple_table_read(sel.c_str());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->vec_num, 2);
  EXPECT_STREQ(NI_get_attribute(t, "Labels"), "subj;score");
  EXPECT_EQ(cell_value(t, 1, 0), 1.5f);
  NI_free_element(t);
  // Neither selector begins with column 0, the labels. The reader then reports it and returns the
  // whole three-column table instead of failing.
  for (const char *bad : {"[2,0]", "[1]"}) {
    const std::string name = f + bad;
    testing::internal::CaptureStderr();
    t = THD_simple_table_read(name.c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Ignoring selector"), std::string::npos) << bad;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->vec_num, 3);
    NI_free_element(t);
  }
}

TEST(LabelledTables, MixedTableAndRefusals) {
  ornu_test::TempDir dir("ltab");
  ASSERT_TRUE(dir.ok());
  const std::string f = dir.write("m.txt", "id group score\nA N/A 3\nB 'ctl' word\n");
  testing::internal::CaptureStderr();
  NI_element *t = THD_mixed_table_read(f.c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->vec_type[1], NI_STRING);
  // The score column stays numeric although its second row holds a word; that cell becomes 0 with
  // a warning.
  EXPECT_EQ(t->vec_type[2], NI_FLOAT);
  EXPECT_EQ(cell_text(t, 1, 1), "ctl");  // quotes stripped
  EXPECT_EQ(cell_value(t, 2, 1), 0.0f);
  EXPECT_NE(err.find("value 'word'"), std::string::npos);
  NI_free_element(t);

  // With debugging, a selector (here one that keeps the count of value columns) gives the "chosen" form.
  {
    EnvGuard env;
    env.set("ORNU_DEBUG_TABLE", "YES");
    const std::string sel = f + "[0,2,1]";
    testing::internal::CaptureStderr();
    t = THD_mixed_table_read(sel.c_str());
    const std::string dbg = testing::internal::GetCapturedStderr();
    ASSERT_NE(t, nullptr);
    NI_free_element(t);
    EXPECT_NE(dbg.find("deciding format of 2 chosen columns"), std::string::npos) << dbg;
  }

  // The flag mixed picks the reader, and message is a fragment that must occur somewhere in its
  // stderr output.
  struct Case {
    std::string name, text;
    bool mixed;
    const char *message;
  };
  // The readers word the same failure differently ("can't read" against "Can't read"), so each
  // message must match the reader chosen in its row.
  const std::vector<Case> cases = {
      {"short.txt", "id a b\nA      1\n", true, "First row of values in"},
      {"one.txt", "onlyone\nA 1 2\n", false, "Short table line (missing label or data?) --"},
      {"nodata.txt", "id a\n# nothing\n", false, "Table: no data lines found"},
      {"nodata2.txt", "id a\n", true, "Table: no data in file"},
      {"empty.txt", "\n  \n", true, "Table: Can't read first line"},
      // a header line too long for the line buffer reads as no first line
      {"longhead.txt", std::string(40000, 'h') + "\nA 1\n", false, "Table: can't read first line"},
      {"longhead2.txt", std::string(40000, 'h') + "\nA 1\n", true, "Table: Can't read first line"},
      // a data line too long is refused, never taken for the end of the table
      {"longrow.txt", "id a\nA 1\nB " + std::string(40000, '2') + "\nC 3\n", false, "line 3 is longer than"},
  };
  for (const Case &c : cases) {
    const std::string p = dir.write(c.name, c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.mixed ? THD_mixed_table_read(p.c_str()) : THD_simple_table_read(p.c_str()), nullptr) << c.name;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.name;
  }
  testing::internal::CaptureStderr();
  // These names are refused for their form, so no files are made for them. One capture collects
  // all three messages.
  EXPECT_EQ(THD_simple_table_read("[1]x"), nullptr);
  EXPECT_EQ(THD_mixed_table_read("1D: 1 2"), nullptr);
  EXPECT_EQ(THD_mixed_table_read("-"), nullptr);
  const std::string e2 = testing::internal::GetCapturedStderr();
  EXPECT_NE(e2.find("Table: '[ or {' selectors at start of filename"), std::string::npos);
  EXPECT_NE(e2.find("Table: 1D: not allowed"), std::string::npos);
  EXPECT_NE(e2.find("Table: stdin not allowed"), std::string::npos);
}
