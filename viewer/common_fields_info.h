// The text report of the common fields: working directory, link slots,
// shared window settings, groups, trace flags, the displayable-object
// vector, loaded datasets, every surface setting with its current value,
// colour maps, transforms, callbacks and the remaining lists.
#pragma once

#include <cstdio>

#include "runtime/upcall_scope.h"
#include "viewer/common_fields.h"

typedef struct {
  // The text of the widget-help registry (new, caller frees), which the
  // drawing library keeps.  Headless default (or a null text): the report
  // shows "NULL".
  char *(*widget_help_text)(void);
} PLIV_CommonFieldsInfoHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_CommonFieldsInfoHooks &PLIV_common_fields_info_hooks(void);
void PLIV_install_common_fields_info_hooks(const PLIV_CommonFieldsInfoHooks &hooks);
using PLIV_CommonFieldsInfoHooksScope =
    ORNU_UpcallScope<PLIV_CommonFieldsInfoHooks, PLIV_common_fields_info_hooks, PLIV_install_common_fields_info_hooks>;

// The report as a new text the caller frees; " NULL cf structure.\n" for a
// null record.  Null only when memory runs out.
char *PLIV_CommonFieldsInfo(const PLIV_CommonFields *cf, int detail);
// Writes the report (detail 1) to out, standard error when null.
void PLIV_Show_CommonFields(const PLIV_CommonFields *cf, FILE *out);
