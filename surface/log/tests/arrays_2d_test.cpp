// Two-dimensional arrays: bad counts and codes give null, rows are separate
// zero-filled blocks; the fatal reports end the program with status 1.
#include "surface/log/arrays_2d.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Arrays2D, BadCountsAndCodesGiveNull) {
  // Zero rows are refused here, while zero columns are accepted in the next test.
  struct Case {
    int rows, cols, code;
  } cases[] = {{0, 5, 4}, {3, -1, 8}, {2, 2, 3}, {-4, 2, 1}};
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_allocate2D(c.rows, c.cols, c.code), nullptr) << c.rows << " " << c.cols << " " << c.code;
    const std::string err = testing::internal::GetCapturedStderr();
    // Only the presence of a message is checked, so its wording is free to change.
    EXPECT_FALSE(err.empty());
  }
}

TEST(Arrays2D, RowsAreZeroFilledAndSeparate) {
  auto **a = static_cast<float **>(PLIV_allocate2D(4, 3, 4));
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(a[i][j], 0.0f);
  // Filling row 1 to its end and then reading row 2 would show any overlap between neighbours.
  for (int j = 0; j < 3; ++j) a[1][j] = 7.0f;
  for (int j = 0; j < 3; ++j) EXPECT_EQ(a[2][j], 0.0f);
  PLIV_free2D(a, 4);

  // With zero columns each row pointer is still non-null.
  auto **e = static_cast<double **>(PLIV_allocate2D(3, 0, 8));
  ASSERT_NE(e, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_NE(e[i], nullptr);
  // The count passed is the number of rows that was allocated; a null array is accepted whatever
  // the count.
  PLIV_free2D(e, 3);
  PLIV_free2D(nullptr, 10);
}

TEST(Arrays2D, RetiredTraceAndNoOp) {
  testing::internal::CaptureStderr();
  PLIV_ShowMemTrace();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No longer in use, use kdx_malloc_dump_sort() instead\n"),
            std::string::npos);
  EXPECT_TRUE(PLIV_NoOpTrue());
}

TEST(Arrays2DDeathTest, FatalReportsExitWithStatusOne) {
  // The call runs in a child process, so its exit does not end the test program.
  EXPECT_EXIT(PLIV_alloc_problem("PLIV_caller"), testing::ExitedWithCode(1),
              "FATAL ERROR:.* PLIV_caller: Error in memory allocation");
  EXPECT_EXIT(PLIV_error_message("PLIV_caller", "gave up", 1), testing::ExitedWithCode(1),
              "FATAL ERROR:.* PLIV_caller: gave up");
  testing::internal::CaptureStderr();
  // A last argument of 0 returns to the caller after printing, where 1 above exits.
  PLIV_error_message("PLIV_caller", "went on", 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("went on"), std::string::npos);
}

}  // namespace
