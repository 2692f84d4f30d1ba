// The subject-bootstrap interval maps of a run, one location map per end:
// every model, contrast and commonality output (owned by the bootstrap
// feature of IS-RSA, and split between classic RSA's interval and contrast
// features).
#pragma once

#include <vector>

struct rsa_bootstrap_maps {
  std::vector<std::vector<float>> mlo, mhi, clo, chi, klo, khi;  // -bootstrap interval maps
};
