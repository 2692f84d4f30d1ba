// Number files: short files give the count stored after asking whether to
// end (answered from standard input), garbage files the count stored and a
// message; node-colour files of four columns.
#include "surface/mesh/number_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "surface/log/arrays_2d.h"
#include "tests/support/oracle.h"

namespace {

// Gives each test its own temporary directory and lets it swap standard input for a file of
// prepared answers. The swap works on the descriptor, so the C stream's buffer and end-of-file
// flag have to be reset along with it.
class NumberFiles : public testing::Test {
 protected:
  std::string write(const std::string &name, const std::string &text) { return dir_.write(name, text); }
  // Standard input from a file holding the answers (given back at the end).
  void answer(const std::string &text) {
    const int fd = open(write("answers", text).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Only the first call saves the real standard input. A second save would keep the previous
    // answers file instead, and TearDown would restore the wrong descriptor.
    if (saved_stdin_ < 0) saved_stdin_ = dup(STDIN_FILENO);
    // Bytes already buffered from the old input would otherwise be read before the new answers.
    __fpurge(stdin);
    dup2(fd, STDIN_FILENO);
    // dup2 has made standard input a second handle on the file, so this one can go.
    close(fd);
    // An earlier reader may have hit the end of its answers, and the stream would go on reporting
    // that end until the flag is cleared.
    std::clearerr(stdin);
  }
  void TearDown() override {
    // Tests that never call answer() have nothing to restore.
    if (saved_stdin_ < 0) return;
    __fpurge(stdin);  // what the answers left in the stream's buffer goes too
    dup2(saved_stdin_, STDIN_FILENO);
    close(saved_stdin_);
    std::clearerr(stdin);
  }
  int saved_stdin_ = -1;
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  ornu_test::TempDir dir_{"number_files"};
};

TEST_F(NumberFiles, ListReadersStopAtEndOrGarbage) {
  const std::string f123 = write("a.txt", "1 2 3\n");
  // The -7 fill shows which entries a read has touched.
  int x[5] = {-7, -7, -7, -7, -7};
  EXPECT_EQ(PLIV_Read_dfile(x, f123.c_str(), 3), 3);
  EXPECT_EQ(x[2], 3);
  // The first read stored 3 here, so the marker is put back to prove that a limit of 2 leaves the
  // third entry alone.
  x[2] = -7;
  EXPECT_EQ(PLIV_Read_dfile(x, f123.c_str(), 2), 2);
  EXPECT_EQ(x[2], -7);
  // Short: the question is asked again until 0 or 1; 0 goes on with what was read.
  answer("yes\n7\n0\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Read_dfile(x, f123.c_str(), 5), 3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Attempt to read 5 points failed,\n file contains 3 points only.\n"), std::string::npos);
  size_t asked = 0;
  // Searching on from at + 1 steps past the match just found. The answers "yes" and 7 are refused
  // and 0 is accepted, which makes three prompts.
  for (size_t at = err.find("End Execution (Yes (1) No (0) ? : "); at != std::string::npos;
       at = err.find("End Execution", at + 1))
    ++asked;
  EXPECT_EQ(asked, 3u) << err;
  EXPECT_NE(err.find("\nContinuing execution with 3 points\n"), std::string::npos);
  // No answer at all (end of input) goes on the same way; 1 ends the run.
  answer("");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Read_dfile(x, f123.c_str(), 5), 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Continuing execution with 3 points"), std::string::npos);
  // The statement runs in a child process, so neither the exit nor the swapped descriptor reaches
  // this one. The message names PLIV_Read_file although PLIV_Read_dfile was called.
  EXPECT_EXIT(
      {
        answer("1\n");
        PLIV_Read_dfile(x, f123.c_str(), 5);
      },
      testing::ExitedWithCode(1), "Exiting @ PLIV_Read_file function");

  // Garbage counts only what was stored, and names the bad text.
  float f[5] = {9, 9, 9, 9, 9};
  const std::string bad = write("b.txt", "1.5 2.5\nabc 4\n");
  testing::internal::CaptureStderr();
  // Reading stops at "abc": 1.5 and 2.5 are stored, the 4 after it is not, and f[2] keeps its 9.
  EXPECT_EQ(PLIV_Read_file(f, bad.c_str(), 4), 2);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("abc"), std::string::npos);
  EXPECT_FLOAT_EQ(f[1], 2.5f);
  EXPECT_FLOAT_EQ(f[2], 9.0f);

