// The settings record shared by the time-series plot builder and its
// setters (internal to the plot library).
#pragma once

#include <vector>

#include "plot/tsplot.h"

struct plot_ts_axis {
  int major, minor;
  float limit1, limit2;
};

struct plot_ts_settings {
  float aspect = 1.3f;
  int axes = 1, naked = 0;
  float boxsize = 0.0f;
  int noline = 0, steps = 0, xround = 1, yround = 1;
  plot_ts_axis xaxis{-1, 0, 0.0f, 0.0f}, yaxis{-1, 0, 0.0f, 0.0f};
  float colour[100][3] = {{0, 0, 0},    {0, 0, 0},       {0.9f, 0, 0},   {0, 0.7f, 0},
                          {0, 0, 0.9f}, {0.8f, 0, 0.9f}, {0.7f, 0.6f, 0}, {0, 0.7f, 0.7f}};
  int ncolour = 7, user_colours = 0;
  int dash[100] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                   1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                   1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                   1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int user_dash = 0;
  float thick = 0.004f, frame_thick = 0.002f;
  int special_lo = -666, special_hi = -999;
  float special_thick = 0.002f;
  std::vector<plot_ts_extra> extras;
  std::vector<std::vector<float>> xmulti;
  std::vector<int> xmulti_len;
  std::vector<const float *> xmulti_ptr;
  int env_read = 0;
};

extern plot_ts_settings plot_ts;
