// Index sorts, row sorts, comparisons and the int vector helpers.
#include "surface/mesh/index_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "surface/mesh/int_vectors.h"

namespace {

// The float sort reorders the caller's array and returns a separate index array that the caller
// frees. Entry k is the input position of the value now at k: after sorting {3, 1, 2}, value 3
// sits last and came from position 0, so the index is {1, 2, 0}.
TEST(IndexSort, SortsInPlaceAndGivesInputPositions) {
  float x[] = {3, 1, 2};
  int *ix = PLIV_z_qsort(x, 3);
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(std::vector<int>(ix, ix + 3), (std::vector<int>{1, 2, 0}));
  std::free(ix);

  int a[] = {2, 1, 2, -5}, b[] = {2, 1, 2, -5};
  int *ia = PLIV_z_dqsort(a, 4), *ib = PLIV_z_dqsort_nsc(b, 4);
  EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{-5, 1, 2, 2}));
  // The two integer sorts are compared by value only. The indices of the equal 2s, which came from
  // positions 0 and 2, are left unasserted, so their order is not part of what this test fixes.
  EXPECT_EQ(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4));
  EXPECT_EQ(ia[0], 3);
  EXPECT_EQ(ia[1], 1);
  std::free(ia);
  std::free(ib);

  double d[] = {0.5};
  int *id = PLIV_z_doubqsort(d, 1);
  EXPECT_EQ(id[0], 0);
  std::free(id);
  // A zero length still yields a non-null array that must be freed, while a negative length yields
  // null and a message on standard error.
  int *empty = PLIV_z_dqsort(a, 0);
  EXPECT_NE(empty, nullptr);
  std::free(empty);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_z_qsort(x, -1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error PLIV_z_qsort: Allocation problem."), std::string::npos);
}

TEST(IndexSort, NotANumberStillWritesEveryValueBack) {
  float x[] = {2, NAN, 1, 3};
  int *ix = PLIV_z_qsort(x, 4);
  std::vector<int> seen(4, 0);
  int nans = 0;
  for (int k = 0; k < 4; ++k) {
    seen[ix[k]] += 1;
    nans += std::isnan(x[k]);
  }
  // The comparison gives no consistent order once NaN is present, so the test asks for no sorted
  // result. It checks that the index is a permutation, each position seen once, and that exactly
  // one NaN is left among the values.
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(nans, 1);
  std::free(ix);
}

TEST(IndexSort, RowsSortLexicographicallyByMovingPointers) {
  int r0[] = {1, 5}, r1[] = {1, 2}, r2[] = {0, 9};
  int *rows[] = {r0, r1, r2};
  // With two columns the second breaks ties: {0, 9} comes first, then {1, 2} before {1, 5}. The
  // row pointers move and the row contents stay put, hence the pointer comparisons.
  int *ix = PLIV_dqsortrow(rows, 3, 2);
  EXPECT_EQ(rows[0], r2);
  EXPECT_EQ(rows[1], r1);
  EXPECT_EQ(rows[2], r0);
  EXPECT_EQ(std::vector<int>(ix, ix + 3), (std::vector<int>{2, 1, 0}));
  std::free(ix);
  float f0[] = {1, 5}, f1[] = {0, 9};
  float *frows[] = {f0, f1};
  ix = PLIV_fqsortrow(frows, 2, 1);
  EXPECT_EQ(frows[0], f1);
  std::free(ix);
}

TEST(IndexSort, Comparisons) {
  const float one = 1, two = 2, nan = NAN;
  EXPECT_EQ(PLIV_compare_float(&one, &two), -1);
  EXPECT_EQ(PLIV_compare_float(&two, &one), 1);
  EXPECT_EQ(PLIV_compare_float(&two, &two), 0);
  // NaN gives 1 on either side, so swapping the operands does not flip the sign as it does for
  // ordinary numbers.
  EXPECT_EQ(PLIV_compare_float(&nan, &one), 1);
  EXPECT_EQ(PLIV_compare_float(&one, &nan), 1);
  const int i1 = 1, i2 = 2;
  EXPECT_EQ(PLIV_compare_int(&i2, &i1), 1);
  const double d1 = 1, d2 = 2;
  EXPECT_EQ(PLIV_compare_double(&d1, &d2), -1);
  EXPECT_EQ(PLIV_compare_double(&d2, &d1), 1);
  EXPECT_EQ(PLIV_compare_double(&d2, &d2), 0);
}

TEST(IntVectors, SearchAndUniqueValues) {
  const int x[] = {4, 2, 4, 4};
  int n = -1;
  int *pos = PLIV_Find_inIntVect(x, 4, 4, &n);
  EXPECT_EQ(std::vector<int>(pos, pos + n), (std::vector<int>{0, 2, 3}));
  std::free(pos);
  EXPECT_EQ(PLIV_Find_inIntVect(x, 4, 7, &n), nullptr);
  EXPECT_EQ(n, 0);

  const int y[] = {5, 6, 5};
  // The end pointer is exclusive and the result is an offset from the start, so an empty range
  // gives -1.
  EXPECT_EQ(PLIV_find_int_in_array(y, y + 3, 6), 1);
  EXPECT_EQ(PLIV_find_int_in_array(y, y + 3, 9), -1);
  EXPECT_EQ(PLIV_find_int_in_array(y, y, 5), -1);

  const int u[] = {3, 1, 3, 2, 1};
  int *v = PLIV_UniqueInt(u, 5, &n, 0);
  EXPECT_EQ(std::vector<int>(v, v + n), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(u[0], 3);
  std::free(v);
  const int adj[] = {3, 3, 1, 3};
  // With the last argument 1 the input is taken as already sorted and just neighbouring repeats
  // are dropped, so the final 3 survives as a second entry. With 0, as above, a sorted copy is
  // made and the input is untouched.
  v = PLIV_UniqueInt(adj, 4, &n, 1);
  EXPECT_EQ(std::vector<int>(v, v + n), (std::vector<int>{3, 1, 3}));
  std::free(v);
  EXPECT_EQ(PLIV_UniqueInt(u, 0, &n, 0), nullptr);

  const int s[] = {1, 1, 2, 5, 5, 5};
  int *first = nullptr;
  // The second output holds the position where each run starts: the run of 5s begins at 3. Both
  // arrays belong to the caller.
  v = PLIV_UniqueInt_ind(s, 6, &n, &first);
  EXPECT_EQ(std::vector<int>(v, v + n), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(std::vector<int>(first, first + n), (std::vector<int>{0, 2, 3}));
  std::free(v);
  std::free(first);
}

TEST(IntVectors, TextAndCountHelpers) {
  const char text[] = {'a', '\r', '\n', 'b', '\f', 'c', '\t', '\v'};
  // The array has no terminating zero, so sizeof gives exactly the eight characters. A reversed
  // range, as in the next check, counts nothing.
  EXPECT_EQ(PLIV_count_line_breaks(text, text + sizeof text), 3);
  EXPECT_EQ(PLIV_count_line_breaks(text + 3, text), 0);
  struct {
    int n, want;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 4}, {8, 8}, {1000, 512}, {-3, 0}};
  for (auto c : cases) EXPECT_EQ(PLIV_pow2_floor(c.n), c.want) << c.n;
  testing::internal::CaptureStderr();
  PLIV_show_text_span(text + 3, text + 4, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Chunk in question:\n------------------\nb\n");
}

}  // namespace
