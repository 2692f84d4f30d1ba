// The bitmap font of a graph label font code (the shared font objects of
// freeglut; compare them by identity).
#pragma once

// Codes 1..7: 8x13, 9x15, Times Roman 10, Helvetica 10, 12, 18, Times Roman
// 24; 8 (the hide item of the menu) 9x15; -8..-1 null (no labels); 0 and
// codes beyond 8 the 9x15 font after "Bad mode %d, returning Font 9".
void *PLIV_Font2GLFont(int code);
