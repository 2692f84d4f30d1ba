// Text reports of a PLIV_SurfSpecFile record for diagnostics.
#pragma once

#include <cstdio>

#include "surface/loading/surface_list_file.h"

// The report at detail 1 (each surface's coordinate or surface file), 2
// (topology files too) or 3 (every field).  A new text the caller frees;
// null after a message for a detail outside 1..3 or a null record.
char *PLIV_ShowSpecStructInfo(const PLIV_SurfSpecFile *spec, int detail);
// Prints the report to out (standard output when null).  False after a
// message for a null record, a record fresh from allocation or a bad detail.
bool PLIV_ShowSpecStruct(const PLIV_SurfSpecFile *spec, FILE *out, int detail);
