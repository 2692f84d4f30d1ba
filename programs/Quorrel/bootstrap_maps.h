// The subject-bootstrap results of an IS-RSA run: the percentile-interval
// maps of every family and the size of the superiority set.
#pragma once

#include <vector>

struct rsa_bootstrap_maps {
  int nsup = 0;  // superiority bootstrap draws of the contrast family (0: none)
  std::vector<std::vector<float>> mlo, mhi, clo, chi, klo, khi;  // -bootstrap interval maps
};
