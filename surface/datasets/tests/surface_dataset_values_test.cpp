// Single values of surface dataset columns as numbers and texts, one
// node's values across columns, and the convexity column of a surface.
#include "surface/datasets/surface_dataset_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/value_types.h"

namespace {

// Four rows on nodes 10..13; columns: 0 float, 1 int, 2 complex, 3 byte.
PLIV_DSET *make_dset() {
  // The caller owns the result and releases it with PLIV_FreeDset. The source vectors die when
  // this function returns, and the tests still read the values afterwards, so the columns must
  // hold their own copies.
  PLIV_DSET *d = PLIV_CreateDsetPointer("vals.dset", PLIV_NODE_BUCKET, nullptr, "SURF_A", 4);
  std::vector<float> f{0.5f, 1.5f, -2.7f, 2.5f};
  std::vector<int> i{7, -8, 9, 300};
  // Moduli are whole numbers, so the numeric getter can be compared simply: {3, 4} gives 5 and
  // {-6, 8} gives 10.
  std::vector<PLIV_complex_t> c{{3, 4}, {0, 1}, {1, 0}, {-6, 8}};
  // 200 does not fit a signed byte, so reading the column as signed would show up as a wrong
  // value.
  std::vector<uint8_t> b{200, 1, 2, 3};
  std::vector<int> nodes{10, 11, 12, 13};
  // These checks are EXPECT and not ASSERT because a fatal GoogleTest assertion needs a function
  // returning void.
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "f", PLIV_NODE_FLOAT, f.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "i", PLIV_NODE_INT, i.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "c", PLIV_NODE_COMPLEX, c.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "b", PLIV_NODE_BYTE, b.data(), nullptr, 1), 1);
  // The node index column takes no number among the data columns: column 4 stays a bad index until
  // a test adds another column.
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  return d;
}

// Takes over the text from the getter and frees it, since each call returns a new allocation. A
// null result becomes "(null)", because a std::string must not be built from a null pointer.
std::string text_of(const PLIV_DSET *d, int col, int row, double *num) {
  char *t = PLIV_GetDsetValInCol(d, col, row, num);
  std::string s = t ? t : "(null)";
  std::free(t);
  return s;
}

TEST(DsetValues, NumbersAndTextsByColumnType) {
  PLIV_DSET *d = make_dset();
  // A complex value has two readings: the number is its modulus, sqrt(3*3 + 4*4) = 5, while the
  // text keeps both parts.
  const struct {
    int col, row;
    double num;
    const char *text;
  } cases[] = {{0, 3, 2.5, "2.500000"},
               {1, 1, -8, "-8"},
               {2, 0, 5, "3.000000 i4.000000"},
               {2, 3, 10, "-6.000000 i8.000000"},
               {3, 0, 200, "200"}};
  for (const auto &c : cases) {
    EXPECT_DOUBLE_EQ(PLIV_GetDsetValInCol2(d, c.col, c.row), c.num);
    // No case expects -1, so a getter that leaves the output unwritten is caught.
    double num = -1;
    EXPECT_EQ(text_of(d, c.col, c.row, &num), c.text);
    EXPECT_DOUBLE_EQ(num, c.num);
  }
  PLIV_FreeDset(d);
}

