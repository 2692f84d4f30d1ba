// The location maps of one tested effect (and its family-wise null), and
// a contrast of two models.
#pragma once

#include <string>
#include <vector>

struct rsa_contrast {
  std::string name;
  int a = 0, b = 0;  // model indices
};

// Per-effect location maps and FWE/FDR results of one family.
struct rsa_family {
  std::vector<float> effect, second, p, z, q, pfwe, zfwe;
  std::vector<float> maxnull;  // one entry per relabelling
  // Where the null compares a statistic other than the effect (the joint
  // tests' pivotal statistic), its observed value per location with the
  // effect's sign; the family-wise p reads it.  Empty otherwise.
  std::vector<float> pivot;
};
