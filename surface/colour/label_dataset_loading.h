// The label dataset of a surface named by a surface list file:
// loaded onto its surface as a background colour plane, faint and, unless
// asked, not shown.
//
//   if (!PLIV_LoadLabelDsetOntoSO("lh.aparc.annot.zarl.dset", SO)) ...
#pragma once

#include "surface/objects/surface_object.h"

// Loads the dataset file onto SO as a background plane (not made current,
// no redisplay), then gives the plane the opacity PLIV_LabelDsetOpacity
// (0.2 unless set) and the show mode PLIV_ShowLabelDsetAtStartup asks for
// ("col" or "yes" colours, "con" contours, "c&c" both, "xxx" or "no" not
// shown, anything else contours; case ignored), computes its contours and
// moves it down its stack.  False after a message when the dataset cannot
// be loaded onto SO.
bool PLIV_LoadLabelDsetOntoSO(const char *file, PLIV_SurfaceObject *SO);

// The show mode PLIV_ShowLabelDsetAtStartup asks for (1 colours, 2
// contours, 3 both, 4 not shown).
int PLIV_LabelDsetShowMode(void);
