// Standard geometry of axis objects: the eye axis around the view centre,
// the mesh axis of one object, and the world axis around everything a
// viewer can select.  The viewer passes in what its current view state
// holds (view centre, rotation centre, dimension scale) and its selectable
// objects; nothing here reads viewer records.
//
//   PLIV_MeshAxisStandard(SO->MeshAxis, SO);
//   PLIV_WorldAxisStandard(ax, dim_scale, rota_center, objects, n_objects);
#pragma once

#include "surface/objects/axis_objects.h"

// Eye axis: dashed, half-length 1000 along each axis, centred on
// ViewCenter (3 floats).  Nothing for null arguments.
void PLIV_EyeAxisStandard(PLIV_Axis *Ax, const float *ViewCenter);
// Mesh axis of a surface: solid, half-length 100, BR from MinDims/MaxDims,
// the surface's Center, ticks 10/4 (major) and 2/2 (minor), CrossTicks from
// PLIV_UseCrossTicks.  A graph link gets the notice "Nothing done for
// GRAPH_LINK_type, variant %s yet"; another kind "Not ready for type %s".
// In both cases, and for null arguments, the axis is left as it was.
void PLIV_MeshAxisStandard(PLIV_Axis *Ax, const void *ado);
// World axis: solid, half-length 100, ticks 10/s, 2/s (spacing) and 4/s,
// 2/s (size) for the dimension scale s, CrossTicks 1 when the environment
// variable PLIV_UseCrossTicks is "yes" in any letter case, centred on
// RotaCenter, BR the union of the ranges of the objects (surface, volume,
// mask and domain objects, and tracts and graph links through their
// installed range routines; other kinds add nothing).  BR is -20..20 on each
// axis without objects, and after the warning "Nothing good for
// initialization, using default" when the union stays empty.  A null axis
// gives the error "NULL Ax!".
void PLIV_WorldAxisStandard(PLIV_Axis *Ax, float dim_scale, const float *RotaCenter, const void *const *objects,
                            int N_objects);
