// The controller side of loading datasets and running node-selection
// callbacks: remixing and redisplaying the surface, refreshing its
// controller's plane-switch and column lists and plane widgets, and the
// controller toggles of the first hemisphere after the other one loaded,
// and the plane controls of an ROI filled by a brush stroke.
#pragma once

// Installs the routines above in the surface library's dataset loader and
// in the viewer's callback, plane-window and switch-list members.
void PLIV_install_dataset_load_wiring(void);