  // An empty file is short of the one value requested, so the question is asked and needs an
  // answer; the missing file gives -1.
  answer("0\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Read_file(f, write("e.txt", "").c_str(), 1), 0);
  EXPECT_EQ(PLIV_Read_file(f, dir_.file("missing").c_str(), 1), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("\aCould not open " + dir_.file("missing") + " \n"),
            std::string::npos);
}

TEST_F(NumberFiles, MatrixReadersCountFullRows) {
  auto **m = static_cast<float **>(PLIV_allocate2D(3, 2, 4));
  testing::internal::CaptureStderr();
  // The sizes here are columns, then rows: 2 and 3 match the 3 by 2 allocation. PLIV_Read_2Ddfile
  // below takes rows first, so the same pair means two rows of three.
  EXPECT_EQ(PLIV_Read_2Dfile(write("m.txt", "1 2\n3 4\n5\n").c_str(), m, 2, 3), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error PLIV_Read_2Dfile: Premature EOF\n"), std::string::npos);
  EXPECT_FLOAT_EQ(m[1][1], 4.0f);
  // The 5 of the unfinished third row is stored even though that row is not counted.
  EXPECT_FLOAT_EQ(m[2][0], 5.0f);
  testing::internal::CaptureStderr();
  // The numbers before "x" fill one row and half of the next, so the count is 1.
  EXPECT_EQ(PLIV_Read_2Dfile(write("g.txt", "1 2 3 x 5 6\n").c_str(), m, 2, 3), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("\"x\""), std::string::npos);
  // Six numbers fill the matrix; the seventh is no error.
  EXPECT_EQ(PLIV_Read_2Dfile(write("f.txt", "1 2 3 4 5 6 7\n").c_str(), m, 2, 3), 3);
  PLIV_free2D(m, 3);

  auto **d = static_cast<int **>(PLIV_allocate2D(2, 3, 4));
  EXPECT_EQ(PLIV_Read_2Ddfile(write("d.txt", "1 2 3\n4 5 6\n").c_str(), d, 2, 3), 2);
  EXPECT_EQ(d[1][0], 4);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Read_2Ddfile(dir_.file("missing").c_str(), d, 2, 3), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PLIV_Read_2Ddfile: \aCould not open " + dir_.file("missing")),
            std::string::npos);
  PLIV_free2D(d, 2);
}

TEST_F(NumberFiles, SizeCountersEnd) {
  EXPECT_EQ(PLIV_float_file_size(write("s.txt", "1.5 2\n3e2\n").c_str()), 3);
  EXPECT_EQ(PLIV_float_file_size(write("z.txt", "").c_str()), 0);
  testing::internal::CaptureStderr();
  // Counting stops at the word, so the 4 behind it is not included.
  EXPECT_EQ(PLIV_float_file_size(write("t.txt", "1 2 word 4\n").c_str()), 2);
  EXPECT_EQ(PLIV_float_file_size(dir_.file("missing").c_str()), -1);
  testing::internal::GetCapturedStderr();
  // This counter gives rows, not values: six numbers on three lines count as 3.
  EXPECT_EQ(PLIV_float_file_size_1D(write("r.1D", "1 2\n3 4\n5 6\n").c_str()), 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_float_file_size_1D(dir_.file("missing.1D").c_str()), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to read 1D file"), std::string::npos);
}

TEST_F(NumberFiles, NodeColourFiles) {
  PLIV_IRGB *c = PLIV_Read_IRGB_file(write("c.1D", "10 1 0 0\n12.9 0 0.5 1\n3 0.25 0.75 2\n").c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->N, 3);
  EXPECT_EQ(c->i[0], 10);
  // The node index 12.9 is cut to 12, not rounded to 13.
  EXPECT_EQ(c->i[1], 12);
  EXPECT_FLOAT_EQ(c->g[1], 0.5f);
  EXPECT_FLOAT_EQ(c->b[2], 2.0f);  // values are not clamped
  // The free function returns null, also for a null argument, so its result can be assigned back
  // to the pointer.
  EXPECT_EQ(PLIV_Free_IRGB(c), nullptr);
  EXPECT_EQ(PLIV_Free_IRGB(nullptr), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Read_IRGB_file(write("3.1D", "1 2 3\n4 5 6\n").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("File must have\n4 columns."), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Read_IRGB_file(dir_.file("none.1D").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to read 1D file"), std::string::npos);
}

}  // namespace
