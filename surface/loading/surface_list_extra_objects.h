// The further displayable objects a surface list file names
// (volumes, graph datasets, tracts, masks), loaded and registered in the
// displayable-object vector.
//
//   PLIV_LoadSpecExtraObject(TRACT_type, "bundle.zarl.tract", dov, &N_dov);
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"

// Loads the volume dataset fname as a new volume object; with reg it is
// registered (coordinate type coord_type: 1 fixed, 2 world) in the common
// vector of the object registry, which then owns it.  *VOp (when given)
// receives the object.  False after a message when the dataset cannot be
// read, made into a volume object or registered (nothing is kept).
bool PLIV_LoadVolDO(const char *fname, int coord_type, PLIV_VolumeObject **VOp, int reg);

// Loads the object of kind code kind (VO_type, GDSET_type, TRACT_type,
// MASK_type) from file and registers it in dov through the object
// registry.  A graph dataset goes through the surface-dataset loader, which
// lists it.  An object that cannot be read, or that no registry takes, is
// reported and released; any other kind is reported as unexpected.  Never
// fails the caller.
void PLIV_LoadSpecExtraObject(int kind, const char *file, PLIV_DO *dov, int *N_dov);

// What the loader does with a tract or mask file without a viewer: the
// object is read and handed to the registry of dov (an object no registry
// takes is reported and released).  True: the failures are reported here.
bool PLIV_LoadSpecTractFile(const char *file, PLIV_DO *dov, int *N_dov);
bool PLIV_LoadSpecMaskFile(const char *file, PLIV_DO *dov, int *N_dov);