TEST(DsetValues, ShortAndStringColumns) {
  PLIV_DSET *d = make_dset();
  // -300 lies outside the range of a byte and is negative, so a narrowed or unsigned read would
  // change it.
  const int16_t s[4] = {-300, 2, 3, 4};
  NI_add_column(d->dnel, NI_SHORT, s);  // short columns cannot be added with their attributes
  testing::internal::CaptureStderr();
  // The column was put straight into the element, so its attributes are added separately. Its
  // index is 4, after the four data columns of make_dset.
  ASSERT_EQ(PLIV_AddDsetColAttr(d, "s", PLIV_NODE_SHORT, nullptr, 4, 0), 1);
  testing::internal::GetCapturedStderr();
  // Checks that the column type maps to the short datum before the getters are tried; otherwise
  // their results would say nothing about short columns.
  ASSERT_EQ(PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(d, 4)), PLIV_short);
  // Short columns count as numeric, so the numeric getter reads them.
  EXPECT_DOUBLE_EQ(PLIV_GetDsetValInCol2(d, 4, 0), -300.0);
  double num = 0;
  EXPECT_EQ(text_of(d, 4, 0, &num), "-300");
  EXPECT_DOUBLE_EQ(num, -300.0);
  const char *words[4] = {"alpha", "beta", "", "delta"};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "s", PLIV_NODE_STRING, words, nullptr, 1), 1);
  // The 9 must be overwritten: for a string column the text getter succeeds and sets the number to
  // 0.
  num = 9;
  EXPECT_EQ(text_of(d, 5, 1, &num), "beta");
  EXPECT_EQ(num, 0.0);
  testing::internal::CaptureStderr();
  // The numeric getter also returns 0 for a string column, but reports it. Since 0 can be a real
  // value, the message is the only sign of failure.
  EXPECT_EQ(PLIV_GetDsetValInCol2(d, 5, 1), 0.0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("This type is not supported."), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetValues, BadRequestsReportAndFail) {
  PLIV_DSET *d = make_dset();
  // The two getters word the same fault differently, so each row carries both texts. Row -1 is
  // "ival < 0" to the numeric getter and "ival too large" to the text getter. Valid rows and
  // columns both run from 0 to 3, which makes 4 the first bad one.
  const struct {
    const PLIV_DSET *d;
    int col, row;
    const char *num_msg, *text_msg;
  } cases[] = {{d, 0, 4, "ival too large", "ival too large"},
               {d, 0, -1, "ival < 0", "ival too large"},
               {d, 4, 0, "Bad column index", "Bad index"},
               {d, -1, 0, "Bad column index", "Bad index"},
               {nullptr, 0, 0, "NULL input", "NULL input"}};
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_GetDsetValInCol2(c.d, c.col, c.row), 0.0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error PLIV_GetDsetValInCol2"), std::string::npos) << err;
    EXPECT_NE(err.find(c.num_msg), std::string::npos) << err;
    // A failed request must leave the caller's number alone, so 42 has to survive. That differs
    // from a string column, where the call succeeds and writes 0.
    double num = 42;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_GetDsetValInCol(c.d, c.col, c.row, &num), nullptr);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.text_msg), std::string::npos) << err;
    EXPECT_EQ(num, 42);
  }
  PLIV_FreeDset(d);
}

TEST(DsetValues, ValuesAtANode) {
  PLIV_DSET *d = make_dset();
  // Node 13 is held in row 3, whose float value is 2.5.
  EXPECT_DOUBLE_EQ(PLIV_GetDsetValInCol_at_node(d, 0, 13, -1), 2.5);
  testing::internal::CaptureStderr();
  // Node 3 is not in the dataset, although 3 is a valid row. Getting 0 and not the 2.5 of row 3
  // shows that the argument is looked up as a node.
  EXPECT_EQ(PLIV_GetDsetValInCol_at_node(d, 0, 3, -1), 0.0);
  int n = 0;
  // A node without data is no error: the result is null, nothing is printed and the count becomes
  // -1.
  EXPECT_EQ(PLIV_GetDsetAllNodeValsInCols2(d, nullptr, 0, 5, -1, &n, PLIV_float), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(n, -1);

  // A null column list with count 0 selects all columns. Node 12 is row 2, giving -2.7, 9, the
  // modulus of {1, 0}, which is 1, and 2. The caller frees the array.
  double *all = static_cast<double *>(PLIV_GetDsetAllNodeValsInCols2(d, nullptr, 0, 12, -1, &n, PLIV_double));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(n, 4);
  // The first value was stored as a float, so the expected number goes through float as well;
  // plain -2.7 as a double would not be equal.
  EXPECT_EQ(std::vector<double>(all, all + 4), (std::vector<double>{double(-2.7f), 9, 1, 2}));
  std::free(all);

  // Results follow the order of this list. Column 7 does not exist and yields 0 in its place
  // without failing the call, and -2.7 converted to int drops its fraction and becomes -2.
  const int cols[3] = {1, 7, 0};
  int *iv = static_cast<int *>(PLIV_GetDsetAllNodeValsInCols2(d, cols, 3, 12, -1, &n, PLIV_int));
  ASSERT_NE(iv, nullptr);
  EXPECT_EQ(std::vector<int>(iv, iv + 3), (std::vector<int>{9, 0, -2}));
  std::free(iv);
  // With a count of 1 only the first list entry, column 1, is read; its integer 7 comes back as a
  // float.
  float *fv = static_cast<float *>(PLIV_GetDsetAllNodeValsInCols2(d, cols, 1, 10, -1, &n, PLIV_float));
  ASSERT_NE(fv, nullptr);
  EXPECT_EQ(fv[0], 7.0f);
  std::free(fv);

  // Each entry is a valid column and 0 is repeated, so it is the count of five against four
  // columns that is refused.
  const int five[5] = {0, 1, 2, 3, 0};
  // A count of 0 is refused when a list is given, though the same count with a null list means all
  // columns. Byte is not accepted as an output type, even though byte columns can be read.
  const struct {
    const int *cols;
    int n, otype;
    const char *msg;
  } bad[] = {{five, 5, PLIV_float, "More columns than in dset"},
             {five, 0, PLIV_float, "no columns selected"},
             {nullptr, 0, PLIV_byte, "Bad otype"}};
  for (const auto &b : bad) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_GetDsetAllNodeValsInCols2(d, b.cols, b.n, 10, -1, &n, b.otype), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(b.msg), std::string::npos) << b.msg;
  }
  PLIV_FreeDset(d);
}

