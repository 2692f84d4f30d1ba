// The three start-ups of a program that opens the viewer, for window tests:
// the program's (ORNU_program_startup, once per process), the viewer's
// (PLIV_viewer_startup) and the drawing library's (PLIV_viewer_gl_startup).
// A window, key, menu or button test runs with the members these install,
// so that it fails when the real connection breaks.  A test program that
// uses it links ornu_analysis and ornu_viewer_gl.
#pragma once

#include "analysis/program_startup.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/viewer_gl_startup.h"

namespace ornu_test {

inline void real_startups_usage(void) {}

// Runs the three start-ups (the viewer's two again on every call, as a
// program that reopens its windows does); false when one fails.
inline bool run_real_startups(void) {
  static const bool program = [] {
    static const ORNU_program_setup kSetup = {"gui_test",
                                              "gui_test main",
                                              real_startups_usage,
                                              ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS,
                                              ORNU_BANNER_NONE,
                                              false,
                                              false};
    static char name[] = "gui_test";
    static char arg[] = "window";
    static char *args[] = {name, arg, nullptr};
    int argc = 2;
    char **argv = args;
    return ORNU_program_startup(kSetup, &argc, &argv) == 0;
  }();
  if (!program || !PLIV_viewer_startup()) return false;
  PLIV_viewer_gl_startup();
  return true;
}

}  // namespace ornu_test
