#include "surface/link/link_upcalls.h"

#include "runtime/upcall_defaults.h"
#include "surface/link/link_send.h"

namespace {

// Without a toolkit there is no event loop to hand the callback to.
void no_event_loop(bool (*)(void *)) {}

// Without a viewer window there is no bell to ring.
void no_bell(void) {}

// Without a viewer nothing sent is kept track of.
void nothing_kept(int) {}

constexpr PLIV_ZarlHandler kRefused = PLIV_ZarlHandlerWithoutViewer;

constexpr PLIV_LinkUpcalls kDefaults = {
    .workproc_install = no_event_loop,
    .local_zarl = PLIV_process_ZARL_locally,
    .zarl_handlers = {.PrepNewSurface = kRefused,
                      .Node_XYZ = kRefused,
                      .Node_Colors = kRefused,
                      .CrossHair = kRefused,
                      .SurfaceObject = kRefused,
                      .EngineCommand = kRefused,
                      .Segment_DO = kRefused,
                      .Network = kRefused,
                      .TrackingGrid = kRefused},
    .ring_bell = no_bell,
    .link_closed = nothing_kept,
};

constinit PLIV_LinkUpcalls record = kDefaults;

}  // namespace

const PLIV_LinkUpcalls &PLIV_link_upcalls(void) { return record; }
const PLIV_LinkUpcalls &PLIV_default_link_upcalls(void) { return kDefaults; }
void PLIV_install_link_upcalls(const PLIV_LinkUpcalls &r) { record = ORNU_with_defaults(r, kDefaults); }
