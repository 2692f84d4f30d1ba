// Label lists of the five older built-in atlases (TT_Daemon, CA_N27_MPM,
// CA_N27_ML, CA_N27_PM, CA_N27_LR), used when an atlas dataset carries no
// label table of its own.
#pragma once

#include "atlas/atlas_points.h"

#define TTO_COUNT 241
#define CA_EZ_COUNT 29
#define ML_EZ_COUNT 116
#define LR_EZ_COUNT 3

// One static list record pointed at the table of the name (overwritten by
// the next call; never freed), or null for any other name.
ATLAS_POINT_LIST* atlas_point_list_old_way(const char* atname);

// The built-in point array of an older atlas and its count, or null.
ATLAS_POINT* old_atlas_points(const char* atname, int* npoints);

// Debugging aid: writes the CA_EZ table as a label list to CA_EZ_atlas.zarl.
void ORNU_atlas_list_to_atlas_point_list(void);
