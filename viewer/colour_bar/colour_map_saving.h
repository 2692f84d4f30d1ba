// Writing the colour map shown in an object's colour bar to a text
// colour-map file in the working directory, named after the map.
#pragma once

#include <string>

#include "surface/colour/colour_map_record.h"

// The file name written for a map name: only letters, digits, '_', '-'
// and '.' kept (others become '_'), leading dots dropped, at most 100
// characters, "colormap" when nothing is left; ".1D.cmap" appended.
std::string PLIV_CmapFileName(const char *map_name);
// Writes CM as PLIV_CmapFileName(its name) (dir: where, null: the working
// directory).  An existing file is replaced only when overwriting is
// allowed.  Prints "Wrote colormap %s to file.\n" or "Failed to write
// colmap %s\n" naming plane_label; true when written.
bool PLIV_WriteCmapOfPlane(const PLIV_COLOR_MAP *CM, const char *plane_label, const char *dir);
