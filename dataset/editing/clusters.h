// Neighbourhood point lists: integer offsets (i, j, k) from a centre voxel,
// one float value (mag) per point, and the builders of the shapes used by
// local statistics and searchlights (ball, box, rhombic dodecahedron,
// truncated octahedron), given in millimetres and turned into voxel offsets
// with the grid's voxel sizes.  The caller owns every list returned and
// releases it with KDX_free_cluster.
#pragma once

#include <cstdio>

struct KDX_CLUSTER {
  // Number of points in use.  Older neighbourhood code names this count
  // num_pt; both names refer to the same int.
  union {
    int num_points;
    int num_pt;
  };
  int num_allocated;  // slots allocated in each array
  short *i, *j, *k;   // offsets along the three grid axes, in voxels
  float *mag;         // one value per point
};

// A new zeroed list (no points, nothing allocated).
KDX_CLUSTER *KDX_new_cluster(void);
// Appends one point, growing the arrays to 2*num_points+32 when full.
void KDX_add_point(KDX_CLUSTER *cl, short i, short j, short k, float mag);
// Frees the four arrays and the record; null is ignored.
void KDX_free_cluster(KDX_CLUSTER *cl);

// Ball without its centre; null (after a warning) if it would be empty.
KDX_CLUSTER *KDX_build_mask(float dx, float dy, float dz, float radius);
// Ball with its centre, mag = distance in mm, sorted by distance.
KDX_CLUSTER *KDX_sorted_ball_mask(float dx, float dy, float dz, float radius);
// Box of half-widths rx, ry, rz; centre first.
KDX_CLUSTER *KDX_box_mask(float dx, float dy, float dz, float rx, float ry, float rz);
// Rhombic dodecahedron; centre first.
KDX_CLUSTER *KDX_rhombic_dodecahedron_mask(float dx, float dy, float dz, float radius);
// Truncated octahedron; centre first.
KDX_CLUSTER *KDX_truncated_octahedron_mask(float dx, float dy, float dz, float radius);

// Sorts the points by mag, ascending.
void KDX_sort_cluster(KDX_CLUSTER *cl);
// Sorts the points by distance from the centre, each keeping its own mag.
void KDX_radsort_cluster(KDX_CLUSTER *cl, float dx, float dy, float dz);
// Prints the list between the optional texts; a null stream is stdout.
void KDX_show_cluster(const KDX_CLUSTER *cl, const char *before, const char *after, FILE *fp);
