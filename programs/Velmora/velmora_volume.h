// Velmora's volume-noise branch: the volume mask read once per run, the two
// node-list surface records of the volume-to-surface mapping, and the
// mapping of one block of whole-grid white noise onto the nodes of surface A.
//
//   velmora_setup_volume(d, opts);          // mask + records, or ERROR_exit
//   velmora_map_volume_block(d, opts, b);   // b->fields: n fields of n_nodes
//   velmora_free_volume(d);
//
// Memory: one mapping call holds its sub-bricks of the whole mask grid as
// floats.  A block is mapped in groups of at most velmora_volume_group()
// sub-bricks, so the noise of one call stays within
// VELMORA_VOLUME_NOISE_BYTES (at least one sub-brick, 4 bytes per voxel);
// every value column of a mapping depends only on its own sub-brick, so the
// grouping never changes a result.
#pragma once

#include <cstddef>

#include "programs/Velmora/velmora_domain.h"
#include "surface/vol2surf/vol2surf_options.h"

// Upper bound on the noise sub-bricks held by one mapping call (bytes).
constexpr size_t VELMORA_VOLUME_NOISE_BYTES = size_t(256) << 20;

// Fills a node-list surface record from a surface object: kind 53001, both
// node counts the surface's, sequential from 0 and sorted, one (index, x, y,
// z) entry per node, the surface's lower corner, upper corner and centre,
// its identifier code (a new one when it has none) and label ("surface"
// when it has none); every other field zero.  The node array (rec->ixyz) is
// new and owned by the caller (free).  False, record cleared, for a null
// surface or record, a surface without coordinates, or no memory.
bool fill_tvk_surface(const PLIV_SurfaceObject *SO, PLIV_surface *rec);

// Sub-bricks per mapping call for a grid of nvox voxels and a block of n
// fields: n, capped so that the call's noise fits VELMORA_VOLUME_NOISE_BYTES
// (never below 1).
int velmora_volume_group(long long nvox, int n);
