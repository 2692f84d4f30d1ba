// The drawn ROIs of a surface shown as colour planes: the ROIs that name
// one plane are painted into it together, each node in the alpha-weighted
// fill colours of the ROIs covering it (the fill colour normally taken
// from the ROI colour map by the ROI's label).  With the ROI link to the
// volume viewer on, each plane also becomes a "Node_ROI" element to send.
#pragma once

#include "markup/ni_element.h"
#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"

// One plane of the list: its name and the object-vector positions of the
// ROIs painting it (each element's datum is the position itself).
typedef struct {
  char *name;
  DList *ROIs;
} PLIV_ROIPlane;

// With a null list, a new empty plane list.  Otherwise adds the ROI at
// position i of dov to the plane of its colour plane name ("DefROIpl"
// without one), appending the plane when new; the list.  An entry that is
// not a drawn ROI destroys the list and gives null after a message.
DList *PLIV_Addto_ROIplane_List(DList *ROIplaneListIn, PLIV_DO *dov, int i);
// Element destructor of the plane list; null is ignored.
void PLIV_Free_ROI_PlaneData(void *data);

// Paints the planes of the drawn ROIs related to SO from dov.  *link (in
// and out) may be switched off; when it stays on, *nelvp gets one
// "Node_ROI" element per plane (the caller writes and frees them) and
// *N_nelv their number.  False after a message (a node outside the
// surface, a failed plane); planes already painted stay.
bool PLIV_Paint_SO_ROIplanes(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, unsigned char *link,
                             NI_element ***nelvp, int *N_nelv);
// The entry point: paints from the process's object vector, keeps the
// common link flag, and sends the elements over the volume-viewer link
// when it is on.  False after "Failed in PLIV_Paint_SO_ROIplanes.".
bool PLIV_Paint_SO_ROIplanes_w(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do);
