// What repeated runs (-run_column) add to a run: the run table (in the run
// record) and the run-resolved maps of -run_analysis separate or mean (owned
// by the repeated-runs feature from stage 3 to its bricks).
#pragma once

#include <vector>

#include "programs/Quorrel/effect_maps.h"

struct rsa_run_design;

struct rsa_repeated_run_results {
  rsa_run_design *design = nullptr;        // the repeated-run table (from stage 1; null without -run_column)
  bool resolved = false;                   // -run_analysis separate or mean
};

struct rsa_run_resolved_maps {
  std::vector<rsa_family> rfam;            // run-resolved: model x run maps, model-major
  std::vector<rsa_family> rcfam;           // run-resolved: model x run-contrast maps, model-major
  std::vector<std::vector<float>> rmax;    // run-resolved: per model the run/contrast x space maxima
  std::vector<std::vector<int>> run_nused;       // per run, per location its subjects with data there
  std::vector<std::vector<int>> contrast_nused;  // per run contrast, per location those with data in its runs
  std::vector<int> mean_nused;                   // per location the subjects with data in every run
};
