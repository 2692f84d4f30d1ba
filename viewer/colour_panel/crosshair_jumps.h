// The jumps that the crosshair input fields of a controller ask for: the
// viewers that show the object move their crosshair or selection there.
#pragma once

// An open viewer: one of PLIVg_SVv open, with a window, not iconified, that
// shows ado.  Calls visit with each (in viewer order) and returns how
// many were visited.
int PLIV_ForEachOpenViewerShowing(void *ado, void (*visit)(void *sv, void *data), void *data);

// Moves the crosshair of every open viewer that shows ado to xyz
// (PLIV_JumpXYZ with the three numbers written compactly); a viewer whose
// crosshair is already there is left alone.  The number of viewers moved.
int PLIV_XhairJumpXYZ(void *ado, const float xyz[3]);
// Every open viewer that shows ado and has it in focus selects the datum
// that text names (PLIV_JumpIndex, which reads the text by the object's
// kind).  The number of viewers asked.
int PLIV_XhairJumpText(void *ado, const char *text);
// The same for a datum index.
int PLIV_XhairJumpIndex(void *ado, int datum);
// The same for a triangle of a surface or a node of a graph link that
// text names (PLIV_JumpFocusFace).
int PLIV_XhairJumpFace(void *ado, const char *text);
