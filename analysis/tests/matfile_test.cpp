// Matrix files: accepted files are returned as read; malformed ones stop
// the program with a message naming the file and the cell.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "analysis/matfile.h"
#include "tests/support/oracle.h"

namespace {

class MatFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp_.ok()); }
  // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
  // file. The reader therefore finds the whole text as soon as the path is returned.
  std::string write(const std::string &name, const std::string &text) {
    std::string p = dir_ + "/" + name;
    std::ofstream(p) << text;
    return p;
  }
  // Must stay declared before dir_, which is initialised from it; members are built in order of
  // declaration.
  ornu_test::TempDir tmp_{"ornu_matfile"};
  const std::string dir_ = tmp_.path();
};

TEST_F(MatFile, SmallAsymmetryIsKeptAsRead) {
  std::string p = write("a.1D", "1 0.2 0.1\n0.2 1 0.5\n0.1 0.5000001 1\n");
  THD_rdm *r = THD_rdm_read_1D(p.c_str(), 3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->n, 3);
  EXPECT_EQ(r->is_dist, 0);
  // The two entries differ by about 1e-7, which passes as symmetric, yet each keeps its own value:
  // they are neither averaged nor copied across the diagonal.
  EXPECT_EQ(r->mat[1 * 3 + 2], 0.5f);
  EXPECT_EQ(r->mat[2 * 3 + 1], 0.5000001f);
  // Writing and reading back gives the same matrix.
  std::string q = dir_ + "/out.1D";
  ASSERT_NE(THD_rdm_write_1D(q.c_str(), r), 0);
  // An expected size of 0 accepts any square matrix, while a positive one has to match the file.
  THD_rdm *b = THD_rdm_read_1D(q.c_str(), 0);
  for (int k = 0; k < 9; k++) EXPECT_NEAR(b->mat[k], r->mat[k], 1e-6);
  THD_rdm_free(b);
  // The tab-separated form reads back the same.
  std::string t = dir_ + "/out.tsv";
  ASSERT_NE(THD_rdm_write_1D(t.c_str(), r), 0);
  b = THD_rdm_read_1D(t.c_str(), 3);
  for (int k = 0; k < 9; k++) EXPECT_NEAR(b->mat[k], r->mat[k], 1e-6);
  THD_rdm_free(b);
  testing::internal::CaptureStderr();
  // Writing returns 0 on failure and reports on stderr itself, unlike reading, which keeps its
  // message for THD_rdm_read_error.
  EXPECT_EQ(THD_rdm_write_1D((dir_ + "/no/such/dir.1D").c_str(), r), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("can't write matrix file"), std::string::npos);
  THD_rdm_free(r);
  EXPECT_EQ(THD_rdm_write_1D(q.c_str(), nullptr), 0);
}

TEST_F(MatFile, NaNOnDiagonalOnlyIsAccepted) {
  std::string p = write("d.1D", "-nan 1 2\n1 -nan 3\n2 3 -nan\n");
  THD_rdm *r = THD_rdm_read_1D(p.c_str(), 0);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(std::isnan(r->mat[0]));
  THD_rdm_free(r);
}

TEST_F(MatFile, MalformedFilesReturnNullWithTheirMessage) {
  // Messages count rows and columns from 1 and name a pair by its upper cell. In nan32.1D the
  // overflowing 1e999 stands in row 3, column 2, yet the message says (2,3). An expected size of 0
  // leaves the size open, so only the last case fails for its size alone.
  struct Case {
    std::string name, text;
    int expected;
    std::string message;
  } cases[] = {
      {"asym.1D", "1 0.2 0.1\n0.2 1 0.5\n0.1 0.501 1\n", 0,
       "is not symmetric: (2,3)=0.5 but (3,2)=0.50099999"},
      {"nan23.1D", "0 1 2\n1 0 -nan\n2 3 0\n", 0, "has a non-finite entry at (2,3); RSA"},
      {"nan32.1D", "0 1 2\n1 0 3\n2 1e999 0\n", 0, "has a non-finite entry at (2,3); RSA"},
      {"one.1D", "5\n", 0, "cannot allocate matrix read from '"},
      {"rect.1D", "1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n", 0, "is 4 x 5, but must be square"},
      {"four.1D", "0 1 1 1\n1 0 1 1\n1 1 0 1\n1 1 1 0\n", 5, "is 4 x 4, but 5 x 5 is needed here"},
  };
  for (const Case &c : cases) {
    std::string p = write(c.name, c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_rdm_read_1D(p.c_str(), c.expected), nullptr) << c.name;
    // The reader prints nothing; the caller decides whether to show the stored message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    const std::string err = THD_rdm_read_error();
    EXPECT_NE(err.find("'" + p + "'"), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_EQ(THD_rdm_read_1D((dir_ + "/missing.1D").c_str(), 0), nullptr);
  EXPECT_STREQ(THD_rdm_read_error(), ("can't read matrix file '" + dir_ + "/missing.1D'").c_str());
  // a good read forgets the last failure
  const std::string ok = write("ok.1D", "0 1\n1 0\n");
  THD_rdm *r = THD_rdm_read_1D(ok.c_str(), 2);
  ASSERT_NE(r, nullptr);
  // Without this reset, a caller that checks the text after a good read would report an old
  // failure.
  EXPECT_STREQ(THD_rdm_read_error(), "");
  THD_rdm_free(r);
}

}  // namespace
