/*
 * Turns event records and type codes into short texts, where set flags become digits joined by
 * "&", so b1 and b3 give "1&3".
 */
#include "viewer/records/event_names.h"

#include <cstring>

const char *PLIV_Event_name(const PLIV_EventRecord *ev) {
  static char ring[10][32];
  static int next = 0;
  // The text lives in a static ring of ten, so the tenth later call overwrites it, and it must not
  // be freed.
  next = (next + 1) % 10;
  char *out = ring[next];
  out[0] = '\0';
  if (ev == nullptr) return out;
  const unsigned char flags[12] = {ev->b1, ev->b2,  ev->b3,  ev->b4,  ev->b5,  ev->b6,
                                   ev->b7, ev->b1m, ev->b2m, ev->b3m, ev->b4m, ev->b5m};
  const char digits[12] = {'1', '2', '3', '4', '5', '6', '7', '1', '2', '3', '4', '5'};
  size_t n = 0;
  for (int i = 0; i < 12; ++i) {
    if (!flags[i]) continue;
    out[n++] = digits[i];
    out[n++] = '&';
  }
  if (n > 0) --n;  // the last "&"
  out[n] = '\0';
  return out;
}

const char *PLIV_EventTypeName(int type) {
  switch (type) {
    case 2: return "key";
    case 4: return "press";
    case 5: return "release";
    case 6: return "motion";
    default: return "UNKNOWN";
  }
}
