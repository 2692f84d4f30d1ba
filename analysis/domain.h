// Analysis domains: the list of locations an analysis runs over, either the
// regions of an integer-labelled atlas or one searchlight per mask voxel
// (its neighbourhood clipped to the grid and the mask), and the scatter of
// one result per location back into a voxel map.
//
// A voxel index is i + nx*(j + ny*k) on the dataset's grid.  The builders
// return null without a message on every failure; the callers report it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/records.h"

typedef struct THD_roi_vlist {
  int nvox;  // voxel count
  int *ijk;  // voxel indices: ascending for an atlas ROI, neighbourhood order for a searchlight
} THD_roi_vlist;

typedef struct THD_roi_domain {
  int nroi;              // number of locations
  int *label;            // atlas: label value (increasing); searchlight: centre index
  THD_roi_vlist *vlist;  // nroi voxel lists
  char **name;           // atlas: label name or null; searchlight: all null
  int *center;           // searchlight: centre index; atlas: -1
} THD_roi_domain;

// The largest atlas label counted as a region; larger magnitudes are
// background here, and programs refuse them before building a domain.
inline constexpr int THD_ROI_MAX_LABEL = 2000000000;

// One ROI per label 1..L (value rounded to nearest, ties to even) of the
// atlas's first sub-brick that has voxels and, when sel is given, is named
// by THD_intlist_parse(L + 1, sel).  Names come from the atlas's
// value-label table.  Null on any failure.
THD_roi_domain *THD_roi_domain_from_atlas(THD_3DIM_DATASET *atlas, const char *sel);

// The positive labels that sel names (parsed as the builder above parses
// it) and no voxel of the atlas holds, each once: the builder drops them
// without a word.  count is their number, first the smallest of them in
// increasing order (at most THD_ROI_ABSENT_SHOWN); both are found from the
// selection's runs and the atlas's labels, so a wide range costs no memory
// in proportion to its width.  None without a selection, or when the atlas
// or the selection gives no domain.
inline constexpr size_t THD_ROI_ABSENT_SHOWN = 20;
struct THD_roi_absent {
  std::vector<int> first;
  int64_t count = 0;
};
THD_roi_absent THD_roi_selection_absent(THD_3DIM_DATASET *atlas, const char *sel);
// The warning text for those labels, the option that gave the selection
// and the atlas being described by the caller (e.g. "-roi_sel" and
// "atlas 'a.nii'"): "-roi_sel 'SEL' names label 3, which ATLAS does not
// hold: no ROI for it"; at most 20 labels are listed, then the count.
// Empty when no label is absent.
std::string THD_roi_selection_absent_text(const char *option, const char *sel, const THD_roi_absent &absent,
                                          const std::string &atlas);

// One searchlight per non-zero voxel of the mask's first sub-brick (a NaN
// counts as in the mask), in increasing index order; its voxels are the
// offsets (di, dj, dk) in their order that land inside the grid and the mask.
THD_roi_domain *THD_roi_domain_searchlight_pts(THD_3DIM_DATASET *mask, int npt, const short *di,
                                               const short *dj, const short *dk);
// The same for a neighbourhood record with num_points and offset arrays i,
// j, k (the dataset layer's neighbourhood list).
template <class Cluster>
THD_roi_domain *THD_roi_domain_searchlight(THD_3DIM_DATASET *mask, const Cluster *nb) {
  if (nb == nullptr) return nullptr;
  return THD_roi_domain_searchlight_pts(mask, nb->num_points, nb->i, nb->j, nb->k);
}

// Writes values[r] into every voxel of an atlas ROI, or into the centre of a
// searchlight; other voxels keep their contents.
void THD_roi_domain_scatter(float *map, const THD_roi_domain *dom, const float *values);
// Largest nvox over the locations; 0 for a null or empty domain.
int THD_roi_domain_maxsize(const THD_roi_domain *dom);
void THD_roi_domain_free(THD_roi_domain *dom);
