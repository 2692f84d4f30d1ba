/*
 * Fills the viewer's event record from one window event, answers modifier questions about it and
 * prints it. PLIV_RecordEvent zeroes the record, fills it by event type, echoes it when asked and
 * keeps a copy in g_previous. Double clicks and drag distances are differences against that copy,
 * so events must be recorded in the order they happen. The predicates fall back on PLIVg_CF's
 * LastEvent when given no record.
 */
#include "viewer/input/event_recording.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "viewer/common_fields.h"
#include "viewer/input/input_events.h"
#include "viewer/input/printed_errors.h"
#include "viewer/records/event_names.h"

namespace {

// Copy of the last record filled, whether the common one or a caller's own. A null event leaves it
// as it was.
PLIV_EventRecord g_previous{};
int g_callid = 0;

// A record whose set flag is 0 comes back as null, which mods turns into 0, so even
// PLIV_Event_Plain fails when nothing has been recorded.
const PLIV_EventRecord *resolve(const PLIV_EventRecord *ev) {
  if (ev == nullptr && PLIVg_CF != nullptr) ev = PLIVg_CF->LastEvent;
  return ev != nullptr && ev->set ? ev : nullptr;
}

// The match is exact over the three modifiers: with Shift and Control both down, PLIV_Event_Ctrl
// and PLIV_Event_Shift both give 0.
int mods(const PLIV_EventRecord *ev, bool shift, bool ctrl, bool alt) {
  ev = resolve(ev);
  return ev && (ev->shift != 0) == shift && (ev->control != 0) == ctrl && (ev->mod1 != 0) == alt ? 1 : 0;
}

// A key release (3) has no name here and prints as UNKNOWN.
const char *type_name(int t) {
  switch (t) {
    case 2: return "key";
    case 4: return "press";
    case 5: return "release";
    case 6: return "motion";
    default: return "UNKNOWN";
  }
}

}  // namespace

bool PLIV_SwapButtons13(void) {
  return PLIVg_CF != nullptr && (PLIVg_CF->SwapButtons_1_3 || (PLIVg_CF->ROI_DrawMode && PLIVg_CF->ROI_PenMode));
}

void PLIV_ForgetPreviousEvent(void) { g_previous = PLIV_EventRecord{}; }

