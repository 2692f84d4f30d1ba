// How evenly the simulated fields' variance lies over the nodes.  Each
// field is rescaled to one standard deviation over the whole domain, so a
// map of unit variance at every node (a t-to-z map) matches the table only
// when the smoothed noise has about the same variance at every node.  On a
// mesh whose nodes crowd in one part, or with a mask of thin strips, the
// nodes the kernel hardly smooths keep a far larger variance than the rest,
// and such maps exceed the table's entries far more often than alpha.
//
// The node variance is measured from the simulations themselves: the sum
// of each node's squared rescaled values over every field, kept in fixed
// point so that the sums do not depend on which thread took which unit.
#pragma once

#include <cstdint>
#include <vector>

#include "programs/Velmora/velmora_buffer.h"
#include "programs/Velmora/velmora_opts.h"

// One worker's sums of squared rescaled values, in units of 2^-20 (each
// unit of work adds its own sum, rounded, at most 4096 per unit): sum[i]
// node i's from fields in node order, rows[k] row k's from fields held in
// smoothed rows (node i at row (*row_order)[i], or row i without an
// order); fields counts the fields added.
struct velmora_node_squares {
  std::vector<uint64_t> sum, rows;
  const std::vector<int> *row_order = nullptr;
  long long fields = 0;
  std::vector<double> unit;  // scratch: one unit's sums before rounding
};

// Adds nf fields of n values (rescaled, in node order) to acc (sum grown to
// n).  Out-of-mask values are 0 and add nothing.
void velmora_add_field_squares(velmora_node_squares *acc, const float *const *fields, int nf, int n);

// Adds the r.nf fields held in smoothed rows, field f divided by sd[f] as
// its rescaling divides it.
void velmora_add_row_squares(velmora_node_squares *acc, const velmora_rows &r, const double *sd);

// Adds acc's sums to to[i] for every node i (to sized n_nodes).
void velmora_node_sums(const velmora_node_squares &acc, std::vector<uint64_t> *to);

// The spread of the node variances over the nodes whose sums are not 0
// (the noise domain): the standard deviation of the logarithm of each
// node's mean square, less what the simulations' own noise gives.
struct velmora_spread {
  long long fields = 0;
  int nodes = 0;
  double observed = 0.0;  // variance of the log node variances over the nodes
  double noise = 0.0;     // what fields alone give it at a uniform variance: trigamma(fields / 2)
  double spread = 0.0;    // sqrt(max(0, observed - noise))
  double low = 0.0, high = 0.0;  // 5th and 95th percentiles of the node variances (mean over nodes 1)
  // The correlation over the nodes of the log node variance with the log
  // node area (0 without areas): near 1 where the rough nodes are the
  // large ones (a mesh whose nodes crowd elsewhere), near 0 where they are
  // the nodes at a mask's edges.  Measured designs of one spread differ by
  // it in how far the table is off.
  double area_corr = 0.0;
  // The run's design, which the warning's measured rows are chosen by (set
  // by the driver): the mesh's node count, whether the noise domain leaves
  // nodes out, and the fields' smoothing passes (the middle of their range;
  // 0 where passes on the surface do not make the fields).
  int mesh_nodes = 0;
  bool masked = false;
  int passes = 0;
};
// areas: node i's area (may be null).
velmora_spread velmora_node_spread(const std::vector<uint64_t> &sum, long long fields, const float *areas);

// trigamma(x) for x > 0.
double velmora_trigamma(double x);

// Whether the spread is far beyond the simulations' noise: spread at least
// 0.3 and the observed variance at least four times the noise.
bool velmora_spread_warns(const velmora_spread &s);

// At -verbose an information line with the measure; a warning when
// velmora_spread_warns, with the measured rates of the rows of the run's
// own size class (velmora_choose_design), or saying that its design lies
// beyond them.
void velmora_report_spread(const velmora_opts *opts, const velmora_spread &s);
