// The text report of a displayable-object vector: one block per entry with
// its index, kind and placement.
#pragma once

#include <cstdio>

#include "viewer/objects/display_objects.h"

// "NULL DO." for a null vector; otherwise "\nDOv contents (N elements):\n"
// and one block per entry.  A new text the caller frees (null when memory
// runs out).  The detail level does not change the report.
char *PLIV_DOv_Info(const PLIV_DO *dov, int N_dov, int detail);
// Writes the report and a newline to out (standard output when null).
void PLIV_Show_DOv(const PLIV_DO *dov, int N_dov, FILE *out);
