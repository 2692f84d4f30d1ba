// Surface-library reports that are printed but not entered in the message
// log: the same heads as PLIV_report ("--     Error %s (%s:%d):\n" and the
// others), then the text and a newline, on standard error.
//
//   PLIV_S_Err("Failed to create volpar");  // inside a routine defining FuncName
#pragma once

#include "surface/log/message_log.h"

// Prints the head of `kind` (MLK_Notice ... MLK_Critical; MLK_Text none),
// then the formatted text and a newline.  Nothing is logged.
__attribute__((format(printf, 5, 6))) void PLIV_report_printed(int kind, const char *routine, const char *file,
                                                               int line, const char *fmt, ...);

// Prints only the head of `kind`, for messages whose text the caller writes.
void PLIV_report_head(int kind, const char *routine, const char *file, int line);

#define PLIV_S_Note(...) PLIV_report_printed(MLK_Notice, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_S_Warn(...) PLIV_report_printed(MLK_Warning, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_S_Err(...) PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_S_Crit(...) PLIV_report_printed(MLK_Critical, FuncName, __FILE__, __LINE__, __VA_ARGS__)
