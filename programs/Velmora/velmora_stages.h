// The stages of a Velmora run that the driver calls, in run order:
//   surface-input options -> domain set-up (surfaces, node areas, masks,
//   cluster graph, z thresholds) -> smoothing kernel -> ACF calibration
//   (autocorrelation mode only) -> per block (on the worker threads): noise
//   fields and their pass count, the passes of all fields together, their
//   rescaling -> per field: cluster measurement.
//
// Set-up stages stop the run through ERROR_exit on failure.  Block and field
// stages report their own error (velmora_log.h) and return false; the driver
// then counts the block as failed.
#pragma once

#include <string>
#include <vector>

#include "programs/Velmora/velmora_opts.h"
#include "programs/Velmora/velmora_reach.h"
#include "programs/Velmora/velmora_spread.h"

// The surface-input options (-spec, -surf_A/-surf_B, -i_TYPE, -sv ...),
// taken before the program's own scan.
struct velmora_surface_input;

// Parses the surface-input options of argv; never null.  The record owns
// one taken flag per argument (argc entries).
velmora_surface_input *velmora_take_surface_options(int argc, char **argv);
// The taken flags: taken[k] != 0 for every argument the parser used.
const char *velmora_surface_taken(const velmora_surface_input *in);
void velmora_free_surface_input(velmora_surface_input *in);
// The files the surface options name (surface lists, surfaces and their
// topologies, surface volumes), as given.
std::vector<std::string> velmora_surface_files(const velmora_surface_input *in);

// Everything made once per run: surfaces, node areas, node and volume
// masks, the cluster graph, z thresholds, kernel weights, the mixture and
// the run's scratch.  Owned by the driver through velmora_free_domain.
struct velmora_domain;

// The run-level values of the output headers.
struct velmora_domain_info {
  int n_nodes;
  int n_in_mask;
  double total_area;
  int n_links;                // directed links of the cluster graph
  double sigma;               // the kernel bandwidth in use
  std::string surface_label;  // surface A's label
  double avg_edge;            // surface A's average edge length
  const float *node_areas;    // n_nodes node areas (the domain's; null when not known)
};

// Loads the surfaces and builds areas, masks, graph and z thresholds.
velmora_domain *velmora_setup_domain(const velmora_opts *opts, const velmora_surface_input *in);
velmora_domain_info velmora_domain_summary(const velmora_domain *d);
void velmora_free_domain(velmora_domain *d);

// Stops the run when the adaptive mode cannot estimate a FWHM on the
// domain (8 nodes or fewer, or fewer than 36 edges with both ends in it),
// naming the sizes and what to give instead.  Called by
// velmora_prepare_smoothing before the bandwidth is chosen.
void velmora_check_fwhm_domain(const velmora_domain *d, const velmora_opts *opts);

// Stops the run when the adaptive search cannot smooth noise on the domain
// to the target FWHM before the passes flatten it to a constant (a target
// beyond what so small a mesh or mask holds), naming the FWHM reached and
// what to give instead.  Called by velmora_prepare_smoothing once the
// kernel is made.
void velmora_check_adaptive_reach(const velmora_domain *d, const velmora_opts *opts);

// Chooses the kernel bandwidth (in the autocorrelation mode also the ladder
// centre: opts->n_passes without -Niter) and makes the kernel weights.
void velmora_prepare_smoothing(velmora_domain *d, velmora_opts *opts);

// Calibrates the noise mixture of the autocorrelation mode.  At verbosity 2
// *debug_text receives the diagnostic table the driver writes to
// PREFIX.acfdebug.1D with the other outputs ("" otherwise).
void velmora_calibrate_acf(velmora_domain *d, const velmora_opts *opts, std::string *debug_text);

