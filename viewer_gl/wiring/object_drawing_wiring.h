// The drawing of each kind of object that the display pass runs
// (render/display_pass.h): the mesh, object and graph drawings, and the
// view set-up of the state switching.
#pragma once

// Installs the record (again on a repeated call).
void PLIV_install_object_drawing_wiring(void);
