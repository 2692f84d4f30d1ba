#pragma once
// The start-up sequence of the analysis programs, in the suite's order:
//
//   int main(int argc, char** argv) {
//     if (argc < 2 || ...-help...) { print usage; return 0; }
//     ORNU_MAIN_ENTRY("Quorrel main");   // trace env, clock, handlers, push
//     ORNU_main_startup("Quorrel", &argc, &argv);  // pre-filter ... banner
//     ...parse options...
//   }

#include "runtime/trace.h"

// Reads ORNU_TRACE / ORNU_TRACE_FILE, starts the millisecond clock and
// installs the fatal-signal handler.
void ORNU_main_prelude(void);

// Runs the argument pre-filter, the environment start-up (seed, quiet flag),
// the command-history hook, and prints the version banner unless quiet.
void ORNU_main_startup(const char* prog, int* argc, char*** argv);

// Prints "++ <prog>: ORNU version=... (build date) [64-bit]".
void ORNU_print_version_banner(const char* prog);

// Installed by the analysis layer to append the command line to its
// command-history log (and record it in DBG_command_line).  Null: nothing.
extern void (*ORNU_command_history_hook)(const char* prog, int argc, char** argv);

// Prelude, then the main routine's name pushed on the trace stack in the
// caller's scope.
#define ORNU_MAIN_ENTRY(name) \
  ORNU_main_prelude();        \
  ENTRY(name)
