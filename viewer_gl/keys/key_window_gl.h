// The window and GL routines of the keyboard commands (keys/key_window.h
// of the viewer), installed by the drawing library's start-up.
#pragma once

// Installs every routine this library answers into the viewer's upcall
// table (member "keys").
void PLIV_install_key_window_hooks(void);

// The momentum timer's callback (client: a widget of the viewer): one step
// of the spin, a redraw when it turned, and the next tick.
void PLIV_momentum(void *client, unsigned long *id);
