// Reading the modifier state of input events.  The Alt group is Mod1 only:
// Mod2 is NumLock on common X servers and the 0x2000 bit an XKB layout
// group, so neither may turn a click or a key into an Alt one.
#pragma once

#include "viewer/records/event_record.h"

// X modifier and button bits, as X defines them.
enum : unsigned {
  PLIV_ShiftMask = 1u << 0,
  PLIV_LockMask = 1u << 1,
  PLIV_ControlMask = 1u << 2,
  PLIV_Mod1Mask = 1u << 3,
  PLIV_Mod2Mask = 1u << 4,
  PLIV_Mod3Mask = 1u << 5,
  PLIV_Mod4Mask = 1u << 6,
  PLIV_Mod5Mask = 1u << 7,
  PLIV_Button1Mask = 1u << 8,
  PLIV_Button2Mask = 1u << 9,
  PLIV_Button3Mask = 1u << 10,
  PLIV_Button4Mask = 1u << 11,
  PLIV_Button5Mask = 1u << 12,
};

// The modifiers that decide what an event does: Shift, Control and Alt
// (Mod1) of state; lock, NumLock and group bits never count.
unsigned PLIV_EffectiveModifiers(unsigned state);
inline bool PLIV_StateHasAlt(unsigned state) { return (PLIV_EffectiveModifiers(state) & PLIV_Mod1Mask) != 0; }

// 1 when the record is set and had Shift and Control held and Alt (mod1)
// not; else 0 (also for null).
int PLIV_Event_ShiftCtrl(const PLIV_EventRecord *ev);
