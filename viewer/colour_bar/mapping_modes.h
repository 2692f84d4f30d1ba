// The mode menus of the mapping panel on the current colour plane:
// coordinate bias (1 none, 2 x, 3 y, 4 z, 5 along the normal) and the
// threshold column's link to the intensity column (1 none, 2 next, 3 same,
// 4 statistic); and redrawing every viewer that shows an object.  (The
// colour-mapping mode: viewer/colour_bar/colour_mapping_mode.h.)
#pragma once

#include "viewer/surface_viewer.h"

// Each sets its mode on ado's current plane when it differs, recolours
// and redraws.  An unexpected value prints "Error %s: Unexpected widget
// index..." and gives false; a mode already in force is a success.  False
// without a message for a null object, controller or plane.
bool PLIV_SetCoordBiasMode(void *ado, int mode);
bool PLIV_SetLinkMode(void *ado, int mode);
// Runs one "Redisplay" for every viewer of sv (null: the process's viewers)
// that shows the object with identifier idcode.  True when they ran, and
// when no viewer shows it (nothing to do); false after "NULL SVv or
// SO_idcode_str. BAD", "Failed to find object with idcode %s.\n", "Type %d
// (%s) is not welcome here\n" or a failed engine run ("Failed to
// redisplay.").
bool PLIV_RedisplayAllShowing(const char *idcode, PLIV_SurfaceViewer *sv, int n);
