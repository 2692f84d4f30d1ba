// Quorrel: representational-similarity analysis, one batch pipeline of
// start-up, options, five stages and a completion line.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "analysis/program_startup.h"
#include "analysis/runwise.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/memory_check.h"
#include "programs/Quorrel/option_rules.h"
#include "programs/Quorrel/options.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/repeated_run_table.h"
#include "programs/Quorrel/run_inputs.h"
#include "programs/Quorrel/run_record.h"
#include "runtime/messages.h"
#include "runtime/ni_memory.h"
#include "runtime/worker_threads.h"

namespace {
const ORNU_program_setup kQuorrelSetup = {.name = "Quorrel",
                                          .main_routine = "Quorrel main",
                                          .usage = rsa_usage,
                                          .usage_rule = ORNU_USAGE_FIRST_WITHOUT_ARGUMENTS,
                                          .banner_rule = ORNU_BANNER_AFTER_HISTORY,
                                          .history_entry = true,
                                          .stdin_arguments = false};
}  // namespace

int main(int argc, char **argv) {
  // The subjects' datasets are read, reduced and freed one after another:
  // freed memory is kept for the next one instead of being returned to the
  // system and faulted in afresh (sub-bricks up to 32 MiB come from the
  // heap), and the heaps grow 16 MiB at a time rather than in small steps
  // that each change the address map (which stalls the other workers).
  (void)mallopt(M_MMAP_THRESHOLD, 32 << 20);
  (void)mallopt(M_TRIM_THRESHOLD, 1 << 30);
  (void)mallopt(M_TOP_PAD, 16 << 20);
  ORNU_PROGRAM_START(kQuorrelSetup, argc, argv);
  const int start_ms = NI_clock_time();

  rsa_opts opts;
  if (argc >= 2) rsa_parse_options(opts, argc, argv);

  const bool banner = opts.progress != RSA_PROGRESS_OFF && !opts.quiet;
  if (banner) printf("Quorrel [1/5] Validating options and loading inputs...\n");
  if (!opts.quiet) {
    // The notice names the real number of workers (threads) when there are
    // several; it goes to standard error, as every notice but the stage
    // lines and the closing hints does.
    const int nw = ORNU_thread_count();
    fflush(stdout);
    if (nw == 1) fprintf(stderr, "Quorrel: this build has no OpenMP support; using one worker\n");
    else fprintf(stderr, "Quorrel: this build has no OpenMP support; using %d workers\n", nw);
  }
  fflush(stdout);
  rsa_stage1_state s1;
  rsa_stage1(opts, s1);
  // The report must not replace an existing file: refuse before any work.
  rsa_check_outputs(opts);
  rsa_draws_preflight(opts);  // before any data are read or draws made

  rsa_run run;
  run.opts = &opts;
  run.runwise = s1.runwise;
  run.runs.design = s1.rdesign;
  if (banner) printf("Quorrel [2/5] Building the atlas/searchlight domain...\n");
  fflush(stdout);
  rsa_stage2(run, s1.nmodels);

  if (banner) printf("Quorrel [3/5] Preparing synchronized null and bootstrap work...\n");
  fflush(stdout);
  rsa_features features = rsa_make_features(run.opts->mode);  // kept until the last brick
  rsa_infer(run, features);

  if (banner) printf("Quorrel [5/5] Reducing FWE/FDR results and writing outputs...\n");
  fflush(stdout);
  rsa_write_results(run, features, argc, argv);  // every output in place, or none replaced

  THD_datatable_free(opts.table);
  THD_runwise_table_free(run.runwise);
  rsa_run_design_free(s1.rdesign);
  if (banner) {
    const double e = NI_clock_time() * 0.001 - start_ms * 0.001;
    char buf[32];
    rsa_time_text(e, buf, sizeof buf);
    INFO_message("Quorrel completed in %s", buf);
  }
  exit(0);
}
