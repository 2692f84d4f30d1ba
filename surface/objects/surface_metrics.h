// Derived structures of a surface, computed on request: face areas, the
// edge list with the first-neighbour lists, the convexity dataset, the
// winding check, the curvature record, the member face sets and the draw
// masks.  A request text names what is wanted ("EdgeList, MemberFace",
// "EdgeList|PolyArea", ...; words "PolyArea", "EdgeList", "Convexity",
// "CheckWind", "Curvature", "MemberFace", case-sensitive); only what is
// missing is computed, with what it depends on.  A surface on a local
// domain parent with the same nodes and faces takes the shared records
// from it by link.
//
//   if (!PLIV_Mensoral(SO, "EdgeList", nullptr)) ERROR_exit("...");
#pragma once

#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// The dataset list PLIV_Mensoral uses: the common one of the viewer state
// (PLIV_CommonDsetList) when installed, else this module's own
// (made on first use, it owns its datasets).  Never null unless memory
// runs out.
DList *PLIV_Mensoral_dset_list(void);

// Computes the requested structures of SO (see the header comment).
// parent (or null) lends EL, FN, MF and DW when its idcode_str equals
// SO->LocalDomainParentID and it has the same node and face counts.
// debug 0 is quiet, 1 reports precomputed items, 2 or more also progress.
// DsetList receives the convexity dataset (which it then owns).  True on
// success; false after a message when DsetList is null ("DsetList now is a
// must."), when the convexity dataset cannot be stored, when the member
// face sets fail, or when a requested edge list or neighbour list is still
// missing at the end.  Other failures are reported and leave their field
// null.
bool PLIV_Mensoral_eng(PLIV_SurfaceObject *SO, const char *metricslist, PLIV_SurfaceObject *parent, int debug,
                       DList *DsetList);
// PLIV_Mensoral_eng with debug 1 and PLIV_Mensoral_dset_list().
bool PLIV_Mensoral(PLIV_SurfaceObject *SO, const char *metricslist, PLIV_SurfaceObject *parent);
