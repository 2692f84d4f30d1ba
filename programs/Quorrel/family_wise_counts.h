// The family-wise p over locations of unequal subject counts.
//
// Where subjects without data leave some locations fewer subjects than
// others, the null statistics of a smaller group spread wider (a t of 6
// subjects, a Mantel r over 15 pairs), so the largest statistic of a draw
// over all locations comes mostly from the small groups and the full
// locations' family-wise p can hardly reach the level (0.007-0.013 of null
// studies at 0.05 beside 6 subjects, where a run without gaps gives them
// 0.02-0.04).  The locations of one count are alike and are compared by
// their maxima, as every location of a run without gaps is.  Across counts
// each draw is scored by its smallest weighted tail: for every count c,
// the share k_c of draws whose maximum over the locations of count c
// reaches the draw's own maximum there, over the L_c locations of that
// count (weights in proportion to the locations, so that each count's part
// of the level is its share of the locations and every location's part is
// about the same, whatever the counts beside it).  A location of count c
// whose statistic s gives k_c(s) / L_c has as family-wise p the share of
// draws whose smallest score is at most that.  With one count this is the
// plain maximum's p, draw for draw.
#pragma once

#include <vector>

#include "programs/Quorrel/effect_maps.h"

// Raises the family's maxima over every location (maxnull) and over the
// locations of count subjects by one location's R null values.
void rsa_family_raise(rsa_family &f, int count, int R, const float *nulls);

// The maxima row of the locations of count subjects (R entries at the
// lowest float when the count is new).
std::vector<float> &rsa_family_count_row(rsa_family &f, int count, int R);

// Raises every count's row of f by g's rows of the same count (the joint
// family of a model series over its time points).
void rsa_family_join_counts(rsa_family &f, const rsa_family &g);

// Where the family's locations that take part in its maxima (a finite
// statistic, not left outside) hold more than one subject count
// (counts[l], the location's), the family-wise p of each of them from the
// maxima of every count, as above, into pfwe[l] (the others are left as
// they are), and true; false when one count (or none) takes part: the plain
// maximum (maxnull) then holds.  stat: per location the statistic the tail
// is read at (its absolute value); R: the draws.
bool rsa_family_wise_counts(const rsa_family &f, int L, int R, const std::vector<int> &counts,
                            const std::vector<float> &stat, std::vector<float> &pfwe);
