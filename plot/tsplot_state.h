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

// Axis helpers shared by the time-series plot variants.
// The power of ten at or below |v| (0 for 0).
float plot_ts_power(float v);
// Rounds [a, b] outward with spacing P; the major and minor counts.
void plot_ts_round_range(float &a, float &b, float P, int &major, int &minor);
// The automatic x axis of the range xmin..xmax: rounded when the settings
// ask for it, otherwise the range itself with one major division.
void plot_ts_auto_xaxis(float xmin, float xmax, float &left, float &right, int &major, int &minor);
// The automatic y axis of a..b, in place: rounded, or widened by 0.5 % at
// each end with major 1 and minor 10 when y rounding is 0 (left alone for
// other settings).
void plot_ts_auto_yaxis(float &a, float &b, int &major, int &minor);
// The label code of the axes for these major counts (1 both, 2 x only, 3 y
// only, 0 none).
int plot_ts_label_code(int xmajor, int ymajor);
