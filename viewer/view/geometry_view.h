// The geometry of one standard view of a viewer: eye, centre, camera up,
// rotation (a quaternion, x y z w), translation, zoom and drag state.  A
// viewer keeps one record per standard view (GVS, indexed by StdView).
#pragma once

// The standard views: indices into a viewer's geometry-view records.
enum PLIV_STANDARD_VIEWS {
  PLIV_FLAT_VIEW = 0,         // flat surfaces, not all of the left hemisphere
  PLIV_FLAT_LEFT_VIEW = 1,    // flat surfaces, all of the left hemisphere
  PLIV_3D = 2,                // 3-D scenes
  PLIV_3D_FRONT_VIEW = 3,     // 3-D scenes with a sphere or a matrix graph
  PLIV_N_STANDARD_VIEWS = 4   // the count; the failure value
};

// One standard view of a viewer (fields in their fixed order).
typedef struct {
  float DimSclFac;          // scale of the coordinate unit (1 for mm)
  float ViewFrom[3];        // eye position
  float ViewFromOrig[3];    // eye position of the home view
  float ViewCenter[3];      // point looked at
  float ViewCenterOrig[3];  // point looked at in the home view
  float ViewCamUp[3];       // camera up vector
  float ViewDistance;       // eye to centre
  float translateBeginX, translateBeginY;
  float translateDeltaX, translateDeltaY;
  float TranslateGain;
  float ArrowtranslateDeltaX, ArrowtranslateDeltaY;
  float translateVec[3];    // screen translation (x, y; z stays 0)
  float RotaCenter[3];      // rotation centre
  float zoomDelta, zoomBegin;
  float spinDeltaX, spinDeltaY;
  float spinBeginX, spinBeginY;
  int MinIdleDelta;
  float deltaQuat[4];       // momentum increment (x, y, z, w)
  float currentQuat[4];     // current rotation (x, y, z, w)
  unsigned char ApplyMomentum;
  unsigned char ClippingPlaneMode;
  float LHpry[3];
  float LHpry0[3];
  int LHlol;
} PLIV_GeomViewStruct;
