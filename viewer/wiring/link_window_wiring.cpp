/*
 * Hands the link window hooks their routines by position: bell first, then redraw.
 */
#include "viewer/wiring/link_window_wiring.h"

#include "viewer/keys/key_window.h"
#include "viewer/link/link_window_hooks.h"
#include "viewer/session/view_commands.h"

void PLIV_install_link_window_wiring(void) { PLIV_install_link_window_hooks({PLIV_Key_Bell, PLIV_view_redisplay_now}); }
