/*
 * Hands stderr to DBG_print_stack, which does the printing.
 */
#include "surface/log/trace_stack.h"

#include <cstdio>

#include "runtime/trace.h"

void PLIV_print_trace_stack(void) { DBG_print_stack(stderr); }
