// The window and GL routines of the keyboard commands (keys/key_window.h
// of the viewer), installed by the drawing library's start-up.
#pragma once

// Installs every routine this library answers into the viewer's upcall
// table (member "keys").
void PLIV_install_key_window_hooks(void);
