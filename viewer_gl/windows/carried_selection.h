// The selection a view-state switch carries from one surface of a
// hemisphere to another: the node selected last on each hemisphere (the
// surfaces that share a local domain parent), the node that stands for it
// on a surface that lacks it, and the triangle that goes with a carried
// node.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"

// Notes that node `node` (0 or more) was selected on SO: the node selected
// last on SO's hemisphere.
void PLIV_NoteHemisphereSelection(const PLIV_SurfaceObject *SO, int node);
// The node selected last on SO's hemisphere, on whichever of its surfaces;
// -1 when none was.
int PLIV_HemisphereSelection(const PLIV_SurfaceObject *SO);

// The node of SO that stands for node `node` of its local domain parent
// when SO lacks it: of the parent's nodes that SO has (its first N_Node,
// SO being a subset of the parent), the one nearest to node `node` there.
// -1 when SO has no parent in dov holding that node.
int PLIV_StandInNode(const PLIV_SurfaceObject *SO, int node, const PLIV_DO *dov, int N_dov);

// The node of SO nearest to the shown point P (SO's coordinates as drawn);
// -1 for a surface without nodes.
int PLIV_NearestShownNode(const PLIV_SurfaceObject *SO, const float P[3]);

// Node n of SO as drawn (after its visual transform, when applied) into out.
void PLIV_ShownNodeXYZ(const PLIV_SurfaceObject *SO, int n, float out[3]);

// SO's selected triangle made one that holds its selected node, when it
// does not: the one selected on another surface of its hemisphere in dov
// with the same selected node, when SO's triangle of that index holds the
// node too, else the first that holds it (none without a selected node).  The outlined triangle and the controller's
// Tri field follow.
void PLIV_SelectTriangleOfNode(PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov);
