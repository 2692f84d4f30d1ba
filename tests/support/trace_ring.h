// The lines of the debug trace's history ring, oldest slot first, for
// tests that check which routines entered the routine stack.
#pragma once

#include <string>

#include "runtime/trace.h"

namespace ornu_test {

// Runs f with the history ring switched on and returns the ring's lines
// (one per slot, each ending in a newline).
template <typename F>
std::string traced_lines(F &&f) {
  const int hist = DBG_hist;
  DBG_hist = 1;
  DBG_setup_hist_status();
  f();
  DBG_hist = hist;
  std::string ring;
  char line[DBG_LINE_SIZE];
  for (int i = 0; i < DBG_NHIST; ++i)
    if (DBG_format_hist_slot(i, line, sizeof line) > 0) ring += std::string(line) + "\n";
  return ring;
}

}  // namespace ornu_test
