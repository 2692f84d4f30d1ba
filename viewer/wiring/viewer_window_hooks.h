// What the viewer lookups and titles ask without a window library: whether
// an object is drawn in a viewer, and the port bloc of the process.
#pragma once

// Installs the visibility query (PLIV_isVisibleDO over the common object
// vector) and the port bloc (get_port_bloc).
void PLIV_install_viewer_window_services(void);
