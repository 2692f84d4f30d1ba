// ANALYZE 7.5 image pairs ("name.hdr" with its raw "name.img") as read-only
// datasets.  The header may be of either byte order.  Its own orientation
// field is not used: the orientation (ORNU_ANALYZE_ORIENT, default LPI),
// the view (ORNU_ANALYZE_VIEW: orig, acpc or tlrc; default orig), whether
// the grid is centred on 0 (ORNU_ANALYZE_AUTOCENTER), whether the origin
// voxel of the originator field is used (ORNU_ANALYZE_ORIGINATOR) and
// whether funused1 is a scale factor (ignored when ORNU_ANALYZE_SCALE is NO)
// come from the environment, with notices saying which choice was assumed
// (each once per process; the two origin notices twice).
#pragma once

#include "dataset/records.h"

// A new dataset without data for the header file `fname` (storage mode
// ANALYZE, brick_name the ".img" name), the NIfTI reader's dataset when the
// pair is really NIfTI-1, or null.  Null silently for a name not ending in
// ".hdr", a header that cannot be opened, or nx or ny below 2; null after a
// message naming the file for a header shorter than 348 bytes, dim[0] = 0,
// a missing or empty image file, a refused datatype (binary, int, double,
// unknown), a dimension count other than 2, 3 or 4, or an image file too
// short for the grid.
THD_3DIM_DATASET *THD_open_analyze(const char *fname);

// Reads the sub-bricks of an ANALYZE datablock one after the other from
// the start of the image file (a short file leaves the rest zero), swaps
// them when the file's byte order is not this machine's, and sets
// non-finite float and complex values to 0 with a message counting them.
// Nothing happens for another kind of datablock or an image file that
// cannot be opened; a failed allocation leaves every sub-brick without data.
void THD_load_analyze(THD_DATABLOCK *dblk);
