// The engine commands that act on viewer windows and their cross hairs:
// the GL side of the view commands (redraws, clipping planes, the camera),
// the selection toggles with their View-menu entries, and the cross-hair and
// view locks across viewers.
#pragma once

// Installs the handlers (and the view commands' window hooks) in the
// engine, and the controller command's options that need the windows
// (windows/controller_window_options.h); called by the drawing library's
// start-up.
void PLIV_install_engine_window_commands(void);
