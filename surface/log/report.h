// Reports of the surface library's routines: the head of the kind on
// standard error, then the text and a newline, then the text recorded in the
// common message log with the routine's name, kind and action.
//
//   PLIV_report(MLK_Error, MLA_Log, FuncName, __FILE__, __LINE__, "Bad node %d", n);
//   PLIV_SL_Err("Bad node %d", n);   // the same, inside a routine that defines FuncName
#pragma once

#include "surface/log/message_log.h"

// Heads: "++     Notice %s (%s:%d @%s):\n", "oo     Warning %s (%s:%d):\n",
// "--     Error %s (%s:%d):\n", "**     Critical %s (%s:%d):\n"; kind 5 (text)
// prints the text alone.  Returns the result of recording (true when stored
// or when there is no log).
__attribute__((format(printf, 6, 7))) bool PLIV_report(int kind, int action, const char *routine, const char *file,
                                                       int line, const char *fmt, ...);

// The usual pairs, for routines that define `FuncName`.
#define PLIV_SL_Note(...) PLIV_report(MLK_Notice, MLA_Log, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_SLP_Note(...) PLIV_report(MLK_Notice, MLA_PopUp, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_SL_Warn(...) PLIV_report(MLK_Warning, MLA_Log, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_SLP_Warn(...) PLIV_report(MLK_Warning, MLA_PopUp, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_SL_Err(...) PLIV_report(MLK_Error, MLA_Log, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_SLP_Err(...) PLIV_report(MLK_Error, MLA_PopUp, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_SL_Crit(...) PLIV_report(MLK_Critical, MLA_Log, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_SLP_Crit(...) PLIV_report(MLK_Critical, MLA_PopUp, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_SL_Text(...) PLIV_report(MLK_Text, MLA_Log, FuncName, __FILE__, __LINE__, __VA_ARGS__)