PLIV_EventRecord *PLIV_RecordEvent(const PLIV_InputEvent *e, PLIV_EventRecord *ev) {
  static const char FuncName[] = "PLIV_RecordEvent";
  if (e == nullptr) {
    PLIV_INPUT_PRINT_ERR("Null event");
    if (ev) *ev = PLIV_EventRecord{};
    return ev;
  }
  if (ev == nullptr) {
    if (PLIVg_CF == nullptr) return nullptr;
    if (PLIVg_CF->LastEvent == nullptr) {
      PLIV_ForgetPreviousEvent();
      PLIVg_CF->LastEvent = static_cast<PLIV_EventRecord *>(std::calloc(1, sizeof(PLIV_EventRecord)));
      if (PLIVg_CF->LastEvent == nullptr) return nullptr;
    }
    ev = PLIVg_CF->LastEvent;
  }
  *ev = PLIV_EventRecord{};
  ev->set = 1;
  // Type, state, time and position go into both the key or button fields and the motion fields,
  // whatever the event type; a release clears mTime again below.
  ev->ktype = ev->mtype = e->type;
  ev->kstate = ev->mstate = static_cast<int>(e->state);
  ev->bTime = ev->mTime = static_cast<int64_t>(e->time);
  ev->mX = ev->bX = e->x;
  ev->mY = ev->bY = e->y;
  ev->bButton = e->button;
  const unsigned s = e->state;
  ev->shift = (s & PLIV_ShiftMask) != 0;
  ev->control = (s & PLIV_ControlMask) != 0;
  ev->mod1 = (s & PLIV_Mod1Mask) != 0;
  ev->mod2 = (s & PLIV_Mod2Mask) != 0;
  ev->mod3 = (s & PLIV_Mod3Mask) != 0;
  ev->mod4 = (s & PLIV_Mod4Mask) != 0;
  ev->mod5 = (s & PLIV_Mod5Mask) != 0;
  ev->ApplAltOpt = (s & 0x2000u) != 0;
  const bool swap = PLIV_SwapButtons13();
  auto held = [&](unsigned char *b1, unsigned char *b2, unsigned char *b3, unsigned char *b4, unsigned char *b5) {
    *b1 = (s & PLIV_Button1Mask) != 0;
    *b2 = (s & PLIV_Button2Mask) != 0;
    *b3 = (s & PLIV_Button3Mask) != 0;
    *b4 = (s & PLIV_Button4Mask) != 0;
    *b5 = (s & PLIV_Button5Mask) != 0;
  };
  switch (e->type) {
    case PLIV_KeyPressEvent:
      // Only 14 bytes are taken and the last two are zeroed, so the text ends properly even when
      // the source fills its array.
      std::memcpy(ev->transl, e->transl, 14);
      ev->transl[14] = ev->transl[15] = '\0';
      ev->keysym = e->keysym;
      break;
    case PLIV_ButtonPressEvent:
    case PLIV_ButtonReleaseEvent:
      held(&ev->b1, &ev->b2, &ev->b3, &ev->b4, &ev->b5);
      // Only the held flags change places; bButton keeps the number the event came with.
      if (swap) std::swap(ev->b1, ev->b3);
      // The mask is read for five buttons only, so 6 and 7 are known by the event's own button
      // number, on press and release alike.
      if (e->button == 7)
        ev->b7 = 1;
      else if (e->button == 6)
        ev->b6 = 1;
      // The gap runs from the previous record, whatever its type: 249 ms counts, 250 does not. The
      // subtraction is unsigned, so an event stamped earlier than the previous one gives a huge
      // gap and no double click.
      if (e->type == PLIV_ButtonPressEvent)
        ev->DoubleClick =
            static_cast<uint64_t>(e->time) - static_cast<uint64_t>(g_previous.bTime) < PLIV_DOUBLE_CLICK_MS;
      else
        ev->mTime = 0;
      break;
    case PLIV_MotionEvent: {
      held(&ev->b1m, &ev->b2m, &ev->b3m, &ev->b4m, &ev->b5m);
      // Under the swap rule the rows read button 3 for 1 and the reverse; only the first three
      // exchange the record's b1m and b3m, the Button2 and Button1 rows keep the held flags.
      const unsigned char first = swap ? ev->b3m : ev->b1m, third = swap ? ev->b1m : ev->b3m;
      bool deltas = false, exchange = swap;
      // The combinations come first, since the single-button tests would otherwise claim them.
      // Under the swap rule with only button 3 held, first is set, mButton becomes 2 and the
      // exchange leaves b1m set; with only button 1 held, third is set, mButton becomes 4 and b1m
      // stays set.
      if (first && ev->b2m) {
        ev->mButton = 0, deltas = true;
      } else if (ev->shift && ev->b2m) {
        ev->mButton = 0, deltas = true;
      } else if (first) {
        ev->mButton = 2;
      } else if (ev->b2m) {
        ev->mButton = 3, exchange = false;
      } else if (third) {
        ev->mButton = 4, exchange = false;
      } else {
        exchange = false;
      }
      if (exchange) std::swap(ev->b1m, ev->b3m);
      // Moving from (100, 40) to (103, 38) gives 3 and -2. An event time of 0 leaves the
      // differences at zero.
      if (deltas && e->time != 0) {
        ev->mDelta = static_cast<int64_t>(e->time) - g_previous.mTime;
        ev->mDeltaX = ev->mX - g_previous.mX;
        ev->mDeltaY = ev->mY - g_previous.mY;
      }
      break;
    }
    default:
      break;
  }
  if (PLIVg_CF != nullptr && PLIVg_CF->Echo_KeyPress) PLIV_ShowEvent(ev, 1, "EventRecord:\n");
  // Must come after the filling, which still needs the older event. A copy is kept because the
  // common record is zeroed on the next call.
  g_previous = *ev;
  return ev;
}

int PLIV_Event_ShiftCtrlAlt(const PLIV_EventRecord *ev) { return mods(ev, true, true, true); }
int PLIV_Event_Ctrl(const PLIV_EventRecord *ev) { return mods(ev, false, true, false); }
int PLIV_Event_Shift(const PLIV_EventRecord *ev) { return mods(ev, true, false, false); }
int PLIV_Event_CtrlAlt(const PLIV_EventRecord *ev) { return mods(ev, false, true, true); }
int PLIV_Event_ShiftAlt(const PLIV_EventRecord *ev) { return mods(ev, true, false, true); }
int PLIV_Event_Alt(const PLIV_EventRecord *ev) { return mods(ev, false, false, true); }
int PLIV_Event_Plain(const PLIV_EventRecord *ev) { return mods(ev, false, false, false); }

