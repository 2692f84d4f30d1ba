// Polygon stipple masks for screen-door transparency: 17 patterns of 32 x 32
// bits, one per transparency level (1 opaque ... 17 invisible), as plain
// 128-byte buffers (32 rows of 4 bytes, row 0 first, the most significant
// bit of each byte first).  The drawing code hands them to its polygon
// stipple call; nothing here touches a display.
//
//   const unsigned char *m = PLIV_StippleMask(9, 1);   // level 9, shifted once per pass
//   ...
//   PLIV_StippleMask_reset();                            // start of a display pass
#pragma once

#define PLIV_STIPPLE_BYTES 128
#define PLIV_STIPPLE_LEVELS 17

// The working mask of a level (1..17) as last shifted; the process's own
// buffer, not to be released.  A level outside 1..17 prints "Error
// PLIV_StippleMask: Bad transp %d" and is taken as level 1.
unsigned char *PLIV_StippleMask_level(int transp);
// The shared random-mask buffer filled with a new random pattern of the
// level's density ((17 - level) x 64 bits set); overwritten by every call.
// The first call of the process is seeded from the clock, later calls by
// their call number (1, 2, ...).  Null only when memory runs out.
unsigned char *PLIV_StippleMask_rand(int transp);
// Rotates each row of mask (128 bytes) right by one bit, the row read as a
// little-endian 32-bit number.  Null is ignored.
void PLIV_StippleMask_shift(unsigned char *mask);
// Restores every shifted working mask to its pristine pattern (shift count
// 0, mark -2); levels never shifted are left alone.
void PLIV_StippleMask_reset(void);
// The drawing code's lookup: the level's working mask, shifted first when
// bias is negative or differs from the level's last bias (each shift raises
// the level's shift count and records bias as its mark).
unsigned char *PLIV_StippleMask(int transp, int bias);
// Shifts since the last reset and the last bias (-2: none) of a level; -1
// for a level outside 1..17.
int PLIV_StippleMask_shift_count(int transp);
int PLIV_StippleMask_shift_mark(int transp);
