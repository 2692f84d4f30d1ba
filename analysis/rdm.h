// The dissimilarity (or similarity) matrix record shared by every RSA and
// inter-subject routine, the average-rank transform of the statistics layer,
// and the two builders that turn measured data into a matrix: one pattern
// per item compared by a neural metric, and one time series per subject
// compared over the time points both subjects keep.
//
// Every routine here is silent: failure is a null record or a non-zero
// status, and the caller decides what to report.
#pragma once

// An n x n single-precision matrix, row-major (entry (i, j) at i*n + j).
// is_dist is 1 for distances (zero diagonal), 0 for similarities (unit
// diagonal).
typedef struct THD_rdm {
  int n;
  float *mat;
  int is_dist;
} THD_rdm;

// Neural metric codes of THD_rdm_fill_patterns.
enum { RDM_NEURAL_CORR = 1, RDM_NEURAL_SCORR = 2, RDM_NEURAL_COSINE = 3, RDM_NEURAL_EUCLID = 4 };

// New zero-filled n x n record with is_dist 0; null when n < 2 or memory
// runs out.  Release with THD_rdm_free.
THD_rdm *THD_rdm_new(int n);
// Releases the matrix and the record; null is accepted.
void THD_rdm_free(THD_rdm *rdm);

// Average ranks counted from 1 (ties share the mean of the ranks they span)
// of count values into out (which may be in).  Any non-finite input, or no
// working memory, makes every output NaN.  Nothing for count <= 0 or null.
void THD_rdm_rank(int count, const float *in, float *out);

// Fills rdm (its n items) from an n x p row-major pattern matrix with the
// neural metric (1 corr, 2 scorr, 3 cosine, 4 euclid).  work1/work2 are
// optional p-float scratch arrays for scorr.  0 on success; 1 on bad
// arguments or a non-finite pattern (nothing written) or a non-finite value
// (entries already written stay).
int THD_rdm_fill_patterns(THD_rdm *rdm, int p, const float *patterns, int metric, float *work1,
                          float *work2);
// THD_rdm_new followed by THD_rdm_fill_patterns; null on any failure.
THD_rdm *THD_rdm_from_patterns(int n, int p, const float *patterns, int metric);

// Subject-by-subject similarity (metric 1 Pearson, 2 Spearman) over the time
// points where both subjects' valid bytes are non-zero.  series and valid are
// n x T row-major.  The smallest number of shared points goes to *min_count
// (when given; 0 on failure).  Null when fewer than 3 points are shared by a
// pair, a shared value is not finite, or the arguments are bad.
THD_rdm *THD_rdm_pairs_censored(int n, int T, const float *series, const unsigned char *valid,
                                int metric, int *min_count);
