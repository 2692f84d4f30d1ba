// The routine-name stack of the debug trace, printed after the notices that
// end in "dumping trace": innermost routine first, one name a line, each
// indented by its depth (1 for the outermost).
#pragma once

// Prints the stack on standard error; "[No debug tracing stack: DBG_num=%d]"
// when the depth is negative.
void PLIV_print_trace_stack(void);
