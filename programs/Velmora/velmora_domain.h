// Velmora's domain: the surfaces, node areas, node mask, cluster graph, z
// thresholds and kernel weights made once per run, the scratch of each
// worker thread, and the cluster graph builder.
//
//   cluster_graph *g = build_cluster_graph(SO, -1.0f);  // first neighbours
//   for (int k = g->offsets[i]; k < g->offsets[i + 1]; k++) ... g->links[k] ...
//   free_cluster_graph(g);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "programs/Velmora/velmora_buffer.h"
#include "programs/Velmora/velmora_stages.h"
#include "surface/link/surface_io_args.h"
#include "surface/objects/surface_object.h"

// Which nodes touch for clustering, in compressed rows: the links of node i
// are links[offsets[i] .. offsets[i+1]-1].  Each linked pair is listed from
// both sides (n_links counts directed links).
struct cluster_graph {
  int n_nodes;
  int n_links;
  int *offsets;  // n_nodes + 1 entries, offsets[0] = 0
  int *links;    // n_links neighbour indices
};

// The graph for rmm: -1 the first neighbours in the surface's neighbour
// order; -N every node of edge rings 1..N; rmm > 0 every node of ring 1 and
// beyond whose approximate geodesic distance is at most rmm, ring by ring.
// Null for a null surface, one without neighbour lists, rmm 0 or strictly
// between -1 and 0, a failed propagation, more links than an int holds, or
// no memory.  Freed with free_cluster_graph (null does nothing).
cluster_graph *build_cluster_graph(const PLIV_SurfaceObject *SO, float rmm);
void free_cluster_graph(cluster_graph *g);

// One row of six neighbours with its weights and 32-bit neighbour indices
// side by side, so that a pass reads the row from one place; a row of
// another degree (degree says which) is read from the compressed arrays.
struct velmora_row6 {
  double self;
  double w[6];
  uint32_t nbr[6];
  int32_t degree;
  int32_t unused;
};

// Smoothing kernel in compressed rows (from the heat-kernel table): node i
// weighs itself by self[i] and neighbour nbr[k] by w[k] for k in
// offsets[i] .. offsets[i+1]-1, in the surface's neighbour order.
//
// The block smoothing may keep the nodes in another order in memory, so
// that the neighbours of a node sit near it: node i's values are then at
// row pos[i] of the block buffers and `ordered` holds the same rows (same
// weights, same neighbour order, neighbours given as buffer rows) in that
// order.  Empty pos: node order.  The arithmetic of every node is the same
// either way.
struct velmora_kernel {
  int n_nodes = 0;
  std::vector<double> self;
  std::vector<int> offsets;
  std::vector<int> nbr;
  std::vector<double> w;
  std::vector<int> pos;
  std::shared_ptr<const velmora_kernel> ordered;
  // How far the rows' neighbours lie below and above them (-1: not known).
  int reach_below = -1, reach_above = -1;
  // The same rows as records, one per row (empty: the passes read the
  // compressed arrays only).  Made for the buffer-order rows.
  std::vector<velmora_row6> rows6;
};

// Scratch of the single-field smoothing and the cluster measurement.
struct sweep_entry {
  float value;
  int node;
};
struct sim_scratch {
  int n_nodes;
  uint8_t *active;       // n_nodes flags
  int *labels;           // n_nodes: union-find parents, or the flood's queue
  sweep_entry *entries;  // n_nodes sweep entries
  sweep_entry *spare;    // n_nodes: the second array of the sweep's sort
  double *buf_a;         // n_nodes: union-find areas; smoothing buffer
  double *buf_b;         // n_nodes: second smoothing buffer
};
// A new scratch for n_nodes nodes, or null (n_nodes <= 0 or no memory,
// nothing left allocated).  Freed with free_sim_scratch (null does nothing).
sim_scratch *new_sim_scratch(int n_nodes);
void free_sim_scratch(sim_scratch *s);

// One worker thread's scratch: the sweep's arrays, the two buffers of the
// block smoothing and the bisided mode's two tails (grown on first use).
struct velmora_worker {
  sim_scratch *scratch = nullptr;
  velmora_block_buffers bufs;
  std::vector<double> pos, neg;
  // A unit measured from its rows: the nodes its walk kept per field (with
  // their smoothed values), the deviations they were kept for, and the
  // taken nodes of sweep j (in the order the modes run them) and field k at
  // [j * 16 + k].
  std::vector<std::vector<sweep_entry>> unit_kept;
  bool kept_for_low = false;
  double kept_low[16] = {};
  std::vector<std::vector<sweep_entry>> unit_entries;
};

// State of the volume-noise branch (volume mask, its dataset, the surface
// records of the mapping), owned by the volume-mapping module.
struct velmora_volume_state;
struct acf_mixture;

struct velmora_domain {
  PLIV_SurfaceObject *surf_a = nullptr, *surf_b = nullptr;
  bool own_a = false, own_b = false;  // false: the object registry owns it
  std::vector<float> node_areas;
  std::vector<uint8_t> node_mask;  // empty: every node takes part
  int n_nodes = 0;
  int n_in_mask = 0;
  double total_area = 0.0;
  cluster_graph *graph = nullptr;
  std::vector<double> z_one, z_half;  // ascending, n_pthr each
  double sigma = 0.0;
  velmora_kernel kernel;
  velmora_volume_state *volume = nullptr;
  acf_mixture *mix = nullptr;  // the autocorrelation mode's calibrated mixture
  const uint8_t *mask() const { return node_mask.empty() ? nullptr : node_mask.data(); }
};

struct velmora_surface_input {
  PLIV_GenericArgParse *ps = nullptr;
  std::vector<char> taken;
};
