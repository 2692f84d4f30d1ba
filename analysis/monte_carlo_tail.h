// Monte-Carlo tail share of an observed value among N null draws, the
// observed value counted as one more draw.
#pragma once

// (1 + number of the N ascending null values reaching x) / (N + 1), in
// float: a tie with x (up to float rounding, analysis/null_ties.h) counts
// as an exceedance, so the smallest share is 1 / (N + 1).
// 1 when N < 1 or sorted is null.
float THD_monte_carlo_tail_fraction(const float *sorted, int N, float x);
