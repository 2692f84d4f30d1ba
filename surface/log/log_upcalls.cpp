/*
 * Keeps the single record of upcalls, which starts as the viewerless defaults and is overwritten
 * in place by each install, so references handed out earlier see the new members.
 */
#include "surface/log/log_upcalls.h"

#include "runtime/upcall_defaults.h"
#include "surface/log/engine_hook.h"

namespace {

// The entry is logged; without a viewer nothing pops up.
void no_popup(PLIV_MessageData *) {}

constexpr PLIV_LogUpcalls kDefaults = {.engine = PLIV_run_engine_without_viewer, .popup_message = no_popup};

// Constant initialization makes the record usable even from constructors of other static objects.
constinit PLIV_LogUpcalls record = kDefaults;

}  // namespace

const PLIV_LogUpcalls &PLIV_log_upcalls(void) { return record; }
const PLIV_LogUpcalls &PLIV_default_log_upcalls(void) { return kDefaults; }
void PLIV_install_log_upcalls(const PLIV_LogUpcalls &r) { record = ORNU_with_defaults(r, kDefaults); }
