// The cross hair record of a viewer (PLIV_SurfaceViewer.Ch): where it
// stands, with and without the display transforms of the surface it lies
// on, what it lies on, and how it is drawn.  The drawing library makes and
// draws it (viewer_gl/surfaces/crosshair_markers.h); headless code reads and sets
// its position.
#pragma once

struct PLIV_CrossHair {
  float XaxisColor[4], YaxisColor[4], ZaxisColor[4];  // red, green, blue
  float LineWidth;                                    // 1.5
  float Position[3];                                  // world point of the viewer
  float PositionNoVisX[3];                            // the same without visual transforms
  float ArmLength;                                    // 6 / unit scale
  float Gap;                                          // 2 / unit scale
  unsigned char ShowSphere;                           // 1
  void *SphereQuadric;                                // owned (GLU, line style)
  float SphereColor[4];                               // (1, 1, 0, 0)
  double SphereRadius;                                // 0.5 / unit scale
  int SphereSlices, SphereStacks;                     // 10, 10
  int ObjectIndex;                                    // object vector entry it lies on, -1
  int DatumIndex;                                     // node under it, -1
  int SecondDatumIndex;                               // -1
  void *ClusterQuadric;                               // owned (GLU, line style)
  float ClusterColor[4];                              // zero
};
typedef struct PLIV_CrossHair PLIV_CrossHair;
