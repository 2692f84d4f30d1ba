// Colour maps from files into the process's colour database, and a
// loaded map given to an object's current plane.
#pragma once

#include "surface/colour/colour_map_record.h"

// A new map read from fname by its extension (".zarl.cmap" and the markup
// suffixes, ".1D.cmap", ".1D.dset", ".1D"); null after "File not found",
// "Could not load colormap." or "Format not recognized...".  Caller owns it.
PLIV_COLOR_MAP *PLIV_LoadCmapFile_eng(const char *fname);
// Reads fname, names the map after the file (without extension), adds it
// to the database (replacing a map of the same name and sign) and, when
// ado is given, selects it in ado's map menu and gives it to ado's current
// plane.  Failures are reported (and logged) and the routine returns.
void PLIV_LoadCmapFile(const char *fname, void *ado);
