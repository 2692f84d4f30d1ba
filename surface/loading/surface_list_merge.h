// Combining surface list records: the merge of two records (the left and the right
// hemisphere, say) into a third, and the removal of the surfaces of one
// state from a record.
#pragma once

#include "surface/loading/surface_list_file.h"

// Allocates `out` (PLIV_AllocSpecFields) and fills it with the surfaces of
// `a` then those of `b`.  The state of a surface that is not anatomically
// correct (AnatCorrect beginning with "N") gets "_lh" (from a) or "_rh"
// (from b) appended; StateDefList is rebuilt from the states, each listed
// once.  SpecFilePath and SpecFileName come from `fname`.  False for null
// records or two empty inputs (no message), and after a message when the
// first groups differ or the surfaces do not fit one record.  Release
// `out` with PLIV_FreeSpecFields whatever the result, once allocated.
bool PLIV_Merge_SpecFiles(const PLIV_SurfSpecFile *a, const PLIV_SurfSpecFile *b, PLIV_SurfSpecFile *out,
                          const char *fname);

// Drops, in place, the surfaces whose State equals `state` (match_mode 1)
// or contains it (match_mode 0), and, when dom_parent is given, whose
// LocalDomainParent also contains dom_parent; any other mode drops
// nothing.  The kept surfaces move down in their order.  State names that
// no kept surface uses any more leave StateDefList, and N_DefinedStates
// counts the names left.  Returns the number of surfaces kept (0 for a
// null record or state).
int PLIV_RemoveSpecState(PLIV_SurfSpecFile *spec, const char *state, int match_mode, const char *dom_parent);
