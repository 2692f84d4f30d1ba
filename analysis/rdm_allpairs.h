// All-pairs similarity sums of a set of patterns, for the RDM builders.
//
// Each pair's sums add their terms in increasing index order, one multiply
// and one add per term, exactly as the per-pair routines do, so every value
// is bit-identical to THD_pearson_corr_float (or to the per-pair cosine) on
// the two patterns.  The speed comes from running the sums of many pairs
// side by side: a few patterns against a run of later ones, 8 lanes at a
// time (AVX2 when the processor has it, chosen at run time).
//
// Scratch memory is kept per thread and reused from call to call, so the
// routines may run on several threads at once.
#pragma once

// The m(m-1)/2 Pearson correlations of m patterns of n values (pattern k at
// x + k*n), pair (a, b) with a < b in row order into out; 0 for a pair with
// a constant pattern, every value 0 when n < 2.  Bit-identical to
// THD_pearson_corr_allpairs.  Returns 0, or 1 when no scratch memory could
// be had (nothing written).
int THD_rdm_corr_allpairs(int n, int m, const float *x, float *out);

// The m(m-1)/2 cosine similarities, laid out as above; 0 for a pair with an
// all-zero pattern.  Returns 0, or 1 when no scratch memory could be had.
int THD_rdm_cosine_allpairs(int n, int m, const float *x, float *out);
