// The distinct values that a selector's runs name, walked in increasing
// order a stretch at a time, in memory and time that follow the number of
// runs rather than the values they span.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "image/integer_lists.h"

// count values first, first + step, ... (count >= 1, step >= 1).
struct THD_intlist_stretch {
  int64_t first, count, step;
};

// Calls take for stretches that together hold every value >= lo that some
// run names, each value once, in increasing order (a stretch ends before
// the next one begins); stops when take returns false.
void THD_intlist_runs_walk(const std::vector<THD_intlist_run> &runs, int64_t lo,
                           const std::function<bool(const THD_intlist_stretch &)> &take);
