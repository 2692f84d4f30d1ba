// Atlas regions of a Dravik run: opening and checking the integer-label
// atlas, the list of regions (label, voxels, name), and the descriptive
// per-region synchrony tables PREFIX.roi.1D and the -save_matrix table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/records.h"
#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_data_subjects.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_inputs.h"

// Regions in increasing label order, voxels in increasing grid order.
struct isc_roi_domain {
  std::vector<int> label;
  std::vector<std::vector<int64_t>> vox;
  std::vector<std::string> name;
  std::vector<char> has_name;
  int nroi() const { return int(label.size()); }
};

// The shared atlas domain (first sub-brick rounded to integer labels >= 1,
// optional label selection, names from the value-label table) copied;
// false when no region remains.
bool isc_roi_domain_from_atlas(THD_3DIM_DATASET *atlas, const char *sel, isc_roi_domain &dom);
// Opens, loads and checks the atlas against the reference grid and builds
// its domain; every failure ends the run.  The caller frees *atlas_out.
void isc_open_atlas(const std::string &name, const char *sel, THD_3DIM_DATASET *ref, THD_3DIM_DATASET **atlas_out,
                    isc_roi_domain &dom);
// Display name: sanitised label name (127 bytes), or "ROI%d" without one.
std::string isc_roi_display_name(const isc_roi_domain &dom, int r);
// Descriptive ISC per region, condition and group (and the subject-pair
// matrix table with -save_matrix), from the subject store.  A region series
// with a stretch without data is judged as a voxel's (isc_unit_stretches),
// counted in tally.
void isc_roi_summaries(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_gap_tally &tally);
