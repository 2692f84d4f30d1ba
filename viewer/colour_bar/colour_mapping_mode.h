// The colour-mapping mode of a colour plane: 1 direct, 2 nearest
// neighbour, 3 interpolate.  Needs no window: the "Col" menu of the
// mapping panel shows the mode and calls these.
#pragma once

// Sets the colour-mapping mode of ado's current plane and recolours it,
// then refreshes the cross-hair node and label fields; false for a mode
// over 3 (after "Error PLIV_SetCmapMode: Unexpected widget index.") and,
// without a message, below 1 or without controller or plane.
bool PLIV_SetCmapMode(void *ado, int mode);
// The same for the mode named as in the "Col" menu (any case: "Dir", "NN",
// "Int"); false for a null name or another.  What choosing a mode does
// where no "Col" menu is shown.
bool PLIV_SetCmapModeByName(void *ado, const char *name);
