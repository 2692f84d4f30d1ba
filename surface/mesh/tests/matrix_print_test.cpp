// Matrix and vector printers: orders, separators, row indices, the leading
// empty line of standard output and the refused order code.
#include "surface/mesh/matrix_print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "surface/datasets/value_types.h"

namespace {

TEST(MatrixPrint, FlatArraysAndVectors) {
  const int v[] = {1, 2, 3, 4, 5, 6};
  // Separator code 0 is a space, 1 a tab and 7 a comma between spaces, written after the last
  // value too. By rows the six values read 1 2 3 first; by columns entry (i, j) is v[i + 2 * j],
  // so the first line is 1 3 5.
  struct Case {
    int spc, order;
    unsigned char index;
    const char *want;
  } cases[] = {{0, PLIV_ROW_MAJOR, 0, "\n1 2 3 \n4 5 6 \n"},
               {0, PLIV_COLUMN_MAJOR, 0, "\n1 3 5 \n2 4 6 \n"},
               {1, PLIV_ROW_MAJOR, 1, "\n0\t1\t2\t3\t\n1\t4\t5\t6\t\n"},
               {7, PLIV_ROW_MAJOR, 0, "\n1 , 2 , 3 , \n4 , 5 , 6 , \n"},
               {0, 3, 0, "\n"}};
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PLIV_disp_vecdmat(v, 2, 3, c.spc, c.order, nullptr, c.index);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.want);
    const std::string err = testing::internal::GetCapturedStderr();
    // Order code 3 matches neither layout: the leading empty line is still printed, the values are
    // not, and the complaint goes to standard error.
    EXPECT_EQ(err.find("Bad order.") != std::string::npos, c.order == 3);
  }
  FILE *f = std::tmpfile();
  const PLIV_complex_t z = {1.5f, -2.0f};
  PLIV_disp_veccompmat(&z, 1, 1, 0, PLIV_ROW_MAJOR, f, 0);
  const unsigned char b = 200;
  PLIV_disp_vecbytemat(&b, 1, 1, 0, PLIV_ROW_MAJOR, f, 0);
  // The same byte prints as 200 through the unsigned form and as 200 - 256 = -56 through the
  // signed one. Output to a given file has no leading empty line.
  PLIV_disp_veccmat(&b, 1, 1, 0, PLIV_ROW_MAJOR, f, 0);
  std::rewind(f);
  char buf[128] = "";
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "1.500000 -2.000000i \n200 \n-56 \n");

  float row[] = {3.14159f, 1.0f};
  float *rows[] = {row};
  const float fv[] = {1, 2, 3};
  testing::internal::CaptureStdout();
  PLIV_disp_mat(rows, 1, 2, 0);
  PLIV_disp_vect(fv, 1);
  PLIV_disp_vect(fv, 3);
  // A zero length still prints the leading empty line and a line end. A single value has no
  // trailing tab, but longer vectors put one after each value.
  PLIV_disp_vect(fv, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n3.14 1.00 \n\n1.000000\n\n1.000000\t2.000000\t3.000000\t\n\n\n");

  // The integer and double forms and the unsigned byte matrix.
  int irow0[] = {1, -2}, irow1[] = {3, 4};
  int *irows[] = {irow0, irow1};
  const double dv[] = {0.5, 2};
  const int iv[] = {7, -8};
  const unsigned char ub[] = {200, 1};
  testing::internal::CaptureStdout();
  PLIV_disp_dmat(irows, 2, 2, 1);
  PLIV_disp_doubvect(dv, 2);
  PLIV_disp_doubvect(dv, 1);
  PLIV_disp_dvect(iv, 2);
  PLIV_disp_vecucmat(ub, 1, 2, 0, PLIV_ROW_MAJOR, nullptr, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n1\t-2\t\n3\t4\t\n\n0.5\t2\t\n\n0.5\n\n7\t-8\t\n\n200 1 \n");
}

}  // namespace
