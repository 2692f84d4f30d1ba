// The list of surface datasets that a run has loaded (`DsetList`): a DList
// whose elements hold PLIV_DSET pointers, appended at the tail, searched
// from the head (first match wins).  The list owns its datasets: a caller
// that inserted a dataset keeps using the record but never frees it;
// PLIV_DeleteDsetPointer takes it out and frees it.
//
// Every search names a dataset by its id code as PLIV_sdset_id does
// ("self_idcode", else "idcode"), so insertion, search and deletion agree
// on which dataset an id names.
//
//   DList *list = PLIV_NewDsetList();
//   PLIV_DSET *d = ...;                  // a new dataset, owned by the caller
//   if (PLIV_InsertDsetPointer(&d, list, 0)) { ...d is now listed... }
//   PLIV_DSET *again = PLIV_FindDset_s(PLIV_sdset_id(d), list);
//   PLIV_FreeDsetList(list);             // frees every listed dataset
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/log/lists.h"

// A new empty list whose element destructor is PLIV_FreeDset; the caller
// releases it with PLIV_FreeDsetList.  Null when memory runs out.
DList *PLIV_NewDsetList(void);
// Destroys the list and every listed dataset; null is accepted.  Returns
// null.
DList *PLIV_FreeDsetList(DList *list);

// The process-wide list held by the common-fields record, which installs
// it at start-up; null when none is installed.  The list stays the
// installer's.
void PLIV_SetCommonDsetList(DList *list);
DList *PLIV_CommonDsetList(void);

// The replacement flag the common fields read once from the environment
// variable PLIV_AllowDsetReplacement: unset or "YES" gives 1, "NO" gives
// 0, any other value warns "Bad value for environment variable
// PLIV_AllowDsetReplacement\nAssuming default of YES" and gives 1.
int PLIV_AllowDsetReplacement_env(void);

// The replacement flag of the common fields, installed with the common
// list (a negative value uninstalls it); until installed, the value of
// PLIV_AllowDsetReplacement_env.  Loading a dataset onto a surface passes
// it to PLIV_InsertDsetPointer.
void PLIV_SetCommonDsetReplacement(int allow);
int PLIV_CommonDsetReplacement(void);

// ---- Searches ----------------------------------------------------------
// The first listed dataset matching `text` under `criterion`: null or
// "self_idcode" (the id code), "filename" (an absent file name is the text
// "(nil)"), "label" (likewise), "isGraphDset" (any graph dataset; the text
// must be non-null but is not compared); any other criterion matches
// nothing.  When `elp` is given it receives the list element of the match
// (null when none).  Null when nothing matches; a null list ("NULL
// DsetList") or null text ("NULL idcode") is an error.  A null list entry
// is pushed on the work log ("SLP_Err") and skipped; the wrappers below
// empty the log, the _eng form leaves it.
PLIV_DSET *PLIV_FindDset_eng(const char *text, DList *list, DListElmt **elp, const char *criterion);
// The same, emptying the work log with WorkErrLog_s (recorded) or
// WorkErrLog_ns (printed only).
PLIV_DSET *PLIV_FindDset_s(const char *idcode, DList *list);
PLIV_DSET *PLIV_FindDset2_s(const char *text, DList *list, const char *criterion);
DListElmt *PLIV_FindDsetEl_s(const char *idcode, DList *list);
PLIV_DSET *PLIV_FindDset_ns(const char *idcode, DList *list);
PLIV_DSET *PLIV_FindDset2_ns(const char *text, DList *list, const char *criterion);
DListElmt *PLIV_FindDsetEl_ns(const char *idcode, DList *list);

// The one listed dataset that resembles `dset` under any of the criteria
// in `criteria` ("self_idcode", "filename", "label", separated by "|").
// Null when none does, or, after an error naming the criteria and the two
// reports, when more than one does.  A dataset without an id code matches
// nothing under "self_idcode".
PLIV_DSET *PLIV_FindDsetLoose(const PLIV_DSET *dset, DList *list, const char *criteria);

// 1 when the common list holds a dataset with this id code (*dsetp, when
// given, receives it), else 0 (*dsetp null).
int PLIV_is_ID_4_DSET(const char *idcode, PLIV_DSET **dsetp);

// ---- Changes -----------------------------------------------------------
// Puts *dsetp in the list.  A dataset whose id code is listed under another
// file name first gets a new id made from "<filename>_<old id>" (that
// change stays).  A dataset whose id (or, with `replace`, whose file name)
// is listed replaces the listed one's content when `replace` is non-zero
// or PLIV_AllowFilenameDsetMatch is yes: the listed record keeps its
// identity and links, takes the new group, its data element is marked
// "ResetOverlay_Vecs" = "yes", the new record is released and *dsetp then
// points to the listed record.  Otherwise the dataset is appended.
// 1 when *dsetp is in the list afterwards (also for a record already
// listed, which is left as it is, and for a multi-domain dataset without
// data, which is not inserted); 0 when nothing was inserted (the dataset
// stays the caller's), except after a failed append, where the dataset is
// freed and *dsetp set to null.  A new record that others hold links to is
// never merged away (0).
int PLIV_InsertDsetPointer(PLIV_DSET **dsetp, DList *list, int replace);

// Takes the listed dataset with *dsetp's id code out of the list, frees it
// and sets *dsetp to null: 1.  An id code that is not listed changes
// nothing: a notice and 1.  0 after an error (null list or dataset, no
// data element, no id code) or when another record with the same id code
// is listed (critical "This is confusing..."; list and records unchanged).
int PLIV_DeleteDsetPointer(PLIV_DSET **dsetp, DList *list);
