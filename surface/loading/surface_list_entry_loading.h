// Loading one surface entry of a specification record: the entry's type
// and format words choose the reader, the loading engine reads the file,
// and the entry's attributes (group, state, label, embedding dimension,
// hemisphere, related surfaces, anatomical flag, surface list file) go into the
// surface, the hemisphere and the anatomical flag being guessed from the
// file names and file metadata when the entry leaves them open.
//
//   PLIV_SurfaceObject *SO = PLIV_Load_Spec_Surf(&spec, 0, nullptr, 0);
//   if (SO && !PLIV_SO_is_registered(SO)) ... the caller owns SO ...
//
// Loaded surfaces are registered in the displayable-object vector of the
// viewer state, which a module above this library installs through
// PLIV_install_object_registry (read through PLIV_object_registry());
// the vector then owns them.
#pragma once

#include "surface/loading/surface_list_file.h"
#include "surface/objects/object_registry.h"
#include "surface/objects/surface_object.h"

// True when SO is registered in the installed vector (then the vector owns
// it); false without a vector.
bool PLIV_SO_is_registered(const PLIV_SurfaceObject *SO);

// Loads surface entry i of spec (the volume parent vp_name or null and
// debug go to the engine) and registers it in the installed vector.  A new
// surface, or null after a message ("Error PLIV_Load_Spec_Surf: ..."): an
// unknown SurfaceType, a format the type cannot be read in, a generic
// Inventor surface with a volume parent, a failed load (the reader names
// the file), or an index outside the record.  May fill the entry's empty
// Anatomical value with "Y" or "N".
PLIV_SurfaceObject *PLIV_Load_Spec_Surf(PLIV_SurfSpecFile *spec, int i, const char *vp_name, int debug);
// As PLIV_Load_Spec_Surf, without registering: the caller owns the result
// (the surface list loader checks identities before it registers).
PLIV_SurfaceObject *PLIV_Load_Spec_Surf_unregistered(PLIV_SurfSpecFile *spec, int i, const char *vp_name, int debug);
// PLIV_Load_Spec_Surf, then the missing edge list and member face sets.
// Null, silently, for a null record; null after "Failed to find surface
// ..." when the load fails.
PLIV_SurfaceObject *PLIV_Load_Spec_Surf_with_Metrics(PLIV_SurfSpecFile *spec, int i, const char *vp_name, int debug);
