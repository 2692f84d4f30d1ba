#pragma once
// The runtime's pieces of a program's start-up: the prelude (tracing
// settings, clock, fatal-signal handler), the version banner, and the
// start-up of a program that keeps no command history (pre-filter,
// environment start-up, banner).  The analysis programs start through
// ORNU_PROGRAM_START (analysis/program_startup.h), which adds the
// command-history entry and the atlas hooks that this layer cannot reach.

#include "runtime/trace.h"

// Reads ORNU_TRACE / ORNU_TRACE_FILE, starts the millisecond clock and
// installs the fatal-signal handler.
void ORNU_main_prelude(void);

// Runs the argument pre-filter and the environment start-up (seed, quiet
// flag), and prints the version banner unless quiet.
void ORNU_main_startup(const char* prog, int* argc, char*** argv);

// Prints "++ <prog>: ORNU version=... (build date) [64-bit]".
void ORNU_print_version_banner(const char* prog);

// Prelude, then the main routine's name pushed on the trace stack in the
// caller's scope.
#define ORNU_MAIN_ENTRY(name) \
  ORNU_main_prelude();        \
  ENTRY(name)
