// Connects the colour-mapping panel, the colour bar's column switches and
// its window operations, the windows' dataset display menus and
// transparency commands, the mask controller and the keys to one another.
#pragma once

// Installs the connections above (after the colour bar's window
// operations; installing again changes nothing).
void PLIV_install_colour_wiring(void);
