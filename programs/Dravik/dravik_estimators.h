// Inter-subject synchrony of one set of subject series: the subject x
// subject correlation matrix, pairwise and leave-one-out estimators, their
// median or Fisher-mean summaries, average ranks and quantiles.
//
// Estimator 1 pairwise, 2 leave-one-out; correlation 1 Pearson, 2 Spearman;
// summary 1 median, 2 Fisher mean.  Results are float, NaN when they cannot
// be formed; N (when asked for) is the number of finite values summarised.
// The leave-one-out Pearson is THD_pearson_corr_dsum (analysis/pearson_dsum.h).
#pragma once

#include <vector>

float isc_summary(int n, const float *values, int kind, float *out, int *N);
float isc_pairwise(int nsubj, const float *mat, int nmem, const int *members, int kind, float *pairbuf, int *N);
// Leave-one-out: each position's subject against the mean of the positions
// that hold other subjects (a subject repeated by resampling never takes
// part in its own mean); NaN with N = 0 when the list names one subject.
float isc_loo(int nsubj, int T, const float *block, int nmem, const int *members, int kind, int corr, float *meanbuf,
              float *membuf, float *rank1, float *rank2, int *N);
// Pearson of x and y with double sums (THD_pearson_corr_dsum): NaN when
// n < 1, an array is missing, a value is not finite or a series is constant.
float isc_pearson(int n, const float *x, const float *y);
int isc_average_ranks(int n, const float *values, float *ranks);
float isc_quantile(float *values, int n, double p);
// The draws' quantiles at plo and phi (isc_quantile's rule) moved by the
// estimate less the draws' 0.5 quantile, so the limits surround the
// estimate with the draws' spread.  Sorts values.
void isc_centred_limits(float *values, int n, double plo, double phi, float estimate, float *lo, float *hi);
// Fisher z as the stored maps keep it: atanh in float with |r| clamped to
// 0.999999; non-finite r gives 0.
float isc_fisher_z(float r);

// Fills the nsubj x nsubj similarity matrix (unit diagonal) of the
// subject-major block with THD_rdm_fill_patterns: Pearson of the series
// (corr 1) or of their average ranks (corr 2), single-precision sums in time
// order, a zero-variance series correlating 0.  0 on success; 1 when any
// value or correlation is non-finite, or T < 2 or nsubj < 2.
int isc_corr_fill(int nsubj, int T, const float *block, int corr, float *mat);

// The buffers one caller reuses at every location: the subject correlation
// matrix (size nsubj), a pair buffer of max(nsubj, nsubj (nsubj - 1) / 2)
// floats, a mean buffer of T floats, a member buffer of nsubj floats and,
// for Spearman only, two rank buffers of T floats (else null).  The caller
// owns every field; isc_workspace_free releases them all.
struct THD_rdm;
struct isc_workspace {
  THD_rdm *mat;
  float *pairbuf, *meanbuf, *membuf, *rank1, *rank2;
};
// Zeroes the workspace and allocates its buffers; nonzero when any
// allocation failed (what was allocated stays for isc_workspace_free).
int isc_workspace_init(isc_workspace *ws, int nsubj, int T, int spearman);
void isc_workspace_free(isc_workspace *ws);

// Label forms: the ISC of the subjects whose label (one per subject) equals
// label.  Pairwise summarises the upper-triangle elements of those subjects
// in row order; leave-one-out correlates each labelled subject (block order)
// with the mean of the other labelled ones.  NaN with N = 0 when fewer than
// two subjects carry the label, arrays are missing, nsubj < 2 or T < 2.
float isc_pairwise_label(int nsubj, const float *mat, const int *labels, int label, int kind, float *buf, int *N);
float isc_loo_label(int nsubj, int T, const float *block, const int *labels, int label, int kind, int corr,
                    float *meanbuf, float *membuf, float *rank1, float *rank2, int *N);
// Every group's ISC and N of one series family (subject-major block of
// nsubj x T): group g has sizes[g] members listed in members[g].  NaN / 0
// for every group when T <= 2 or, under the pairwise estimator, when the
// workspace matrix cannot be filled (THD_rdm_fill_patterns with the
// workspace rank buffers).
void isc_series_groups(const float *block, int nsubj, int T, int corr, int estimator, int summary, int ngroups,
                       const int *sizes, const int *const *members, isc_workspace *ws, float *isc_out, int *n_out);
// The Pearson forms of isc_loo and isc_loo_label.
float isc_loo_pearson(int nsubj, int T, const float *block, int nmem, const int *members, int kind, float *meanbuf,
                      float *membuf, int *N);
float isc_loo_label_pearson(int nsubj, int T, const float *block, const int *labels, int label, int kind,
                            float *meanbuf, float *membuf, int *N);
