/*
 * Quotes single fields for a manifest line and splits such lines back into words. The splitter
 * passes each finished word through push_cut, which applies the width limits, and the
 * condition-line reader strips its prefix and reuses the same splitter for the labels.
 */
#include "analysis/series_manifest.h"

#include <cstring>

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

size_t width_of(const std::vector<size_t> &widths, size_t k) {
  if (widths.empty()) return std::string::npos;
  return k < widths.size() ? widths[k] : widths.back();
}

// Appends word, cut to the widths of its place; a cut word's rest becomes
// the next word (and is cut in turn).
void push_cut(std::string word, const std::vector<size_t> &widths, std::vector<std::string> &out) {
  for (;;) {
    // The width is looked up afresh for each piece, since out has grown: widths {3, 5} cut
    // "abcdefghij" into "abc", "defgh" and "ij". Width 0 means no limit; cutting by it would never
    // shorten the word.
    const size_t w = width_of(widths, out.size());
    if (w == 0 || word.size() <= w) {
      out.push_back(std::move(word));
      return;
    }
    out.push_back(word.substr(0, w));
    word.erase(0, w);
  }
}

}  // namespace

const char THD_manifest_condition_key[] = "condition_order:";

std::string THD_manifest_field(const std::string &text) {
  bool quote = text.empty() || text[0] == '"';
  for (char c : text)
    if (blank(c) || c == '#') quote = true;
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

bool THD_manifest_words(const char *p, const std::vector<size_t> &widths, std::vector<std::string> &words) {
  words.clear();
  while (*p) {
    while (blank(*p)) p++;
    if (*p == '\0' || *p == '#') break;
    std::string word;
    if (*p == '"') {
      for (p++; *p != '"'; p++) {
        // Stepping over the backslash here keeps an escaped quote from reaching the loop test,
        // which would end the word.
        if (*p == '\\' && p[1] != '\0' && p[1] != '\n') p++;
        if (*p == '\0' || *p == '\n') return false;
        word.push_back(*p);
      }
      p++;
    } else {
      while (*p && !blank(*p) && *p != '#') word.push_back(*p++);
    }
    // A quoted empty field arrives here as an empty word and still takes a place in the list.
    push_cut(std::move(word), widths, words);
  }
  return true;
}

int THD_manifest_condition_line(const char *p, std::vector<std::string> &labels) {
  labels.clear();
  while (blank(*p)) p++;
  if (*p != '#') return 0;
  p++;
  while (blank(*p)) p++;
  const size_t n = std::strlen(THD_manifest_condition_key);
  if (std::strncmp(p, THD_manifest_condition_key, n) != 0) return 0;
  return THD_manifest_words(p + n, {511}, labels) ? 1 : -1;
}
