// Four group relabelling rows at once (isc_split_rows_z): each row in its
// own lane of a vector of doubles, with the same operations in the same
// order as the one-row terms of dravik_stud_terms.h, so that every value is
// bit-identical to theirs (AVX2 when the processor has it, chosen at run
// time; the callers keep the one-row forms for processors without it).
// Local to Dravik.
#pragma once

#include <cstdint>

inline constexpr int kIscRowLanes = 4;

// True when the processor runs the lane forms below.
bool isc_row_lanes_ok();

// isc_stud_fisher_sums of four lists of m members each over the n x n
// Fisher z matrix z (n at most 256): mem holds the lists' members lane by
// lane (m x 4: member i of list l at mem[4 i + l]) and memn the same
// members times n; rows: scratch of 4 m doubles.  S, Q and R2 receive list
// l's sums in lane l.
void isc_fisher_sums_lanes(const double *z, int m, const uint16_t *mem, const uint16_t *memn, double *rows,
                           double *S, double *Q, double *R2);

// isc_stud_fisher_from_sums of four lists of m members from their sums:
// each lane's statistic and variance; the lanes whose variance is finite
// and positive as bits (lane l as bit l).
int isc_fisher_stat_lanes(int m, const double *S, const double *Q, const double *R2, double *stat, double *var);

// isc_stud_median_stat_at of four lists of m members from their median
// parts (the fields of isc_pair_median_parts lane by lane); share: the
// lists' isc_stud_spacing_share.  The lanes that give a statistic as bits.
int isc_median_stat_lanes(int m, double share, const double *zmed, const double *zlo, const double *zhi,
                          const double *S, const double *Q, const double *R2, double *stat, double *var);

// The Welch terms of four rows from their two lists' statistics and
// variances (sa, va with dfa degrees of freedom; sb, vb with dfb) against
// the rows' cuts (as isc_split_rows_z tests them): per lane the t, its
// degrees of freedom df, isc_stud_t_to_z's factor (8 df + 1) / (8 df + 3)
// in fac and its t^2 / df in x.  Returns the lanes whose z is to be formed
// as bits; *bad gets those of them whose summed variance is not positive
// and finite (no z can be formed).
int isc_welch_lanes(const double *sa, const double *va, double dfa, const double *sb, const double *vb, double dfb,
                    const float *cut, double *t, double *df, double *fac, double *x, int *bad);
