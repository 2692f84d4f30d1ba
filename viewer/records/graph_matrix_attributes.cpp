#include "viewer/records/graph_matrix_attributes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "surface/log/printed_reports.h"

int PLIV_GMatrix_ReadInts(const NI_group *ngr, const char *name, int *out, int n, const char *FuncName) {
  const char *s = ngr ? NI_get_attribute(ngr, name) : nullptr;
  if (s == nullptr) return -1;
  int got = 0;
  while (got < n) {
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (end == s) break;
    // A number beyond the int range is no size: stop reading there.
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) break;
    out[got++] = static_cast<int>(v);
    s = end;
  }
  if (got < n) PLIV_S_Warn("Fewer values in field\nProceeding...");
  return got;
}

bool PLIV_GMatrix_ReadAffine(const NI_group *ngr, const char *name, double A[12]) {
  const char *s = ngr ? NI_get_attribute(ngr, name) : nullptr;
  for (int k = 0; k < 12; ++k) A[k] = 0;
  if (s == nullptr) return false;
  for (int k = 0; k < 12; ++k) {
    char *end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s) break;
    A[k] = v;
    s = end;
  }
  return true;
}
