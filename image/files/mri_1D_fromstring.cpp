/*
 * Converts between inline "1D:" text and float images. Both parsers split the text into tokens,
 * gather the values in one vector per column, starting a new one at each break token, and let
 * columns_to_image build the rectangular result. They differ in their handling of words, ranges
 * and messages. mri_1D_tostring goes the other way, writing each image row as one column of text.
 */
#include "image/files/mri_1D_fromstring.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mri_read_1D.h"
#include "image/image.h"
#include "runtime/messages.h"
#include "runtime/ni_lists.h"
#include "runtime/trace.h"

namespace {

bool is_column_break(const char *tok) { return std::strcmp(tok, "|") == 0 || std::strcmp(tok, "\\") == 0; }

// Columns of values into one float image (pads with `pad`).
MRI_IMAGE *columns_to_image(std::vector<std::vector<float>> &cols, float pad) {
  if (cols.size() == 1) {
    const int n = static_cast<int>(cols[0].size());
    if (n < 1) return nullptr;
    MRI_IMAGE *im = mri_new(n, 1, MRI_float);
    std::memcpy(mri_float_ptr(im), cols[0].data(), sizeof(float) * n);
    return im;
  }
  // The longest column sets nx: "1 2 3 | 4 5" with pad 0 becomes nx = 3, ny = 2 with the data 1 2
  // 3 4 5 0. A break at the end opens one more column, which is all padding.
  size_t nx = 0;
  for (const auto &c : cols) nx = std::max(nx, c.size());
  if (nx == 0) return nullptr;
  const int ny = static_cast<int>(cols.size());
  MRI_IMAGE *im = mri_new(static_cast<int>(nx), ny, MRI_float);
  float *far = mri_float_ptr(im);
  for (int y = 0; y < ny; ++y)
    for (size_t x = 0; x < nx; ++x) far[x + y * nx] = (x < cols[y].size()) ? cols[y][x] : pad;
  return im;
}

// Owns the token list, so the parsers can return from the middle of their loops without freeing it
// by hand. Token pointers are valid only while this object lives.
struct StrArray {
  NI_str_array *sar;
  explicit StrArray(NI_str_array *s) : sar(s) {}
  ~StrArray() { NI_delete_str_array(sar); }
  StrArray(const StrArray &) = delete;
  StrArray &operator=(const StrArray &) = delete;
};

// Counts a repeat form's values against the limit of one table; false
// (after the message) past it.
bool within_repeat_limit(long count, long &made) {
  // Comparing with what is left avoids overflow in made + count, as made never exceeds the limit.
  // Were the limit 1000 with 900 made, a count of 200 would be refused because 200 > 100.
  if (count > mri_1D_repeat_limit - made) {
    ERROR_message("1D: string: its repeat forms make more than %ld values (the limit)", mri_1D_repeat_limit);
    return false;
  }
  made += count;
  return true;
}

}  // namespace

MRI_IMAGE *mri_1D_fromstring(const char *str) {
  ENTRY("mri_1D_fromstring");
  StrArray sa(NI_decode_string_list(str, ","));
  if (sa.sar == nullptr) {
    ERROR_message("Can't decode 1D: string");
    RETURN(nullptr);
  }
  if (sa.sar->num < 1) {
    ERROR_message("1D: string is empty");
    RETURN(nullptr);
  }
  std::vector<std::vector<float>> cols(1);
  long made = 0;  // values made by the repeat forms
  for (int t = 0; t < sa.sar->num; ++t) {
    const char *tok = sa.sar->str[t];
    if (is_column_break(tok)) {
      cols.emplace_back();
      continue;
    }
    if (std::strpbrk(tok, "@xX*") != nullptr) {
      int count = 0;
      char c = 0;
      float v = 0.0f;
      if (std::sscanf(tok, "%d%c%f", &count, &c, &v) != 3 || count < 1) {
        ERROR_message("Illegal 1D: value '%s'", tok);
        RETURN(nullptr);
      }
      // The check comes before the insert, so a huge count is refused before memory is taken for
      // it.
      if (!within_repeat_limit(count, made)) RETURN(nullptr);
      cols.back().insert(cols.back().end(), static_cast<size_t>(count), v);
    } else if (std::strchr(tok, '%') != nullptr) {
      int count = 0;
      char c1 = 0, c2 = 0;
      float start = 0.0f, step = 0.0f;
      // "4%10%2" gives count 4, start 10 and step 2, hence 10, 12, 14, 16.
      if (std::sscanf(tok, "%d%c%f%c%f", &count, &c1, &start, &c2, &step) != 5 || count < 1) {
        ERROR_message("Illegal 1D: value '%s'", tok);
        RETURN(nullptr);
      }
      if (!within_repeat_limit(count, made)) RETURN(nullptr);
      // Each value is computed from j, so rounding errors do not add up along a long range.
      for (int j = 0; j < count; ++j) cols.back().push_back(static_cast<float>(j) * step + start);
    } else {
      float v = 0.0f;
      if (std::sscanf(tok, "%f", &v) != 1) {
        ERROR_message("Illegal 1D: value '%s'", tok);
        RETURN(nullptr);
      }
      cols.back().push_back(v);
    }
  }
  RETURN(columns_to_image(cols, 0.0f));
}

