// What the surface library's drawing and result display ask of GL and the
// windows: the line strips of threshold outlines, the controller's
// threshold scale, and a redraw of the viewer that shows a plane cut.
#pragma once

// Installs the three routines above.
void PLIV_install_surface_drawing_wiring(void);
