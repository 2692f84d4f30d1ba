#include "surface/stats/stats_upcalls.h"

#include "runtime/upcall_defaults.h"

namespace {

// What a run without a viewer does.
bool copy_not_shown(PLIV_DSET *) { return true; }

constexpr PLIV_StatsUpcalls kDefaults = {
    .show_dot_preprocessed = copy_not_shown,
    .group_correlation = {.find_surfaces = PLIV_GAVCOR_NoSurfaces,
                          .datasets = PLIV_GAVCOR_NoDatasets,
                          .show = PLIV_GAVCOR_NothingShown,
                          .is_related = PLIV_GAVCOR_SameSurface},
};

constinit PLIV_StatsUpcalls record = kDefaults;

}  // namespace

const PLIV_StatsUpcalls &PLIV_stats_upcalls(void) { return record; }
const PLIV_StatsUpcalls &PLIV_default_stats_upcalls(void) { return kDefaults; }
void PLIV_install_stats_upcalls(const PLIV_StatsUpcalls &r) {
  record = ORNU_with_defaults(r, kDefaults);
  // the link reads the group correlation's hooks where the link to that
  // program lives
  PLIV_install_GAVCOR_hooks(record.group_correlation);
}
