/*
 * Runs the start-up steps in a fixed order, first the prelude and then the argument and
 * environment start-up.
 */
#include "runtime/program_start.h"

#include "runtime/ni_memory.h"
#include "runtime/crash.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/startup.h"
#include "runtime/version.h"

void ORNU_main_prelude(void) {
  DBG_setup_from_environ();
  (void)NI_clock_time();
  ORNU_install_crash_handlers();
}

void ORNU_print_version_banner(const char* prog) {
  INFO_message("%s: ORNU version=%s (" ORNU_BUILD_DATE ") [%d-bit]", prog ? prog : "", ORNU_VERSION_LABEL,
               int(sizeof(void*) * 8));
}

void ORNU_main_startup(const char* prog, int* argc, char*** argv) {
  // Goes first because it may change argc and argv. The banner comes last, once the quiet flag is
  // known.
  ORNU_prefilter_args(argc, argv);
  ORNU_startup_init();
  DBG_setup_from_settings();
  if (!ORNU_quiet_startup()) ORNU_print_version_banner(prog);
}
