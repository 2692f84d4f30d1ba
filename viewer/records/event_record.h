// The record of the last input event of any viewer window (PLIVg_CF's
// LastEvent); every new pick result keeps a private copy.  Plain integers
// only, so that no window-system header is needed to hold one.
#pragma once

#include <cstdint>

struct PLIV_EventRecord {
  int ktype;   // event type: 2 key press, 3 key release, 4 button press, 5 release, 6 motion
  int kstate;  // state mask (modifiers and held buttons)
  char transl[16];
  int64_t keysym;
  int mtype, mstate;
  int bButton, mButton;
  int64_t bTime, mTime;  // ms
  int mX, mY, bX, bY;
  int set;
  unsigned char b1, b2, b3, b4, b5, b6, b7;
  unsigned char b1m, b2m, b3m, b4m, b5m;
  unsigned char shift, control, mod1, mod2, mod3, mod4, mod5, ApplAltOpt;
  unsigned char DoubleClick;
  int64_t mDelta;
  int mDeltaX, mDeltaY;
};
