#include "surface/mesh/stdin_answers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/log/plain_report.h"

namespace {

char fold(char c, int case_sensitive) {
  if (!case_sensitive && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr int kMaxLine = 999;

}  // namespace

int PLIV_ReadCharStream(FILE *in, char def, int case_sensitive, const char *allowed) {
  for (;;) {
    int c = std::fgetc(in);
    if (c == EOF) return fold(def, case_sensitive);  // input has ended: the default, not an endless prompt
    if (c != '\n') {
      int d;
      while ((d = std::fgetc(in)) != EOF && d != '\n') {
      }
    }
    char cand = is_space(c) ? def : static_cast<char>(c);
    cand = fold(cand, case_sensitive);
    if (allowed == nullptr || cand == '\0' || std::strchr(allowed, cand) != nullptr) return cand;
    std::fputs("\abad input, try again: ", stdout);
    std::fflush(stdout);
  }
}

int PLIV_ReadCharStdin(char def, int case_sensitive, const char *allowed) {
  return PLIV_ReadCharStream(stdin, def, case_sensitive, allowed);
}

int PLIV_ReadNumStream(FILE *in, float *fv, int nv) {
  static const char FuncName[] = "PLIV_ReadNumStdin";  // the stream form is the body of the stdin reader
  std::string line;
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') {
    if (line.size() >= static_cast<size_t>(kMaxLine)) {
      PLR_Err("No more than %d characters are allowed on stdin.\n", kMaxLine);
      // The rest of the line is read and dropped: flushing an input stream is
      // undefined, and this is what clears the answer on any stream.
      while ((c = std::fgetc(in)) != EOF && c != '\n') {
      }
      return -1;
    }
    line += (c == '\t' || c == ',') ? ' ' : static_cast<char>(c);
  }
  if (c == EOF) {
    PLR_Err("No more than %d characters are allowed on stdin.\n", kMaxLine);
    return -1;
  }
  if (line.empty() || nv <= 0) return 0;
  int k = 0;
  const char *p = line.c_str();
  while (k < nv) {
    char *end = nullptr;
    const double v = std::strtod(p, &end);
    fv[k] = static_cast<float>(end == p ? 0.0 : v);
    if (end == p) break;
    ++k;
    p = end;
  }
  if (k < nv) PLR_Warn("Expected to read %d elements, read only %d.\n", nv, k);
  return k;
}

int PLIV_ReadNumStdin(float *fv, int nv) {
  std::fflush(stdin);
  return PLIV_ReadNumStream(stdin, fv, nv);
}
