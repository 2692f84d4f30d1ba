#include "surface/stats/stats_upcalls.h"

#include "runtime/upcall_record.h"

namespace {

// What a run without a viewer does.
bool copy_not_shown(PLIV_DSET *) { return true; }
bool no_surfaces(const PLIV_GAVSET *, PLIV_SurfaceObject *[2]) { return false; }
bool no_datasets(PLIV_SurfaceObject *[2], PLIV_GAVSET *, const char *, PLIV_DSET *[2], NI_element *) { return false; }
bool nothing_shown(PLIV_SurfaceObject *[2], PLIV_DSET *[2], const char *) { return true; }
bool same_surface(const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b) { return a == b; }

constexpr PLIV_StatsUpcalls kDefaults = {
    .show_dot_preprocessed = copy_not_shown,
    .group_correlation = {.find_surfaces = no_surfaces,
                          .datasets = no_datasets,
                          .show = nothing_shown,
                          .is_related = same_surface},
};

constinit ORNU_UpcallRecord<PLIV_StatsUpcalls> record{kDefaults};

}  // namespace

const PLIV_StatsUpcalls &PLIV_stats_upcalls(void) { return record.current(); }
const PLIV_StatsUpcalls &PLIV_default_stats_upcalls(void) { return record.defaults(); }
void PLIV_install_stats_upcalls(const PLIV_StatsUpcalls &r) { record.install(r); }
