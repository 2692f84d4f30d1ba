// The registry of the common displayable-object vector: the vector of the
// viewer state, adding an object to it and finding a registered surface.
// The module of the viewer state installs it; a run without a viewer has no
// vector, adds nothing and finds no surface, so loaded objects stay with
// their caller.
//
//   int *N_dov = nullptr;
//   PLIV_DO *dov = PLIV_object_registry().common(&N_dov);
//   if (dov && N_dov) SO = PLIV_object_registry().find_surface(dov, *N_dov, id);
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/objects/surface_object.h"

// The displayable-object vector, installed by the viewer-state module.  A
// member left null when it is installed holds its default (no vector, not
// added, not found).
typedef struct {
  // The common vector of the viewer state and the address of its count.
  PLIV_DO *(*common)(int **N_dov);
  // Registers object (of kind do_type, coordinate type 1 fixed or 2
  // world) in dov; the vector owns it from then on.  False when it cannot.
  bool (*add)(PLIV_DO *dov, int *N_dov, void *object, int do_type, int coord_type);
  // The registered surface of that identifier in dov, or null.
  PLIV_SurfaceObject *(*find_surface)(PLIV_DO *dov, int N_dov, const char *idcode);
} PLIV_ObjectRegistry;

// The registry in force; a reference stays valid for the whole run, its
// members change when a registry is installed.
const PLIV_ObjectRegistry &PLIV_object_registry(void);
// Installs a copy of registry, with the default in each null member.
void PLIV_install_object_registry(const PLIV_ObjectRegistry &registry);
using PLIV_ObjectRegistryScope = ORNU_UpcallScope<PLIV_ObjectRegistry, PLIV_object_registry, PLIV_install_object_registry>;

// The members of a run without a viewer: no vector (null, *N_dov set to
// null when given), nothing is added, no surface is found.
PLIV_DO *PLIV_NoObjectVector(int **N_dov);
bool PLIV_ObjectNotAdded(PLIV_DO *dov, int *N_dov, void *object, int do_type, int coord_type);
PLIV_SurfaceObject *PLIV_NoSurfaceFound(PLIV_DO *dov, int N_dov, const char *idcode);
