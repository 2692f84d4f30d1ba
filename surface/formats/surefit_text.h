// Text scanning shared by the SureFit readers: the whole file in memory,
// its white-space separated words, strict numbers and the keyword search
// of the topology header.
#pragma once

#include <string>
#include <string_view>

// Space, tab, line feed, vertical tab, form feed, carriage return.
bool PLIV_SF_is_blank(char c);

// The whole file; false when it cannot be read.
bool PLIV_SF_read_file(const char *name, std::string &text);

// Walks the white-space separated words of a text.
class PLIV_SF_Words {
 public:
  explicit PLIV_SF_Words(std::string_view text) : text_(text) {}
  bool next(std::string_view &w);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A whole word as a finite decimal number / as a base-10 int.
bool PLIV_SF_to_double(std::string_view w, double &v);
bool PLIV_SF_to_int(std::string_view w, int &v);

// Position of key in text[from, to) as a whole word (preceded by `from` or
// a blank, followed by a blank, a zero byte or `to`); npos when absent.
// With whole false the key is a plain substring.  After a mismatch the
// match starts again at the next character, the mismatching one not being
// tried as a first character.
size_t PLIV_SF_find_key(std::string_view text, size_t from, size_t to, std::string_view key, bool whole);
