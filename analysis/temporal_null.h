// Temporal nulls of a subject-by-subject RDM: circular time shifts or
// Fourier phase randomisation of every subject's series in place of a
// relabelling of subjects.  Under the time-shift null every (pair, relative
// lag) similarity a draw needs is computed once per location, so a draw is a
// lookup of n(n-1)/2 values; under the phase null each subject's spectrum is
// taken once per location and every draw costs one inverse transform per
// subject.  Draw 0 of either set is the unchanged data.  All routines are
// silent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/mantel.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"

// Work space of one location's temporal null, carved by
// THD_temporal_buffers_layout from one caller-owned float store; only those
// of the set's kind are set.  null_rdm (n items) is the caller's too.
typedef struct THD_temporal_buffers {
  float *lag_table;   // shift: P x T pair similarities by relative lag
  float *lag_work;    // shift: n x T prepared series
  float *lag_ss;      // shift: n sums of squares
  float *spectra;     // phase: n x T complex values, interleaved
  float *cseries;     // phase: T complex values, interleaved
  float *rseries;     // phase: n x T randomised series
  float *mwork1;      // phase: T floats of neural-metric scratch
  float *mwork2;      // phase: T floats
  THD_rdm *null_rdm;  // n items, rebuilt for every draw
} THD_temporal_buffers;

// Floats of the store for n series of T points (shift != 0: time-shift
// null, else phase null).
size_t THD_temporal_buffers_size(int n, int T, int shift);
// Points the buffers of buf into store (THD_temporal_buffers_size floats)
// and clears the others; null_rdm is left as it was.
void THD_temporal_buffers_layout(THD_temporal_buffers *buf, float *store, int n, int T, int shift);

// Marks in needed (P x T, cleared first) every relative lag
// (shift[j] - shift[i]) mod T that some draw of the set gives pair (i, j),
// pairs i < j in row order.  Nothing for a null set or output.
void THD_shift_set_lags_needed(const THD_shift_set *set, unsigned char *needed);

// The draws' ranking: THD_rdm_rank's ranks of the P values of v in place
// (ties take their mean rank; all NaN when one is not finite), without its
// allocations; scratch holds 2P words.
void THD_temporal_rank(int P, float *v, uint64_t *scratch);

// One location's temporal-null family.
typedef struct THD_temporal_input {
  const THD_rdm *neural;   // observed subject RDM built from series with neural_metric
  int M;                   // fixed model RDMs
  THD_rdm *const *models;
  int Q;                   // nuisance RDMs
  THD_rdm *const *nuis;
  int joint;               // one joint regression of all models (else each model with the nuisances,
                           // or plain comparisons when Q is 0)
  int K;                   // contrasts: differences of plain comparisons of models
  const int *contrast_a;   // K model indices each
  const int *contrast_b;
  const float *series;     // n x T, subject-major
  int neural_metric;       // 1 corr, 2 scorr, 3 cosine, 4 euclid
  int metric;              // comparison metric (1 or 2 is also the rank mode of a regression)
  const THD_shift_set *shift_set;  // exactly one of the two sets
  const THD_phase_set *phase_set;
  const unsigned char *lag_needed;  // shift: P x T (THD_shift_set_lags_needed), or null for all
  const unsigned char *negate;      // M flags, or null for none: a model whose comparison enters the
                                    // contrasts negated (its sense differs from the neural matrices')
  const int *units;  // phase: the set's unit of each of the neural->n series (a location whose other subjects
                     // have no data keeps every subject's own phases), or null for series s as unit s
} THD_temporal_input;

// Caller-owned outputs: M values each for the models, K for the contrasts;
// the null rows (D values per effect, effect-major, the absolute null
// statistic of every draw) may be null.  Every effect counts its draws by
// the temporal form of the pivotal statistic of analysis/joint_pivot.h (its
// profile from every model and nuisance column): a fit's (joint, or beside
// nuisances), a plain comparison's as the fit of its model alone, a
// contrast's as the difference of its models' columns beside their sum.
// Its observed value, with the effect's sign, goes to pivot (M) and cpivot
// (K) when given.
typedef struct THD_temporal_output {
  float *stat, *second, *p, *z, *model_null;
  float *cdiff, *cp, *cz, *contrast_null;
  float *pivot, *cpivot;
} THD_temporal_output;

// The observed statistics and their temporal-null p and z.  p is the share
// of the D draws (draw 0 included) whose absolute null reaches the absolute
// observed pivotal statistic; a statistic that is not finite gets p 1 and z 0.  On
// bad arguments, a failed allocation, lag table or forward transform every
// statistic is 0, every p 1, every z 0 and every null row zero.
void rsa_temporal_null_location(const THD_temporal_input *in, THD_rdm_work *work, const THD_temporal_buffers *buf,
                                const THD_temporal_output *out);
