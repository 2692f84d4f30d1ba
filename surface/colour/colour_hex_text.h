// A colour as the text "#RRGGBB".
//
//   char buf[32];
//   PLIV_RGB_to_hexstr(rgb, buf);        // "#FF8000" for 1, 0.5, 0
#pragma once

// Writes "#" and the red, green and blue components (0..1, times 255,
// rounded, low byte) as two upper-case hexadecimal digits each into buf (at
// least 8 bytes) and returns it; a null colour gives the empty text.
// Without buf the text goes to the next of ten static 32-byte buffers in
// rotation (at most ten such results may be held at once).
char *PLIV_RGB_to_hexstr(const float *rgb, char *buf);
