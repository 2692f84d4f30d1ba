// Contralateral objects: for an object of one hemisphere, the
// corresponding object of the other: the surface of the other side in the
// same group and state, a file of the same directory whose name differs
// only in its hemisphere marker, and the loaded dataset of the other
// surface that corresponds to a dataset.  Messages go to standard error
// under the surface library's head; none is logged.
#pragma once

#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"

// The first surface of the vector in S's group and state on the other side
// (L for R, R for L), or null: with an error for a null surface or one
// without group; with a warning, once per process, when S's side is
// undefined (0 or below); silently for LR or when no partner is there.
PLIV_SurfaceObject *PLIV_Contralateral_SO(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov);
// True when the two names differ only in a hemisphere marker: one of the
// letters L, R, l, r, or the words left / right (any case).  Tails from
// "_LDPID_" on are ignored when both names are "FuncOrnu_" names with one.
bool PLIV_isContralateral_name(const char *nm1, const char *nm2);
// A new text (the caller frees it) naming the one file of the directory of
// fname whose name is contralateral to it; null when there is none, the
// directory can't be listed, or (with a warning) there are two.
char *PLIV_Contralateral_file(const char *fname);
// The one dataset of the common list that is defined on the contralateral
// surface of SO (null SO: the surface of the dataset's domain parent), has
// the contralateral file name and the same column types; null otherwise
// (two such: a warning).  *SOcp, when given, receives the contralateral
// surface when no more than one dataset matched.
PLIV_DSET *PLIV_Contralateral_dset(PLIV_DSET *dset, const PLIV_SurfaceObject *SO, PLIV_SurfaceObject **SOcp);
// The plane of the contralateral surface that shows the contralateral
// dataset of plane P's dataset (SO as for PLIV_Contralateral_dset), or
// null: after "NULL input (%p) or NULL dset_link (%p)", silently when no
// dataset corresponds, after "Failed oh failed to find overlay for
// contralateral dset" when that surface shows none.  *SOcp, when given,
// receives the contralateral surface with a plane found.
PLIV_OVERLAYS *PLIV_Contralateral_overlay(PLIV_OVERLAYS *P, const PLIV_SurfaceObject *SO, PLIV_SurfaceObject **SOcp);
