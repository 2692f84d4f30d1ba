// The input callback of a viewer's GL drawing area and the installation of
// what the headless pointer code needs of the window and GL code.
#pragma once

#include "viewer/surface_viewer.h"

// The drawing area's "inputCallback": finds the viewer whose GLXAREA is w,
// records the event in PLIVg_CF's LastEvent, echoes it when asked, and
// hands key presses to the key dispatch and pointer events to the pointer
// dispatch.  call_data is the drawing area's callback record.  A widget of
// no viewer prints "Error PLIV_input: Failed in macro
// PLIV_GLXAREA_WIDGET2SV." and records nothing.
void PLIV_input(PLIV_Widget w, void *client_data, void *call_data);

// Installs what the drawing library answers for pick results, the pointer
// input, the pick buffers and the brush strokes.
void PLIV_install_input_upcalls(void);
