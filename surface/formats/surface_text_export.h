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

// Services of the viewer, installed by it; without them there is no colour
// list and every question takes its default answer.
// The viewer's colour list of the surface (4 floats per node, 0..1), or null.
extern const float *(*PLIV_viewer_colour_list_hook)(void *sv, const char *idcode);
// Asks a yes/no question; 1 for yes, 0 for no.  default_yes is the default.
extern int (*PLIV_ask_yes_no_hook)(const char *question, int default_yes);

// Writes the three tables for the prefix of filename (a trailing ".1D.xyz",
// ".1D.tri" or ".1D.col" removed).  When one of them exists the user is
// asked "Prefix exists, overwrite?" (default No) unless overwriting is
// allowed; a Yes is remembered for that prefix only, a No writes nothing.
// Each file appears complete or not at all.  Releases req (not what it
// points to) on every path; reports problems, returns nothing.
void PLIV_SaveSOascii(const char *filename, PLIV_SAVESO_STRUCT *req);
