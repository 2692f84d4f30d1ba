// The code tables of surface datasets (value types, column types, file
// formats, displayable-object types) round-trip name and code, and give
// their fall-back names and codes for anything outside the tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/file_format_codes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/value_types.h"

namespace {

// One row describes one code table, so that a single loop can test them all. The limits must be
// the true ends of the table, because the codes just outside them are expected to give the
// fall-back name.
struct CodeTable {
  const char *what;
  int first, last;  // every code in [first, last] is probed
  const char *(*name)(int);
  int (*code)(const char *);  // null: the table has no name-to-code routine
  const char *fallback;       // name of a code outside the table
  int bad_code;               // code of an unknown name
};

int object_type_code(const char *) { return 0; }

TEST(DatasetCodes, EveryTableRoundTripsAndFallsBack) {
  const CodeTable tables[] = {
      {"value types", 0, 5, PLIV_VarType2CTypeName, PLIV_CTypeName2VarType, "dunno", -1},
      {"column types", -1, 35, PLIV_Col_Type_Name, PLIV_Col_Type, "Cowabonga-Jo", -1},
      {"file formats", -1, 20, PLIV_Dset_Format_Name, PLIV_Dset_Format, "Cowabonga-gimlauron", -1},
      {"object types", -1, 30, PLIV_ObjectTypeCode2ObjectTypeName, nullptr, "WhatTheWhat!", 0},
  };
  for (const auto &t : tables) {
    SCOPED_TRACE(t.what);
    // Each named code must survive the trip from code to name and back. A table without a
    // name-to-code routine only has its names checked for null.
    for (int c = t.first; c <= t.last; ++c) {
      const char *n = t.name(c);
      ASSERT_NE(n, nullptr);
      // Gaps inside a range share the fall-back name, which cannot lead back to one code.
      if (std::strcmp(n, t.fallback) == 0) continue;  // unnamed code
      if (t.code) {
        EXPECT_EQ(t.code(n), c) << n;
      }
    }
    // The value types start at 0, so -1 is already outside; the other tables name -1 and are
    // probed at -2.
    EXPECT_STREQ(t.name(t.first - 1), t.fallback);
    EXPECT_STREQ(t.name(t.last + 1), t.fallback);
    EXPECT_STREQ(t.name(-1000), t.fallback);
    EXPECT_STREQ(t.name(1000), t.fallback);
    if (t.code) {
      EXPECT_EQ(t.code("no such name"), t.bad_code);
      EXPECT_EQ(t.code(""), t.bad_code);
    }
  }
  // Every file-format code except the form-string-only ones is named.
  for (int c : {5, 7, 8, 9, 10, 11, 12, 13, 14, 15}) EXPECT_STREQ(PLIV_Dset_Format_Name(c), "Cowabonga-gimlauron");
  // In these tables -1 has a name of its own and is not a fall-back case.
  EXPECT_STREQ(PLIV_Col_Type_Name(-1), "Error_Col_Type");
  EXPECT_STREQ(PLIV_ObjectTypeCode2ObjectTypeName(-1), "NOT_SET_type");
  EXPECT_STREQ(PLIV_ObjectTypeCode2ObjectTypeName(20), "ANY_DSET");
  EXPECT_STREQ(PLIV_ObjectTypeCode2ObjectTypeName(30), "Number_Of_DO_Types");
  (void)object_type_code;
}

// Each row gives a name, its value type and its generic column type. A match anywhere in the name
// counts, and "int" must win over the others: "short int" and "floatint" both give 2. Case
// matters, so "Int" and "FLOAT" are unknown, and "string" has no code here although a text value
// type exists.
TEST(DatasetCodes, ValueTypeNamesAreSubstringTests) {
  const struct {
    const char *name;
    int var, col;
  } cases[] = {
      {"short int", 2, 1}, {"unsigned int", 2, 1}, {"uint8", 2, 1},  {"floatint", 2, 1}, {"Int", -1, -1},
      {"FLOAT", -1, -1},   {"", -1, -1},           {"bytes", 0, 16}, {"doubles", 4, 23}, {"complex64", 5, 24},
      {"short", 1, 22},    {"string", -1, -1},     {"float", 3, 6},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(PLIV_CTypeName2VarType(c.name), c.var) << c.name;
    EXPECT_EQ(PLIV_VarType2ColType(c.name), c.col) << c.name;
  }
  EXPECT_EQ(PLIV_CTypeName2VarType(nullptr), -1);
  EXPECT_EQ(PLIV_VarType2ColType(nullptr), -1);
  // Code 5 is the complex type; 8 is no value type, so its size is -1.
  EXPECT_EQ(PLIV_SizeOf(5), 8);
  EXPECT_EQ(PLIV_SizeOf(8), -1);
  EXPECT_STREQ(PLIV_VarType2CTypeName(8), "dunno");
}

// Unlike the value type names above, column type names must match whole: a change of case or a
// trailing blank gives -1.
TEST(DatasetCodes, ColumnTypeNamesAreExactAndCastToTheirStorage) {
  EXPECT_EQ(PLIV_Col_Type("Generic_Float"), 6);
  EXPECT_EQ(PLIV_Col_Type("generic_float"), -1);
  EXPECT_EQ(PLIV_Col_Type("Generic_Float "), -1);
  // Here 0 is a proper code with a name; a failed lookup is told by -1.
  EXPECT_EQ(PLIV_Col_Type("Col_Type_Undefined"), 0);
  // The capture must start before the call and be read back before another one begins, as gtest
  // allows one stderr capture at a time.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Col_Type(nullptr), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL Name"), std::string::npos);

  // Neither the undefined type 0 nor 36, one past the last column type, has a storage type.
  EXPECT_EQ(PLIV_ColType2TypeCast(0), -1);
  EXPECT_EQ(PLIV_ColType2TypeCast(36), -1);
  EXPECT_EQ(PLIV_ColType2TypeCast(Node_String_Label), PLIV_string);
  EXPECT_EQ(PLIV_ColType2TypeCast(Rb_col), PLIV_byte);
  EXPECT_EQ(PLIV_ColType2TypeCast(Generic_Double), PLIV_double);
  // The generic column type of every value type casts back to it.
  for (int vt = 0; vt <= 5; ++vt)
    EXPECT_EQ(PLIV_ColType2TypeCast(PLIV_VarType2ColType(PLIV_VarType2CTypeName(vt))), vt);
}

// An older single-element dataset: columns int, short, double.
struct OldElement : testing::Test {
  NI_element *nel = nullptr;
  void SetUp() override {
    // Four rows, with column 0 int, column 1 short and column 2 double; the tests below rely on
    // these positions.
    nel = NI_new_data_element("ORNU_DSET", 4);
    NI_add_column(nel, NI_INT, nullptr);
    NI_add_column(nel, NI_SHORT, nullptr);
    NI_add_column(nel, NI_DOUBLE, nullptr);
  }
  // gtest calls this after a failed assertion too, so the element is released either way.
  void TearDown() override { NI_free_element(nel); }
};

// The attribute wins over the storage: column 2 holds doubles but reads as Node_Index once marked
// so. Columns 0 and 1 carry no attribute and fall back to the type of their data.
TEST_F(OldElement, ColumnTypeComesFromTheAttributeElseTheStorage) {
  NI_set_attribute(nel, "TypeCol_2", "Node_Index");
  EXPECT_EQ(PLIV_TypeOfColNumb(nel, 2), Node_Index);
  EXPECT_EQ(PLIV_TypeOfColNumb(nel, 0), Generic_Int);
  EXPECT_EQ(PLIV_TypeOfColNumb(nel, 1), Generic_Short);
  // An unknown name in the attribute gives -1 and does not fall back to the storage, which gave
  // Generic_Int for the same column just before.
  NI_set_attribute(nel, "TypeCol_0", "bogus");
  EXPECT_EQ(PLIV_TypeOfColNumb(nel, 0), -1);
}

// With three columns, 3 and -1 lie just outside on both sides. Column 2 is a valid index but fails
// as well: without an attribute, double storage has no fall-back type, unlike int and short.
TEST_F(OldElement, BadInputReportsAndFails) {
  const struct {
    NI_element *e;
    int col;
    const char *msg;
  } cases[] = {{nullptr, 0, "NULL NI element"},
               {nel, 3, "Bad index"},
               {nel, -1, "Bad index"},
               {nel, 2, "ORNU column type not supported at the moment.\n\n"}};
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_TypeOfColNumb(c.e, c.col), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    // Matches the head only up to the parenthesis, so the file name and line number may change
    // freely.
    EXPECT_NE(err.find("Error PLIV_TypeOfColNumb ("), std::string::npos) << err;
    EXPECT_NE(err.find(c.msg), std::string::npos) << err;
  }
}

}  // namespace

