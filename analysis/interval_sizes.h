// The group sizes from which each resampling interval of Dravik and Quorrel
// held the truth in at least 0.90 of simulated studies (95% limits, subjects
// who respond unevenly, groups of 8, 12, 16 and 30: bench/coverage).  A run
// with a smaller group is warned once per interval.
#pragma once

// The smallest measured group size from which the interval named held the
// truth in at least 0.90 of the studies at that size and every larger one;
// 0 for a name the table does not hold.
int THD_interval_size_from(const char *interval);

// With n below the interval's size: one warning naming the program, the
// interval and both sizes; returns 1 when it warned, else 0.
int THD_interval_size_warn(const char *program, const char *interval, int n);
