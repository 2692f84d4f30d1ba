// The requests of the fitted component models (-model_fit), read in stage 2
// and kept in the run record, and their location maps (owned by the fitted
// feature from stage 3 to its bricks).
#pragma once

#include <vector>

#include "programs/Quorrel/effect_maps.h"
#include "programs/Quorrel/fitted_model_records.h"

struct rsa_fitted_results {
  std::vector<rsa_fit> fits;                // -model_fit requests in option order
  std::vector<rsa_contrast> contrasts;      // contrasts of two fitted models (indices into fits)
  bool have_condfold = false;               // -fit_condfold read
  rsa_condfold condfold;
  int nweight = 0;                          // components of all fits (weight slots)
};

struct rsa_fitted_maps {
  int nnull = 0;                            // relabellings of the fitted-model null (0: none)
  int nboot = 0;                            // draws of the fitted superiority bootstrap (0: none)
  std::vector<rsa_family> ffam, gfam;       // fitted models, fitted contrasts
  std::vector<std::vector<float>> weight;   // per weight slot: mean component weight per location
};
