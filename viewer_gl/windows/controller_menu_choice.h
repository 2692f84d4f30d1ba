// What an item of a controller option menu does, by the menu's title.
#pragma once

// An item chosen in an option menu of an object controller or of its
// mapping panel, by the menu's title ("Drw", "Trn", "Dsp", "CN", "Rd",
// "Br", "Fo", "Cl", "Sh", "Th", "St", "Ln", "Avl", the untitled masked-tract
// menu "", the column selectors "I", "T", "B", and "Col", "IxT", "Bias"),
// the item's number (from 1) and the controller's object: does what that
// item says, as the menu's own callback above does.  A title without an
// action is reported.
void PLIV_ControllerMenuChoice(const char *menu, int item, void *ado);
