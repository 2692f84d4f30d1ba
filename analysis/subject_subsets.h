// The resampling sets, matrices and series of a run restricted to the
// subjects that have data at one location (the others take no part there).
// Each restricted set keeps the run's rows: row r of the restriction is
// row r of the run's set read on the kept subjects, so draw r is the same
// draw at every location and a spatial maximum over the locations stays
// valid.  kept holds nk increasing subject indices below the set's n.
#pragma once

#include <cstddef>

#include "analysis/no_data.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"

// True when the count values of x are all equal (every value of a series or
// pattern the same: no data there), or count is 0.  A NaN is equal to
// nothing, so a series holding one is never flat.
bool THD_values_flat(size_t count, const float *x);

// The points of a series that hold no data, one rule for every program
// (analysis/no_data.h): count flags into none (1 for a point without data;
// none may be null); returns how many there are.  The points that
// THD_series_no_data_kinds flags FLAT, ZERO or STRETCH: every point of a
// series whose values are all equal (THD_values_flat), exact zeros that
// stand out of the series' own values, and stretches of equal values.  A
// point that is not finite is left to the caller (-missing common).  The
// stretch rule: a stretch of L
// consecutive equal finite values v (equal as THD_values_flat tests them: a
// zero-filled dropout, a recording padded to a common length) holds no data
// where the series' own values make a stretch that long too unlikely, or
// where fewer than 3 finite values lie beside it.  Its chance is taken as
// P p q^(L-1) <= 1e-6: P the series' neighbouring pairs of finite values; p
// = (c + 1) / (N + 2) the share of values near v (within h, the median
// absolute difference of neighbours) among the N finite values outside
// every stretch of at least L values; q the larger of the share of equal
// neighbours among the m pairs outside them, taken high, (e + 1 + sqrt(e +
// 1)) / (m + 2) with e of them equal, and the share of v's own neighbours
// there that are v again, (e_v + 2q) / (m_v + 2).  A stretch of v longer
// than one without data is without data too.  Float data that never repeat
// a value so need 4-7 equal points (fewer in longer series, and where v is
// far from the series' values, as zeros beside a baseline); integer values
// of a weak signal, which repeat often, need longer stretches.  Fewer than
// 3 equal points never qualify as a stretch.
size_t THD_series_no_data(size_t count, const float *x, unsigned char *none);

// True when three consecutive values are equal (a NaN equals nothing): the
// least stretch THD_series_no_data can find, tested in one pass without a
// branch per value, for the series of a run that hold data throughout.
bool THD_values_repeat_three(size_t count, const float *x);

// The set on the kept subjects (caller frees with THD_perm_set_free; null
// on bad arguments or without memory).  Sign flips keep each kept subject's
// sign.  A relabelling takes for each kept position the first kept subject
// on its cycle (position i's source, that source's source, ...): the
// permutation of the kept subjects that the run's permutation induces,
// which is uniform when the run's is, keeps every exchangeability block and
// leaves the identity row the identity.  An enumerated group stays exact
// (each permutation of the kept subjects appears equally often).
THD_perm_set *THD_perm_set_restrict(const THD_perm_set *set, int nk, const int *kept);

// The shifts of the kept series (caller frees with THD_shift_set_free; null
// on bad arguments or without memory).
THD_shift_set *THD_shift_set_restrict(const THD_shift_set *set, int nk, const int *kept);

// The nk x nk matrix of the kept items of r (caller frees; null on bad
// arguments or without memory).
THD_rdm *THD_rdm_restrict(const THD_rdm *r, int nk, const int *kept);

// The kept rows (width floats each) of an n-row block into out (nk x width).
void THD_rows_restrict(size_t width, const float *rows, int nk, const int *kept, float *out);
