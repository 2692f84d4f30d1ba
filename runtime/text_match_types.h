// Records of the approximate string matching.
#pragma once

// Dimensions of a comparison, in index order.
enum APPROX_STR_DIMS {
  SD_LEV = 0,  // Levenshtein edit distance, capped at 9
  SD_FLD,      // length difference, capped at 9
  SD_FCD,      // tenths of the second text's characters not found in order
  SD_PMD,      // position of the shorter text inside the longer, in tenths
  SD_MWI,      // index of the best word of a multi-word text
  SD_MWL,      // not computed
  SD_IWD,      // not computed
  N_APPROX_STR_DIMS
};

struct STR_DIFF {
  int dist[N_APPROX_STR_DIMS];
  char source[32];
};

struct STR_DIFF_WEIGHTS {
  float w[N_APPROX_STR_DIMS];
};
