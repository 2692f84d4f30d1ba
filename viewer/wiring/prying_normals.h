// The normals of pried hemispheres, recomputed from the coordinates shown
// once a prying drag ends.
#pragma once

#include "viewer/surface_viewer.h"

// For sv, or every viewer when sv is null: viewers whose six pry values
// (LHpry, LHpry0 of the current view) are all 0 are skipped; in the others
// every registered surface gets its normals recomputed from its display
// coordinates, and its coordinates are switched back.  Always true.
bool PLIV_RecomputeNormsPrying(PLIV_SurfaceViewer *sv);

// Installs it as the pointer input's prying-end step.
void PLIV_install_prying_normals(void);
