// The viewer-file dialogs of the engine ("SaveViewFileSelection",
// "LoadViewFileSelection"): a file selection over the viewer's shell with
// the pattern "*.vvs" whose answer is saved or loaded as the viewer's
// visual state, and the window side of visual states (shell position,
// moves and resizes).
#pragma once

#include "viewer/surface_viewer.h"

// Installs the two engine commands and the visual-state window hooks.
void PLIV_install_view_file_commands(void);
// Sets the toolkit resources width and height of widget w in one call.
void PLIV_WidgetResize(PLIV_Widget w, int width, int height);
// The dialog the last view-file command opened (a Motif file selection
// box), or null.
PLIV_Widget PLIV_view_file_dialog(void);
