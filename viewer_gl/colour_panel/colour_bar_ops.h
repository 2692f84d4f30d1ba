// The window operations of the colour-bar and column controls and the
// colour-plane parameter setters of the controllers' panel, installed by
// the drawing library's start-up.
#pragma once

// Installs the window operations (menus, toggles, bell, text fields, the
// bar's redraw, polygon state) and the plane setters of the panel.
void PLIV_install_colour_bar_ops(void);
