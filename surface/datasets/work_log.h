// The work message log of the surface-dataset routines: routines deep in
// loaders and converters push their problems here instead of printing
// them, and the routine that started the work flushes the log, with
// (WorkErrLog_s) or without (WorkErrLog_ns) recording each entry in the
// surface message log.  One process-wide list, absent until the first push
// and released when a walk passes its last entry.
#pragma once

#include "surface/log/lists.h"

// One pending report, owned by the log.  Texts are cut to 38, 998 and 198
// characters.
typedef struct {
  char macroname[100];  // kind: "L_Err", "SL_Warn", "SLP_Note", ...
  char msg[1000];
  char FuncName[200];  // the routine that pushed it
} PLIV_WorkErrLogEntry;

// The log's element destructor: frees a non-null entry.
void PLIV_WorkErrLog_free_entry(void *entry);
// Appends an entry (kind, message, routine; null texts are kept as "")
// at the tail, creating the log on first use.  On allocation failure it
// prints the report on standard error at once instead.
void PLIV_PushWorkErrLog(const char *macroname, const char *msg, const char *fname);
// Walks the log: null with no log; the first element for null; the
// successor of any other element; after the last element the log is
// destroyed (entries freed) and null returned.
DListElmt *PLIV_WorkErrLog_next(DListElmt *el);
// Number of pending entries (0 when there is no log).
int PLIV_WorkErrLog_size(void);

// Flushes the log: each entry is printed by its kind (L_: nothing, SL_ and
// SLP_: the report head and message on standard error) and recorded in the
// common surface message log (SLP_ with the pop-up action); an unknown kind
// prints "Bad macroname <kind>" under WorkErrLog_s and records nothing.
// Without a common message log the entries are printed but not recorded.
void WorkErrLog_s(void);
// Flushes the log printing every entry on standard error by its severity
// ("Error %s (%s:%d):", "Warning %s:\n ", "Notice %s:", "Critical error %s
// (%s:%d):") without recording it.
void WorkErrLog_ns(void);

// The version stamp of this module: 2006.0704.
float PLIV_version_stamp(void);
