// The cross hair of a viewer and the selection markers of a surface (the
// sphere on the selected node, the outline of the selected triangle): their
// records, made with their quadrics, and their drawing.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/surface_viewer.h"

struct PLIV_SphereMarker {
  void *SphereQuadric;       // owned (GLU, line style)
  float SphereColor[4];      // (0.5, 0.5, 1, 1)
  double SphereRadius;       // 0.25 / unit scale
  int SphereSlices, SphereStacks;  // 10, 10
};
typedef struct PLIV_SphereMarker PLIV_SphereMarker;

struct PLIV_FaceSetMarker {
  float Corners[3][3];  // the three nodes of the selected triangle
  float LineWidth;      // 2
  float LineColor[4];   // (0.75, 0.75, 0.75, 1)
  float Normal[3];      // its normal
};
typedef struct PLIV_FaceSetMarker PLIV_FaceSetMarker;

// New records with the values above (sizes divided by the unit scale of
// PLIV_NodeCoordsUnits); null after a message when memory runs out.  The
// quadrics need a current GL context only when drawn.
PLIV_CrossHair *PLIV_Alloc_CrossHair(void);
PLIV_SphereMarker *PLIV_Alloc_SphereMarker(void);
PLIV_FaceSetMarker *PLIV_Alloc_FaceSetMarker(void);
// Release a record and its quadrics; null is ignored.
void PLIV_Free_CrossHair(PLIV_CrossHair *Ch);
void PLIV_Free_SphereMarker(PLIV_SphereMarker *SM);
void PLIV_Free_FaceSetMarker(PLIV_FaceSetMarker *FM);

// Draws sv's cross hair (arms, gap and sphere sized by the focus surface's
// mean edge length or the view), not in the pick pass.  The depth test,
// line width and cross hair record are as found afterwards.  True.
bool PLIV_DrawCrossHair(PLIV_SurfaceViewer *sv);
// Outlines the marker's triangle just in front of and behind its face.
// True (also for null).
bool PLIV_DrawFaceSetMarker(const PLIV_FaceSetMarker *FM);
// The sphere on SO's selected node and the outline of its selected
// triangle, when the viewer shows them, in the current render mode.
void PLIV_DrawSelectionMarkers(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);
