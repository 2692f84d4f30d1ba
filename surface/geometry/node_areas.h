// Node areas of a triangulated surface: every node's share of the mesh
// area, one third of the area of each triangle it is a corner of, and the
// process-wide minimum data area that the neighbourhood statistics apply to
// node FWHM estimates.
//
//   float *areas = PLIV_CalculateNodeAreas(SO, nullptr);   // free(areas)
#pragma once

#include "surface/objects/surface_object.h"

// Fills the triangle areas (SO->PolyArea) and the member face sets (SO->MF)
// of a surface that lacks either, through PLIV_Mensoral_eng (request
// "PolyArea|MemberFace", quiet, the dataset list of PLIV_Mensoral_dset_list);
// a surface that has both is left as it is.  False, after "Error ROUTINE:
// Failed in PLIV_Mensoral." (routine = caller's name), for a surface
// without nodes or triangles or when they cannot be made.
bool PLIV_SO_fill_area_metrics(PLIV_SurfaceObject *SO, const char *routine);

// A new array of SO->N_Node floats (caller frees): entry i is one third of
// the sum, in single precision and in member-list order, of the areas of the
// triangles node i belongs to; 0 for nodes outside the mask (a zero byte) and
// for nodes of no triangle.  mask may be null (every node).  Missing triangle
// areas or member face sets are computed first and kept on the surface.
// Null silently for a null surface; null after a message when the metrics
// cannot be made or memory runs out ("Failed to allocate for NodeAreas").
float *PLIV_CalculateNodeAreas(PLIV_SurfaceObject *SO, const unsigned char *mask);

// The minimum FWHM data area (initially -1.0; 0 or less: no minimum).
double PLIV_GetFWHMMinArea(void);
// Stores the minimum FWHM data area, unchecked.
void PLIV_SetFWHMMinArea(double value);
