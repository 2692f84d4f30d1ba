// The node cells of the data-range table with the controller windows.
#pragma once

// PLIV_RangeTableJump on ado with text; a viewer that takes ado as its
// focus has ado's controller refreshed when that controller's window
// exists.  The number of viewers asked to jump.
int PLIV_RangeCellJump(void *ado, const char *text);
