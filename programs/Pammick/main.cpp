// Pammick: voxelwise permutation t-tests over single-brick datasets.
// start-up, options, checks, load, test, write.
#include <cstdlib>
#include <cstring>
#include <new>

#include "analysis/history_logger.h"
#include "atlas/atlas_hooks.h"
#include "dataset/edit_empty_copy.h"
#include "programs/Pammick/pammick_engine.h"
#include "programs/Pammick/pammick_inputs.h"
#include "programs/Pammick/pammick_opts.h"
#include "programs/Pammick/pammick_output.h"
#include "runtime/arg_lists.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/program_start.h"
#include "runtime/startup.h"

namespace {

// Options, checks, load, test, write; every failure exits through ERROR_exit.
int pammick_run(int argc, char **argv) {
  pammick_opts opts;
  pammick_parse_options(opts, argc, argv);
  pammick_check_options(opts);
  pammick_mode_defaults(opts);
  if (opts.brickwise) pammick_brickwise_preopen(opts);
  pammick_decide_mode(opts);
  pammick_print_design(opts);

  pammick_data data;
  pammick_load_inputs(opts, data);
  THD_3DIM_DATASET *out = pammick_prepare_output(opts, data.tmpl);  // refuses an existing output now
  pammick_build_mask(opts, data);

  pammick_families fam = pammick_allocate_families(opts, data.nvox);
  const uint8_t *mask = data.mask.data();
  const float *const *samples = data.samples.data();
  for (size_t k = 0; k < opts.tests.size(); k++) {
    const pammick_test &t = opts.tests[k];
    const float *const *A = samples + opts.offsets[t.cond_a];
    if (opts.stat == PAMMICK_ONESAMPLE)
      pammick_signflip_test(opts, A, nullptr, opts.counts[t.cond_a], mask, data.nvox, *fam[k], t.name);
    else if (opts.stat == PAMMICK_PAIRED)
      pammick_signflip_test(opts, A, samples + opts.offsets[t.cond_b], opts.nsubj, mask, data.nvox, *fam[k], t.name);
    else
      pammick_shuffle_test(opts, t, samples, mask, data.nvox, *fam[3 * k], *fam[3 * k + 1], *fam[3 * k + 2]);
  }

  pammick_write_result(out, data.tmpl, fam, argc, argv);
  THD_free_dataset(out);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  ORNU_MAIN_ENTRY("Pammick main");
  ORNU_prefilter_args(&argc, &argv);
  ORNU_startup_init();
  THD_install_atlas_hooks();
  if (!ORNU_quiet_startup()) ORNU_print_version_banner("Pammick");
  int nargc = 0;
  char **nargv = nullptr;
  args_from_stdin(argc, argv, &nargc, &nargv);
  if (nargv != nullptr) {
    argc = nargc;
    argv = nargv;
  }
  (void)ORNU_logger("Pammick", argc, argv);
  if (getenv("ORNU_GLOB_SELECTORS") == nullptr) putenv(const_cast<char *>("ORNU_GLOB_SELECTORS=YES"));

  if (argc < 2 || strcmp(argv[1], "-help") == 0) {
    pammick_usage();
    return 0;
  }
  try {
    return pammick_run(argc, argv);
  } catch (const std::bad_alloc &) {
    ERROR_exit("malloc failure");
  }
}