void PLIV_ShowEvent(const PLIV_EventRecord *ev, int verbose, const char *head) {
  std::string s = head ? head : "";
  char line[1024];
  // Unlike in the predicates, null is not replaced by LastEvent here, and the call count does not
  // advance.
  if (ev == nullptr) {
    s += "NULL ev\n";
    std::fputs(s.c_str(), stderr);
    return;
  }
  ++g_callid;
  if (verbose) {
    std::snprintf(line, sizeof line, "Input Event %d: %s   \n", g_callid, ev->set ? "" : "WARNING Event Struct Not Set!");
    s += line;
    if (ev->ktype == PLIV_KeyPressEvent) {
      // A keysym prints as the number it is (64 bits).
      std::snprintf(line, sizeof line, "%s: char>>%s<< sym>>%lld<< ", "key", ev->transl,
                    static_cast<long long>(ev->keysym));
    } else {
      std::snprintf(line, sizeof line, "Mouse %s %s%s: ", PLIV_Event_name(ev), type_name(ev->ktype),
                    ev->DoubleClick ? " double click" : "");
    }
    s += line;
    const unsigned char b[7] = {ev->b1, ev->b2, ev->b3, ev->b4, ev->b5, ev->b6, ev->b7};
    for (int i = 0; i < 7; ++i)
      if (b[i]) s += "b" + std::to_string(i + 1) + " ";
    const unsigned char m[5] = {ev->b1m, ev->b2m, ev->b3m, ev->b4m, ev->b5m};
    for (int i = 0; i < 5; ++i)
      if (m[i]) s += "m" + std::to_string(i + 1) + " ";
    if (ev->shift) s += "Shift ";
    if (ev->control) s += "Control ";
    if (ev->mod1) s += "alt ";
    if (ev->mod2) s += "Mod2 (command on mac) ";
    if (ev->mod3) s += "Mod3 ";
    if (ev->mod4) s += "Mod4 ";
    if (ev->mod5) s += "Mod5 ";
    if (ev->ApplAltOpt) s += "Apple Alt/Opt ";
    std::snprintf(line, sizeof line, "k/mstate [%d/%d]\n\n", ev->kstate, ev->mstate);
    s += line;
  } else {
    std::snprintf(line, sizeof line,
                  "Event Struct (set %d, callid %d)\n   ktype %d kstate %d transl %s\n   keysym %lld mtype %d mstate %d\n"
                  "   bButton %d mButton %d\n   bTime %lld  mTime %lld\n   mX %d mY %d bX %d bY %d\n"
                  "   mDelta %lld, mDeltaX %d, mDeltaY %d\n"
                  "   shift %d control %d mod1 %d mod2 %d mod3 %d mod4 %d mod5 %d\n   ApplAltOpt %d DoubleClick %d\n"
                  "   b1 %d b2 %d b3 %d b4 %d b5 %d b6 %d b7 %d\n   b1m %d b2m %d b3m %d b4m %d b5m %d\n",
                  ev->set, g_callid, ev->ktype, ev->kstate, ev->transl, static_cast<long long>(ev->keysym), ev->mtype,
                  ev->mstate, ev->bButton, ev->mButton, static_cast<long long>(ev->bTime),
                  static_cast<long long>(ev->mTime), ev->mX, ev->mY, ev->bX, ev->bY, static_cast<long long>(ev->mDelta),
                  ev->mDeltaX, ev->mDeltaY, ev->shift, ev->control, ev->mod1, ev->mod2, ev->mod3, ev->mod4, ev->mod5,
                  ev->ApplAltOpt, ev->DoubleClick, ev->b1, ev->b2, ev->b3, ev->b4, ev->b5, ev->b6, ev->b7, ev->b1m,
                  ev->b2m, ev->b3m, ev->b4m, ev->b5m);
    s += line;
  }
  std::fputs(s.c_str(), stderr);
}
