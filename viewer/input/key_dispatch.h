// Which key handler a key press in a viewer window calls, with which key
// string and call form.  Alt is Mod1 only (NumLock and the XKB group bit
// never count).  The handlers themselves belong to the keyboard commands
// and are reached through the runner of the record below.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/upcall_scope.h"
#include "viewer/surface_viewer.h"

// How the handler is called.
enum PLIV_KeyCallForm {
  PLIV_KEY_PLAIN = 0,        // (viewer, key string)
  PLIV_KEY_INTERACTIVE,      // (viewer, key string, "interactive")
  PLIV_KEY_INTERACTIVE_NULL, // (viewer, key string, "interactive", null text)
  PLIV_KEY_NULL_TEXT,        // (viewer, key string, unused, null text)
  PLIV_KEY_WIDGET,           // (viewer, key string, unused, widget, client data, call data)
  PLIV_KEY_NUMERAL,          // (unused, numeral key string)
  PLIV_KEY_GL_ERRORS         // no handler: list the OpenGL errors
};

typedef struct {
  const char *handler;      // e.g. "PLIV_A_Key"
  std::string key;          // the key string, e.g. "Shift+A"
  PLIV_KeyCallForm form;
  const char *failure;      // what a handler result of 0 prints
} PLIV_KeyCall;

// The call for keysym with the X state; dev: developer mode, clip:
// clipping-plane mode.  False when the key does nothing.
bool PLIV_KeyDispatchChoice(int64_t keysym, unsigned state, bool dev, bool clip, PLIV_KeyCall *call);

// Runs a handler by name; returns its result (0 failure).
typedef int (*PLIV_KeyHandlerRunner)(PLIV_SurfaceViewer *sv, const PLIV_KeyCall *call, void *w, void *client_data,
                                     void *call_data);
typedef struct {
  // The window layer's runner.  Headless default: key presses call no
  // handler (0, nothing printed).
  PLIV_KeyHandlerRunner run_key_handler;
} PLIV_KeyDispatchHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_KeyDispatchHooks &PLIV_key_dispatch_hooks(void);
void PLIV_install_key_dispatch(const PLIV_KeyDispatchHooks &hooks);
using PLIV_KeyDispatchHooksScope =
    ORNU_UpcallScope<PLIV_KeyDispatchHooks, PLIV_key_dispatch_hooks, PLIV_install_key_dispatch>;

// The key-press branch of the input callback: chooses the call and runs it
// through the runner of the record above, printing the call's failure text
// when the handler returns 0.  Returns the handler's result, 1 for a key
// that does nothing, 0 when only the headless runner stands for a key that
// has a handler.
int PLIV_DispatchKeyPress(PLIV_SurfaceViewer *sv, int64_t keysym, unsigned state, bool dev, bool clip, void *w,
                          void *client_data, void *call_data);
