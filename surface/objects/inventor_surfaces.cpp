#include "surface/objects/inventor_surfaces.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/log/arrays_2d.h"
#include "surface/mesh/word_tests.h"

namespace {

// Reads the next white-space separated word of any length; false at the end
// of the file.
bool next_word(FILE *f, std::string &w) {
  w.clear();
  int c;
  while ((c = getc(f)) != EOF && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) {
  }
  if (c == EOF) return false;
  do {
    w += static_cast<char>(c);
  } while ((c = getc(f)) != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'));
  return true;
}

// True when either text contains the other.
bool words_match(const std::string &token, const char *word) {
  const size_t n = strlen(word);
  return token.size() >= n ? PLIV_iswordin(token.c_str(), word) == 1 : PLIV_iswordin(word, token.c_str()) == 1;
}

// The leading number of a word (0 when there is none): a decimal number, or
// an integer (saturated to the int range) for index lists.
double leading_number(const std::string &w, bool integers) {
  if (!integers) return strtod(w.c_str(), nullptr);
  const long long v = strtoll(w.c_str(), nullptr, 10);
  return static_cast<double>(v < -2147483647LL - 1 ? -2147483647LL - 1 : (v > 2147483647LL ? 2147483647LL : v));
}

void report(const char *origin, const std::string &message) { PLIV_error_message(origin, message.c_str(), 0); }

// How a scan of the file ended: values read, a start or end sequence
// missing (no values), or a failure that gives no array.
enum class Scan { Read, Missing, Failed };

// The values between the start words and the end word of the file, read as
// doubles; Missing or Failed after a message.  A missing file or a number written
// against the opening bracket fails the read (the message names the file)
// instead of ending the program, so the loader reports the failed surface.
Scan read_values(const char *fname, const char *origin, const char *const start[4], const char *end_word, bool integers,
                 std::vector<double> &values) {
  values.clear();
  if (!fname) {
    report(origin, "Could not open input file (null name)");
    return Scan::Failed;
  }
  FILE *f = fopen(fname, "r");
  if (!f) {
    report(origin, std::string("Could not open input file ") + fname);
    return Scan::Failed;
  }
  std::string w;
  int p = 0;
  while (p < 4 && next_word(f, w)) {
    if (!words_match(w, start[p])) {
      p = 0;
      continue;
    }
    if (p == 3 && w.size() > strlen(start[3])) {
      report(origin, "Must have a space character between first number and last character in start sequence ( " + w +
                         " ) in " + fname);
      fclose(f);
      return Scan::Failed;
    }
    ++p;
  }
  if (p < 4) {
    std::string words;
    for (int i = 0; i < 4; ++i) words += std::string(start[i]) + " \t";
    report(origin, std::string("Could not find specified starting sequence in ") + fname + ": " + words);
    fclose(f);
    return Scan::Missing;
  }
  bool ended = false;
  while (next_word(f, w)) {
    if (words_match(w, end_word)) {
      if (w.size() > strlen(end_word)) values.push_back(leading_number(w, integers));
      ended = true;
      break;
    }
    values.push_back(leading_number(w, integers));
  }
  fclose(f);
  if (!ended) {
    report(origin, std::string("Could not find specified ending sequence in ") + fname + ": " + end_word + " \t");
    values.clear();
    return Scan::Missing;
  }
  return Scan::Read;
}

}  // namespace

float *PLIV_IV_XYZextract(const char *IV_filename, int *N_NodeList, int IncludeIndex) {
  static const char *const start[4] = {"Coordinate3", "{", "point", "["};
  const char *origin = "PLIV_IV_XYZextract";
  if (N_NodeList) *N_NodeList = 0;
  std::vector<double> v;
  if (!N_NodeList || read_values(IV_filename, origin, start, "]", false, v) == Scan::Failed) return nullptr;
  if (v.size() % 3) report(origin, "number of points read is not multiple of 3 !");
  const size_t n = v.size() / 3;
  if (n > 0x7fffffff / 4) {
    report(origin, std::string("Too many points in ") + IV_filename);
    return nullptr;
  }
  const size_t per = IncludeIndex ? 4 : 3;
  auto *out = static_cast<float *>(calloc(n * per + 1, sizeof(float)));
  if (!out) PLIV_alloc_problem("PLIV_IV_XYZextract : Could not allocate");
  for (size_t i = 0; i < n; ++i) {
    float *o = out + per * i;
    if (IncludeIndex) *o++ = static_cast<float>(i);
    for (int k = 0; k < 3; ++k) o[k] = static_cast<float>(v[3 * i + k]);
  }
  *N_NodeList = static_cast<int>(n);
  return out;
}

int *PLIV_IV_FaceSetsextract(const char *IV_filename, int *N_FaceSetList) {
  static const char *const start[4] = {"IndexedFaceSet", "{", "coordIndex", "["};
  if (N_FaceSetList) *N_FaceSetList = 0;
  std::vector<double> v;
  if (!N_FaceSetList || read_values(IV_filename, "PLIV_IV_FaceSetsextract", start, "]", true, v) == Scan::Failed)
    return nullptr;
  if (v.size() % 4) report("IV_FaceSetextract", "number of points read is not multiple of 4 !");
  const size_t n = v.size() / 4;
  if (n > 0x7fffffff / 3) {
    report("IV_FaceSetextract", std::string("Too many triangles in ") + IV_filename);
    return nullptr;
  }
  auto *out = static_cast<int *>(calloc(3 * n + 1, sizeof(int)));
  if (!out) PLIV_alloc_problem("IV_FaceSetextract : Could not allocate");
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) out[3 * i + k] = static_cast<int>(v[4 * i + k]);
  *N_FaceSetList = static_cast<int>(n);
  return out;
}
