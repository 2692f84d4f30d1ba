// Preparing a surface that other surfaces of its mesh map onto (its own
// local domain parent) for display, and the marker drawn at every node.
//
//   if (!PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, DsetList)) ...;
//   PLIV_Load_SO_NodeMarker(SO, "marker.zarl.do");
#pragma once
#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_controller.h"

// In this order: the surface becomes its own local domain parent; its
// convexity, and an edge list or member face sets when missing, are
// computed; it is added to the vector unless already there; it gets a
// surface controller (kept when present); a "Convexity" colour plane is made
// on its convexity dataset, given the convexity defaults and coloured, and
// becomes the controller's current plane when it has none; a mesh axis is
// made (style 1, not shown).  False at the first failing step after one
// message; the steps already done stay done.
bool PLIV_PrepAddmappableSO(PLIV_SurfaceObject *SO, PLIV_DO *dov, int *N_dov, int debug, DList *DsetList);

// Reads the node-marker file fname (a .zarl.do displayable-object file) and
// makes it the object drawn at every node of SO: CommonNodeObject holds the
// marker, NodeNIDOObjects one copy per node (both replaced).  False for null
// arguments (silently) or an unreadable file ("Failed to load %s"), SO's
// earlier markers then untouched.
bool PLIV_Load_SO_NodeMarker(PLIV_SurfaceObject *SO, const char *fname);

// What a surface that maps onto parent (null: none registered) gets beside
// its metrics: a mesh axis (style 0, not shown) and a surface controller,
// the parent's (linked) when there is one, else a new one; a surface that
// has a controller keeps it ("Surface Controller Exists Already (c)" or
// "(d)").  False when the axis or the controller cannot be made.
bool PLIV_mapping_surface_extras(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *parent);

// The viewer's controller of SO; null when it has none.
PLIV_X_SurfCont *PLIV_SO_SurfCont(const PLIV_SurfaceObject *SO);
// Installs the releasers through which a surface frees its controller and
// node-marker objects, and the loader hooks of this file (mappable
// preparation, node markers, the extras of mapping surfaces).
void PLIV_install_mappable_surface_hooks(void);
