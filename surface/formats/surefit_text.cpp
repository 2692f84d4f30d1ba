/*
 * Loads a whole file into a string, cuts it into words, turns words into strict numbers and
 * searches a range for a keyword. Words are views into the text given, so that text must outlive
 * both the walker and its words.
 */
#include "surface/formats/surefit_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "surface/formats/mesh_file_reads.h"

bool PLIV_SF_is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool PLIV_SF_read_file(const char *name, std::string &text) {
  static const char FuncName[] = {"PLIV_SF_read_file"};
  return PLIV_read_mesh_file(FuncName, name, text);
}

bool PLIV_SF_Words::next(std::string_view &w) {
  while (pos_ < text_.size() && (PLIV_SF_is_blank(text_[pos_]) || text_[pos_] == '\0')) ++pos_;
  if (pos_ >= text_.size()) return false;
  const size_t start = pos_;
  while (pos_ < text_.size() && !PLIV_SF_is_blank(text_[pos_]) && text_[pos_] != '\0') ++pos_;
  w = text_.substr(start, pos_ - start);
  return true;
}

bool PLIV_SF_to_double(std::string_view w, double &v) {
  const std::string s(w);
  if (s.empty()) return false;
  errno = 0;
  char *end = nullptr;
  v = std::strtod(s.c_str(), &end);
  // "inf" and "nan" parse to their end without a range error, so isfinite is what refuses them.
  return end == s.c_str() + s.size() && errno != ERANGE && std::isfinite(v);
}

bool PLIV_SF_to_int(std::string_view w, int &v) {
  const std::string s(w);
  if (s.empty()) return false;
  errno = 0;
  char *end = nullptr;
  const long l = std::strtol(s.c_str(), &end, 10);
  // The end test refuses "3.5", and the INT_MIN and INT_MAX tests matter where long is wider than
  // int.
  if (end != s.c_str() + s.size() || errno == ERANGE || l < INT_MIN || l > INT_MAX) return false;
  v = static_cast<int>(l);
  return true;
}

size_t PLIV_SF_find_key(std::string_view text, size_t from, size_t to, std::string_view key, bool whole) {
  if (to > text.size()) to = text.size();
  if (key.empty() || from >= to) return std::string_view::npos;
  size_t k = 0;
  for (size_t i = from; i < to; ++i) {
    if (text[i] != key[k]) {
      k = 0;
      continue;
    }
    if (++k < key.size()) continue;
    // In "xab" the key "ab" completes at i = 2, so s = 1; as a whole word it is refused, since 'x'
    // precedes it.
    const size_t s = i + 1 - key.size();
    k = 0;
    if (!whole) return s;
    const bool before = s == from || PLIV_SF_is_blank(text[s - 1]);
    const bool after = i + 1 >= to || PLIV_SF_is_blank(text[i + 1]) || text[i + 1] == '\0';
    if (before && after) return s;
  }
  return std::string_view::npos;
}
