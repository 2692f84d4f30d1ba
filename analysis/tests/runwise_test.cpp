// Run-wise tables over small NIfTI files written by nibabel: condition
// numbering, the summary, and every check that refuses a table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/runwise.h"
#include "runtime/messages.h"
#include "tests/support/oracle.h"

namespace {

// Small NIfTI images are written once for the suite, then each test writes text tables that name
// them and hands those tables to THD_runwise_table_read. The tests check the fields of the table
// that comes back, its printed summary, or the message that explains a refusal. Images and text
// files share one temporary directory, so a table can give full paths and a name written twice is
// overwritten. A table that is read must be released by the test with THD_runwise_table_free.
class Runwise : public ::testing::Test {
 protected:
  // Runs once before the first test, so the images are shared and the tests must leave them
  // unchanged.
  static void SetUpTestSuite() {
    tmp_ = new ornu_test::TempDir("ornu_arw");
    ASSERT_TRUE(tmp_->ok());
    dir_ = tmp_->path();
    // name, volumes, x-origin shift in mm
    const std::string py = R"(
import sys, numpy as np, nibabel as nib
d = sys.argv[1]
for name, nv, dx in [('b4', 4, 0), ('b4b', 4, 0), ('b5', 5, 0), ('r3', 3, 0),
                     ('near', 4, 0.005), ('far', 4, 0.02), ('b2', 2, 0)]:
    aff = np.diag([2.0, 2.0, 2.0, 1.0]); aff[0, 3] = 10.0 + dx
    data = np.arange(2 * 2 * 1 * nv, dtype=np.float32).reshape(2, 2, 1, nv)
    nib.save(nib.Nifti1Image(data, aff), '%s/%s.nii' % (d, name))
)";
    // The volume counts and shifts are chosen for the checks below: b5 disagrees with b4 in brick
    // count, r3 is shorter than a 4-condition design, and near and far sit on either side of the
    // grid tolerance. A shift of 0.005 mm is accepted as the same grid, one of 0.02 mm is refused.
    ASSERT_EQ(ornu_test::run_python(py, {dir_}).status, 0);
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }
  std::string write(const std::string &name, const std::string &text) {
    std::string p = dir_ + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path reaches the reader.
    std::ofstream(p) << text;
    return p;
  }
  std::string f(const std::string &n) { return dir_ + "/" + n + ".nii"; }
  // Reads with message capture; returns the table and the messages.
  THD_runwise_table *read(const std::string &path, std::string *msg) {
    // Capture has to be on before the read, or the messages would not reach the string that the
    // tests search.
    set_message_capture(1);
    THD_runwise_table *rt = THD_runwise_table_read(path.c_str());
    // The text is copied into *msg while capture is still on, so the caller does not depend on how
    // long the captured buffer lives.
    const char *m = get_captured_messages();
    *msg = m ? m : "";
    set_message_capture(0);
    return rt;
  }
  static ornu_test::TempDir *tmp_;
  static std::string dir_;
};
ornu_test::TempDir *Runwise::tmp_ = nullptr;
std::string Runwise::dir_;

TEST_F(Runwise, PlainTableAndSummary) {
  // There is no condition column, so each of the 4 bricks counts as its own condition. The last
  // row uses the image shifted by 0.005 mm, which must still pass the grid check.
  const std::string p = write("plain.txt", "Subj Run InputFile\n"
                                           "s1 1 " + f("b4") + "\ns1 2 " + f("b4b") +
                                           "\ns2 1 " + f("b4") + "\ns2 2 " + f("near") + "\n");
  std::string msg;
  THD_runwise_table *rt = read(p, &msg);
  ASSERT_NE(rt, nullptr) << msg;
  EXPECT_EQ(rt->nsubj, 2);
  EXPECT_EQ(rt->nrow, 4);
  EXPECT_EQ(rt->ncond, 4);
  // The images are 2 x 2 x 1, which gives 4 voxels; this is unrelated to the 4 conditions and the
  // 4 rows.
  EXPECT_EQ(rt->grid_nvox, 4);
  EXPECT_EQ(rt->has_map, 0);
  EXPECT_EQ(rt->cond_name, nullptr);
  // Rows count from 0 in table order, so the second run of the second subject is row 3.
  EXPECT_EQ(rt->run_rows[1][1], 3);
  char *buf = nullptr;
  size_t len = 0;
  FILE *mem = open_memstream(&buf, &len);
  THD_runwise_table_print(rt, mem);
  // The stream must be closed before buf and len are used, because open_memstream only brings them
  // up to date on a flush or close. The buffer then belongs to the caller and is released with
  // free.
  fclose(mem);
  const std::string expect = "# runwiseTable: " + p +
                             "\n"
                             "#   subjects   : 2\n"
                             "#   conditions : 4 (sub-bricks per InputFile)\n"
                             "#   voxels     : 4\n"
                             "#   residuals  : no (unwhitened crossnobis)\n"
                             "#   s1           2 runs: 1 2\n"
                             "#   s2           2 runs: 1 2\n";
  EXPECT_EQ(std::string(buf, len), expect);
  free(buf);
  THD_runwise_table_free(rt);
}

