// Mixing a surface's colour planes into the RGBA colours a viewer draws:
// the background stack and the foreground stack are mixed apart, the
// foreground is modulated by the brightness of the background, faded by
// the current plane's threshold opacities when asked, optionally smoothed
// over node neighbours, and nodes no plane covers are grey 0.3.  Only red,
// green and blue are written; the alpha of each node stays as its owner set
// it.
//
//   float *K = PLIV_GetColorListPtr(cl);       // 4 floats per node
//   if (!PLIV_Overlays_2_GLCOLAR4_SO(SO, sv, K)) ...
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"

// The colour mixing mode of the common fields (0 "ORIG", 1 "MOD1"); 0 without
// PLIVg_CF.  Installed as the mixing-mode hook of plane_mixing.h by
// PLIV_viewer_install_hooks.
int PLIV_ColMixMode_Current(void);

// Mixes the planes of SO shown in colours (ShowMode 1 or 3, GlobalOpacity not
// 0) into glcolar (4 floats per node, SO->N_Node nodes) as viewer sv shows
// them: sv's ShowBackground / ShowForeground choose the stacks, its
// Back_Modfact the brightness modulation; the controller's ShowOneOnly limits
// the foreground to its curColPlane, whose AlphaOpacityFalloff (with UseThr)
// fades the foreground by the threshold and whose BoxOutlineThresh draws the
// threshold outline.  The smoothing repetitions come from PLIVg_CF (none
// without it).  A failed smoothing keeps the unsmoothed colours.  False
// after a message for null arguments, a plane count without planes, or a
// stack that cannot be mixed (glcolar may then be partly written).
bool PLIV_Overlays_2_GLCOLAR4_SO(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv, float *glcolar);
