// Oskern's output files: names, the refusal of existing files, the tables,
// the matrices, the model series and the closing message.
#pragma once

#include "programs/Oskern/oskern_axes.h"
#include "programs/Oskern/oskern_infer.h"
#include "programs/Oskern/oskern_obs.h"
#include "programs/Oskern/oskern_opts.h"
#include "programs/Oskern/oskern_windows.h"

// Everything the writers read.
struct trdm_run {
  const trdm_options *opts = nullptr;
  const trdm_time_axis *tx = nullptr;
  const trdm_feature_axis *fx = nullptr;
  const trdm_neighborhoods *nb = nullptr;  // null without a graph
  const trdm_observations *ob = nullptr;
  const trdm_windows *win = nullptr;
  const trdm_stores *st = nullptr;
  const std::vector<THD_rdm *> *dyn = nullptr;                // [s], or null
  const std::vector<std::vector<THD_rdm *>> *ndyn = nullptr;  // [s][k], or null
  const trdm_inference *inf = nullptr;                        // null without a model
};

// Stops the run naming the first output file that exists (unless
// overwriting is allowed), in the fixed order of the checks.
void trdm_check_outputs(const trdm_run &run);

// Writes every output file, then the model series, then the closing message.
void trdm_write_outputs(const trdm_run &run);
