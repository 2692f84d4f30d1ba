// Whether a surface dataset belongs to a surface: by the identity of the
// mesh it was made on, or, for a dataset that names none, by its node
// indices fitting the surface's nodes.
#pragma once

#include "surface/datasets/surface_dataset.h"

struct PLIV_SurfaceObject;

// True when the dataset's non-empty "domain_parent_idcode" equals the
// surface's idcode_str, DomainGrandParentID or LocalDomainParentID; false
// otherwise and for null arguments.  Silent.
bool PLIV_isDsetRelated(PLIV_DSET *dset, const PLIV_SurfaceObject *SO);

// True when the dataset's nodes are the surface's: its node-index column
// lies within 0 .. N_Node - 1, or, without one, it has at most N_Node rows.
// False after the logged error "Node index range outside\n0 and
// SO->N_Node" (or the warning on the row count), with pop-up; false
// silently for null arguments.
bool PLIV_DsetNodesFitSO(PLIV_DSET *dset, const PLIV_SurfaceObject *SO);

// True when the dataset can be used on the surface: a dataset naming a
// domain parent must be related to it (nothing else is checked); one that
// names none must fit the surface's nodes (PLIV_DsetNodesFitSO) and,
// without a node-index column, then gets an inferred one
// (PLIV_AddNodeIndexColumn).
// False, after a logged error or warning (with pop-up), when it cannot;
// false silently for null arguments.
bool PLIV_OKassign(PLIV_DSET *dset, const PLIV_SurfaceObject *SO);

// Gives a dataset without a node-index column an inferred one ("Node Index
// (inferred)"): column 0 when its values are distinct whole numbers from 0
// to below N_Node, else rows 0, 1, 2, ...  True when the dataset has, or
// now has, a usable node definition (graph datasets other than sparse
// matrices need none); false after a message (multi-domain dataset, more
// rows than nodes, a sparse graph, a failed copy or insertion) and
// silently for null.
bool PLIV_AddNodeIndexColumn(PLIV_DSET *dset, int N_Node);
