// Mixing an object's colour planes into one RGBA colour per element: each
// plane in turn is laid over the colours of the planes before it, with its
// global and per-entry opacities, in one of two mixing modes (0 weighted
// average, 1 clamped addition).  Alpha values of the colour array are
// never written.
//
//   unsigned char *isColored = calloc(N_Node, 1);
//   PLIV_MixOverlays(planes, n, nullptr, 0, glcolar, N_Node, isColored, 1);
#pragma once

#include "surface/colour/overlay_record.h"

// Blends the planes (Overlays[ShowOverlays[p]] for p < NshowOverlays, or
// Overlays[p] for p < N_Overlays when ShowOverlays is null) into glcolar (4
// floats per element, N_Node elements), marking isColored.  The first plane
// is copied without opacities.  Entries naming elements outside 0..N_Node-1,
// and entries beyond the plane's own arrays, are skipped.  With FillBlank,
// elements no plane covered get grey 0.3.  False after a message for null
// input or a plane that cannot be read.
bool PLIV_MixOverlays(PLIV_OVERLAYS **Overlays, int N_Overlays, const int *ShowOverlays, int NshowOverlays,
                      float *glcolar, int N_Node, unsigned char *isColored, bool FillBlank);

// The plane's entries, one per element: for datum level 0 its own ColVec,
// NodeDef, N_NodeDef and LocalOpacity (not to be freed).  Tract (level 1)
// and bundle (level 2) planes of a tract object give new arrays (the caller
// frees them) with one entry per point of each listed tract or bundle.
// False after a message for null arguments, an owner that is not a tract
// object or another level.
bool PLIV_ElementarizeOverlay(PLIV_OVERLAYS *Sover, float **ColVec, int **NodeDef, int *N_NodeDef,
                              float **LocalOpacity);
