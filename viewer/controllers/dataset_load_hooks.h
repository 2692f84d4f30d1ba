// What loading a dataset onto a surface asks of the headless viewer: the
// surface of the other hemisphere with its matching file, and whether the
// plane-switch list of a controller is up.
#pragma once

// PLIV_RefreshShownDsetList stands with the colour-plane controls.
#include "viewer/colour/colour_plane_controls.h"

// Installs the other-hemisphere lookups of the dataset loader and the
// remix and plane-switch list query of the controller records.
void PLIV_install_dataset_load_hooks(void);

// True when the controller of ado has a plane-switch list whose window has
// been made and is shown.
bool PLIV_DsetList_shown(void *ado);
