// Model RDMs from per-item measures: one column by the annak, nn, euclid or
// absdiff rule, several columns by a standardised Euclidean distance or by a
// Mahalanobis distance whose covariance is shrunk toward the identity
// (Ledoit-Wolf).  All return a new record or null, silently.
#pragma once

#include "analysis/rdm.h"

// Model rule codes of THD_rdm_from_column.
enum { RDM_RULE_ANNAK = 1, RDM_RULE_NN = 2, RDM_RULE_EUCLID = 3, RDM_RULE_ABSDIFF = 4 };

// Model from n values by rule 1-4; null for n < 2, a bad rule, a
// non-finite value or no memory.
THD_rdm *THD_rdm_from_column(int n, const float *values, int rule);
// Similarity 1 - d/max(d) from the Euclidean distance of k standardised
// columns (cols[c][i]); null on bad input.
THD_rdm *THD_rdm_from_columns_euclid(int n, int k, const float *const *cols);
// Similarity 1 - d/max(d) from the Mahalanobis distance under the shrunk
// covariance of k >= 2 standardised columns over n >= 3 items; the
// shrinkage and the effective rank go to the outputs when given.  Null for
// a constant or non-finite column or bad input.
THD_rdm *THD_rdm_from_columns_mahal(int n, int k, const float *const *cols, float *shrinkage,
                                    int *eff_rank);
