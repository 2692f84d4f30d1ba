// The bitmap font of a colour plane's font code, for the labels of graph
// drawings.  A stand-in for the display-mode menu mapping of the object
// controllers, which will answer this once it is built.
#pragma once

// Codes 1..7: the 8 by 13, 9 by 15, Times Roman 10, Helvetica 10,
// Helvetica 12, Helvetica 18 and Times Roman 24 fonts; 8: 9 by 15; -1..-8:
// null (no labels); 0 and codes beyond 8 either way: "Bad mode %d,
// returning Font 9" and the 9 by 15 font.
void *PLIV_GraphLabelFont(int code);
