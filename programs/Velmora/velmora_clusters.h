// Velmora's cluster measurement: the largest cluster area of a field at
// every threshold of up to two ascending lists from one union-find sweep,
// the breadth-first flood that checks it, and the z thresholds of the run.
#pragma once

#include <vector>

#include "programs/Velmora/velmora_domain.h"

// z_one[i] = upper-tail z of pthr[i], z_half[i] = that of pthr[i] / 2 (p
// clamped to [1e-15, 0.999999999999999]); pthr descending gives ascending
// arrays.  Stops the run when either is not ascending.
void velmora_make_z_thresholds(const double *pthr, int n_pthr, std::vector<double> *z_one,
                               std::vector<double> *z_half);

// Sort order of the sweep: larger value first, then smaller node index.
int cmp_sweep_entry(const void *a, const void *b);

// out_a[i] = the area of the largest cluster of nodes whose value (sign +1:
// the value, -1: its negative, 0: its absolute value) is strictly above
// list_a[i]; the same for list B.  Lists ascend; a count of 0 ignores a
// list.  mask may be null.  False for absent inputs, a bad sign, or a list
// that is negative, not finite or not ascending.  The scratch's active flags
// must be clear on entry, as a new scratch has them and as this routine and
// bfs_max_cluster_area leave them; only the flags of the swept nodes are
// set and cleared again, so a field costs no pass over every flag.
bool sweep_max_cluster_areas(const cluster_graph *g, const float *areas, const float *field,
                             const uint8_t *mask, int sign, const double *list_a, int count_a, double *out_a,
                             const double *list_b, int count_b, double *out_b, sim_scratch *s);

// The largest cluster area at z by a flood over every node (sign > 0:
// value > z; < 0: value < -z; 0: either); -1 for absent inputs or z < 0.
double bfs_max_cluster_area(const cluster_graph *g, const float *areas, const float *field,
                            const uint8_t *mask, int sign, sim_scratch *s, double z);

// The gathering steps of a unit held in smoothed rows (velmora_make_unit_rows),
// before and after its deviations are known.  velmora_gather_unit_rows walks
// the rows once in node order: ss[f] gets field f's in-mask sum of squared
// differences from mean[f] (added as velmora_rescale_fields adds it), and
// the worker keeps every node the field's cluster sweeps could take were
// its deviation sd_low[f] (sd_low null: none).  velmora_take_unit_rows then
// keeps for velmora_measure_unit_field exactly the nodes the sweeps take
// once field f is divided by sd[f], from the kept nodes when every
// sd_low[f] <= sd[f] and from a second walk otherwise.  False: rows the
// walk cannot read, or no memory (reported).
bool velmora_gather_unit_rows(const velmora_domain *d, const velmora_opts *opts, velmora_worker *w,
                              const velmora_rows &r, const double *sd_low, const double *mean, double *ss);
bool velmora_take_unit_rows(const velmora_domain *d, const velmora_opts *opts, velmora_worker *w,
                            const velmora_rows &r, const double *sd);
