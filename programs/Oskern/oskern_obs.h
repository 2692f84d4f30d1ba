// Oskern's observation table and observation matrices.
#pragma once

#include <string>
#include <vector>

#include "programs/Oskern/oskern_axes.h"
#include "programs/Oskern/oskern_opts.h"

struct trdm_observation {
  std::string id;          // Observation cell
  std::string partition;   // Partition cell, or "-" without the column
  std::string path;        // InputFile resolved beside the table
  std::string input_cell;  // the InputFile cell as the table gives it (a relative one is joined to the table's folder)
  int subject = 0, condition = 0;
  int partition_index = -1;
  std::vector<float> mat;  // time-major: sample t, feature f at t * features + f
};

struct trdm_observations {
  int n = 0;
  std::vector<std::string> subjects;     // ascending byte order
  std::vector<std::string> conditions;   // ascending byte order, at least 2
  bool has_partition = false;
  std::vector<trdm_observation> obs;     // table row order
  std::vector<std::vector<std::string>> partitions;  // per subject, sorted
  std::vector<int> order;                // visiting order of every sum
  std::string source;
  int nsubj() const { return int(subjects.size()); }
  int ncond() const { return int(conditions.size()); }
};

// Reads and checks the table, indexes subjects, conditions and partitions
// and fixes the visiting order (fatal on every defect).
void trdm_read_observation_table(const trdm_options &opts, trdm_observations &ob);

// Reads every observation matrix (shape and finiteness checked), then the
// condition balance the metric needs.
void trdm_read_observation_matrices(const trdm_options &opts, const trdm_time_axis &tx,
                                    const trdm_feature_axis &fx, trdm_observations &ob);
