// Pammick's inputs: wildcard expansion of -input names, the brickwise
// pre-open, loading every sample as a float array on the template's grid,
// and the analysis mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/records.h"
#include "programs/Pammick/pammick_opts.h"

// The loaded samples of a run.  Entry offsets[c] + i of samples is sample i
// of condition c (nvox floats).  Datasets stay open until the record goes.
struct pammick_data {
  THD_3DIM_DATASET *tmpl = nullptr;             // first input: grid and output template
  std::vector<THD_3DIM_DATASET *> dsets;        // every opened input (tmpl first)
  std::vector<float *> samples;                 // malloc'ed float copies
  int64_t nvox = 0;
  std::vector<uint8_t> mask;                    // 1 analysed, 0 not
  std::vector<uint8_t> nonfinite;               // 1 where some input value is NaN or infinite
  std::vector<std::string> pair_map;            // per sample: its name when it is a Dravik pair map, else empty
  pammick_data() = default;
  pammick_data(const pammick_data &) = delete;
  pammick_data &operator=(const pammick_data &) = delete;
  ~pammick_data();
};

// Appends name to list, or its wildcard matches (fatal when none match).
void pammick_expand_input_name(const char *name, std::vector<std::string> &list);

// With -brickwise: fixes counts, offsets (and nsubj) from the sub-brick
// counts of the one dataset of each list.  Fatal on any error.
void pammick_brickwise_preopen(pammick_opts &opts);

// Opens, checks and loads every input into data; fatal on any error.
void pammick_load_inputs(const pammick_opts &opts, pammick_data &data);

// Builds data.mask from -mask or -automask, removes voxels with a
// non-finite input value (with one warning) and reports the count.
void pammick_build_mask(const pammick_opts &opts, pammick_data &data);
