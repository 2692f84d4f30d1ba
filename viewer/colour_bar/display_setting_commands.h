// Engine commands that set how an object's current colour plane is drawn
// (show mode, font, node radius, connections, node colour, edge thickness
// and stipple, matrix border, text shadow, alpha values, tract style), the
// tract mask mode, and loading datasets and colour files onto objects.
#pragma once

// The show mode of ado's current plane from a "Dsp" menu item (4 hides,
// keeping the mode to come back to).  Contouring is refused, with a notice
// once per process, for maps of unequal panes and for explicit colours.
// False after "No cur plane" or "Unexpected null colormap".
bool PLIV_ApplyDsetViewMode(void *ado, int item);

// Installs the handlers of the commands 68 to 71 and 76 to 87.
void PLIV_install_display_setting_commands(void);