TEST_F(Runwise, ConditionFilesNumberLabelsInByteOrder) {
  // The comment line, the blank line, the indent and the trailing comment all drop out, leaving B
  // A B A for the four bricks.
  const std::string c1 = write("c1.txt", "B\n# comment\n\n  A\nB  # trailing\nA\n");
  const std::string c2 = write("c2.txt", "A\nB\nB\nA\n");
  const std::string p = write("cond.txt", "Subj Run InputFile ConditionFile ResidFile\n"
                                          "s1 r1 " + f("b4") + " " + c1 + " " + f("r3") + "\n"
                                          "s1 r2 " + f("b4b") + " " + c2 + " " + f("b4") + "\n");
  std::string msg;
  THD_runwise_table *rt = read(p, &msg);
  ASSERT_NE(rt, nullptr) << msg;
  EXPECT_EQ(msg.find("residual series"), std::string::npos);  // 3 points for 2 conditions
  EXPECT_EQ(rt->ncond, 2);
  // B is the first label met, yet A gets number 0: numbers follow the sorted labels, not the order
  // of appearance.
  EXPECT_STREQ(rt->cond_name[0], "A");
  EXPECT_STREQ(rt->cond_name[1], "B");
  EXPECT_EQ(rt->brick_cond[0][0], 1);  // B
  EXPECT_EQ(rt->brick_cond[0][1], 0);  // A
  // Indexed by row, then condition: the second run's labels A B B A hold A twice.
  EXPECT_EQ(rt->cond_count[1][0], 2);
  // The smaller of the two residual lengths, 3 in the first run and 4 in the second.
  EXPECT_EQ(rt->min_resid, 3);
  EXPECT_NE(rt->resid_dset, nullptr);
  THD_runwise_table_free(rt);
}

