// The group list of the common fields: the names of every surface group the
// process knows (at most 100, in registration order; "ANY" first), looked
// up by exact name.  Groups are only added, and released with the record.
#pragma once

#include "surface/loading/surface_list_file.h"
#include "viewer/common_fields.h"
#include "viewer/objects/assemble_lists.h"

// Adds a copy of gname to cf's group list (making the list of 100 slots on
// the first call).  True when the name is in the list afterwards (also when
// it was there already); false after an error report for a null name or
// record, or a 101st distinct group ("Exceeding maximum number of groups
// allowed.\n", also logged).
bool PLIV_RegisterGroup(PLIV_CommonFields *cf, const char *gname);
// Registers the one group of a surface list (PLIV_RegisterGroup) and
// returns its result; false after an error report for a null list or one
// whose group count is not 1.
bool PLIV_RegisterSpecGroup(PLIV_CommonFields *cf, const PLIV_SurfSpecFile *spec);
// Index of the group named nm ("ANY" for null), or -1 (no groups, not found;
// a null record is reported and logged).
int PLIV_WhichGroup(PLIV_CommonFields *cf, const char *nm);
// Every group name of PLIVg_CF, copied and sorted byte-wise ascending, with
// null objects; N_Entries 0 and no arrays without groups or without a
// record.  Null only when memory runs out.  The caller releases the list
// with PLIV_FreeAssembleListStruct.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleGroupList(void);
