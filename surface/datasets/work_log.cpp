/*
 * Collects problem reports in a single process-wide list and later prints them, oldest first.
 * Pushing creates the list on demand and appends a truncated copy of the texts. Both flush
 * functions step through it with PLIV_WorkErrLog_next, which destroys the list when asked to go
 * past the last entry, so a full walk also empties the log. A table of kinds decides how an entry
 * is printed, and whether and at what length it is passed on to the message log. There is no
 * locking around the shared list.
 */
#include "surface/datasets/work_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/log/message_log.h"
#include "surface/log/plain_report.h"
#include "surface/log/time_strings.h"

namespace {

// Null means that no log exists. The push function creates it and the walk function resets it to
// null after destroying it, so the pointer never refers to a freed list.
DList *work_log = nullptr;

struct KindRow {
  const char *name;
  bool printed;  // SL_ and SLP_ kinds go to standard error in WorkErrLog_s
  int kind;      // message-log kind
  int action;    // message-log action
  size_t limit;  // bytes of the message handed to the message log, terminator included
};

// Each row is name, printed, kind, action and limit. A kind missing here can still be pushed, but
// both flushes then report it as a bad macroname and drop its message.
const KindRow kKinds[] = {
    {"L_Err", false, MLK_Error, MLA_Log, 255},      {"SL_Err", true, MLK_Error, MLA_Log, 255},
    {"SLP_Err", true, MLK_Error, MLA_PopUp, 1022},  {"L_Warn", false, MLK_Warning, MLA_Log, 255},
    {"SL_Warn", true, MLK_Warning, MLA_Log, 511},   {"SLP_Warn", true, MLK_Warning, MLA_PopUp, 511},
    {"L_Note", false, MLK_Notice, MLA_Log, 255},    {"SL_Note", true, MLK_Notice, MLA_Log, 255},
    {"SLP_Note", true, MLK_Notice, MLA_PopUp, 255}, {"L_Crit", false, MLK_Critical, MLA_Log, 511},
    {"SL_Crit", true, MLK_Critical, MLA_Log, 511},  {"SLP_Crit", true, MLK_Critical, MLA_PopUp, 511},
};

// The match is exact and case-sensitive; null means the kind is not in the table.
const KindRow *find_kind(const char *name) {
  for (const auto &k : kKinds)
    if (std::strcmp(name, k.name) == 0) return &k;
  return nullptr;
}

// The heads name this source file, not the path it was built from.
const char *const kSource = PLIV_source_file_name(__FILE__);

// The line number is the one passed by the flush, so it points into this file and not to where the
// problem arose; the routine name tells that. The default case serves the critical kind, the only
// other one in the table.
void print_head(int kind, const char *routine, int line) {
  switch (kind) {
    case MLK_Error: std::fprintf(stderr, "--     Error %s (%s:%d):\n", routine, kSource, line); break;
    case MLK_Warning: std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", routine, kSource, line); break;
    case MLK_Notice:
      std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\n", routine, kSource, line, PLIV_time());
      break;
    default: std::fprintf(stderr, "**     Critical %s (%s:%d):\n", routine, kSource, line); break;
  }
}

}  // namespace

void PLIV_WorkErrLog_free_entry(void *entry) { std::free(entry); }

void PLIV_PushWorkErrLog(const char *macroname, const char *msg, const char *fname) {
  if (macroname == nullptr) macroname = "";
  if (msg == nullptr) msg = "";
  if (fname == nullptr) fname = "";
  // The list is made at the first push, and again at the first push after a complete walk has
  // destroyed it.
  if (work_log == nullptr) {
    work_log = static_cast<DList *>(std::calloc(1, sizeof(DList)));
    if (work_log == nullptr) {
      std::fprintf(stderr, "Error PLIV_PushWorkErrLog: no memory for the work log; %s: %s\n", fname, msg);
      return;
    }
    dlist_init(work_log, PLIV_WorkErrLog_free_entry);
  }
  auto *entry = static_cast<PLIV_WorkErrLogEntry *>(std::calloc(1, sizeof(PLIV_WorkErrLogEntry)));
  if (entry == nullptr) {
    std::fprintf(stderr, "Error PLIV_PushWorkErrLog: no memory for the work log; %s: %s\n", fname, msg);
    return;
  }
  // The size given to snprintf includes the terminator, so 39 keeps 38 characters. These limits,
  // and not the larger array sizes, decide where a text is cut.
  std::snprintf(entry->macroname, 39, "%s", macroname);
  std::snprintf(entry->msg, 999, "%s", msg);
  std::snprintf(entry->FuncName, 199, "%s", fname);
  // Inserting after the tail keeps the entries in push order. A nonzero result means the list did
  // not take the entry, so it is printed at once and freed here.
  if (dlist_ins_next(work_log, work_log->tail, entry) != 0) {
    std::fprintf(stderr, "Error PLIV_PushWorkErrLog: could not queue; %s: %s\n", fname, msg);
    std::free(entry);
  }
}

