// Loading every surface and displayable object of a specification record
// into the displayable-object vector.  Surfaces come in two passes: first
// those that are their own local domain parent ("SAME"), prepared as
// mappable surfaces; then those that map onto one of them, which share the
// parent's edge list and member face sets when their meshes match.  A third
// pass loads the further displayable objects of the record.
//
//   if (!PLIV_LoadSpec_eng(&spec, dov, &N_dov, nullptr, 0, PLIV_Mensoral_dset_list())) ...
//
// The vector is the one of PLIV_object_registry() (surface/objects/object_registry.h).
// Steps that belong to modules above this library (mappable-surface
// preparation, label datasets, node markers, controllers,
// further object kinds) run through the hooks below; a missing hook is
// described at each.  With PLIV_AutoLoad_Matching_Dset YES (its default)
// every loaded surface also gets the dataset beside it
// (surface/loading/auto_datasets.h).
#pragma once

#include "surface/loading/surface_list_file.h"
#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// Loads the record into dov (count *N_dov).  vp_name (or null) is the
// volume parent of entries without a SurfaceVolume; debug 0 is quiet.
// Empty LocalDomainParent values become "SAME" and every loaded entry's
// IDcode names its surface's identifier (not a copy).  A surface of an
// identifier already in the vector is dropped after a message (a different
// file of the same identifier gets a new identifier from its file name
// instead).  True when every step succeeded; false at the first failing
// one (a surface that cannot be read, a preparation, registration or
// metrics failure, a label dataset that cannot be loaded); what was
// registered before stays registered.
bool PLIV_LoadSpec_eng(PLIV_SurfSpecFile *spec, PLIV_DO *dov, int *N_dov, const char *vp_name, int debug,
                       DList *DsetList);
// PLIV_LoadSpec_eng with debug 1 and PLIV_Mensoral_dset_list().
bool PLIV_LoadSpec(PLIV_SurfSpecFile *spec, PLIV_DO *dov, int *N_dov, const char *vp_name);
// The progress flag: when not 0 the progress lines are printed at any
// debug level.  Process-wide, 0 at start.
void PLIV_LoadSpec_set_verb(int v);
int PLIV_LoadSpec_get_verb(void);

// What preparing a surface that is its own domain parent does without a
// viewer: its edge list and member face sets are computed, and it is
// registered in dov as it is.  False when either fails.
bool PLIV_PrepAddMappableSOWithoutViewer(PLIV_SurfaceObject *SO, PLIV_DO *dov, int *N_dov, int debug, DList *DsetList);
