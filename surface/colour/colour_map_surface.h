// The colour bar of a colour map as a flat surface: a vertical strip of
// rectangles, one per colour, each with its four nodes coloured flat in
// PermCol.  Colour bars are built with the corners (0, 0, 0) and
// (20, 300, 0).
//
//   PLIV_CmapRows rows = {M, N_Col, 4, frac, Sgn, Name};
//   PLIV_SurfaceObject *bar = PLIV_Cmap_To_SO(&rows, ll, ur, 0);
#pragma once

#include "surface/objects/surface_object.h"

// What the strip builder reads of a colour map; the colour-map code fills
// it from its own record (nothing here is owned).
typedef struct {
  float **M;  // N_Col rows of N_Comp floats in 0..1, row 0 at the bottom
  int N_Col;
  int N_Comp;         // 3 or 4; with 4 the fourth component is the alpha
  const float *frac;  // N_Col increasing pane fractions, the last the largest; null: equal bands
  int Sgn;            // -1: the map spans negative to positive values
  const char *Name;   // names the debug files only
} PLIV_CmapRows;

// A new strip surface (caller frees with PLIV_Free_Surface_Object) between
// the lower-left corner ll and upper-right corner ur (x and y used, z = 0):
// FileType 7, EmbedDim 2, 4 N nodes and 2 N triangles, colour i owning
// nodes 4i..4i+3 and triangles 2i, 2i+1; bounds measured, normals
// computed, a fresh identifier.  Band boundaries: H/N apart without pane
// fractions, else f[i]/f[N-1] of H ((v + 1) / 2 of H for a negative map).
// Verbosity 2 or more also writes NAME.1D.NodeList, NAME.1D.FaceSetList and
// NAME.1D.col into the working directory, NAME being the map's name reduced
// to a plain file name; an existing file is not replaced (the debug output
// is abandoned with an error and the surface returned complete).
// Null after a logged error: no map ("No Cmap"), no colours ("No colours"),
// a component count other than 3 or 4, a height per band or a width not
// above 0, pane fractions whose boundaries are not finite, or no memory.
PLIV_SurfaceObject *PLIV_Cmap_To_SO(const PLIV_CmapRows *Cmap, const float ll[3], const float ur[3], int verb);

// The older strip, kept for callers written against it: the error "Function
// is obsolete.\nUse PLIV_Cmap_To_SO" (logged) on every call, then 2 N + 2
// nodes whose bands share their edge nodes (every band H/N tall, pane
// fractions ignored), 2 N triangles, colours blended between bands (alpha
// 1), bounds not measured; its debug colour file has no alpha column.
// Null after the same errors as PLIV_Cmap_To_SO.
PLIV_SurfaceObject *PLIV_Cmap_To_SO_old(const PLIV_CmapRows *Cmap, const float ll[3], const float ur[3], int verb);
