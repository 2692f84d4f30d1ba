// Plain reports of the surface library: the head of the kind ("--     Error
// %s (%s:%d):\n" and the like) on standard error, then the text and a line
// end, without an entry in the message log (for routines that do not log).
#pragma once

#include <cstdio>

#include "surface/log/report.h"

// The last part of a source path (after its last '/'), as the heads print
// it; "" for null.
const char *PLIV_source_file_name(const char *file);

// Prints the head of `kind` (MLK_*) for routine, file and line, then the
// formatted text and a line end; nothing is logged.
__attribute__((format(printf, 5, 6))) void PLIV_report_nolog(int kind, const char *routine, const char *file, int line,
                                                             const char *fmt, ...);

#define PLR_Err(...) PLIV_report_nolog(MLK_Error, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLR_Crit(...) PLIV_report_nolog(MLK_Critical, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLR_Note(...) PLIV_report_nolog(MLK_Notice, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLR_Warn(...) PLIV_report_nolog(MLK_Warning, FuncName, __FILE__, __LINE__, __VA_ARGS__)
