// Internal helpers of the data-table modules: allocations that stop the
// program on exhaustion (a table that cannot be held cannot be analysed),
// and the failure record behind THD_datatable_error.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"

namespace dt_alloc {

inline char *dup_str(const char *s, const char *what = "") {
  if (!s) s = "";
  const size_t n = strlen(s);
  char *d = (char *)malloc(n + 1);
  if (!d) ORNU_fatal_stop("dataTable", "out of memory%s", what);
  memcpy(d, s, n + 1);
  return d;
}

template <class T>
T *alloc_array(size_t n) {
  T *p = (T *)calloc(n ? n : 1, sizeof(T));
  if (!p) ORNU_fatal_stop("dataTable", "out of memory for %zu entries", n);
  return p;
}

// Forgets the last failure (each builder starts so).
void clear_error();
// Records the failure text that THD_datatable_error returns; always null,
// so a builder can write `return fail(...)`.
std::nullptr_t fail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace dt_alloc
