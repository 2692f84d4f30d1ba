// The preprocessed copies of the dot-product transform's parent datasets:
// made on request for the transform, and shown on their domain surface.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// Shows the preprocessed copy prep on its domain surface: a plane
// "dotprep.<label>" (opacity 1, colours shown, brightness 0.6, column 0 for
// intensity, threshold and brightness), one step down the stack, with the
// controller's plane-switch list refreshed when it is up.  True also when
// the surface shows prep already, and after the warning "Failed to find
// domain surface '%s'" when that surface is not loaded (the copy stays
// listed, unshown).  False after "Failed in CreateOverlayPointer.",
// "Failed in PLIV_AddNewPlane" (critical, logged) or a failed move down
// (logged).
bool PLIV_ShowDotPreprocessedDset(PLIV_DSET *prep);

// The transform's step for one parent: true when the preprocessed copy of
// the loaded dataset parent_idcode exists or could be made for dotopts.
bool PLIV_DotPreprocessParent(const char *parent_idcode, NI_element *dotopts);

// Installs both.
void PLIV_install_dot_preprocessing(void);
