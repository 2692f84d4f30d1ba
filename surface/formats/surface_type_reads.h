// The readers of the surface file types, as their rows in
// surface/formats/surface_file_types.h call them for the loading engine:
// each reads the files of the call into the surface, sets its file names,
// type, format and identifier (the hash of the file names), attaches its
// volume parent through the call and sets the direction of its normals.
// Messages speak as PLIV_Load_Surface_Object_eng.
#pragma once

#include "surface/formats/surface_file_types.h"

// FreeSurfer surfaces and patches: ASCII or big-endian binary (a format
// left open is taken from the name: ".asc" text, else binary).
bool PLIV_read_freesurfer_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
// SureFit coordinate and topology files, with the parameter file when named.
bool PLIV_read_surefit_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
// OpenInventor text: its coordinates and triangles; no volume parent.
bool PLIV_read_inventor_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
// PLY: polygons of more than three nodes become fans of triangles.
bool PLIV_read_ply_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
// 1-D coordinate and topology tables.
bool PLIV_read_vec_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
bool PLIV_read_brainvoyager_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
bool PLIV_read_opendx_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
bool PLIV_read_byu_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
bool PLIV_read_gifti_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
bool PLIV_read_mni_obj_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
// A predefined name: the surface the call's builder makes of it.
bool PLIV_read_predefined_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
bool PLIV_read_obj_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
bool PLIV_read_stl_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call);
