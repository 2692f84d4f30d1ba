// Results of one permutation test per location: uncorrected and
// family-wise (max-statistic) p-values with their z-scores, the tail
// fraction and p-to-z conversions they use, the running maximum of the
// max-statistic null, and Benjamini-Hochberg q-values.
//
// Nothing here prints or stops.
#pragma once

// One permutation test per location.  A result is two-sided when both
// one_sided and ftest are 0; then statistics and null maxima are compared
// by absolute value.
typedef struct THD_perm_result {
  int ntest;      // number of tests (locations)
  int nperm;      // number of relabellings
  int dof;        // degrees of freedom of the statistic, -1 when none
  int one_sided;  // 1: upper tail only
  int ftest;      // 1: F statistic (one-sided)
  float *stat;    // ntest observed statistics
  float *aux;     // ntest values for the statistic routine's own use
  float *p_unc;   // ntest uncorrected p-values
  float *p_fwe;   // ntest family-wise corrected p-values
  float *z_unc;   // ntest z-scores of p_unc
  float *z_fwe;   // ntest z-scores of p_fwe
  float *max_null;  // nperm maxima over all tests, one per relabelling
  int *exceed;    // ntest counts of relabellings reaching the observed statistic
} THD_perm_result;

// New zeroed record (dof -1); null when a count is below 1 or memory runs out.
THD_perm_result *THD_perm_result_new(int ntest, int nperm);
// Releases the arrays and the record; null is accepted.
void THD_perm_result_free(THD_perm_result *res);
// Fills p_unc, p_fwe, z_unc, z_fwe from stat, exceed and max_null (sorted
// ascending in place).  Tests whose mask byte is 0 get p = 1 and z = 0; so
// does a test whose statistic is not finite (never extreme).
void THD_perm_result_finish(THD_perm_result *res, const unsigned char *mask);

// Fraction of the ascending sample that reaches x (is >= its tie floor,
// analysis/null_ties.h); 1 for a null sample,
// count < 1, or a non-finite x (never extreme).  NaN entries of the sample
// must come first (THD_perm_result_finish sorts them there).
float THD_perm_tail_fraction(const float *sorted, int count, float x);
// The tail fractions of nx values at once, without sorting the sample:
// out[i] = THD_perm_tail_fraction of the sample in THD_perm_result_finish's
// order at x[i] (NaN entries of the sample never reach a value; 1 for a
// non-finite x).  Costs (nx + count) log nx, so it pays when nx < count.
// Nothing is written for a null array or nx < 1; every out[i] is 1 for a
// null sample or count < 1.
void THD_perm_tail_fractions(const float *sample, int count, int nx, const float *x, float *out);
// z of p (limited to [1e-15, 0.999999999999999]): one-sided upper z, or
// two-sided z of p/2 negated when stat < 0.
float THD_perm_p2z(int one_sided, float p, float stat);

// Benjamini-Hochberg q-values of the p-values whose mask byte is non-zero
// (all with a null mask); every other q is 1.  A non-finite p is taken as
// p = 1 (it counts in the family size and gets q = 1).
void THD_fdr_qvalues_mask(int n, const float *p, const unsigned char *mask, float *q);
void THD_fdr_qvalues(int n, const float *p, float *q);

// dst[i] = max(dst[i], src[i]) for i < n.
void THD_float_max_into(int n, float *dst, const float *src);