TEST_F(Runwise, RefusalsNameTheProblem) {
  const std::string two = write("two.txt", "A B\n");
  const std::string five = write("five.txt", "A\nB\nA\nB\nA\n");
  const std::string three = write("three.txt", "A\nB\nA\n");
  const std::string ab = write("ab.txt", "A\nB\nA\nB\n");
  // Paired with ab.txt this gives the labels A, B and C, where A and B occur together only in the
  // run that uses ab.txt.
  const std::string aa = write("aa.txt", "A\nA\nA\nC\n");
  const std::string trial1 = write("t1.txt", "Trial Condition\nT7 A\nT8 B\nT9 A\nT10 B\n");
  // Repeats only T7 from the first trial file, so that one ID decides the outcome: refused within
  // a subject, accepted across two.
  const std::string trial2 = write("t2.txt", "Trial Condition\nT7 A\nT11 B\nT12 A\nT13 B\n");
  const std::string trial3 = write("t3.txt", "Trial Cond\nT7 A\nT11 B\nT12 A\nT13 B\n");
  const std::string b4 = f("b4"), b4b = f("b4b");
  // Each msg is searched for as a substring, so it may be just part of the full text. The names x
  // and y match no written file, so that table must be refused on its header before either is
  // opened. In the cc.txt case two runs hold A and B and the third holds only C, so A and C share
  // 0 runs.
  const struct {
    std::string table, msg;
  } cases[] = {
      {"Subj InputFile\ns1 " + b4 + "\n", "needs a 'Run' column (one row per subject x run)"},
      {"Run InputFile\n1 " + b4 + "\n", "needs Subj and InputFile columns"},
      {"Subj Run InputFile ConditionFile TrialFile\ns1 1 " + b4 + " x y\n",
       "cannot contain both ConditionFile and TrialFile;\n       TrialFile already supplies"},
      {"Subj Run InputFile\ns1 1 " + b4 + "\ns1 2 " + f("b5") + "\n",
       "runwiseTable: '" + f("b5") + "' has 5 conditions but the first row has 4"},
      {"Subj Run InputFile\ns1 1 " + b4 + "\ns1 2 " + f("far") + "\n",
       "runwiseTable: '" + f("far") + "' is on a different grid than the first row"},
      {"Subj Run InputFile\ns1 1 " + b4 + "\ns1 2 " + dir_ + "/none.nii\n",
       "runwiseTable: can't open InputFile '" + dir_ + "/none.nii' (row 2)"},
      {"Subj Run InputFile ConditionFile\ns1 1 " + b4 + " " + two + "\n",
       "runwiseTable: ConditionFile '" + two + "' needs one label per line"},
      {"Subj Run InputFile ConditionFile\ns1 1 " + b4 + " " + five + "\n",
       "runwiseTable: ConditionFile '" + five + "' has more labels than its 4 InputFile bricks"},
      {"Subj Run InputFile ConditionFile\ns1 1 " + b4 + " " + three + "\n",
       "runwiseTable: ConditionFile '" + three + "' has 3 labels; its InputFile has 4 bricks"},
      {"Subj Run InputFile ConditionFile\ns1 1 " + b4 + " " + ab + "\ns1 2 " + b4b + " " + aa + "\n",
       "runwiseTable: subject 's1' has only 1 run containing both conditions\n"
       "       'A' and 'B'; crossnobis needs at least 2"},
      {"Subj Run InputFile ConditionFile\ns1 1 " + b4 + " " + ab + "\ns1 2 " + b4b + " " + ab +
           "\ns1 3 " + b4 + " " + write("cc.txt", "C\nC\nC\nC\n") + "\n",
       "runwiseTable: subject 's1' has only 0 runs containing both conditions\n"
       "       'A' and 'C'"},
      {"Subj Run InputFile\ns1 1 " + b4 + "\ns2 1 " + b4b + "\ns2 2 " + b4 + "\n",
       "runwiseTable: subject 's1' has only 1 run; cross-validation needs >= 2"},
      {"Subj Run InputFile\ns1 run1 " + b4 + "\ns1 run1 " + b4b + "\n",
       "runwiseTable: subject 's1' has two runs labeled 'run1'; run labels\n"
       "       must be unique within a subject"},
      {"Subj Run InputFile TrialFile\ns1 r1 " + b4 + " " + trial1 + "\ns1 r2 " + b4b + " " +
           trial2 + "\n",
       "runwiseTable: subject 's1' has duplicate Trial ID 'T7' in runs\n"
       "       'r1' and 'r2'; trial IDs must be unique within subject"},
      {"Subj Run InputFile TrialFile\ns1 r1 " + b4 + " " + trial3 + "\n",
       "runwiseTable: TrialFile '" + trial3 + "' needs Trial and Condition columns"},
      {"Subj Run InputFile ResidFile\ns1 1 " + b4 + " " + f("far") + "\n",
       "runwiseTable: ResidFile '" + f("far") + "' is on a different grid than InputFile"},
      {"Subj Run InputFile ConditionFile\ns1 1 " + b4 + " " + write("one.txt", "A\nA\nA\nA\n") +
           "\n",
       "runwiseTable: ConditionFile mappings define only 1 condition; need at least 2"},
  };
  int k = 0;
  for (const auto &c : cases) {
    // The counter gives each table its own file name, so a failing case can be traced to its text.
    const std::string p = write("bad" + std::to_string(k++) + ".txt", c.table);
    std::string msg;
    THD_runwise_table *rt = read(p, &msg);
    EXPECT_EQ(rt, nullptr) << c.table;
    EXPECT_NE(msg.find(c.msg), std::string::npos) << "wanted: " << c.msg << "\ngot: " << msg;
    // On the expected path rt is null here, so the free function has to accept null; a table that
    // was wrongly accepted is released as well.
    THD_runwise_table_free(rt);
  }
  // a trial id shared by two subjects is accepted
  const std::string ok = write("trials_ok.txt", "Subj Run InputFile TrialFile\n"
                                                "s1 r1 " + b4 + " " + trial1 + "\n"
                                                "s1 r2 " + b4b + " " + write("t4.txt", "Trial Condition\nU1 A\nU2 B\nU3 A\nU4 B\n") + "\n"
                                                "s2 r1 " + b4 + " " + trial2 + "\n"
                                                "s2 r2 " + b4b + " " + write("t5.txt", "Trial Condition\nV1 A\nV2 B\nV3 A\nV4 B\n") + "\n");
  std::string msg;
  THD_runwise_table *rt = read(ok, &msg);
  ASSERT_NE(rt, nullptr) << msg;
  EXPECT_EQ(rt->trial_mode, 1);
  // Row 2 is the first run of s2, whose trial file starts with the T7 that s1 also uses.
  EXPECT_STREQ(rt->trial_id[2][0], "T7");
  THD_runwise_table_free(rt);
  EXPECT_EQ(THD_runwise_table_read(nullptr), nullptr);

  // residuals shorter than the condition count only warn
  const std::string rs = write("resid.txt", "Subj Run InputFile ResidFile\n"
                                            "s1 1 " + b4 + " " + f("r3") + "\n"
                                            "s1 2 " + b4b + " " + f("b5") + "\n");
  // The read replaces the earlier contents of msg, so the search below sees only this table's
  // messages. The first run has 3 time points against 4 conditions, which warns but still returns
  // a table.
  rt = read(rs, &msg);
  ASSERT_NE(rt, nullptr) << msg;
  EXPECT_NE(msg.find("*+ WARNING: runwiseTable: residual series have 3 time points for 4 "
                     "conditions;\n       covariance whitening may be ill-conditioned"),
            std::string::npos)
      << msg;
  // The minimum over runs with 3 and 5 time points.
  EXPECT_EQ(rt->min_resid, 3);
  THD_runwise_table_free(rt);
}

}  // namespace
