// The key-press branch of a viewer window's input callback: which key
// routine of the key table (keys/key_table.h) a press calls, with which key
// string and call mode, and the call itself.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/keys/key_table.h"
#include "viewer/surface_viewer.h"

typedef struct {
  const PLIV_KeyRow *row;  // the row chosen: its routine, handler name and failure text
  std::string key;         // the key string the routine receives, e.g. "Shift+A", "Alt+Ctrl+5"
} PLIV_KeyCall;

// The call for keysym with the X state; dev: developer mode, clip:
// clipping-plane mode.  False when the key does nothing.
bool PLIV_KeyDispatchChoice(int64_t keysym, unsigned state, bool dev, bool clip, PLIV_KeyCall *call);

// Chooses the call and makes it: the viewer, the key string, "interactive"
// for the rows that ask for it, a null value text for the routines that
// take one, and w, client_data and call_data for those that take the
// widget.  When the routine returns 0, prints the row's failure text under
// the banner of PLIV_input.  Returns the routine's result, 1 for a key that
// does nothing.
int PLIV_DispatchKeyPress(PLIV_SurfaceViewer *sv, int64_t keysym, unsigned state, bool dev, bool clip, void *w,
                          void *client_data, void *call_data);
