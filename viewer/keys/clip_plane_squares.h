// The clipping planes' identification squares and the axis object: plain
// registered surfaces of four nodes and three triangles that the normal
// renderer draws.  Square k lies one unit in front of plane k and is
// coloured red, green, blue, cyan, magenta or yellow (full colour when its
// plane is the active one, dimmed otherwise); the axis object is a square
// of the same size 1999 units along the selected plane's normal.
//
//   if (!makeClipIdentificationPlane(0, sv->X->GLXAREA, sv)) ...
//   makeAxisObject(sv->X->GLXAREA, sv);
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/records/pick_result.h"
#include "viewer/surface_viewer.h"

// Makes the square of plane k (0..5) unless it exists; 1 on success or
// when it exists, 0 after a message.
int makeClipIdentificationPlane(int k, PLIV_Widget w, PLIV_SurfaceViewer *sv);
// Builds, registers with sv and colours the square of plane k from its 4
// corners (12 floats) and 3 triangles (9 ints); the square or null.
PLIV_SurfaceObject *drawPlaneFromNodeAndFaceSetList(PLIV_SurfaceViewer *sv, int k, const float *NodeList,
                                                    const int *FaceSetList);
// Makes the axis object unless it exists; 1 or 0.
int makeAxisObject(PLIV_Widget w, PLIV_SurfaceViewer *sv);
// Builds and registers the axis object; the object or null.
PLIV_SurfaceObject *makeAxisPlaneFromNodeAndFaceSetList(PLIV_SurfaceViewer *sv, const float *NodeList,
                                                        const int *FaceSetList);
// Makes SO the focus object of sv with the (empty) pick result *PR, which
// it takes over; 1, or -1 when an argument is missing.
int colorPlanes(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, PLIV_PICK_RESULT **PR);

// Writes the state's corners and colours of plane k into its square (when
// made): the node list, the colour plane and Show.
void PLIV_ClipPlane_SyncSquare(int k);
