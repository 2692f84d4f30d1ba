#include "analysis/program_startup.h"

#include <cstdlib>
#include <cstring>

#include "analysis/history_logger.h"
#include "atlas/atlas_hooks.h"
#include "dataset/formats/image_file_datasets.h"
#include "dataset/notes.h"
#include "runtime/arg_lists.h"
#include "runtime/environ.h"
#include "runtime/prefilter.h"
#include "runtime/program_start.h"
#include "runtime/startup.h"
#include "runtime/upcalls.h"
#include "surface/datasets/pad_node_lookup.h"
#include "surface/gifti/gifti_volume_datasets.h"
#include "surface/loading/surface_saving.h"
#include "surface/objects/object_kind_installers.h"

int ORNU_program_prelude(const ORNU_program_setup &setup, int argc, char **argv) {
  (void)argv;
  if (setup.usage_rule == ORNU_USAGE_FIRST_WITHOUT_ARGUMENTS && argc < 2) {
    setup.usage();
    return 1;
  }
  ORNU_main_prelude();
  return 0;
}

namespace {

void print_banner(const ORNU_program_setup &setup, ORNU_banner_rule when) {
  if (setup.banner_rule == when && !ORNU_quiet_startup()) ORNU_print_version_banner(setup.name);
}

bool usage_due(const ORNU_program_setup &setup, int argc, char **argv) {
  switch (setup.usage_rule) {
    case ORNU_USAGE_FIRST_WITHOUT_ARGUMENTS: return false;
    case ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS: return argc < 2;
    case ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS_OR_HELP: return argc < 2 || strcmp(argv[1], "-help") == 0;
  }
  return false;
}

// The argument list read from standard input ("-@") replaces the program's
// own for the rest of the run; it is freed when the process ends.
struct StdinArguments {
  int count = 0;
  char **list = nullptr;
  ~StdinArguments() { free_arg_list(count, list); }
};
StdinArguments g_stdin_arguments;

// The members of the lower layers' upcall tables that the libraries below
// the viewer answer, installed in one place: the runtime's (the node count
// of "-pad_to_node d:DSET" from the surface-dataset code, the date of the
// help log's lines from the dataset notes), the dataset
// layer's (region expressions, generic spaces and label values from the
// atlas layer, the GIFTI readers from the surface library) and the image
// layer's (datasets read as images, blurs), and the records of the kinds
// of displayable objects the surface library owns, and the surface saving
// that the geometry utilities write their diagnostic surfaces with.  The
// surface library's records start with the members it answers itself.  The
// viewer installs what it answers in its own start-up (PLIV_viewer_startup).
// Done before the command line is scanned, which uses them.
void install_upcalls() {
  ORNU_Upcalls runtime = ORNU_upcalls();
  runtime.pad_node_lookup = PLIV_pad_node_lookup;
  runtime.datetime_string = THD_datetime_string;
  ORNU_install_upcalls(runtime);
  THD_install_atlas_hooks();
  THD_install_image_reader_hooks();
  PLIV_install_gifti_volume_readers();
  PLIV_install_object_kind_queries();
  PLIV_install_surface_saving_upcall();
}

}  // namespace

int ORNU_program_startup(const ORNU_program_setup &setup, int *argc, char ***argv) {
  install_upcalls();
  ORNU_prefilter_args(argc, argv);
  ORNU_startup_init();
  DBG_setup_from_settings();
  print_banner(setup, ORNU_BANNER_AFTER_ENVIRONMENT);
  if (setup.stdin_arguments) {
    int nargc = 0;
    char **nargv = nullptr;
    args_from_stdin(*argc, *argv, &nargc, &nargv);
    if (nargv != nullptr) {
      free_arg_list(g_stdin_arguments.count, g_stdin_arguments.list);
      g_stdin_arguments.count = nargc;
      g_stdin_arguments.list = nargv;
      *argc = nargc;
      *argv = nargv;
    }
  }
  if (setup.history_entry) (void)ORNU_logger(setup.name, *argc, *argv);
  print_banner(setup, ORNU_BANNER_AFTER_HISTORY);
  if (setup.stdin_arguments && getenv("ORNU_GLOB_SELECTORS") == nullptr)
    putenv(const_cast<char *>("ORNU_GLOB_SELECTORS=YES"));
  program_start_hook(setup.name);
  if (usage_due(setup, *argc, *argv)) {
    setup.usage();
    return 1;
  }
  return 0;
}