DListElmt *PLIV_WorkErrLog_next(DListElmt *el) {
  if (work_log == nullptr) return nullptr;
  if (el == nullptr) return work_log->head;
  // The tail test has to come before the destruction below: a walk that stops early leaves the log
  // whole, and later pushes are appended to it.
  if (el != work_log->tail) return el->next;
  // Destroying the list frees the entries through the destructor given to dlist_init, but the list
  // structure was allocated separately and needs its own free. Elements and entries from the walk
  // must not be used after this.
  dlist_destroy(work_log);
  std::free(work_log);
  work_log = nullptr;
  return nullptr;
}

int PLIV_WorkErrLog_size(void) { return work_log ? work_log->size : 0; }

void WorkErrLog_s(void) {
  static char routine[256] = "WorkErrLog_s";
  for (DListElmt *el = PLIV_WorkErrLog_next(nullptr); el != nullptr; el = PLIV_WorkErrLog_next(el)) {
    const auto *entry = static_cast<const PLIV_WorkErrLogEntry *>(el->data);
    std::snprintf(routine, sizeof routine, "%s", entry->FuncName);
    const KindRow *k = find_kind(entry->macroname);
    if (k == nullptr) {
      std::fprintf(stderr, "--     Error %s (%s:%d):\n", "WorkErrLog_s", kSource, __LINE__);
      std::fprintf(stderr, "Bad macroname %s\n", entry->macroname);
      // Going on with the loop, rather than returning, lets the walk reach its end and release the
      // log.
      continue;
    }
    if (k->printed) {
      print_head(k->kind, routine, __LINE__);
      std::fprintf(stderr, "%s\n", entry->msg);
    }
    // The log is fetched anew for each entry; when there is none, the entry has still been printed
    // if its kind calls for it. Kinds starting with "L_" are recorded without being printed.
    if (DList *log = PLIV_message_log()) {
      // For "SL_Err" the limit of 255 passes on at most 254 characters of a message that may hold
      // 998. The 1021 allowed for "SLP_Err" never cuts anything.
      const std::string text(entry->msg, strnlen(entry->msg, k->limit - 1));  // the limit holds the terminator
      PLIV_RegisterMessage(log, text.c_str(), routine, k->kind, k->action);
    }
  }
}

// Here the printed flag is not consulted, so the "L_" kinds, which WorkErrLog_s keeps off standard
// error, appear as well.
void WorkErrLog_ns(void) {
  static const char FuncName[] = "WorkErrLog_ns";
  for (DListElmt *el = PLIV_WorkErrLog_next(nullptr); el != nullptr; el = PLIV_WorkErrLog_next(el)) {
    const auto *entry = static_cast<const PLIV_WorkErrLogEntry *>(el->data);
    const KindRow *k = find_kind(entry->macroname);
    if (k == nullptr) {
      std::fprintf(stderr, "Error %s (%s:%d):\n", FuncName, kSource, __LINE__);
      std::fprintf(stderr, "Bad macroname %.254s\n", entry->macroname);
      continue;
    }
    switch (k->kind) {
      case MLK_Error: std::fprintf(stderr, "Error %s (%s:%d):\n", entry->FuncName, kSource, __LINE__); break;
      case MLK_Warning: std::fprintf(stderr, "Warning %s:\n ", entry->FuncName); break;
      case MLK_Notice: std::fprintf(stderr, "Notice %s:\n", entry->FuncName); break;
      default: std::fprintf(stderr, "Critical error %s (%s:%d):\n", entry->FuncName, kSource, __LINE__); break;
    }
    std::fprintf(stderr, "%s\n", entry->msg);
  }
}

// Floats of this size lie 1/8192 apart, so the fourth decimal is approximate; compare the result
// with a float constant, not a double one.
float PLIV_version_stamp(void) { return 2006.0704f; }
