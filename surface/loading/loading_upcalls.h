// The routines through which the loading of surfaces calls back into the
// viewer and its windows above it.  The record starts with a routine of
// this part in every member, doing what a run without a viewer does (the
// comment of each member says what); the viewer installs its own at
// start-up, and installing a record with a member left null puts that
// member's default back, so a member is never null.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

typedef struct {
  // Full preparation and registration in dov of a surface that is its own
  // domain parent.  Default: PLIV_PrepAddMappableSOWithoutViewer computes
  // the edge list and member face sets and registers the surface as it is.
  bool (*prep_add_mappable_SO)(PLIV_SurfaceObject *SO, PLIV_DO *dov, int *N_dov, int debug, DList *DsetList);
  // Loads a label dataset file onto SO as a colour plane.  Default:
  // PLIV_LoadLabelDsetOntoSO.
  bool (*load_label_dset)(const char *file, PLIV_SurfaceObject *SO);
  // Loads a node-marker file onto SO.  Default: markers cannot be loaded
  // (false; the call goes on after a message).
  bool (*load_node_marker)(PLIV_SurfaceObject *SO, const char *file);
  // Gives a mappable surface its mesh axis and, with parent (or null), its
  // surface controller.  Default: nothing is given.
  bool (*mappable_extras)(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *parent);
  // Loads a further displayable object of kind code kind from file into
  // dov.  Default: PLIV_LoadSpecExtraObject (volumes, graph datasets,
  // tracts, masks; the viewer adds CIFTI objects).
  void (*load_extra_do)(int kind, const char *file, PLIV_DO *dov, int *N_dov);
  // Loads a surface dataset file onto SO as a colour plane.  Default:
  // PLIV_LoadDsetOntoSO.
  bool (*load_dset_onto_SO)(const char *file, PLIV_SurfaceObject *SO);
  // The loaders of the tract and mask files a surface list names, for the
  // vector dov of the surface-list loader; true when the object was added.
  // The viewer's load into the common vector and register the object with
  // the viewers in use.  Default: PLIV_LoadSpecTractFile and
  // PLIV_LoadSpecMaskFile read the object and hand it to the registry of
  // dov.
  bool (*load_tract_file)(const char *fname, PLIV_DO *dov, int *N_dov);
  bool (*load_mask_file)(const char *fname, PLIV_DO *dov, int *N_dov);
} PLIV_LoadingUpcalls;

// The record in force; a reference stays valid for the whole run, its
// members change when a record is installed.
const PLIV_LoadingUpcalls &PLIV_loading_upcalls(void);
// The record of a run without a viewer.
const PLIV_LoadingUpcalls &PLIV_default_loading_upcalls(void);
// Installs a copy of record, with the default in each null member.
void PLIV_install_loading_upcalls(const PLIV_LoadingUpcalls &record);

using PLIV_LoadingUpcallScope =
    ORNU_UpcallScope<PLIV_LoadingUpcalls, PLIV_loading_upcalls, PLIV_install_loading_upcalls>;
