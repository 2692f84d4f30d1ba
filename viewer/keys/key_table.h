// The keyboard commands of a viewer, one row per key and modifier state:
// which routine a key press in a viewer window calls with which key string
// and call mode, and which routine the driver's key replay calls for a key
// text.  Both read this table only; a new key is one row here and its
// routine.
//
//   const PLIV_KeyRow *row = PLIV_WindowKeyRow(keysym, PLIV_HeldKeyModifiers(state, dev, clip));
//   if (row && row->key) PLIV_CallKeyRoutine(row->routine, sv, key, mode, nullptr, w, cd, calld);
#pragma once

#include <cstdint>
#include <span>

#include "viewer/surface_viewer.h"

// The modifiers a row asks for or refuses, and the two modes that choose
// between rows: developer mode and clipping-plane mode.
enum PLIV_KeyModifier : unsigned {
  PLIV_KEY_SHIFT = 1u << 0,
  PLIV_KEY_CTRL = 1u << 1,
  PLIV_KEY_ALT = 1u << 2,  // Mod1 only (NumLock and the XKB group bit never count)
  PLIV_KEY_DEV = 1u << 3,
  PLIV_KEY_CLIP = 1u << 4,
};

// Where and how a row is used.
enum PLIV_KeyRowFlag : unsigned {
  PLIV_KEY_IN_WINDOW = 1u << 0,    // chosen by a key press in a viewer window
  PLIV_KEY_IN_DRIVER = 1u << 1,    // the driver's routine for the row's keysym (one row per keysym)
  PLIV_KEY_INTERACTIVE = 1u << 2,  // a window press passes the call mode "interactive"
  PLIV_KEY_PREFIXED = 1u << 3,     // a window press puts "Alt+" and "Ctrl+" before the key string when held
  PLIV_KEY_NO_VIEWER = 1u << 4,    // a window press passes no viewer: the routine does not read it
};

// The three forms of key routine: (viewer, key string, call mode), with a
// value text after them (J, L, F11), or with the widget, client data and
// call data of the X callback after them ("(" and escape).
typedef int (*PLIV_PlainKeyRoutine)(PLIV_SurfaceViewer *sv, const char *key, const char *callmode);
typedef int (*PLIV_TextKeyRoutine)(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, const char *value);
typedef int (*PLIV_WidgetKeyRoutine)(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, PLIV_Widget w,
                                     void *client_data, void *call_data);

// A routine of one of the three forms (exactly one member set; none for a
// row that does nothing).
struct PLIV_KeyRoutine {
  PLIV_PlainKeyRoutine plain = nullptr;
  PLIV_TextKeyRoutine with_text = nullptr;
  PLIV_WidgetKeyRoutine with_widget = nullptr;
  constexpr PLIV_KeyRoutine() = default;
  constexpr PLIV_KeyRoutine(PLIV_PlainKeyRoutine f) : plain(f) {}
  constexpr PLIV_KeyRoutine(PLIV_TextKeyRoutine f) : with_text(f) {}
  constexpr PLIV_KeyRoutine(PLIV_WidgetKeyRoutine f) : with_widget(f) {}
  constexpr bool empty() const { return plain == nullptr && with_text == nullptr && with_widget == nullptr; }
};

struct PLIV_KeyRow {
  int64_t keysym;
  unsigned need;    // modifiers and modes that must all hold (PLIV_KeyModifier)
  unsigned refuse;  // modifiers and modes of which none may hold
  // The key string of a window press (the digit itself for the prefixed
  // rows, the driver's key text for a row of the driver only); null: in
  // this state the key does nothing.
  const char *key;
  PLIV_KeyRoutine routine;
  const char *handler;  // the routine's name, as its messages print it
  unsigned flags;       // PLIV_KeyRowFlag
  // What a window press prints when the routine returns 0.
  const char *failure = "Failed in key func.";
};

// Every row, in the order a window press tries them: the first row of the
// keysym whose modifiers match chooses the call.
std::span<const PLIV_KeyRow> PLIV_key_table(void);

// The modifiers and modes in force: Shift, Control and Alt of the X state,
// dev for developer mode, clip for clipping-plane mode.
unsigned PLIV_HeldKeyModifiers(unsigned state, bool dev, bool clip);

// The row a window press of keysym with held (PLIV_HeldKeyModifiers)
// chooses; null when no row matches.  A row with a null key means that the
// press does nothing.
const PLIV_KeyRow *PLIV_WindowKeyRow(int64_t keysym, unsigned held);

// The driver's row for keysym (letters in either case name the same row);
// null when the driver has no routine for it.
const PLIV_KeyRow *PLIV_DriverKeyRow(int64_t keysym);

// Calls routine in its form: value goes to the routines that take a text,
// the widget and callback data to those that take them.  Returns the
// routine's result; 1 for an empty routine.
int PLIV_CallKeyRoutine(const PLIV_KeyRoutine &routine, PLIV_SurfaceViewer *sv, const char *key, const char *callmode,
                        const char *value, PLIV_Widget w, void *client_data, void *call_data);
