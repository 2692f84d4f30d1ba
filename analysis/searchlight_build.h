// The searchlight neighbourhood of the analysis programs built from its text
// (a radius in mm, SPHERE(r), RECT(a,b,c), RHDD(r) or TOHD(r)) on a grid of
// voxel sizes dx, dy, dz in mm.
#pragma once

#include "dataset/editing/clusters.h"

// The neighbourhood list (caller releases it with KDX_free_cluster), or null
// when the text is refused; then the reason is in msg (truncated to msize;
// nothing written when msg is null or msize 0).  msg is set to the empty
// string on entry.  Never prints.
KDX_CLUSTER *THD_searchlight_parse(const char *text, char *msg, int msize, float dx, float dy, float dz);
