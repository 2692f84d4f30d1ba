// The one clipping-plane state of the process: the six interactive planes'
// angles and equations, which are on, the selected plane, the steps of tilt
// and scroll, the identification squares and the plane file to read when
// clipping-plane mode is next entered.  The clipping-plane keys
// (keys/clip_planes.h) act on it; the visual-state file restores its mode
// and plane file.
//
//   PLIV_ClipPlaneState &s = *PLIV_clip_planes();
//   if (s.clippingPlaneMode) ...
#pragma once

#include "surface/objects/surface_object.h"

#define PLIV_N_CLIP_PLANES 6

typedef struct {
  int clippingPlaneMode;
  int justEnteredClippingPlaneMode;  // 1 until the first mode switch ends
  int selectedPlane;                 // plane tilt, scroll and flip act on
  int sel_plane_num;                 // plane handed on last
  float tilt_inc;                    // degrees
  float scroll_inc;
  int planeActive[PLIV_N_CLIP_PLANES];
  int previousPlaneActive[PLIV_N_CLIP_PLANES];
  int squaresShown;
  int previousSquaresShown;
  unsigned char clipPlanesActive;  // the last PLIV_ClipPlane_Activate the keys stored
  int clipPlanesWereReset;
  int lastShownPlane;  // plane last switched on by a digit key
  float xRotation[PLIV_N_CLIP_PLANES], yRotation[PLIV_N_CLIP_PLANES];
  float x_axis_rotations[PLIV_N_CLIP_PLANES], y_axis_rotations[PLIV_N_CLIP_PLANES];
  float planeA[PLIV_N_CLIP_PLANES], planeB[PLIV_N_CLIP_PLANES], planeC[PLIV_N_CLIP_PLANES], planeD[PLIV_N_CLIP_PLANES];
  float selectedPlaneEquation[4];
  float objectBox[6];  // xmin, xmax, ymin, ymax, zmin, zmax of the shown surfaces
  float squareBox[6];
  unsigned char clipBoxReady;
  // Identification squares (shown flags; the square objects belong to the
  // drawing library) and the axis object.
  int squareMade[PLIV_N_CLIP_PLANES];
  int squareShow[PLIV_N_CLIP_PLANES];
  float squareCorners[PLIV_N_CLIP_PLANES][12];
  float squareColours[PLIV_N_CLIP_PLANES][16];
  int axisMade;
  int axisShowMeshAxis;
  // The squares and the axis object, once made (registered objects, owned
  // by the registered-object list).
  PLIV_SurfaceObject *clipSquares[PLIV_N_CLIP_PLANES];
  PLIV_SurfaceObject *clipAxisObject;
  char *clippingPlaneFile;  // owned; plane file to read when the mode is entered
} PLIV_ClipPlaneState;

// The starting angles (degrees) of the six planes about the x and y axes.
inline constexpr float PLIV_ClipPlaneStartX[PLIV_N_CLIP_PLANES] = {0, 90, 0, 180, 270, 180};
inline constexpr float PLIV_ClipPlaneStartY[PLIV_N_CLIP_PLANES] = {0, 0, 90, 0, 0, 270};

// The state; made with its starting values on first use.
PLIV_ClipPlaneState *PLIV_clip_planes(void);
// Puts the whole state back to its starting values (frees the file name).
void PLIV_ClipPlane_ResetState(void);
