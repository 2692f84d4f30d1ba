// Label tables made from colour-map groups: a colour map travels inside a
// dataset as a dataset group of type "LabelTableObject"; this turns one
// into a fresh "ORNU_labeltable" group with the same columns, labels and
// types and the colour map's presentation attributes, without an index
// element.
#pragma once

#include "markup/ni_element.h"

// A new group (owned by the caller, freed with NI_free_element) made from
// the colour-map group `ngr`, which is not changed.  Its "self_idcode" is
// the hash code of the colour map's "Name", and it carries "Name",
// "flipped", "Sgn", "top_frac" and "M0" (present without a value when the
// input lacks them).  Null for a null group, after "Not a colormap object",
// for a colour map without a (well-formed) data element, or after "Failed
// to add R".
NI_group *PLIV_NICmapToNICmap(NI_group *ngr);
