// Pammick: voxelwise permutation t-tests over single-brick datasets.
// start-up, options, checks, load, test, write.
#include <new>

#include "analysis/program_startup.h"
#include "dataset/editing/edit_empty_copy.h"
#include "programs/Pammick/pammick_engine.h"
#include "programs/Pammick/pammick_inputs.h"
#include "programs/Pammick/pammick_null_rates.h"
#include "programs/Pammick/pammick_opts.h"
#include "programs/Pammick/pammick_output.h"
#include "programs/Pammick/pammick_zero_subjects.h"
#include "runtime/environ.h"
#include "runtime/messages.h"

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
  // Comes after the load because it needs data.tmpl, and before the tests so that a refused output
  // costs no permutation work.
  THD_3DIM_DATASET *out = pammick_prepare_output(opts, data.tmpl);  // refuses an existing output now
  pammick_build_mask(opts, data);

  // The stat decides how fam is indexed: sign-flip tests use one entry each, fam[k], while shuffle
  // tests use three in a row, so test 2 uses entries 6, 7 and 8. The allocation must match the
  // branches in the loop.
  pammick_families fam = pammick_allocate_families(opts, data.nvox);
  // mask and samples borrow from data's storage, so data must outlive the loop and its arrays must
  // not be resized in it.
  const uint8_t *mask = data.mask.data();
  const float *const *samples = data.samples.data();
  const int dims[3] = {DSET_NX(data.tmpl), DSET_NY(data.tmpl), DSET_NZ(data.tmpl)};
  for (size_t k = 0; k < opts.tests.size(); k++) {
    const pammick_test &t = opts.tests[k];
    pammick_warn_pair_maps(opts, t, data.pair_map);
    pammick_warn_zero_subjects(opts, t, samples, mask, data.nvox);
    // offsets turns a condition index into the position of its first sample pointer: with an
    // offset of 10, A[0] is samples[10]. The shuffle branch does not use A; it gets t and the
    // whole array.
    const float *const *A = samples + opts.offsets[t.cond_a];
    if (opts.stat == PAMMICK_ONESAMPLE)
      pammick_signflip_test(opts, A, nullptr, opts.counts[t.cond_a], mask, data.nvox, *fam[k], t.name);
    else if (opts.stat == PAMMICK_PAIRED)
      pammick_signflip_test(opts, A, samples + opts.offsets[t.cond_b], opts.nsubj, mask, data.nvox, *fam[k], t.name);
    else
      pammick_shuffle_test(opts, t, samples, mask, data.nvox, dims, *fam[3 * k], *fam[3 * k + 1], *fam[3 * k + 2]);
  }

  pammick_write_result(out, data.tmpl, fam, argc, argv);
  THD_free_dataset(out);
  return 0;
}

// The banner comes before a final -@ is read from standard input; the
// command line logged is the one read.
const ORNU_program_setup kPammickSetup = {.name = "Pammick",
                                          .main_routine = "Pammick main",
                                          .usage = pammick_usage,
                                          .usage_rule = ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS_OR_HELP,
                                          .banner_rule = ORNU_BANNER_AFTER_ENVIRONMENT,
                                          .history_entry = true,
                                          .stdin_arguments = true};

}  // namespace

int main(int argc, char **argv) {
  ORNU_PROGRAM_START(kPammickSetup, argc, argv);
  try {
    // Catching here turns a std::bad_alloc that escapes any step of the run into a fatal message;
    // other exception types are not caught.
    return pammick_run(argc, argv);
  } catch (const std::bad_alloc &) {
    ERROR_exit("malloc failure");
  }
}
