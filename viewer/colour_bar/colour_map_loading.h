// Colour maps from files into the process's colour database, and a
// loaded map given to an object's current plane.
#pragma once

#include "surface/colour/colour_map_record.h"

// The file-dialog pattern for colour-map files: the two-part endings the
// loader below takes ("x.1D.cmap", "x.zarl.cmap"), never a bare "x.cmap".
inline constexpr char PLIV_CMAP_FILE_FILTER[] = "*.*.cmap";

// A new map read from fname by its extension (".zarl.cmap" and the markup
// suffixes, ".1D.cmap", ".1D.dset", ".1D"); null after "File not found",
// "Could not load colormap." or "Format not recognized...".  Caller owns it.
PLIV_COLOR_MAP *PLIV_LoadCmapFile_eng(const char *fname);
// Reads fname, names the map after its name's file part without directory
// and last extension ("x.1D.cmap" gives "x.1D"; a map without a name of its
// own takes the file's), adds it
// to the database (replacing a map of the same name and sign) and, when
// ado is given, refills the colour-map chooser (shown again when it was on
// the screen), rebuilds ado's map menu, selects the map in it and gives it
// to ado's current plane (and, on a surface, to the other hemisphere's
// matching plane).  Failures are reported (and logged); a failed
// menu choice or plane switch does not stop the steps after it.
void PLIV_LoadCmapFile(const char *fname, void *ado);
