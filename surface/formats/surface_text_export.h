// A displayed surface as three plain-text tables that any 1-D reader
// loads: P.1D.xyz (node coordinates), P.1D.tri (triangles) and P.1D.col
// (the node colours a viewer shows), each under a four-line "#" header,
// fields separated by tabs, floats as "%f".
//
//   PLIV_SAVESO_STRUCT *req = (PLIV_SAVESO_STRUCT *)malloc(sizeof *req);
//   req->SO = SO; req->sv = viewer;
//   PLIV_SaveSOascii("lh", req);   // releases req
#pragma once

#include "surface/objects/surface_object.h"

// The save request: the surface and the viewer that shows it (not owned).
typedef struct {
  PLIV_SurfaceObject *SO;
  void *sv;
} PLIV_SAVESO_STRUCT;

// Writes the three tables for the prefix of filename (a trailing ".1D.xyz",
// ".1D.tri" or ".1D.col" removed).  When one of them exists the user is
// asked "Prefix exists, overwrite?" (default No) unless overwriting is
// allowed; a Yes is remembered for that prefix only, a No writes nothing.
// Each file appears complete or not at all.  Releases req (not what it
// points to) on every path; reports problems, returns nothing.
void PLIV_SaveSOascii(const char *filename, PLIV_SAVESO_STRUCT *req);
