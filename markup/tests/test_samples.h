// Sample elements with a column of every row type, and their comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "markup/zarl.h"

namespace markup_test {

// One element holding a column of every built-in type (except String in
// the packed forms' own check) plus a user type with a variable array.
inline NI_element *sample_element(int nrow, bool with_string) {
  NI_element *nel = NI_new_data_element("sample", nrow);
  // These buffers die when the function returns, so the element depends on NI_add_column copying
  // the rows.
  std::vector<unsigned char> b(nrow);
  std::vector<short> s(nrow);
  std::vector<int> iv(nrow);
  std::vector<float> f(nrow), cx(2 * nrow);
  std::vector<double> d(nrow);
  std::vector<unsigned char> rgb(3 * nrow), rgba(4 * nrow);
  for (int r = 0; r < nrow; r++) {
    // Wraps past 255: row 7 gives 259, stored as 3.
    b[r] = (unsigned char)(r * 37);
    s[r] = (short)(r * 1000 - 30000);
    iv[r] = r * 100003 - 7;
    f[r] = r * 0.25f - 3.0f;
    // One third has no finite binary or decimal form, which makes this column sensitive to digits
    // lost in text.
    d[r] = r * 1.0e-3 + 1.0 / 3.0;
    cx[2 * r] = (float)r;
    cx[2 * r + 1] = -0.5f * r;
    for (int k = 0; k < 3; k++) rgb[3 * r + k] = (unsigned char)(r + 50 * k);
    for (int k = 0; k < 4; k++) rgba[4 * r + k] = (unsigned char)(r * 3 + 60 * k);
  }
  NI_add_column(nel, NI_BYTE, b.data());
  NI_add_column(nel, NI_SHORT, s.data());
  NI_add_column(nel, NI_INT, iv.data());
  NI_add_column(nel, NI_FLOAT, f.data());
  NI_add_column(nel, NI_DOUBLE, d.data());
  NI_add_column(nel, NI_COMPLEX, cx.data());
  NI_add_column(nel, NI_RGB, rgb.data());
  NI_add_column(nel, NI_RGBA, rgba.data());
  // int,int,float[#2]: the tract-style record with a variable array
  int code = NI_rowtype_define("io_tract", "int,int,float[#2]");
  // Field order and types must match the definition string, since rows are read through this
  // layout; #2 takes the array length from the second field, n.
  struct Tr {
    int id, n;
    float *pts;
  };
  std::vector<Tr> tr(nrow);
  std::vector<std::vector<float>> pts(nrow);
  for (int r = 0; r < nrow; r++) {
    // Lengths cycle through 0 to 3, so empty arrays occur too. Row 7 has n = 3 and holds 7, 7.5,
    // 8.
    int n = r % 4;
    for (int k = 0; k < n; k++) pts[r].push_back(r + k * 0.5f);
    tr[r] = {r, n, n ? pts[r].data() : nullptr};
  }
  NI_add_column(nel, code, tr.data());
  int code2 = NI_rowtype_define("io_pad", "byte,double,short");
  // Alignment puts padding between a and x and after c, so a row is larger than the sum of its
  // fields.
  struct Pad {
    unsigned char a;
    double x;
    short c;
  };
  std::vector<Pad> pad(nrow);
  for (int r = 0; r < nrow; r++) pad[r] = {(unsigned char)r, r * 2.5, (short)-r};
  NI_add_column(nel, code2, pad.data());
  if (with_string) {
    std::vector<std::string> txt(nrow);
    std::vector<const char *> tp(nrow);
    for (int r = 0; r < nrow; r++) {
      // The markup characters, both quotes and the newline must survive being written and read
      // back.
      txt[r] = "row " + std::to_string(r) + " <&\"'>\n";
      // Row 2 is a null string, so a sample needs at least three rows to include that case.
      tp[r] = (r == 2) ? nullptr : txt[r].c_str();
    }
    NI_add_column(nel, NI_STRING, tp.data());
  }
  NI_set_column_label(nel, 0, "bytes");
  NI_set_attribute(nel, "note", "a \"quoted\" & <odd> value");
  NI_set_attribute(nel, "bare", nullptr);
  return nel;
}

// Compares the column data of two elements value by value.
inline void expect_same_data(const NI_element *a, const NI_element *b) {
  // These checks come first because the loops index both elements by a's counts. A failed ASSERT
  // leaves only this helper, and the calling test carries on.
  ASSERT_EQ(a->vec_num, b->vec_num);
  ASSERT_EQ(a->vec_len, b->vec_len);
  ASSERT_EQ(b->vec_filled, a->vec_len);
  for (int c = 0; c < a->vec_num; c++) {
    ASSERT_EQ(a->vec_type[c], b->vec_type[c]) << "column " << c;
    for (int r = 0; r < a->vec_len; r++) {
      // Comparing text rather than raw bytes keeps padding and array addresses in the user types
      // out of the result.
      char *ta = NI_value_to_text(a, r, c), *tb = NI_value_to_text(b, r, c);
      // EXPECT rather than ASSERT, so both texts are freed after a mismatch; two null texts count
      // as equal.
      EXPECT_STREQ(ta, tb) << "column " << c << " row " << r;
      free(ta);
      free(tb);
    }
  }
}

}  // namespace markup_test
