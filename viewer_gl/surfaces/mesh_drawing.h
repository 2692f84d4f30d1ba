// Drawing of a triangulated surface in the current GL context of a viewer:
// one glDrawElements over the arrays the surface holds, with its per-node
// colours (the viewer's colour list, else the permanent colours, else pink),
// normals, render mode and stipple transparency.  The GL state is the same
// after the call as before it.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_state_track.h"

// The transparency codes: 0 follow the viewer, 1 opaque, 2..16 stipple, 17 invisible.
enum { PLIV_TRANS_VIEWER = 0, PLIV_TRANS_OPAQUE = 1, PLIV_TRANS_INVISIBLE = 17 };

// Draws SO in viewer sv (nothing when either is hidden or invisible, in pick
// mode, or when SO has no nodes or faces).  Lighting is the caller's.
void PLIV_DrawMesh(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);

// Parts of the mesh drawing that the drawing through draw patches shares.
// Enables colour material and the colour, vertex and normal arrays of SO
// (the viewer's colour list, else the permanent colours, else pink after
// the error `missing`); the caller puts them back.
void PLIV_mesh_client_arrays(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv, const char *missing);
// Draws what is attached to SO after its faces: the objects bound to its
// nodes, with the selected-node sphere and the selected-triangle outline
// among them.
void PLIV_draw_mesh_attachments(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);
// Disables the colour, vertex and normal arrays and colour material after the faces.
void PLIV_mesh_arrays_off(void);
