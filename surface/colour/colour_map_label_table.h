// A colour map as the label-table group that travels inside a dataset's
// group: an "ORNU_labeltable" group of dataset type LabelTableObject with
// the columns "R", "G", "B" ["A"] ["key"] ["name"] ["fraction"] and the
// attributes "flipped", "Sgn", "top_frac", "M0" and "Name".
#pragma once

#include "markup/ni_element.h"
#include "surface/colour/colour_map_record.h"

// A new label-table group made from the map (the caller frees it with
// NI_free_element); the map is not changed and must have a Name.  Null
// after "Null Name" or "Failed to add <column>".
NI_group *PLIV_CmapToNICmap(PLIV_COLOR_MAP *CM);

// The map a label-table group describes (columns by type: R, G, B [A]
// [key] [name] [fraction]); the group is not changed.  Null (silent) for a
// null group; null after a message for a group that is not a label table,
// a column of another type, missing colour columns, columns of unequal
// length or duplicate keys.
PLIV_COLOR_MAP *PLIV_NICmapToCmap(NI_group *ngr);
