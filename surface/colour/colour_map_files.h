// Colour-map files: the text form ".1D.cmap" (one row per colour, top
// colour first; 3 columns r g b, 4 columns r g b fraction, or 5 columns
// index r g b key; values in 0..1 or 0..255) and the markup form
// ".zarl.cmap" (one "ORNU_labeltable" group).  New maps belong to the
// caller (PLIV_Free_ColorMap).
//
//   PLIV_COLOR_MAP *cm = PLIV_Read_Color_Map_1D("hot.1D.cmap");
//   if (cm && PLIV_Write_Color_Map_ZARL(cm, "out/hot")) { ... }  // out/hot.zarl.cmap
#pragma once

#include "surface/colour/colour_map_record.h"

// The map of a text colour-map file, named by the path; null after a
// message naming the file (unreadable, not 3/4/5 columns, bad numbers,
// fractions that increase down the file, no rows).
PLIV_COLOR_MAP *PLIV_Read_Color_Map_1D(const char *path);

// Writes the map (linearised to 2048 rows first when its panes are unequal)
// as NAME.1D.cmap (the extension added unless present; the map's Name when
// `name` is null).  An existing file is replaced only when overwriting is
// allowed.  False after a message naming the file.
bool PLIV_Write_Color_Map_1D(const PLIV_COLOR_MAP *CM, const char *name);

// The map of a markup colour-map file (the path, else the path with
// ".zarl.cmap" added); null after a message naming the file.
PLIV_COLOR_MAP *PLIV_Read_Color_Map_ZARL(const char *path);

// Writes the map's label-table group to NAME.zarl.cmap, keeping the name's
// directory and adding the extension only when absent; linearises first
// as the text writer does.  Overwrite rule as above.  False after a message.
bool PLIV_Write_Color_Map_ZARL(const PLIV_COLOR_MAP *CM, const char *name);
