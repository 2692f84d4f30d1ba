// Counting the relabellings (permutations, sign flips, shifts) whose null
// statistic reaches an observed one.
//
// A relabelling's statistic is computed by the same float arithmetic as
// the observed statistic, but over the values in another order (a sum of
// flipped values, a permuted matrix, a shifted series).  So a relabelling
// whose statistic equals the observed one exactly (the identity and its
// mirror image, a flip among tied values, the many equal statistics of
// data that take few values) can come out a few units in the last place
// below it, and a plain `null >= observed` drops it: the p-value comes out
// too small.  Every null count of such a statistic, family-wise maxima
// included, therefore compares against this floor: a statistic within
// 2^-17 (|g| + 1) of the observed g counts as equal to it.  That is 64
// float units in the last place of g (an absolute 2^-17 near 0): far above
// the rounding of these sums, and a relabelling that truly lies that close
// to g (rare with real data) makes p larger by one count, never smaller.
// Statistics that are exact in float (sums of half-integer ranks) or
// rounded once from a double computation (Pammick's t) tie bit for bit and
// compare without it.
#pragma once

// The smallest null statistic that counts as reaching the observed g, so
// that a count is `null >= THD_null_reach_floor(g)` (a sorted null list:
// its lower bound at the floor).  An infinite g is its own floor (only that
// infinity reaches it); a NaN g gives NaN, which no statistic reaches.
float THD_null_reach_floor(float g);
