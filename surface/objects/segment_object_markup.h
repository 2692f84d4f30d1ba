// Segment objects as markup groups: the group "Segment_DO" carries the
// scalar fields of a segment object as attributes ("~" for an absent text)
// and each of its arrays as a one-column data element named after it
// ("NodeID", "NodeID1", "n0", "n1", "colv", "thickv").  Per-segment
// stipples, the stipple factor and pattern, the node counts and quadrics
// do not travel.
//
//   NI_group *ngr = PLIV_SDO2niSDO(SDO);
//   PLIV_SegmentDO *back = PLIV_niSDO2SDO(ngr);
#pragma once

#include "markup/ni_element.h"
#include "surface/objects/segment_objects.h"

// A new group "Segment_DO" for the object (caller frees it with
// NI_free_element); null for null.
NI_group *PLIV_SDO2niSDO(const PLIV_SegmentDO *SDO);

// A new segment object from a "Segment_DO" group (PLIV_free_SegmentDO);
// absent attributes take their defaults (width 0, colour 0 0 0 0).  Null
// for null, after "ZARL object not SDO" for a group of another name, and
// after an error naming the element when an array element has the wrong
// column type, holds fewer values than N_n segments need, is missing
// although the mode needs it, or holds a negative node index.
PLIV_SegmentDO *PLIV_niSDO2SDO(NI_group *ngr);
