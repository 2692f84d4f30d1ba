// The record of the last input event of any viewer window (PLIVg_CF's
// LastEvent), filled from a window-system-free copy of the event, its
// modifier predicates and its text dump.
#pragma once

#include <cstdint>

#include "viewer/records/event_record.h"

// Event types, as X numbers them.
enum { PLIV_KeyPressEvent = 2, PLIV_KeyReleaseEvent = 3, PLIV_ButtonPressEvent = 4, PLIV_ButtonReleaseEvent = 5,
       PLIV_MotionEvent = 6 };

// What the viewer reads of one window event.
typedef struct {
  int type;
  unsigned state;  // X modifier and button mask
  uint64_t time;   // ms
  int x, y;        // window pixel, y downwards
  int button;      // button number of a button event
  char transl[16];  // key text of a key press
  int64_t keysym;   // keysym of a key press
} PLIV_InputEvent;

// True when buttons 1 and 3 exchange roles (the swap setting, or ROI
// drawing with the pen).
bool PLIV_SwapButtons13(void);

// The double-click threshold in ms, for the record's flag and for the
// pointer dispatch alike.
constexpr unsigned PLIV_DOUBLE_CLICK_MS = 250;

// Fills ev (LastEvent of PLIVg_CF when null, made there when missing)
// from the event: type, state, time, position, modifiers, buttons, the
// double-click flag against the previously recorded event and the drag
// mode of a motion.  Returns the record, null when none could be had.  A
// null event zeroes a given record after "Null event".
PLIV_EventRecord *PLIV_RecordEvent(const PLIV_InputEvent *event, PLIV_EventRecord *ev);
// Forgets the previously recorded event (a new common record starts).
void PLIV_ForgetPreviousEvent(void);

// Modifier predicates of a record (null: LastEvent); 0 for an unset record.
// NumLock (mod2) and the other modifiers play no part.
int PLIV_Event_Ctrl(const PLIV_EventRecord *ev);
int PLIV_Event_Shift(const PLIV_EventRecord *ev);
int PLIV_Event_ShiftCtrlAlt(const PLIV_EventRecord *ev);
int PLIV_Event_CtrlAlt(const PLIV_EventRecord *ev);
int PLIV_Event_ShiftAlt(const PLIV_EventRecord *ev);
int PLIV_Event_Alt(const PLIV_EventRecord *ev);
int PLIV_Event_Plain(const PLIV_EventRecord *ev);

// Writes the record (verbose: one line of names; else a dump of every
// field) after head, to standard error.
void PLIV_ShowEvent(const PLIV_EventRecord *ev, int verbose, const char *head);
