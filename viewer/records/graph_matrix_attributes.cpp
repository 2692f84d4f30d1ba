/*
 * Copies numbers out of a group's text attributes into the caller's arrays, giving an absent
 * attribute and a short one different results.
 */
#include "viewer/records/graph_matrix_attributes.h"

#include <cstdlib>

#include "runtime/text_tools.h"
#include "surface/log/printed_reports.h"

int PLIV_GMatrix_ReadInts(const NI_group *ngr, const char *name, int *out, int n, const char *FuncName) {
  const char *s = ngr ? NI_get_attribute(ngr, name) : nullptr;
  if (s == nullptr) return -1;
  int got = 0;
  int *v = static_cast<int *>(PLIV_strtol_vec(s, n, &got, 2, nullptr));
  if (v == nullptr) return -1;
  for (int k = 0; k < got; ++k) out[k] = v[k];
  std::free(v);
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
    // No further number could be read: the slots from k on stay 0, so "1 0 0 5" fills A[0] to A[3]
    // and still returns true.
    if (end == s) break;
    A[k] = v;
    s = end;
  }
  return true;
}
