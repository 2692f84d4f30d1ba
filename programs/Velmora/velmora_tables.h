// Velmora's alpha tables and their file texts: pure functions of the
// per-simulation maxima and the run's header values.
//
// Maxima of one mode are held threshold-major: the largest cluster area of
// simulation s at p threshold i is maxima[i * n_sims + s].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "programs/Velmora/velmora_ceiling.h"

// Ascending order of floats.
int cmp_float_asc(const void *a, const void *b);

// Quantile of an ascending sample x[0..n-1] at upper-tail probability q:
// v = (n-1)(1-q); x[0] for v <= 0, x[n-1] for floor(v) >= n-1, else
// x[i] + (x[i+1]-x[i])(v-i) with the difference in single precision.
double velmora_quantile(const float *sorted, int n, double q);

// The C(p, alpha) table, n_pthr rows x n_athr columns, row-major: the
// quantile of each row's maxima at each alpha, then each column made
// non-increasing downwards and each row non-decreasing to the right.
// Empty when n_sims, n_pthr or n_athr is below 1 or the table cannot be
// allocated; stops with "Out of memory computing alpha table" when the
// sorted copy of the maxima cannot be made.
std::vector<double> alpha_table(const float *maxima, int n_sims, int n_pthr, const double *athr, int n_athr);

// The jointly calibrated multi-threshold table (same shape) and the achieved
// false-positive rate of each column, by 60 bisection steps on the shared
// tail probability.  False (and nothing filled) when a size is below 1, or
// after "Out of memory sorting null areas" or "Out of memory building
// multi-threshold table".
bool multithresh_table(const float *maxima, int n_sims, int n_pthr, const double *athr, int n_athr,
                       std::vector<double> *table, std::vector<double> *achieved);

// The run's values written into every table header.
struct velmora_header {
  const char *cmdline;        // the command-line text
  const char *surface_label;  // surface A's label
  const char *mode_name;
  const char *mode_description;
  int n_nodes;
  int n_in_mask;
  double total_area;
  int on_surface;   // noise domain: 1 surface, 0 volume-to-surface
  int compat_mode;  // 1 "compat-adaptive", else "fixed"
  double sigma;     // the bandwidth in use
  int min_passes, max_passes;
  int n_sims;
  int threads;  // worker threads used
  velmora_ceiling_summary ceiling;  // adaptive blocks that stopped below the target
  float rmm;
  uint64_t seed;
  const char *surf_mask;  // null when not given
  const char *vol_mask;   // null when not given
};

// The text table "PREFIX.MODE.1D": seven header lines, the unit line, the
// column heading and one row per p threshold, each entry rounded up to two
// decimals (as in the multi-threshold table).
std::string velmora_table_text(const velmora_header &h, const double *pthr, int n_pthr, const double *athr,
                               int n_athr, const std::vector<double> &table);

// The multi-threshold table "PREFIX.MODE.mthresh.1D".
std::string velmora_mthresh_text(const velmora_header &h, const double *pthr, int n_pthr, const double *athr,
                                 int n_athr, const std::vector<double> &table, const std::vector<double> &achieved);

// The raw maxima of one p threshold: n_sims lines "%.6f".
std::string velmora_maxarea_text(const float *row, int n_sims);

// The markup table: a data element "Velmora" with one float column per
// alpha level and the run's attributes.  New element the caller frees with
// NI_free_element; null when it cannot be made.
NI_element *velmora_table_element(const velmora_header &h, const double *pthr, int n_pthr, const double *athr,
                                  int n_athr, const std::vector<double> &table);
