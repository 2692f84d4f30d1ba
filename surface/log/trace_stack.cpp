#include "surface/log/trace_stack.h"

#include <cstdio>

#include "runtime/trace.h"

void PLIV_print_trace_stack(void) {
  if (DBG_num < 0) {
    std::fprintf(stderr, "[No debug tracing stack: DBG_num=%d]\n", DBG_num);
    return;
  }
  const int n = DBG_num < DBG_MAX_DEPTH ? DBG_num : DBG_MAX_DEPTH;
  for (int i = n; i >= 1; --i) std::fprintf(stderr, "%*.*s%s\n", i, i, " ", DBG_rout[i - 1] ? DBG_rout[i - 1] : "");
}
