// Velmora: how large a cluster of supra-threshold surface nodes must be
// before it is unlikely under smooth Gaussian noise.
// start-up, options, checks, domain, smoothing, simulations, tables.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "analysis/program_startup.h"
#include "dataset/notes.h"
#include "programs/Velmora/velmora_ceiling.h"
#include "programs/Velmora/velmora_driver.h"
#include "programs/Velmora/velmora_opts.h"
#include "programs/Velmora/velmora_stages.h"
#include "runtime/crash.h"
#include "runtime/messages.h"
#include "runtime/pliv_basics.h"
#include "viewer/viewer_startup.h"

namespace {

int velmora_run(int argc, char **argv) {
  velmora_opts opts;
  velmora_default_opts(&opts);
  velmora_surface_input *input = velmora_take_surface_options(argc, argv);
  velmora_parse_options(&opts, argc, argv, velmora_surface_taken(input));
  if (opts.show_help || opts.show_version) {
    if (opts.show_help)
      velmora_usage();
    else
      printf("%s %s\n", VELMORA_NAME, VELMORA_VERSION);
    velmora_free_surface_input(input);
    velmora_free_opts(&opts);
    return 0;
  }
  velmora_check_options(&opts);
  velmora_advise(&opts);
  const std::vector<std::string> inputs = velmora_input_files(&opts, velmora_surface_files(input));
  velmora_check_outputs(&opts, inputs);  // every output name, before any work

  char *cmdline = THD_cmdline_string(VELMORA_NAME, argc, argv);
  velmora_domain *domain = velmora_setup_domain(&opts, input);
  // The workers get ready while the smoothing kernel is made.
  velmora_crew *crew = velmora_start_crew(domain, &opts, velmora_domain_summary(domain).n_nodes);
  velmora_prepare_smoothing(domain, &opts);
  std::string acf_debug;
  if (opts.acf_mode) velmora_calibrate_acf(domain, &opts, &acf_debug);
  const velmora_domain_info info = velmora_domain_summary(domain);

  velmora_results results;
  velmora_run_blocks(domain, &opts, info, &results, crew);
  velmora_report_spread(&opts, results.spread);
  const int status =
      velmora_write_outputs(&opts, info, results, cmdline != nullptr ? cmdline : VELMORA_NAME, acf_debug, inputs);
  velmora_report_ceiling(info.sigma, info.avg_edge, velmora_summarise_ceiling(&opts, results.short_fwhm));

  free(cmdline);
  velmora_free_domain(domain);
  velmora_free_surface_input(input);
  velmora_free_opts(&opts);
  return status;  // the common fields and the surfaces they hold last until exit
}

// No banner and no command-history entry; the bare name prints the help.
const ORNU_program_setup kVelmoraSetup = {.name = VELMORA_NAME,
                                          .main_routine = VELMORA_NAME,
                                          .usage = velmora_usage,
                                          .usage_rule = ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS,
                                          .banner_rule = ORNU_BANNER_NONE,
                                          .history_entry = false,
                                          .stdin_arguments = false};

}  // namespace

int main(int argc, char **argv) {
  PLIV_install_crash_handlers();  // until the package's handlers replace them
  PLIV_process_environ();
  // The common fields and the displayable-object vector, where the surface
  // loaders register what they load.
  if (!PLIV_viewer_startup()) {
    fprintf(stderr, "Error %s: Failed in PLIV_Create_CommonFields\n", VELMORA_NAME);
    exit(1);
  }
  PLIV_ParseInput_basics(argv, argc);
  ORNU_PROGRAM_START(kVelmoraSetup, argc, argv);
  velmora_end_on_hangup();
  try {
    return velmora_run(argc, argv);
  } catch (const std::bad_alloc &) {
    ERROR_exit("Out of memory");
  }
}
