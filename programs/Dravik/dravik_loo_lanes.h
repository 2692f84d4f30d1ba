// Leave-one-out Pearson correlations of four members at once.
//
// Each member's correlation with the mean of the others is formed in its
// own lane of a vector of doubles with the same operations in the same
// order as THD_pearson_corr_dsum on the member's series and the float mean
// series, so every value is bit-identical to the one-member routine (AVX2
// when the processor has it, chosen at run time).
#pragma once

inline constexpr int kIscLooLanes = 4;

// For the nl (1..kIscLooLanes) series x_l = block + members[l] * T, each
// held c_l = copies[l] times (1 when copies is null) in a list of nmem:
// r_l = THD_pearson_corr_dsum(T, x_l, m_l) with m_l[t] = float((total[t] -
// c_l x_l[t]) / (nmem - c_l)), into r[l].  total holds T doubles.  False
// (nothing written) when the processor lacks AVX2 or the arguments are out
// of range; the caller then forms the values one member at a time.
bool isc_loo_exact_lanes(int T, const float *block, const int *members, int nl, const double *total,
                         const int *copies, int nmem, float *r);
