// Markup objects on the nodes of a surface: the texture element a bound
// object offers the surface, and the node colours copied into the
// surface's own node objects so that they show the data colour of their
// node.
#pragma once

#include "markup/ni_element.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// The first "Tex" element of a markup object bound to the surface whose
// "target" is absent, begins with "ALL_SURF" or occurs in the surface's
// label; borrowed, or null.
NI_element *PLIV_SO_NIDO_Node_Texture(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_do);
// Sets "col" of every element of the surface's node object that names a
// node of the surface to that node's colour in the viewer (" %f" x 4).
// False without colours or node object.
bool PLIV_ApplyDataToNodeObjects(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);
// Sets "default_color" of each node's own object to the node's colour.
// False without colours or node objects.
bool PLIV_ApplyDataToNodeNIDOObjects(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);
