// The one start-up of the analysis programs.
//
// Every program begins its main routine with
//
//   static const ORNU_program_setup kSetup = {...};
//   int main(int argc, char **argv) {
//     ORNU_PROGRAM_START(kSetup, argc, argv);
//     ...options, checks, load, compute, write...
//   }
//
// and the start-up runs in the suite's order: the usage text when it is due
// before anything else; the tracing settings, millisecond clock and
// fatal-signal handler; the main routine's name on the trace stack; the
// argument pre-filter; the environment start-up (seed, quiet flag); then, as
// the program's record asks, the version banner, further arguments from
// standard input after a final -@, the command-history entry, the
// ORNU_GLOB_SELECTORS default; the upcalls that the libraries below the
// viewer answer for the layers under them (dataset/upcalls.h,
// image/upcalls.h); the program start hook; and the usage text when it is
// due after the start-up.
#pragma once

#include "runtime/trace.h"

// When the usage text is printed instead of a run (status 0).
enum ORNU_usage_rule {
  // No argument: the usage text before any other start-up step.
  ORNU_USAGE_FIRST_WITHOUT_ARGUMENTS,
  // No argument left after the start-up.
  ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS,
  // No argument left after the start-up, or "-help" as the first one.
  ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS_OR_HELP
};

// Where the version banner goes (never printed when ORNU_QUIET_STARTUP is
// set).
enum ORNU_banner_rule {
  ORNU_BANNER_NONE,
  // After the command-history entry.
  ORNU_BANNER_AFTER_HISTORY,
  // Straight after the environment start-up, before arguments are read from
  // standard input and before the command-history entry.
  ORNU_BANNER_AFTER_ENVIRONMENT
};

// What differs between the programs' start-ups.
struct ORNU_program_setup {
  const char *name;          // banner, command-history entry, start hook
  const char *main_routine;  // pushed on the trace stack ("<name> main")
  void (*usage)(void);       // prints the usage text to standard output
  ORNU_usage_rule usage_rule;
  ORNU_banner_rule banner_rule;
  bool history_entry;    // append the command line to the command-history log
  bool stdin_arguments;  // a final -@ is replaced by the words on standard
                         // input, and ORNU_GLOB_SELECTORS defaults to YES
};

// Before the trace push: prints the usage text and returns 1 when the rule
// asks for it before anything else; otherwise reads the tracing settings,
// starts the clock, installs the fatal-signal handler and returns 0.
int ORNU_program_prelude(const ORNU_program_setup &setup, int argc, char **argv);

// After the trace push: the rest of the start-up, in order.  *argc and *argv
// may be replaced (pre-filter, arguments from standard input).  Returns 1
// when the usage text was printed instead of a run, else 0.
int ORNU_program_startup(const ORNU_program_setup &setup, int *argc, char ***argv);

// The whole start-up in the caller's main routine; main returns 0 there
// when the usage text was printed.  The trace push stays in main's scope so
// that main's exit is traced.
#define ORNU_PROGRAM_START(setup, argc, argv)                       \
  if (ORNU_program_prelude((setup), (argc), (argv)) != 0) return 0; \
  ENTRY((setup).main_routine);                                      \
  if (ORNU_program_startup((setup), &(argc), &(argv)) != 0) return 0
