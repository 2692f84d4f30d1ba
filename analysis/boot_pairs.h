// The pair vectors of a subject-bootstrap draw.  Draw b of a THD_boot_set
// puts subject row[i] at position i; the draw's pair vectors hold, for every
// position pair l < m whose drawn subjects s, t differ, the entry (s, t) of
// each RDM.  Pairs of a subject with its own copy are left out, so a draw
// keeps at most n(n-1)/2 pairs.
//
// A model of the nn or annak rule (analysis/model_rdm.h) is a function of
// the group's ranks, and a new group ranks its subjects anew: with its
// entries kept from the whole group, the draws lack the spread the ranks
// give a statistic (the limits held an nn model's r in only 0.70 of
// simulated studies at 40 subjects).  Such a model is given to the draws as
// a THD_boot_ranks source, and every draw rebuilds its entries from the
// ranks its own subjects take: the pair (s, t) gets the rule's value of the
// ranks of s and t among the draw's positions of the other subjects and s
// and t once each (a subject's own copies do not rank it), up to a positive
// affine map of the rule's values that no comparison metric of IS-RSA
// (spearman, pearson, the Kendall taus, rho-a) and no standardised fit
// sees: minus the rank gap for nn, the sum of the two ranks for annak
// (negated for a negated model).  On the identity draw that map of the
// model's entries.
#pragma once

#include "analysis/rdm.h"
#include "analysis/resample_sets.h"

// Number of distinct subjects of draw b; flag holds bs->n ints and is
// cleared here.  Drawn indices outside [0, n) are not counted.
int THD_boot_distinct(const THD_boot_set *bs, int b, int *flag);

// Pair vectors of draw b for k RDMs (each bs->n items): returns the number c
// of kept pairs and writes the vectors into out[0..k-1] (each at least
// n(n-1)/2 long), in position-pair order.
int THD_boot_pairs(const THD_boot_set *bs, int b, int k, const THD_rdm *const *rdm, float *const *out);

// The rank source of a model of rule RDM_RULE_ANNAK or RDM_RULE_NN over n
// subject values (the ones THD_rdm_from_column took), its entries negated
// when negate is non-zero.  It keeps its own scratch, so it serves one draw
// at a time.  Null for another rule, n < 2, a non-finite value or no memory.
typedef struct THD_boot_ranks THD_boot_ranks;
THD_boot_ranks *THD_boot_ranks_new(int n, const float *values, int rule, int negate);
void THD_boot_ranks_free(THD_boot_ranks *src);

// THD_boot_pairs, where RDM j with a source ranks[j] (ranks null, or
// ranks[j] null: the RDM's own entries) is rebuilt from the draw's ranks.
// A source of another number of subjects than the set gives no pairs (0).
int THD_boot_pairs_ranked(const THD_boot_set *bs, int b, int k, const THD_rdm *const *rdm,
                          THD_boot_ranks *const *ranks, float *const *out);
