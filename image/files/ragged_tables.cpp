/*
 * Reads text tables whose lines differ in length into rectangular images, with x along a line and
 * y counting the lines. Each file reader gathers the rows first, takes the longest as the width,
 * checks the total against MRI_MAX_NVOX and puts the caller's fill value where a row is short.
 * Float lines are parsed as they are read, while complex and vector tables are kept as words and
 * parsed once the size is known. The line reader and the fill setting keep state between calls, so
 * they are reset around the reading loops.
 */
#include "image/files/ragged_tables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/files/mri_1D_fromstring.h"
#include "image/files/mri_read_1D.h"
#include "image/floatvec.h"
#include "runtime/messages.h"
#include "runtime/ni_lists.h"
#include "runtime/trace.h"

namespace {

constexpr int kLineSize = 5048576;
// The most values counted in one word when the vector length is taken from the table.
constexpr int kMaxWordValues = 9999;

// Reads every logical line of fp into words (split at '~' and blanks);
// lines without a word are skipped.
std::vector<std::vector<std::string>> read_word_rows(FILE *fp) {
  std::vector<std::vector<std::string>> rows;
  std::unique_ptr<char[]> buf(new char[kLineSize]);  // filled by the line reader
  // The call with null arguments resets the line reader before this file; the one after the loop
  // does so for the next user.
  mri_1D_read_line(nullptr, 0, nullptr);
  char *line;
  while ((line = mri_1D_read_line(buf.get(), kLineSize, fp)) != nullptr) {
    NI_str_array *sar = NI_decode_string_list(line, "~");
    if (sar == nullptr) continue;
    if (sar->num > 0) {
      std::vector<std::string> words;
      // The words are copied, so the array can be freed in each round. A null entry becomes an
      // empty word, which keeps later words in their columns.
      for (int i = 0; i < sar->num; ++i) words.emplace_back(sar->str[i] ? sar->str[i] : "");
      rows.push_back(std::move(words));
    }
    NI_delete_str_array(sar);
  }
  mri_1D_read_line(nullptr, 0, nullptr);
  return rows;
}

// Gives 0 when there are no rows, which the callers treat as no table.
size_t longest(const std::vector<std::vector<std::string>> &rows) {
  size_t L = 0;
  for (const auto &r : rows) L = std::max(L, r.size());
  return L;
}

// One complex word: a float, one character, a float.
complex parse_complex_word(const char *w, float fill) {
  // Both parts start as the fill value: "3;4" gives 3 and 4, "3" gives 3 and the fill value, and
  // an unreadable word gives the fill value twice.
  complex z{fill, fill};
  char *end = nullptr;
  const float re = std::strtof(w, &end);
  if (end == w) return z;
  z.r = re;
  if (*end == '\0') return z;
  const char *p = end + 1;
  const float im = std::strtof(p, &end);
  if (end != p) z.i = im;
  return z;
}

}  // namespace

int mri_1D_parse_vector_word(const char *word, int n, float *out, float fill) {
  // Filled before parsing, so a word with fewer than n values leaves the fill value in the rest.
  if (out != nullptr && n > 0)
    for (int i = 0; i < n; ++i) out[i] = fill;
  if (word == nullptr || word[0] == '\0') return 0;
  // A star stands for fill values and only the count matters: "*" counts as one and "**5" as five,
  // cut to n, so 3 when n is 3.
  if (word[0] == '*') {
    if (word[1] == '*' && std::isdigit(static_cast<unsigned char>(word[2]))) {
      const double c = std::strtod(word + 2, nullptr);
      if (!(c > 0)) return 0;
      return (c >= n) ? n : static_cast<int>(c);
    }
    return (n >= 1) ? 1 : 0;
  }
  const char *p = word;
  int count = 0;
  while (true) {
    // Tested before each store, so out never receives more than n values.
    if (count >= n) return n;
    char *end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p) return count;
    if (out != nullptr) out[count] = v;
    ++count;
    if (*end == '\0') return count;
    // Exactly one character is skipped as the separator, whatever it is. "1,2,3" gives 3, and
    // "1,2," ends after two.
    p = end + 1;
    if (*p == '\0') return count;
  }
}

