// Local-domain parents and hemisphere sides of the surfaces in an object
// vector: surfaces that share one mesh name one of them as their parent by
// its identifier code.  Nothing here changes a surface or the vector.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"

// True when the surface's LocalDomainParentID is set and equals its own
// idcode_str (false for null).
bool PLIV_isLocalDomainParent(const PLIV_SurfaceObject *SO);
// The surface at the top of SO's chain of local-domain parents in the
// vector (a sphere's parent the inflated surface, whose parent the pial
// one, gives the pial one): its parent's parent and so on, up to one that
// is its own parent, names none or names one the vector lacks.  SO itself
// when it has no parent there; null for null.  A chain that loops ends
// where it would come round again.
const PLIV_SurfaceObject *PLIV_RootDomainParent(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov);
// True when a surface of PLIVg_DOv has the code; *SOp (when given) gets it,
// null otherwise.
bool PLIV_is_ID_4_SO(const char *idcode, PLIV_SurfaceObject **SOp);
// Index of the local-domain parent with the most nodes (ties: the earlier
// entry), on side `side` unless it is -1 or 0; -1 when none.
int PLIV_BiggestLocalDomainParent(const PLIV_DO *dov, int N_dov);
int PLIV_BiggestLocalDomainParent_Side(const PLIV_DO *dov, int N_dov, int side);
// True when SO is not null and is on `side` (any side for -1 and 0).
bool PLIV_SO_isSide(const PLIV_SurfaceObject *SO, int side);
// The first surface with N_Node nodes on `side` (1, 2, 3; else any),
// taking each surface's parent instead when return_parent is set (children
// whose parent is not in the vector are skipped).  check_unique 0 stops at
// the first; otherwise more than one candidate warns (negative) or is an
// error (positive), both logged, and the first is returned all the same.
// Null when none.
PLIV_SurfaceObject *PLIV_FindSOp_inDOv_from_N_Node(int N_Node, int side, int check_unique, int return_parent,
                                                   const PLIV_DO *dov, int N_dov);
