// The temporal nulls' check of their assumption that the noise is
// stationary in time.  A circular shift or a phase randomisation moves each
// subject's series on its own, so where the noise's variance rises and
// falls at the same times in every subject (head motion, a scanner event)
// the observed pair correlations vary more than the null's, and the null is
// liberal.  The check measures, per group, how much the subjects' squared
// series vary together in time and warns, before the unit loop, where that
// passes what stationary series of the same length and number reach.
#pragma once

#include <vector>

#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_inputs.h"

// The shared change in variance of m series of T points (series[i], each
// standardised to mean 0 and variance 1 here): the members are taken in
// disjoint pairs (0,1), (2,3), ..., each pair's halved squared difference
// D_p(t) = (z_a(t) - z_b(t))^2 / 2 (a signal that both follow alike cancels),
// and excess = the mean over pairs p < q of cov_t(D_p, D_q) over the square
// of D's mean.  Independent stationary subjects give 0 whatever their noise's
// distribution; noise whose variance is s(t)^2 in every subject gives
// var(s^2) / mean(s^2)^2, by which a pair correlation's variance grows under
// the null.  se: its standard error for stationary series, from the pairs'
// own variances, T and the pairs' mean autocorrelation up to lag sqrt(T)
// (Bartlett's factor).  level (T values, may be null) gains the pairs' mean
// D(t) over D's mean.  False (nothing added) with fewer than 2 pairs, a
// series that is flat or not finite, or T < 4.
struct isc_burst_stat {
  double excess = 0.0;
  double se = 0.0;
};
bool isc_burst_excess(int m, int T, const float *const *series, isc_burst_stat &out, std::vector<double> &work,
                      double *level);

// With a temporal null: the check over at most 2,000 units evenly spread
// (every unit when fewer), per condition and group of at least 4 subjects;
// a warning for each whose mean excess passes both 0.1 and 3 times the mean
// standard error, naming the time points where the squared series peak and
// quoting the measured rates of the nearest null design.
void isc_check_stationarity(const isc_config &cfg, const isc_design &d, const isc_inputs &in);
