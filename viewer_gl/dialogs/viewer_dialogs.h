// The viewer's questions and prompts on its windows: the yes/no questions
// of the keys, the surface library and the ROI reader, the keys' prompts,
// and the driver's pauses, each over the window it concerns.  Without a
// window to ask over, a question counts as No, a prompt is not shown and a
// pause does not wait.
#pragma once

#include "viewer/surface_viewer.h"

// Installs the questions and prompts into the upcall tables (keys
// "ask_yes_no" and "prompt", the surface "ask_yes_no" and
// "drawn_roi_display.ask_replace", and the releaser of the viewers' prompt
// records).  Called by the drawing library's start-up.
void PLIV_install_viewer_dialogs(void);

// Waits for the user's OK over sv's window (the first viewer's when sv has
// none) with text; false when the user closed the dialog instead.  True at
// once when there is no window.
bool PLIV_viewer_pause_for_user(PLIV_SurfaceViewer *sv, const char *text);
