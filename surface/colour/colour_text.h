// Colour texts ("#rrggbb" or a colour name of the built-in X11 name table)
// and big-map definitions: a name word then colour tokens ("#rrggbb" or
// "value=#rrggbb"), top colour first, or one of the computed-scale
// identifiers "init_bigmaps_0" .. "init_bigmaps_8".
#pragma once

#include "surface/colour/colour_map_record.h"

// Red, green and blue of a colour text into rgb[0..2] (0..1).  A null text
// does nothing.  An unknown name gives black, as an unresolvable name does
// for a display.  Always true.
bool PLIV_Interpret_ORNUColor(const char *Name, float rgb[3]);

// A new map (caller owns) from a definition or scale identifier, or null
// (unknown identifier, fewer than two colours, a malformed token, or a
// colour count the interpolating builder cannot use).
PLIV_COLOR_MAP *PLIV_pbardef_to_CM(const char *cmd);

// Length of the big maps.
#define PLIV_BIGMAP_LENGTH 256
