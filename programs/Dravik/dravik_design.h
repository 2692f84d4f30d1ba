// The design of a Dravik run: subjects, conditions, the table row of every
// subject x condition cell, groups and their member lists.
#pragma once

#include <string>
#include <vector>

#include "programs/Dravik/dravik_config.h"

struct isc_design {
  int n = 0;
  std::vector<std::string> subj;
  int nc = 0;
  std::vector<std::string> cond;
  std::vector<int> cell_row;  // s*nc + c
  int nd = 0;
  int npairs = 0;
  int ci1 = -1, ci2 = -1;
  int ng = 0;
  std::vector<std::string> group;
  std::vector<int> gcode;
  std::vector<int> gsize;
  std::vector<std::vector<int>> members;
  int group_col = -1;
  int cond_col = -1;
};

// Keeps ASCII letters, digits, '-', '.', '_'; other bytes become '_'.
std::string isc_sanitize(const std::string &s, size_t maxlen);
// Builds the design and refuses existing text outputs; fatal on errors.
void isc_build_design(const isc_config &cfg, isc_design &d);
// The name of the run's -nboot limits in the table of the group sizes from
// which they held the truth (analysis/interval_sizes.h).
const char *isc_boot_interval(const isc_config &cfg);