// The value summary shows the first half and the last half of the values it
// may show, with "..., " between them when some are left out.
TEST(DatasetCodes, ValueSummaryShowsHeadAndTail) {
  const int ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const float three[3] = {1, 2, 3};
  const unsigned char b[1] = {200};
  const short sh[1] = {-1};
  // The fields are the values, their type, how many there are (n), how many may be shown (m), an
  // optional title and the expected text.
  const struct {
    const void *vals;
    int tp, n, m;
    const char *title;
    const char *want;
  } cases[] = {
      {ten, PLIV_int, 10, 4, nullptr, "0, 1, ..., 8, 9"},
      {ten, PLIV_int, 10, 5, nullptr, "0, 1, ..., 7, 8, 9"},
      {ten, PLIV_int, 10, 1, nullptr, "..., 9"},
      {ten, PLIV_int, 10, -1, nullptr, "0, 1, 2, 3, 4, 5, 6, 7, 8, 9"},
      {three, PLIV_float, 3, 5, nullptr, "1.000000, 2.000000, 3.000000"},
      {b, PLIV_byte, 1, 5, nullptr, "200"},
      {sh, PLIV_short, 1, 5, nullptr, "-1"},
      {ten, 6, 10, 5, "t: ", "t: Column type not supported."},
      {ten, 6, 0, 5, nullptr, "Empty vector."},
      {nullptr, PLIV_int, 3, 5, nullptr, "NULL vector."},
  };
  // The head gets m / 2 values and the tail the rest: m = 5 shows two and three, m = 1 none and
  // one, and -1 shows all. With type 6 and n = 0 the text is "Empty vector.", so the count is
  // judged before the type.
  for (const auto &c : cases) {
    char *s = PLIV_ShowMeSome(c.vals, c.tp, c.n, c.m, c.title);
    ASSERT_NE(s, nullptr) << c.want;
    EXPECT_STREQ(s, c.want);
    std::free(s);
  }
  // A negative count gives a null pointer, whereas null values give a text that says so.
  EXPECT_EQ(PLIV_ShowMeSome(ten, PLIV_int, -1, 5, nullptr), nullptr);
}
