// Allocation helpers of the data-table modules: fatal on exhaustion, as a
// table that cannot be held cannot be analysed.
#pragma once

#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"

namespace dt_alloc {

inline char *dup_str(const char *s, const char *what = "") {
  if (!s) s = "";
  const size_t n = strlen(s);
  char *d = (char *)malloc(n + 1);
  if (!d) ERROR_exit("dataTable: out of memory%s", what);
  memcpy(d, s, n + 1);
  return d;
}

template <class T>
T *alloc_array(size_t n) {
  T *p = (T *)calloc(n ? n : 1, sizeof(T));
  if (!p) ERROR_exit("dataTable: out of memory for %zu entries", n);
  return p;
}

}  // namespace dt_alloc
