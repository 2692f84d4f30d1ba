// The analysis domain of Quorrel (atlas ROIs) and the features of one
// subject at one location.
#pragma once

#include <string>

#include "programs/Quorrel/run_record.h"

// Fills run.loc and run.vox from the atlas mask and -roi_sel, or with
// -searchlight one sphere per non-zero mask voxel (run.center set).
void rsa_build_domain(rsa_run &run, THD_3DIM_DATASET *mask);
// The searchlight mode's checks before its neighbourhood is parsed: the
// same-data warning of classic RSA on a data table, the -save_rdm warning
// (the prefix is then cleared) and the refusal of -surf.
void rsa_searchlight_checks(rsa_opts &o);
// -surf needs a geodesic searchlight, which this build does not have.
[[noreturn]] void rsa_refuse_surface_searchlight();

// A -searchlight text (radius, SPHERE, RECT, RHDD or TOHD) whose shape
// reaches beyond a grid of nx x ny x nz voxels of sizes dx, dy, dz mm is
// cut to the smallest shape of its kind that covers the whole grid from
// every centre, plus one voxel: true (warned, the new text in clamped) when
// it was cut; false for a text that fits or that the parser refuses.
bool rsa_clamp_searchlight(const char *text, double dx, double dy, double dz, int nx, int ny, int nz,
                           std::string &clamped);
// Writes the features of location l of a loaded dataset into out: the
// ROI-mean series (detrended by polort: -polort, or -1 where the values
// are judged first), or with pattern the voxel values of every sub-brick.
void rsa_location_features(const rsa_run &run, THD_3DIM_DATASET *dset, int l, bool pattern, int polort, float *out);
// The ROI-mean series of location l with per-sub-brick validity (-zcensor).
void rsa_location_series_valid(const rsa_run &run, THD_3DIM_DATASET *dset, int l, int polort, float *out,
                               unsigned char *valid);

// The seed ROI of -seed_mask/-seed_roi, and the removal of every target
// location that shares a voxel with it.
void rsa_build_seed(rsa_run &run, THD_3DIM_DATASET *mask);
