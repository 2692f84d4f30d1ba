// Datasets beside a surface: the dataset file that sits next to a surface
// file under a conventional name is loaded onto the surface when it is
// loaded.
//
//   (void)PLIV_AutoLoad_SO_Dsets(SO);   // lh.pial.asc: lh.pial.zarl.dset, ...
#pragma once

#include "surface/objects/surface_object.h"

// Loads the first of base + ".zarl.dset", ".1D.dset", ".gii.dset" and (for
// surfaces that are not GIFTI) ".gii" that exists, base being the
// surface's file name with path without the extensions of its type, after
// the notice "Auto Loading %s onto %s".  Always true, also when nothing
// was found or the loading failed.
bool PLIV_AutoLoad_SO_Dsets(PLIV_SurfaceObject *SO);