// One block of simulated fields: the noise of simulations s0 .. s0+n-1 and
// the number of smoothing passes each of them receives.
struct velmora_block {
  int s0 = 0;
  int n = 0;
  int passes = 0;
  // The adaptive mode's block stopped at -max_Niter with fwhm_reached at
  // most the target.
  bool below_target = false;
  float fwhm_reached = 0.0f;
  // The adaptive mode's search over the block's fields; when it could not
  // smooth them to the target (no estimate left, or a field smoothed flat),
  // the stage fails with the run's refusal here instead of an error of its
  // own.
  velmora_reach_trace reach;
  std::string reach_refusal;
  std::vector<std::vector<float>> fields;  // n fields of n_nodes values
  // Per field, the in-mask sum of its smoothed values in node order, when
  // the smoothing made it (empty otherwise).
  std::vector<double> sums;
  // The worker's sums of squared rescaled values per node, which the
  // rescaling adds each field to (none: not kept).
  velmora_node_squares *squares = nullptr;
};

// The scratch one worker thread needs for its blocks (smoothing buffers for
// a whole block, the cluster sweep's arrays).  Made by the driver, one per
// worker; null when there is no memory.  Freed with velmora_free_worker.
struct velmora_worker;
velmora_worker *velmora_new_worker(const velmora_domain *d, const velmora_opts *opts);
void velmora_free_worker(velmora_worker *w);
// Sizes and first touches what the worker's first unit of `unit` fields
// will fill (its fields in b unless the unit stays in the smoothing rows,
// its float rows and the rings of its fused passes, these for the reach a
// sphere of as many nodes has, and the cluster sweep's scratch), so that
// the first unit does not wait on fresh memory.  Reads nothing of d but its
// node count, so it may run while the smoothing kernel is being made.
void velmora_prime_worker(const velmora_domain *d, const velmora_opts *opts, int unit, velmora_worker *w,
                          velmora_block *b);

// The block stages below may run on several threads at once, each with its
// own worker; they report through velmora_block_error/_warning and return
// false on failure.
//
// Generates the block's fields (b->s0 and b->n set by the caller) and its
// pass count (fixed, adaptive or 0 for the mixture fields).
bool velmora_make_block(velmora_domain *d, const velmora_opts *opts, velmora_worker *w, velmora_block *b);
// Applies b->passes to every field of the block (the fields side by side,
// each smoothed exactly as alone).
bool velmora_smooth_block(velmora_domain *d, const velmora_opts *opts, velmora_worker *w, velmora_block *b);
// Rescales every field of the block to unit standard deviation (with the
// in-mask sums of velmora_block::sums when the smoothing made them).
bool velmora_rescale_block(velmora_domain *d, const velmora_opts *opts, velmora_block *b);
// The largest cluster area at every p threshold for every enabled mode:
// area[m][i] for mode m with opts->mode_on[m] (area[m] null otherwise).
// sim is the global simulation index (for the self-check's report).
bool velmora_measure_field(velmora_domain *d, const velmora_opts *opts, velmora_worker *w, const float *field,
                           int sim, double *const area[VELMORA_N_MODES]);
// The fixed mode on the surface without -selfcheck keeps a unit of n
// fields in the rows of its smoothing when velmora_unit_in_rows says so:
// velmora_make_unit_rows then draws, smooths and rescales the unit there
// and gathers what its fields' cluster sweeps take (b->passes set, b->fields
// left alone), and velmora_measure_unit_field measures field k of the unit
// (global simulation index sim).  The same values, messages and failures as
// the stages above and velmora_measure_field, field by field.
bool velmora_unit_in_rows(const velmora_domain *d, const velmora_opts *opts, int n);
bool velmora_make_unit_rows(velmora_domain *d, const velmora_opts *opts, velmora_worker *w, velmora_block *b);
bool velmora_measure_unit_field(velmora_domain *d, const velmora_opts *opts, velmora_worker *w, int k, int sim,
                                double *const area[VELMORA_N_MODES]);

// Hooks of the volume-noise branch, provided by velmora_volume.cpp.
// velmora_setup_volume reads the volume mask and
// prepares the mapping records (stops through ERROR_exit on failure);
// velmora_map_volume_block fills b->fields with the block's volume noise
// mapped onto the nodes of surface A (false: the block is abandoned; one
// thread at a time, the mapping library keeps state of its own);
// velmora_free_volume releases that state.
void velmora_setup_volume(velmora_domain *d, const velmora_opts *opts);
bool velmora_map_volume_block(velmora_domain *d, const velmora_opts *opts, velmora_block *b);
void velmora_free_volume(velmora_domain *d);
