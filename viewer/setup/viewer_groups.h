// The group list of the common fields: the names of every surface group the
// process knows (at most 100, in registration order; "ANY" first), looked
// up by exact name.  Groups are only added, and released with the record.
// Adding a group and finding one by name stand with the record
// (PLIV_RegisterGroup, PLIV_WhichGroup of viewer/common_fields.h).
#pragma once

#include "surface/loading/surface_list_file.h"
#include "viewer/common_fields.h"
#include "viewer/objects/assemble_lists.h"

// Registers the one group of a surface list (PLIV_RegisterGroup) and
// returns its result; false after an error report for a null list or one
// whose group count is not 1.
bool PLIV_RegisterSpecGroup(PLIV_CommonFields *cf, const PLIV_SurfSpecFile *spec);
// Every group name of PLIVg_CF, copied and sorted byte-wise ascending, with
// null objects; N_Entries 0 and no arrays without groups or without a
// record.  Null only when memory runs out.  The caller releases the list
// with PLIV_FreeAssembleListStruct.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleGroupList(void);
