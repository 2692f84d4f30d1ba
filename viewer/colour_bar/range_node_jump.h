// A press on a node cell of the data-range table: every viewer that shows
// the object moves its selection to that node.
#pragma once

// Jumps each viewer of PLIVg_SVv that is not shaded, has a window and shows
// ado to the node typed in text (the typed-jump answer jump_index of
// colour_panel/crosshair_jumps.h).  A viewer whose focus is another object
// takes ado as its focus first; refresh (may be null) is then called with
// ado so that its controller shows it, and the viewer's title follows.  The
// number of viewers asked to jump.
int PLIV_RangeTableJump(void *ado, const char *text, void (*refresh)(void *ado));
