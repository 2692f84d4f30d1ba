// The group sizes from which each resampling interval of Dravik and Quorrel
// held the truth in at least 0.90 of simulated studies (95% limits, subjects
// who respond unevenly, from the smallest group each program accepts to 40:
// bench/coverage), and the least share measured below them.  A run with a
// smaller group is warned once per interval.
#pragma once

// The smallest measured group size from which the interval named held the
// truth in at least 0.90 of the studies at that size and every larger one
// (IS-RSA's rows: the size they were measured from; below it their limits
// held the truth but were wide); 0 for a name the table does not hold.
int THD_interval_size_from(const char *interval);

// The least share of studies that held the truth at the largest measured
// size at or below n that is below the interval's size (*at: that size);
// -1 (and *at 0) when none is measured.
float THD_interval_size_rate(const char *interval, int n, int *at);

// With n below the interval's size: one warning naming the program, the
// interval, both sizes and the least share measured at or below n (and,
// where the size was measured for width, how much wider than needed the
// limits were); returns 1 when it warned, else 0.
int THD_interval_size_warn(const char *program, const char *interval, int n);

// As THD_interval_size_warn for the smallest count n of subjects with data
// that a group kept where subjects without data took no part: below the
// interval's size, one warning naming that count, the nbelow of ntotal
// units (unit: their word, "voxels") whose limits rest on fewer subjects
// with data than the size, and the least share measured at or below n;
// returns 1 when it warned, else 0.
int THD_interval_size_warn_data(const char *program, const char *interval, int n, long long nbelow, long long ntotal,
                                const char *unit);
