// The history note of a surface dataset: one escaped text that records,
// line by line, every command that made or changed the dataset
// ("[user@host: date] command line").  In a dataset group it is row 0 of
// the one string column of the data element "ORNU_atr" whose "atr_name"
// is "HISTORY_NOTE"; in an older single-element dataset it is the
// element's "HISTORY_NOTE" attribute.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// A new escaped history text (caller frees): the escaped `old_hist` (may be
// null), a newline and one new line for the command pname argv[1..argc-1]
// (argv[0] when pname is null).  Null for a null argv or argv[0], argc <= 0,
// or a text that cannot be built.
char *PLIV_HistString(const char *pname, int argc, char **argv, const char *old_hist);
// The group's history text (escaped, owned by the group), or null when
// there is no note or its row is empty.
const char *PLIV_GetNgrHist(NI_group *ngr);
// Appends a history line to the group's note, making the note element when
// there is none.  1; 0 (group unchanged) for a null argv or argv[0], a null
// group, argc <= 0, or after "Failed to create string!".
int PLIV_AddNgrHist(NI_group *ngr, const char *pname, int argc, char **argv);
// Removes (and frees) the group's note element; 1, also when there is none;
// 0 for a null group.
int PLIV_RemoveNgrHist(NI_group *ngr);
// PLIV_RemoveNgrHist on the dataset's group; 0 for a null dataset or one
// without a group.
int PLIV_RemoveDsetHist(PLIV_DSET *dset);
// Older single-element form: warns "Obsolete, use new version." and sets
// the element's "HISTORY_NOTE" to the old note with a new line appended.
// 1 when the arguments are usable, else 0.
int PLIV_AddNelHist(NI_element *nel, const char *pname, int argc, char **argv);
