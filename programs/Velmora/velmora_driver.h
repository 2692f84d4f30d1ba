// Velmora's simulation driver: the block loop over the simulations and the
// output files made from its results.
//
// Outputs follow one rule: every name is checked before any work (an
// existing output stops the run unless overwriting is allowed; the target
// directory must exist and be writable), every file is first written to a
// registered temporary name in its directory (analysis/output_set.h), and
// the set is renamed into place only when every file of it was written.
// An interrupt, termination or hang-up removes the temporaries and leaves
// an older set untouched; during the renames it waits for the whole set.
#pragma once

#include <string>
#include <vector>

#include "programs/Velmora/velmora_opts.h"
#include "programs/Velmora/velmora_stages.h"

// Makes a hang-up end the run as a termination does (the termination
// handler removes the temporaries of the output set).
void velmora_end_on_hangup(void);

// What the simulations produced.
struct velmora_results {
  // Per enabled mode: n_sims * n_pthr largest cluster areas, threshold-major
  // (simulation s at p threshold i is entry i * n_sims + s); empty for modes
  // that are off.
  std::vector<float> maxima[VELMORA_N_MODES];
  std::vector<int> passes;  // smoothing passes of each simulation
  // Per unit of work (a block in the adaptive mode): the FWHM reached by a
  // block that stopped at -max_Niter below the target, else 0.
  std::vector<float> short_fwhm;
  int threads = 1;  // worker threads used
  // How evenly the fields' variance lies over the nodes, from every field.
  velmora_spread spread;
};

// The run's output names in writing order (the ACF diagnostic file first
// when it is due, then per enabled mode: text table, markup table, raw
// maxima per p threshold, multi-threshold table).  Repeated p thresholds
// give one raw-maxima file.
std::vector<std::string> velmora_output_names(const velmora_opts *opts);

// Stops the run (exit 1) before any work when an output exists and
// overwriting is not allowed ("Output file exists: %s (use -overwrite to
// replace it)"), when an output name exists but is not a regular file,
// when two different p thresholds would share one raw-maxima name, or when
// the output directory is missing or not writable; and when an output is
// one of the files the run reads (`inputs`, by any name: -overwrite never
// replaces an input) or a name or its temporary is longer than the system
// takes (analysis/output_set.h).
void velmora_check_outputs(const velmora_opts *opts, const std::vector<std::string> &inputs = {});

// The files a run reads: those of the surface options (`surface_files`),
// -surf_mask, -vol_mask and -acf_file.
std::vector<std::string> velmora_input_files(const velmora_opts *opts, const std::vector<std::string> &surface_files);

// The number of worker threads a run on n_nodes nodes uses: -nthreads N
// when N > 0, else ORNU_thread_count(); at most one per unit of work (a
// block, or sixteen fields in the fixed and autocorrelation modes on the
// surface), and no more than the units in flight fit in half of the
// machine's memory.
int velmora_worker_count(const velmora_opts *opts, int n_nodes);

// The workers of a run, made on threads of their own with their memory
// first touched, started as soon as the domain is set up so that this
// overlaps the making of the smoothing kernel (d is read only for its node
// count meanwhile).  Handed to velmora_run_blocks, which waits for it.
struct velmora_crew;
velmora_crew *velmora_start_crew(velmora_domain *d, const velmora_opts *opts, int n_nodes);

// Runs every block on velmora_worker_count() threads (crew's workers, made
// here when crew is null; the crew is freed), storing each field's results
// at its global simulation index, so the results are those of a one-thread
// run.  Each block's messages and the progress lines are printed in block
// order.  A failed block is counted and the loop goes on.  Stops with "A
// simulation worker failed" after the last block when any failed, or with
// the refusal of the first block whose adaptive search could not smooth its
// noise to the target (the blocks after it left undone).  Every
// field's squared values go into res->spread (the same at any thread count).
void velmora_run_blocks(velmora_domain *d, const velmora_opts *opts, const velmora_domain_info &info,
                        velmora_results *res, velmora_crew *crew = nullptr);

// Writes the output set (registered temporary names, then the renames; an
// output that is one of `inputs` fails it).  acf_debug is the
// text of PREFIX.acfdebug.1D (nothing is written for "").  Returns 0 when every output
// is in place, 1 otherwise (each failure reported with "** ERROR: ").
int velmora_write_outputs(const velmora_opts *opts, const velmora_domain_info &info, const velmora_results &res,
                          const char *cmdline, const std::string &acf_debug,
                          const std::vector<std::string> &inputs = {});
