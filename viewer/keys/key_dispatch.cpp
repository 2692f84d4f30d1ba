/*
 * Turns a key press into one routine call: the held modifiers and the keysym select a table row,
 * the row's flags shape the key string, the viewer and the mode, and the routine's result goes
 * back to the caller. The choosing step takes no viewer.
 */
#include "viewer/keys/key_dispatch.h"

#include "viewer/input/printed_errors.h"

bool PLIV_KeyDispatchChoice(int64_t keysym, unsigned state, bool dev, bool clip, PLIV_KeyCall *call) {
  const unsigned held = PLIV_HeldKeyModifiers(state, dev, clip);
  const PLIV_KeyRow *row = PLIV_WindowKeyRow(keysym, held);
  if (row == nullptr || row->key == nullptr) return false;
  call->row = row;
  call->key.clear();
  // The order is fixed, so a row with key "5" and both modifiers held gives "Alt+Ctrl+5".
  if ((row->flags & PLIV_KEY_PREFIXED) != 0) {
    if ((held & PLIV_KEY_ALT) != 0) call->key += "Alt+";
    if ((held & PLIV_KEY_CTRL) != 0) call->key += "Ctrl+";
  }
  call->key += row->key;
  return true;
}

int PLIV_DispatchKeyPress(PLIV_SurfaceViewer *sv, int64_t keysym, unsigned state, bool dev, bool clip, void *w,
                          void *client_data, void *call_data) {
  static const char FuncName[] = "PLIV_input";
  PLIV_KeyCall call;
  // call.row is set only on success, so this return must precede its use.
  if (!PLIV_KeyDispatchChoice(keysym, state, dev, clip, &call)) return 1;
  const PLIV_KeyRow &row = *call.row;
  const char *mode = (row.flags & PLIV_KEY_INTERACTIVE) != 0 ? "interactive" : nullptr;
  PLIV_SurfaceViewer *target = (row.flags & PLIV_KEY_NO_VIEWER) != 0 ? nullptr : sv;
  const int r = PLIV_CallKeyRoutine(row.routine, target, call.key.c_str(), mode, nullptr, static_cast<PLIV_Widget>(w),
                                    client_data, call_data);
  if (r == 0) PLIV_INPUT_PRINT_ERR(row.failure);
  return r;
}
