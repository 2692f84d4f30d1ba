// Pieces shared by the two where-am-I methods: the neighbourhood of voxel
// offsets searched around the focus voxel, the voxel of a coordinate, the
// finds of one search, and the zone bookkeeping.
#pragma once

#include <vector>

#include "atlas/atlas_query.h"
#include "atlas/space_registry.h"

struct KDX_CLUSTER;
struct THD_3DIM_DATASET;

// A new ball of voxel offsets of radius rad voxels without its centre,
// each offset's value its rounded distance, sorted nearest first; null when
// it cannot be built.  The caller keeps it (the methods keep one each for
// the whole process).
KDX_CLUSTER* wami_build_search_mask(float rad);

// The voxel of an RAI (DICOM order) point in the dataset, clamped into the
// grid; the linear index.
int wami_focus_voxel(THD_3DIM_DATASET* dset, float x, float y, float z, int* i, int* j, int* k);

// Codes found and the rounded distance of each (entry n of both is one
// find), at most max entries.
struct WAMI_FINDS {
  std::vector<int> code;
  std::vector<int> dist;
  int max = 0;
  bool full() const { return (int)code.size() >= max; }
  bool has(int v) const;
  void add(int v, int d);
  // Sorts by distance, ascending; equal distances keep their order.
  void sort_by_distance();
};

// The label of code c in the atlas's label list (a static buffer), or null:
// the first point of that code, with the side letter put in for atlases
// whose sides share codes ('R' for x < 0, else 'L').
char* wami_code_label(ATLAS* atlas, int c, float x);

// Appends the label (with the atlas's region pages when with_pages) to the zone of that
// level in the query.  A rejected append leaves the zone as it was: a new
// zone is released, one already in the query stays there.  With
// tell_added, at atlas debug level 2 or more, "Adding zone on <atlas> to
// wami" is printed for an appended zone.  Returns the query (created when
// null).
ATLAS_QUERY* wami_add_label(ATLAS_QUERY* wami, ATLAS* atlas, int level, const char* label, int code, float prob,
                            float within, bool with_pages, bool tell_added);

// The more-regions note.
void wami_more_regions_note(int max_find);
