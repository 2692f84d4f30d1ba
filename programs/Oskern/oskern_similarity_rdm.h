// Oskern's correlation and cosine window RDMs built in one pass: the
// subject's observations are summed straight into a feature-major block
// (one column per condition) and every pair's products run 8 pairs to a
// vector.
//
// The values are the same bytes as averaging into condition rows and
// calling THD_rdm_from_patterns: the condition sums, means and centering
// are the same float and double operations in the same order, and each
// pair's sums add their products feature by feature in increasing order,
// one multiply and one add per term.
#pragma once

#include <vector>

#include "programs/Oskern/oskern_obs.h"

// True when the processor can run the vector pass (AVX2); otherwise callers
// take the general path.
bool trdm_similarity_kernel_ready(void);

// The corr (cosine when corr is false) dissimilarity RDM of one subject and
// window: the observations of list (the subject's, in the visiting order)
// are reduced to window vectors (reduce, width, from sample start; feat is
// the selected feature list or null for the first nsel features of nfeat),
// averaged per condition and, with center, centred over the conditions.
// The C x C matrix (C the condition count) goes to m, row-major:
// off-diagonal entries 1 - similarity, the diagonal 0.  False when a
// pattern value or a similarity is not finite, a pattern's sum of squares is
// one whose products a float cannot hold (THD_sum_of_squares_in_range; the
// general path scales it), fewer than 2 conditions or output features are
// given, or memory runs out (m is then unspecified).
// Prints nothing: it may run on a worker thread (its scratch is kept per
// thread).
bool trdm_similarity_window_rdm(const trdm_observations &ob, const std::vector<int> &list, int start, int width,
                                int reduce, bool corr, bool center, int nfeat, const int *feat, int nsel, float *m);
