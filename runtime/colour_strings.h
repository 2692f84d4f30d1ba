#pragma once
// Colours read from text (a name, or one, three or four numbers on the 0..1
// or 0..255 scale) and float lists written as text.  Without a caller's
// buffer the results go to rings of 10 static slots, valid for the next 9
// calls.

// The colour of s in here (or the next ring slot), always returned; *Err
// (may be null) is 0 when a colour was read, 1 for the white fallback.
// scl 0 chooses the scale from the values; any other scl multiplies them.
float* PLIV_string_to_RGBA(const char* s, float* here, float scl, int* Err);
// N (1, 3 or 4) values times scl (0: 1) joined by sep (null: ",") into here
// (64+ bytes) or the next ring buffer.  prec above 0: compact floats of
// that width; 0, -1, -2, -3: "%f", "%.1f", "%.2f", "%.3f".  *Err is 0 when
// a text was written, else 1 and the text is empty.
char* PLIV_floats_to_string(const float* rgba, int N, float scl, char* here, int* Err, const char* sep, int prec);
