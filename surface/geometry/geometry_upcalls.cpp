/*
 * Keeps the one process-wide table of viewer callbacks. Callers read it through a reference to the
 * same object that installation overwrites, so a reference taken earlier sees the new members.
 */
#include "surface/geometry/geometry_upcalls.h"

#include "runtime/upcall_defaults.h"

namespace {

// What a run without a viewer does.
int no_masks(void) { return 0; }
PLIV_MaskDO *no_mask(int) { return nullptr; }
// The stored stamp is never trusted: every call evaluates anew.
int no_mask_state(void) { return -1; }
bool not_evaluated(int, int, unsigned char **, const char *, unsigned char *, unsigned char *, unsigned char *) {
  return false;
}
bool not_added(void *, int, int) { return false; }
bool not_registered(void *) { return false; }
void no_redisplay(void *) {}
bool not_saved(const char *, PLIV_SurfaceObject *, int, int) { return false; }

constexpr PLIV_GeometryUpcalls kDefaults = {
    .tract_masks = {.N_masks = no_masks,
                    .mask = no_mask,
                    .mask_state = no_mask_state,
                    .bool_mask_eval = not_evaluated,
                    .expression_off = PLIV_TractMaskExpressionOffWithoutViewer,
                    .find_mask = PLIV_TractMaskByIdWithoutViewer},
    .plane_intersection = {.add_do = not_added, .register_last = not_registered, .redisplay = no_redisplay},
    .save_surface = not_saved,
};

// Constant initialisation puts the defaults in place before any dynamic initialiser runs, so
// start-up code in other sources can already call through the record.
constinit PLIV_GeometryUpcalls record = kDefaults;

}  // namespace

const PLIV_GeometryUpcalls &PLIV_geometry_upcalls(void) { return record; }
const PLIV_GeometryUpcalls &PLIV_default_geometry_upcalls(void) { return kDefaults; }
// Gaps are filled from the defaults, not from the record in force: installing a record with one
// member set resets all the others.
void PLIV_install_geometry_upcalls(const PLIV_GeometryUpcalls &r) { record = ORNU_with_defaults(r, kDefaults); }
