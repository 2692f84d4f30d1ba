/*
 * Compares, searches, edits and pads C strings, working on std::string copies where characters
 * have to change. The word tests and the word replacement first pass their pointers through
 * null_code and return its negative answers unchanged. The functions that return a text hand out a
 * copy made by PLIV_copy_string, so the result outlives their local strings.
 */
#include "surface/log/word_tests.h"

#include <cstring>
#include <string>

#include "runtime/parsed_names.h"
#include "surface/log/plain_report.h"

namespace {

// Each character maps to one character and the locale plays no part, so lengths and positions are
// the same in the original and the folded text.
std::string folded(const char *s) {
  std::string out(s);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int null_code(const char *a, const char *b) {
  if (a == nullptr && b == nullptr) return -2;
  if (a == nullptr || b == nullptr) return -1;
  return 1;
}

}  // namespace

// A true substring test: a partial match that breaks does not hide an occurrence starting inside it (aab holds ab).
int PLIV_iswordin(const char *text, const char *word) {
  const int n = null_code(text, word);
  if (n < 0) return n;
  return std::strstr(text, word) != nullptr ? 1 : 0;
}

int PLIV_iswordin_ci(const char *text, const char *word) {
  const int n = null_code(text, word);
  if (n < 0) return n;
  return folded(text).find(folded(word)) != std::string::npos ? 1 : 0;
}

int PLIV_iswordsame(const char *a, const char *b) {
  const int n = null_code(a, b);
  if (n < 0) return n;
  return std::strcmp(a, b) == 0 ? 1 : 0;
}

int PLIV_iswordsame_ci(const char *a, const char *b) {
  const int n = PLIV_iswordin_ci(a, b);
  // Found at equal lengths means equal: Abc and aBC both have 3 characters and give 1, while bc is
  // found in abcd but 4 against 2 gives 0.
  if (n != 1) return n;
  return std::strlen(a) == std::strlen(b) ? 1 : 0;
}

int PLIV_wordswap_ci(const char *text, const char *word, const char *replacement, char *out, size_t out_size) {
  static const char FuncName[] = "PLIV_wordswap_ci";
  const int n = null_code(text, word);
  if (n < 0) return n;
  const std::string t = folded(text), w = folded(word);
  const size_t p = t.find(w);
  if (p == std::string::npos) return 0;
  // With hemi replaced by ROI in "Left Hemi", p is 5 and the result is "left roi", in lower case
  // throughout.
  const std::string result =
      t.substr(0, p) + (replacement ? folded(replacement) : std::string()) + t.substr(p + w.size());
  // The caller's room is given, so a long replacement is refused instead of written past the buffer.
  if (out == nullptr || result.size() + 1 > out_size) {
    PLR_Err("Output buffer of %zu bytes too small, %zu needed", out_size, result.size() + 1);
    return -3;
  }
  std::memcpy(out, result.c_str(), result.size() + 1);
  return 1;
}

char *PLIV_StringDiff(const char *s1, const char *s2) {
  if (s1 == nullptr && s2 == nullptr) return nullptr;
  if (s1 == nullptr) return PLIV_copy_string(s2);
  if (s2 == nullptr) return PLIV_copy_string(s1);
  const size_t n1 = std::strlen(s1), n2 = std::strlen(s2);
  const char *L = n1 >= n2 ? s1 : s2, *S = n1 >= n2 ? s2 : s1;
  const size_t nl = n1 >= n2 ? n1 : n2, ns = n1 >= n2 ? n2 : n1;
  std::string out;
  // For lh.pial and rh.pial only the first place differs, giving l; at equal lengths the tail adds
  // nothing.
  for (size_t i = 0; i < ns; ++i)
    if (L[i] != S[i]) out += L[i];
  out.append(L + ns, nl - ns);
  return PLIV_copy_string(out.c_str());
}

char *PLIV_StringMatch(const char *s1, const char *s2, int stop, char fill) {
  if (s1 == nullptr || s2 == nullptr) return nullptr;
  const size_t n1 = std::strlen(s1), n2 = std::strlen(s2);
  const char *L = n1 >= n2 ? s1 : s2, *S = n1 >= n2 ? s2 : s1;
  const size_t nl = n1 >= n2 ? n1 : n2, ns = n1 >= n2 ? n2 : n1;
  std::string out;
  for (size_t i = 0; i < ns; ++i) {
    if (L[i] == S[i]) {
      out += L[i];
    } else if (stop) {
      // Returns before the tail is filled, so a stopped match is just the common beginning.
      return PLIV_copy_string(out.c_str());
    } else if (fill != '\0') {
      out += fill;
    }
  }
  // abcd against axc with fill '-' gives a-c from the loop and one more '-' for the tail: a-c-.
  if (fill != '\0') out.append(nl - ns, fill);
  return PLIV_copy_string(out.c_str());
}

char *PLIV_pad_str(const char *str, char pad, int width, int side) {
  static const char FuncName[] = "PLIV_pad_str";
  if (str == nullptr) {  // reported and refused: a library does not stop the program
    PLR_Err("NULL string to pad");
    return nullptr;
  }
  if (side != 0 && side != 1) {
    PLR_Err("Wrong opt parameter, only (0,1) allowed\n");
    return nullptr;
  }
  // Signed, because a text longer than the width gives a negative n, which must mean no fillers;
  // ab to width 6 gives 4.
  const long n = static_cast<long>(width) - static_cast<long>(std::strlen(str));
  const std::string fillers(n > 0 ? static_cast<size_t>(n) : 0, pad);
  const std::string out = side == 1 ? std::string(str) + fillers : fillers + str;
  return PLIV_copy_string(out.c_str());
}
