/*
 * Holds the single record of window routines that the mask code calls, headless until a window
 * installs its own.
 */
#include "viewer/masks/mask_window_hooks.h"

#include "runtime/upcall_defaults.h"

namespace {

void no_bell(void) {}
void no_cell_widget(PLIV_TABLE_FIELD *, int, const char *) {}
void no_number_widget(PLIV_TABLE_FIELD *) {}
void no_toggle(int) {}
unsigned long no_timeout(unsigned long, int) { return 0; }
void no_removal(unsigned long) {}
// The entries are positional and must follow the member order of the record.
constexpr PLIV_MaskWindowHooks kHeadless = {
    no_bell, PLIV_ResizeTableRecord, no_cell_widget, no_number_widget, no_toggle, no_toggle, no_timeout, no_removal};
PLIV_MaskWindowHooks g_hooks = kHeadless;

}  // namespace

void PLIV_install_mask_window_hooks(const PLIV_MaskWindowHooks &hooks) {
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
// The reference is to the live record, so a later install shows through it.
const PLIV_MaskWindowHooks &PLIV_mask_window_hooks(void) { return g_hooks; }
