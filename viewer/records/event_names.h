// Names printed for input events: the buttons of an event record and the
// X event types.  (The draw-mask mode names are PLIV_DO_DrawMask_Code2Name,
// surface/log/mode_names.h.)
#pragma once

#include "viewer/records/event_record.h"

// The held buttons of an event, "1&3" style: b1..b7 then b1m..b5m, each
// set flag giving its digit.  One of ten rotating buffers: the text stays
// valid for ten more calls.  Empty for no flag or a null record.
const char *PLIV_Event_name(const PLIV_EventRecord *ev);
// "key", "press", "release", "motion" for the X event types 2, 4, 5, 6;
// "UNKNOWN" for any other.
const char *PLIV_EventTypeName(int type);
