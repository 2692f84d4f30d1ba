// The subject-bootstrap interval maps of an IS-RSA run, one location map
// per end of every model, contrast and commonality output (owned by the
// bootstrap feature; classic RSA's interval and contrast features keep
// their own).
#pragma once

#include <vector>

struct rsa_bootstrap_maps {
  std::vector<std::vector<float>> mlo, mhi, clo, chi, klo, khi;  // -bootstrap interval maps
};
