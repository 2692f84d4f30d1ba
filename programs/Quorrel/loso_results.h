// Leave-one-subject-out prediction (-loo): its targets (stage 2, in the run
// record) and its location maps (from stage 3 to the bricks, owned by the
// feature).
#pragma once

#include <vector>

#include "programs/Quorrel/effect_maps.h"

// Per model the model whose computation it shares (itself for the first
// of identical targets) and its family (its row of the maximum null);
// both -1 for a model that is not a prediction target.
struct rsa_loso_targets {
  std::vector<int> rep, fam;
  std::vector<std::vector<int>> cols;        // per model: its data-table columns
  int ntarget = 0, nfamily = 0, maxcols = 0;
};

struct rsa_loso_maps {
  std::vector<rsa_family> maps;              // per model: looR, looP, looZ, looQ, looPfwe, looZFWE
  std::vector<std::vector<float>> null;      // per family: maximum over locations, per relabelling
  int nnull = 0;                             // relabellings of the maximum null (0: no family)
  std::vector<std::vector<float>> lo, hi;    // per model: -bootstrap interval ends
};
