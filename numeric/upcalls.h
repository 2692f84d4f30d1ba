// The routines through which the numeric layer calls back into the layers
// above it, in one table.  The dataset layer installs them at start-up
// (THD_install_image_reader_hooks, called by every program's start-up); a
// member nobody installed holds this layer's default, which does what the
// comment of the member says ("Unset"); installing a record with a null
// member puts that member's default back.
//
// Tests change members for one scope through NUM_UpcallScope.
#pragma once

#include "runtime/upcall_scope.h"

typedef struct {
  // ---- statistic conversions of the expression language (expression_statistic_conversions.h) ----
  // The dataset layer's THD_stat_to_pval, THD_pval_to_stat and
  // THD_stat_to_zscore (statistic code 2..10 and its parameters).  Unset:
  // the expression functions apply the same rules themselves.
  float (*stat_to_pval)(float thr, int statcode, const float *stataux);
  float (*pval_to_stat)(float pval, int statcode, const float *stataux);
  float (*stat_to_zscore)(float thr, int statcode, const float *stataux);
} NUM_Upcalls;

// The table in force; the reference stays valid for the whole run.
const NUM_Upcalls &NUM_upcalls(void);

// Installs a copy of table as the table in force (every member; a null
// member: its default).
void NUM_install_upcalls(const NUM_Upcalls &table);

using NUM_UpcallScope = ORNU_UpcallScope<NUM_Upcalls, NUM_upcalls, NUM_install_upcalls>;
