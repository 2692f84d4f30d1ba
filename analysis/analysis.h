// Umbrella header of the analysis-support library: data tables and their
// index, analysis domains, location series, run-wise tables, relabelling,
// resampling and permutation results, the memory estimate, the FFT, and the
// dissimilarity, Mantel, regression and command-history modules.
#pragma once

#include "analysis/datatable.h"
#include "analysis/domain.h"
#include "analysis/datatable_index.h"
#include "analysis/memory_estimate.h"
#include "analysis/mrfft.h"
#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "analysis/resample_sets.h"
#include "analysis/roi_series.h"
#include "analysis/runwise.h"
#include "analysis/searchlight.h"
#include "analysis/searchlight_build.h"

#if __has_include("analysis/rdm_statistics.h")
#include "analysis/rdm_statistics.h"
#endif
#if __has_include("analysis/history_logger.h")
#include "analysis/history_logger.h"
#endif
#if __has_include("analysis/option_table.h")
#include "analysis/option_table.h"
#endif
#include "analysis/rand48_stream.h"