MRI_IMAGE *mri_read_ragged_fromstring(const char *str, float filler) {
  ENTRY("mri_read_ragged_fromstring");
  StrArray sa(NI_decode_string_list(str, ","));
  if (sa.sar == nullptr || sa.sar->num < 1) RETURN(nullptr);
  std::vector<std::vector<float>> cols(1);
  long made = 0;  // values made by the repeat form
  auto value_of = [filler](const char *s) -> float {
    // The letter test also catches "nan" and "inf", which become the filler and do not reach
    // strtod.
    if (s[0] == '*' || std::isalpha(static_cast<unsigned char>(s[0]))) return filler;
    return static_cast<float>(std::strtod(s, nullptr));
  };
  for (int t = 0; t < sa.sar->num; ++t) {
    const char *tok = sa.sar->str[t];
    if (is_column_break(tok)) {
      cols.emplace_back();
      continue;
    }
    // The leading digit is required so that a lone "*" or a word such as "max" is not mistaken for
    // a repeat form. "3@*" gives three fillers.
    if (std::isdigit(static_cast<unsigned char>(tok[0])) && std::strpbrk(tok, "@xX*") != nullptr) {
      int count = 0;
      char c = 0;
      // As long as the whole token, so the unbounded %s cannot write past its end.
      std::vector<char> vtext(std::strlen(tok) + 1, '\0');
      if (std::sscanf(tok, "%d%c%s", &count, &c, vtext.data()) != 3 || count < 1) RETURN(nullptr);
      if (!within_repeat_limit(count, made)) RETURN(nullptr);
      const float v = (vtext[0] == '*') ? filler : static_cast<float>(std::strtod(vtext.data(), nullptr));
      cols.back().insert(cols.back().end(), static_cast<size_t>(count), v);
    } else {
      cols.back().push_back(value_of(tok));
    }
  }
  RETURN(columns_to_image(cols, filler));
}

char *mri_1D_tostring(MRI_IMAGE *im) {
  ENTRY("mri_1D_tostring");
  if (im == nullptr || im->nz > 1) RETURN(nullptr);
  MRI_IMAGE *fim = (im->kind == MRI_float) ? im : mri_to_float(im);
  if (fim == nullptr) RETURN(nullptr);
  const float *far = mri_float_ptr(fim);
  std::string out = "1D:";
  char buf[64];
  for (int y = 0; y < fim->ny; ++y) {
    for (int x = 0; x < fim->nx; ++x) {
      // %g keeps six significant digits, so 0.1234567 is written as 0.123457 and reading the text
      // back may not restore the exact value.
      std::snprintf(buf, sizeof buf, " %g", static_cast<double>(far[x + static_cast<size_t>(y) * fim->nx]));
      out += buf;
    }
    // Only between rows, as a bar after the last would be read back as an extra column.
    if (y < fim->ny - 1) out += " |";
  }
  // fim is a separate image only when a conversion was needed; otherwise it is the caller's and
  // must stay.
  if (fim != im) mri_free(fim);
  char *res = static_cast<char *>(std::malloc(out.size() + 1));
  if (res != nullptr) std::memcpy(res, out.c_str(), out.size() + 1);
  RETURN(res);
}