TEST(DsetValues, OlderElementFormWarnsOnEveryCall) {
  NI_element *nel = NI_new_data_element("bare", 2);
  const float f[2] = {1.25f, 2};
  NI_add_column(nel, NI_FLOAT, f);
  // One capture spans both calls, so each warning is searched for by its function's name. The
  // warnings do not affect the values returned.
  testing::internal::CaptureStderr();
  EXPECT_DOUBLE_EQ(PLIV_GetValInCol2(nel, 0, 0), 1.25);
  double num = 0;
  char *t = PLIV_GetValInCol(nel, 0, 1, &num);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "2.000000");
  std::free(t);
  EXPECT_NE(err.find("Warning PLIV_GetValInCol2:\n Obsolete, check caller"), std::string::npos) << err;
  EXPECT_NE(err.find("Warning PLIV_GetValInCol:\n Obsolete, check caller"), std::string::npos) << err;
  testing::internal::CaptureStderr();
  // Unlike the two getters above, this one returns null even though the element holds a readable
  // float column.
  EXPECT_EQ(PLIV_Col2Float(nel, 0, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Obsolete, check caller"), std::string::npos);
  NI_free_element(nel);
}

// A convexity dataset of the surface "SURF_A" with `ncx` convexity columns.
PLIV_DSET *convexity_dset(int ncx, float first) {
  // `first` becomes row 0 of the convexity column, which lets a test tell which dataset a result
  // came from. The caller frees the dataset.
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_CONVEXITY, nullptr, "SURF_A", 3);
  const float cx[3] = {first, 0.5f, -0.5f};
  for (int k = 0; k < ncx; ++k) EXPECT_EQ(PLIV_AddDsetNelCol(d, "cx", PLIV_NODE_CX, cx, nullptr, 1), 1);
  // With no convexity column a plain float column is added, so the dataset has data but none of
  // the type being searched for.
  if (ncx == 0) {
    EXPECT_EQ(PLIV_AddDsetNelCol(d, "f", PLIV_NODE_FLOAT, cx, nullptr, 1), 1);
  }
  return d;
}

TEST(DsetValues, ConvexityOfASurface) {
  DList list;
  // The list is given no destroy function, so destroying it leaves the datasets alone; they are
  // freed one by one at the end.
  dlist_init(&list, nullptr);
  EXPECT_EQ(PLIV_GetCx("SURF_A", &list, 1), nullptr);
  PLIV_DSET *other = make_dset();  // not a convexity dataset
  PLIV_DSET *a = convexity_dset(1, 1.0f), *b = convexity_dset(1, 2.0f);
  // Each insertion goes after the tail, so the search meets the unrelated dataset first, then a,
  // then b. The result for "SURF_A" depends on a being ahead of b.
  dlist_ins_next(&list, list.tail, other);
  dlist_ins_next(&list, list.tail, a);
  dlist_ins_next(&list, list.tail, b);
  EXPECT_EQ(PLIV_GetCx("SURF_B", &list, 0), nullptr);
  testing::internal::CaptureStderr();
  // With 0 as the last argument the result points at the column's values, with 1 it is the dataset
  // itself. The values belong to the dataset and are not freed here.
  const float *cx = static_cast<const float *>(PLIV_GetCx("SURF_A", &list, 0));
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(cx, nullptr);
  // 1.0 is the first value of a; b would have given 2.0.
  EXPECT_EQ(cx[0], 1.0f);
  EXPECT_NE(err.find("More than one convexity dataset found.\nReturning first one encountered."), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetCx("SURF_A", &list, 1), a);
  testing::internal::GetCapturedStderr();

  DList bad;
  dlist_init(&bad, nullptr);
  PLIV_DSET *none = convexity_dset(0, 1.0f), *two = convexity_dset(2, 1.0f);
  dlist_ins_next(&bad, bad.tail, none);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetCx("SURF_A", &bad, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PLIV_NODE_CX not found."), std::string::npos);
  // Inserting before the head puts `two` ahead of `none`, so the dataset with two convexity
  // columns is now the one examined. Appending it would leave `none` first.
  dlist_ins_prev(&bad, bad.head, two);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetCx("SURF_A", &bad, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("more than 1 PLIV_NODE_CX found."), std::string::npos);

  dlist_destroy(&list);
  dlist_destroy(&bad);
  // The lists must be finished with before this point, since they hold pointers to these same
  // datasets.
  for (PLIV_DSET *d : {other, a, b, none, two}) PLIV_FreeDset(d);
}

}  // namespace
