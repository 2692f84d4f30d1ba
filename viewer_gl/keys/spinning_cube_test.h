// A check of the GL drawing of the viewer windows: five frames of a
// spinning colour cube (vertex and colour arrays, 5 ms apart) drawn into
// the viewer window that has the input focus.  Nothing in the viewer calls
// it; a developer runs it from a debugger.
#pragma once

// Draws one frame of the cube turned by angle degrees into the current
// context and swaps the drawable's buffers.
void PLIV_ClipPlane_GLTestFrame(void *display, unsigned long drawable, float angle);
// The five frames into the focused viewer window; false (with a message)
// when no viewer window has the input focus.
bool PLIV_ClipPlane_GLTest(void);
