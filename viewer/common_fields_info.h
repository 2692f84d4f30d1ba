// The text report of the common fields: working directory, link slots,
// shared window settings, groups, trace flags, the displayable-object
// vector, loaded datasets, every surface setting with its current value,
// colour maps, transforms, callbacks and the remaining lists.
#pragma once

#include <cstdio>

#include "viewer/common_fields.h"

// The report as a new text the caller frees; " NULL cf structure.\n" for a
// null record.  Null only when memory runs out.
char *PLIV_CommonFieldsInfo(const PLIV_CommonFields *cf, int detail);
// Writes the report (detail 1) to out, standard error when null.
void PLIV_Show_CommonFields(const PLIV_CommonFields *cf, FILE *out);
