// The volume-to-surface mapping engine: samples a 3-D dataset (the grid
// parent) along one straight segment per surface node and reduces the
// voxels met on each segment to one result row per node with the options'
// map function.
//
//   tvk_opts_t opt;  tvk_fill_sopt_default(&opt, 2);  opt.map = TVK_MAP_AVE;
//   tvk_results *r = opt_tarvish(dset, &opt, &surfA, &surfB, nullptr);
//   ... r->nodes[row], r->vals[col][row] for row < r->nused ...
//   free_tvk_results(r);
//
// A segment runs from node n of surface A to node n of surface B (or along
// A's normal, or is the node itself), with ends moved by the options'
// fractions or millimetres, cut into f_steps evenly spaced points.  Errors
// print "** " messages on standard error; "-d"/"+d" diagnostics follow the
// options' debug level and the debug node.  Single-threaded: a failure
// count and the filters' sorted list are process-wide.
#pragma once

#include <cstdint>

#include "surface/vol2surf/vol2surf_options.h"

// Maps the grid parent onto the surfaces.  The options record is changed:
// the node range is corrected, f_steps becomes 1 for one surface without
// normals, and the command record is built and released again.  Output
// files named in the options are written (never over an existing file
// unless overwriting is allowed).  A new result record owned by the caller
// (free_tvk_results), or null after a message.
tvk_results *opt_tarvish(THD_3DIM_DATASET *gpar, tvk_opts_t *sopt, const PLIV_surface *surfA, const PLIV_surface *surfB,
                         unsigned char *cmask);

// Plug-in entry: with use_defaults a fresh default record (for 2 surfaces
// when surfB is given, else 1) taking debug and dnode from the plug-in
// record's options, else the plug-in record's options themselves; gp_index
// is set and opt_tarvish called.
tvk_results *ornu_tarvish(THD_3DIM_DATASET *gpar, int gp_index, const PLIV_surface *surfA, const PLIV_surface *surfB,
                          unsigned char *cmask, int use_defaults);

// Validation, allocation, the node loop and compaction on filled
// parameters.  A new result record or null.
tvk_results *tarvish(tvk_opts_t *sopt, tvk_param_t *p);

// Number of defects of a node-list surface record (0 when valid), one
// "** surf ..." message each: kind code, node counts (fewer allocated than
// in use), sequence flags and base, node array.
int is_valid_PLIV_surface(const PLIV_surface *s);

// Releases every array, label and the record; null is accepted.
void free_tvk_results(tvk_results *r);

// The float series of voxel v over all sub-bricks into out (DSET_NVALS
// entries), the same values THD_extract_series gives, read straight from
// float sub-bricks when it can.  0, or -1 for a bad dataset or index.
int tvk_read_voxel_series(THD_3DIM_DATASET *dset, int64_t v, float *out);
