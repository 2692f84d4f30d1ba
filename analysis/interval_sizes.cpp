// Group sizes at which the resampling intervals reach 0.90 coverage.
#include "analysis/interval_sizes.h"

#include <cstring>

#include "runtime/messages.h"

namespace {

struct interval_size {
  const char *interval;
  int from;  // smallest measured size whose studies, and every larger size's, held the truth in >= 0.90
};

// Measured by bench/coverage/run.sh (each cell about 1,000 studies).  The
// pairwise ISC limits and classic RSA's -bootstrap limits reach 0.90 from 8
// subjects (symmetric studentised limits) and are not listed.
const interval_size kSizes[] = {
    {"-loo -bootstrap limits (neighbour rule)", 16},
};

}  // namespace

int THD_interval_size_from(const char *interval) {
  if (interval == nullptr) return 0;
  for (const interval_size &s : kSizes)
    if (strcmp(s.interval, interval) == 0) return s.from;
  return 0;
}

int THD_interval_size_warn(const char *program, const char *interval, int n) {
  const int from = THD_interval_size_from(interval);
  if (from <= 0 || n >= from) return 0;
  WARNING_message("%s: %s held the truth in 90%% of simulated studies only from %d subjects; this group has %d",
                  program != nullptr ? program : "", interval, from, n);
  return 1;
}
