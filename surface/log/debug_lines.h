// Progress lines that mesh routines print at raised verbosity: the head
// "##      <routine> (<file>:<line>  @<time of day>):" on standard error,
// then the text and a newline.  Nothing is recorded in the message log.
#pragma once

__attribute__((format(printf, 4, 5))) void PLIV_debug_line(const char *routine, const char *file, int line,
                                                           const char *fmt, ...);

// For routines that define `FuncName`.
#define PLIV_SL_Debug(...) PLIV_debug_line(FuncName, __FILE__, __LINE__, __VA_ARGS__)
