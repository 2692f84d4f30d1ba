// Colour planes of fixed colours given as a list of (datum index, colour)
// entries: colours received over the link, colour-plane files, painted ROI
// planes and the default colours of tract objects.  Such a plane shows an
// explicit-colour dataset (type Node_RGB: node index, red, green, blue) of
// its own, listed in the common dataset list, and has colour-map name
// "explicit".  Calling again with the same plane name refreshes the same
// plane and dataset in place (visibility, opacity, background flag and
// brightness stay as they are).
//
//   PLIV_COLOR_PLANE_DATA cp = {1, 2, 0, nodes, r, g, b, nullptr, n, 0.5f, 1, 0.3f, 0};
//   int ind = -1;
//   if (!PLIV_iRGB_to_OverlayPointer(SO, "colours.1D", &cp, &ind, PLIVg_DOv, PLIVg_N_DOv, PLIVg_CF->DsetList)) ...
#pragma once

#include "surface/log/lists.h"
#include "viewer/objects/display_objects.h"

// The caller's description of the entries; read only.
typedef struct {
  int Type;              // 0: Red, Green, Blue are bytes 0-255; 1: floats 0-1
  int Source;            // 1 from the volume viewer over the link; 2 a file or the ROI painter
  int dtlvl;             // datum level: 0 points, 1 tracts, 2 bundles (surfaces: 0 only)
  int *NodeIndex;        // N datum indices
  void *Red, *Green, *Blue;  // N bytes or floats each, by Type
  void *Alpha;           // not read
  int N;                 // number of entries
  float DimFact;         // dim factor of the plane
  unsigned char Show;    // a new plane is shown
  float GlobalOpacity;   // opacity of a new plane
  unsigned char isBackGrnd;  // a new plane is a background plane
} PLIV_COLOR_PLANE_DATA;

// Makes or refreshes the plane Name of a surface (kind Surface) or a tract
// object (kind TRACT) from the entries, and colours it; *PlaneInd gets
// its index among the object's planes.  Entries whose index lies outside
// the object's data (0 .. count-1) are dropped with one warning and the
// others kept in order: the plane and its dataset hold exactly the valid
// entries.  False for a null object (silently), another kind ("Not ready
// to deal with type %s") and after the messages of a failed step; a plane
// or dataset made before a failing step stays with its object and in
// DsetList.
bool PLIV_iRGB_to_OverlayPointer(void *ado, const char *Name, const PLIV_COLOR_PLANE_DATA *cpd, int *PlaneInd,
                                 PLIV_DO *dov, int N_dov, DList *DsetList);
bool PLIV_iRGB_to_SO_OverlayPointer(void *SO, const char *Name, const PLIV_COLOR_PLANE_DATA *cpd, int *PlaneInd,
                                    PLIV_DO *dov, int N_dov, DList *DsetList);
bool PLIV_iRGB_to_TDO_OverlayPointer(void *TDO, const char *Name, const PLIV_COLOR_PLANE_DATA *cpd, int *PlaneInd,
                                     PLIV_DO *dov, int N_dov, DList *DsetList);
