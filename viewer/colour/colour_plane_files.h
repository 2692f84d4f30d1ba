// Loading a plane of fixed node colours from a node-colour file: a 1-D
// text table of four columns (node index, red, green, blue; colours 0-1),
// one row per coloured node.  The plane is named by the file name, dimmed
// by 0.5, shown with opacity 0.3 in the foreground, and becomes the
// surface controller's current plane.
//
//   PLIV_LoadColorPlaneFile("colours.1D.col", SO);
#pragma once

#include "surface/objects/surface_object.h"

// Loads fname onto SO (through PLIV_iRGB_to_OverlayPointer with PLIVg_DOv
// and the common dataset list).  Reports, and changes nothing on the
// surface, for a null surface ("Null data"), a missing file ("File not
// found"), an unreadable one ("Failed to read file.") or a plane that
// cannot be made ("Failed to fetch or create overlay pointer.").  Rows whose
// node lies outside the surface are dropped with a warning.
void PLIV_LoadColorPlaneFile(const char *fname, PLIV_SurfaceObject *SO);
