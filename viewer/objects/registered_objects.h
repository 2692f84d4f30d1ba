// What a viewer's list of registered objects (RegistDO, entries of the
// displayable-object vector) holds: its registered and visible surfaces,
// its visible masks, the objects that can be selected, whether one object
// is registered or visible, and the objects that have controllers, and
// the refresh of the list after the vector changed.  The other routines
// only read.  Lists, when given, receive vector indices in RegistDO order
// (room for N_dov entries always suffices).
#pragma once

#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// Brings sv's RegistDO up to date with DOv after the vector changed
// (PLIV_RegistDO_Refresh): indices follow their objects, entries of
// removed objects are dropped.  False only for a null viewer.
bool PLIV_SV_RegisteredDO_Refresh(PLIV_SurfaceViewer *sv);
// Registered surfaces of the viewer's current group.
int PLIV_RegisteredSOs(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int *SO_IDs);
// Those that are visible (shown, not hidden by render or transparency
// mode, hemisphere shown); with points set, not those drawn as points by
// their own render mode.
int PLIV_VisibleSOs(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int *SO_IDs, int points);
// Registered masks (not "VURAZO") whose surface is visible.
int PLIV_VisibleMDOs(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int *MDO_IDs);
// Selectable registered objects: visible surfaces of the group, volumes,
// tracts, masks, CIFTI domains, graph links whose state does not begin
// with "TheShadow".
int PLIV_Selectable_ADOs(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov, int *idx);
// True for a surface, volume, tract, graph link, mask or CIFTI domain at
// index i of PLIVg_DOv.
bool PLIV_iDO_is_CentreKind(int i);
// Volumes, tracts, graph links, masks, CIFTI domains: true; a surface when
// registered in sv's group and visible (sides "LR" excepted); graph
// datasets and other kinds: false after an error.
bool PLIV_isVisibleDO(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, const void *ado);
// True when this very object is registered in sv: PLIV_isRegisteredDO over
// the global object vector.
bool PLIV_isRegisteredADO(const PLIV_SurfaceViewer *sv, const void *ado);
// True when this very record of dov is registered in sv.
bool PLIV_isRegisteredDO(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, const void *ado);
bool PLIV_isRegisteredSO(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, const void *SO);
// Of the first n objects of PLIVg_DOv, those with a controller; with a
// controller not shared with an earlier counted one.
int PLIV_ADOs_WithSurfCont(const PLIV_DO *dov, int n, int *list);
int PLIV_ADOs_WithUniqueSurfCont(const PLIV_DO *dov, int n, int *list);
