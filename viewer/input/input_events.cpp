/*
 * Decides which held modifiers count: state 0x14 (Mod2 and Control) reduces to 0x04, Control.
 */
#include "viewer/input/input_events.h"

unsigned PLIV_EffectiveModifiers(unsigned state) { return state & (PLIV_ShiftMask | PLIV_ControlMask | PLIV_Mod1Mask); }

int PLIV_Event_ShiftCtrl(const PLIV_EventRecord *ev) {
  return ev != nullptr && ev->set && ev->shift && ev->control && !ev->mod1 ? 1 : 0;
}
