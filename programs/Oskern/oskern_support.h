// The analysis-layer routines Oskern's stages call: the data-table reader,
// the RDM record and its builders, matrix files, comparison metrics,
// crossnobis, relabelling sets, the sign-flip group test and the FWE/FDR
// helpers.
#pragma once

#include "analysis/crossnobis.h"
#include "analysis/datatable.h"
#include "analysis/group_tests.h"
#include "analysis/mantel.h"
#include "analysis/matfile.h"
#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
