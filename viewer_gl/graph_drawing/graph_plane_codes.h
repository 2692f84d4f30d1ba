// The bitmap font and the point colour of a colour plane's codes, for the
// graph drawings.  Stand-ins for the display-mode menu mappings of the
// object controllers, which will answer these once they are built.
#pragma once

// Codes 1..7: the 8 by 13, 9 by 15, Times Roman 10, Helvetica 10,
// Helvetica 12, Helvetica 18 and Times Roman 24 fonts; 8: 9 by 15; -1..-8:
// null (no labels); 0 and codes beyond 8 either way: "Bad mode %d,
// returning Font 9" and the 9 by 15 font.
void *PLIV_GraphLabelFont(int code);
// Point colour of a code into c (4 floats): 2 black, 3 red, 4 green, 5
// blue, 6 yellow, 7 grey, any other white; alpha 1.
void PLIV_GraphNodeColour(int code, float c[4]);
