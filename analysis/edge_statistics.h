// Edge co-fluctuation statistics of region time series: z-scoring with the
// sample standard deviation, the root sum of squares of all edge
// co-fluctuations at each frame (the global amplitude), the high-amplitude
// event frames, and a one-sided upper-tail family over resampled
// statistics with uncorrected, max-statistic and FDR inference.
#pragma once

#include <cstddef>
#include <vector>

// Z-scores x[0..n-1] in place with the sample standard deviation (n - 1
// in the denominator); a series without spread becomes zeros.  Nothing for
// n < 2.
void THD_zscore_sample(float *x, int n);

// Index of edge (i, j), i != j, among the n (n - 1) / 2 edges of n regions
// in row order of the upper triangle ((0,1), (0,2), ..., (1,2), ...).
size_t THD_edge_index(int n, int i, int j);

// The global co-fluctuation amplitude at every frame of nroi z-scored
// series z[r][0..T-1]: the root of the sum over edges i < j of
// (z_i(t) z_j(t))^2, written to rss[0..T-1].
void THD_cofluctuation_rss(int nroi, int T, const float *const *z, float *rss);

// The number of event frames for a fraction frac of T frames: frac T
// rounded up, at least 1 and at most T - 1.  frac counts as the shortest
// decimal that reads back as it (0.1f as 0.1).
int THD_event_frame_count(float frac, int T);

// Marks in ev[0..T-1] (1, others 0) the k frames of largest r, the earlier
// frame first among equal values.
void THD_top_frames(const float *r, int T, int k, unsigned char *ev);

// A one-sided upper-tail family of ncell statistics over nrow resampling
// draws (draw 0 the observed data).  The caller fills stat, valid, exceed
// (per cell the draws whose value reaches the statistic, draw 0 counted)
// and rowmax (per draw the largest value over the family; the lowest float
// when a draw has none).  finish() then gives per valid cell p = exceed /
// nrow, pf the fraction of row maxima at or above the statistic, their
// one-sided normal z and zf, and the Benjamini-Hochberg q over the valid
// cells; an invalid cell keeps p = pf = q = 1 and z = zf = 0.
struct THD_upper_family {
  std::vector<float> stat, p, z, pf, zf, q;
  std::vector<int> exceed;
  std::vector<unsigned char> valid;
  std::vector<float> rowmax;
  void init(size_t ncell, int nrow);
  void finish();
};