MRI_IMAGE *mri_read_ascii_ragged(const char *path, float fill) {
  ENTRY("mri_read_ascii_ragged");
  if (path == nullptr || path[0] == '\0') RETURN(nullptr);
  if (std::strncmp(path, "1D:", 3) == 0) RETURN(mri_read_ragged_fromstring(path + 3, fill));
  // Opened as the other table readers open a file: a pipe is read within the byte limit, never for ever.
  FILE *fp = mri_1D_open_for_reading(path);
  if (fp == nullptr) {
    ERROR_message("mri_read_ascii_ragged: couldn't open file %s", path);
    RETURN(nullptr);
  }
  std::unique_ptr<char[]> buf(new char[kLineSize]);  // filled by the line reader
  // The fill value is a setting of the parser that outlives this call, so it is put back to 0
  // after the loop.
  mri_1D_set_fill_value(fill);
  mri_1D_read_line(nullptr, 0, nullptr);
  std::vector<std::vector<float>> rows;
  size_t L = 0;
  char *line;
  while ((line = mri_1D_read_line(buf.get(), kLineSize, fp)) != nullptr) {
    floatvec *fv = mri_1D_parse_floats(line);
    // A line that cannot be parsed ends the table, as does an empty result below; the rows
    // gathered so far are kept.
    if (fv == nullptr) break;
    std::vector<float> r;
    if (fv->values != nullptr) r.assign(fv->values, fv->values + fv->n);
    free_floatvec(fv);
    if (r.empty()) break;
    L = std::max(L, r.size());
    rows.push_back(std::move(r));
  }
  std::fclose(fp);
  mri_1D_read_line(nullptr, 0, nullptr);
  mri_1D_set_fill_value(0.0f);
  if (rows.empty() || L == 0) RETURN(nullptr);
  // Compared in 64 bits before the sizes are narrowed to int for mri_new.
  if (static_cast<long long>(L) * static_cast<long long>(rows.size()) > MRI_MAX_NVOX) {
    ERROR_message("mri_read_ascii_ragged: table %s is too large", path);
    RETURN(nullptr);
  }
  MRI_IMAGE *im = mri_new(static_cast<int>(L), static_cast<int>(rows.size()), MRI_float);
  float *out = mri_float_ptr(im);
  for (size_t j = 0; j < rows.size(); ++j) {
    float *row = out + j * L;
    // The whole row is filled and its front then overwritten: with L = 4 and two values, the last
    // two places hold the fill value.
    std::fill(row, row + L, fill);
    std::copy(rows[j].begin(), rows[j].end(), row);
  }
  mri_add_name(path, im);
  RETURN(im);
}

MRI_IMAGE *mri_read_ascii_ragged_complex(const char *path, float fill) {
  ENTRY("mri_read_ascii_ragged_complex");
  if (path == nullptr || path[0] == '\0') RETURN(nullptr);
  FILE *fp = mri_1D_open_for_reading(path);
  if (fp == nullptr) {
    ERROR_message("mri_read_ascii_ragged_complex: couldn't open file %s", path);
    RETURN(nullptr);
  }
  const auto rows = read_word_rows(fp);
  std::fclose(fp);
  const size_t L = longest(rows);
  if (rows.empty() || L == 0) RETURN(nullptr);
  if (static_cast<long long>(L) * static_cast<long long>(rows.size()) > MRI_MAX_NVOX) {
    ERROR_message("mri_read_ascii_ragged_complex: table %s is too large", path);
    RETURN(nullptr);
  }
  MRI_IMAGE *im = mri_new(static_cast<int>(L), static_cast<int>(rows.size()), MRI_complex);
  complex *out = mri_complex_ptr(im);
  // Each place is set once, either from its word or, beyond the end of a row, with the fill value
  // in both parts.
  for (size_t j = 0; j < rows.size(); ++j)
    for (size_t k = 0; k < L; ++k)
      out[j * L + k] = (k < rows[j].size()) ? parse_complex_word(rows[j][k].c_str(), fill) : complex{fill, fill};
  mri_add_name(path, im);
  RETURN(im);
}

MRI_IMAGE *mri_read_ascii_ragged_fvect(const char *path, float fill, int vdim) {
  ENTRY("mri_read_ascii_ragged_fvect");
  if (path == nullptr || path[0] == '\0') RETURN(nullptr);
  if (std::strncmp(path, "1D:", 3) == 0) {
    MRI_IMAGE *im = mri_read_ragged_fromstring(path + 3, fill);
    if (im != nullptr && im->kind == MRI_float) {
      // Vectors of length 1 are laid out like plain floats, so relabelling is enough. The vdim
      // argument plays no part on this path.
      im->kind = MRI_fvect;
      im->vdim = 1;
    }
    RETURN(im);
  }
  FILE *fp = mri_1D_open_for_reading(path);
  if (fp == nullptr) {
    ERROR_message("mri_read_ascii_ragged_fvect: couldn't open file %s", path);
    RETURN(nullptr);
  }
  const auto rows = read_word_rows(fp);
  std::fclose(fp);
  const size_t L = longest(rows);
  int D = vdim;
  // Without a given length, the longest word decides: "1,2" and "1,2,3" give D = 3. A null output
  // makes the parser count without storing.
  if (D <= 0) {
    D = 0;
    for (const auto &r : rows)
      for (const std::string &w : r)
        D = std::max(D, mri_1D_parse_vector_word(w.c_str(), kMaxWordValues, nullptr, fill));
  }
  if (rows.empty() || L == 0 || D <= 0) RETURN(nullptr);
  // D is part of the product because the limit is applied to single floats, not to vectors.
  if (static_cast<long long>(L) * static_cast<long long>(rows.size()) * D > MRI_MAX_NVOX) {
    ERROR_message("mri_read_ascii_ragged_fvect: table %s is too large (%zu x %zu vectors of %d)", path, L, rows.size(),
                  D);
    RETURN(nullptr);
  }
  MRI_IMAGE *im = mri_new_fvect_3D(static_cast<int>(L), static_cast<int>(rows.size()), 1, D);
  float *out = mri_fvect_ptr(im);
  // Needed for short rows, whose missing words the loop below never visits.
  std::fill(out, out + static_cast<size_t>(L) * rows.size() * D, fill);
  // Word k of row j starts at float (j * L + k) * D: with L = 4 and D = 3, word 1 of row 2 starts
  // at 27. Values beyond D in a word are dropped.
  for (size_t j = 0; j < rows.size(); ++j)
    for (size_t k = 0; k < rows[j].size(); ++k)
      mri_1D_parse_vector_word(rows[j][k].c_str(), D, out + (j * L + k) * D, fill);
  mri_add_name(path, im);
  RETURN(im);
}
