// Runs the keyboard command that the key dispatch of a viewer window chose
// (viewer/input/key_dispatch.h): finds the handler of viewer/keys by its
// name and calls it in the call's form.  Installed as the viewer upcall
// table's run_key_handler by the drawing library's start-up.
#pragma once

#include "viewer/input/key_dispatch.h"
#include "viewer/surface_viewer.h"

// Calls the handler named by call with call->key: "interactive" as call
// mode for the interactive forms, a null value text for the forms that
// take one, the widget and callback data for the widget form.  The OpenGL
// error form has no handler here and returns 1 (the drawing library lists
// the errors before it hands other calls on).  Returns the handler's result
// (1 handled, 0 failure); 0 after "Error PLIV_RunKeyHandler: No key
// handler named '%s'." for a name with no handler, or for a null call.
int PLIV_RunKeyHandler(PLIV_SurfaceViewer *sv, const PLIV_KeyCall *call, PLIV_Widget w, void *client_data,
                       void *call_data);
