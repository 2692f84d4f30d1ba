// The pair vectors of a subject-bootstrap draw.  Draw b of a THD_boot_set
// puts subject row[i] at position i; the draw's pair vectors hold, for every
// position pair l < m whose drawn subjects s, t differ, the entry (s, t) of
// each RDM.  Pairs of a subject with its own copy are left out, so a draw
// keeps at most n(n-1)/2 pairs.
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
