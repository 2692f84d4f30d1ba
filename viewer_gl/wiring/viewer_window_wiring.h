// The viewer windows' cursor and title, set on their widgets.
#pragma once

// Installs the cursor (a font-cursor glyph, given negated) and the shell
// title setters of the viewer windows.
void PLIV_install_viewer_window_wiring(void);
