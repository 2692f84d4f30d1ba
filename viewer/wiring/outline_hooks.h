// What the threshold-outline drawing reads of a viewer: its contour line
// thickness and its selection segment.
#pragma once

// Installs the two viewer queries of the threshold outlines.
void PLIV_install_outline_hooks(void);
