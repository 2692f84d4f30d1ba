// What joins a viewer window's input to the commands: the drawing area's
// input callback on every viewer window made, the window answers of the
// keyboard commands (closing a viewer, quitting, a new viewer, view-state
// switching) and the zoom and clipping-plane answers of the pointer input.
#pragma once

// Installs the key window's answers named above (close_viewer, quit,
// new_viewer, switch_state) and the pointer input's zoom_key,
// clip_plane_scroll and clip_plane_mode, and makes PLIV_input the input
// callback of the viewer windows made from now on.
void PLIV_install_window_input(void);
