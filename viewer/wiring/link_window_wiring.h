// The link handlers' bell and redraw (link/link_window_hooks.h), answered
// by the key window's bell and the view commands' redraw at once, so they
// ring and draw through whatever windows those records reach.
#pragma once

// Installs them (idempotent).
void PLIV_install_link_window_wiring(void);
