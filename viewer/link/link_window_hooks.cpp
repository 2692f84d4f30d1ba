/*
 * Keeps the one record of window routines that link handlers call, with do-nothing defaults that
 * also fill any member an installer leaves null.
 */
#include "viewer/link/link_window_hooks.h"

#include "runtime/upcall_defaults.h"

namespace {

// Without a window: no bell, nothing drawn.
void no_window(PLIV_SurfaceViewer *) {}
constexpr PLIV_LinkWindowHooks kHeadless = {no_window, no_window};
PLIV_LinkWindowHooks g_hooks = kHeadless;

}  // namespace

const PLIV_LinkWindowHooks &PLIV_link_window_hooks(void) { return g_hooks; }

void PLIV_install_link_window_hooks(const PLIV_LinkWindowHooks &hooks) {
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
