// The leave-one-out jackknife of one list (isc_stud_groups' leave-one-out
// statistics), four subjects at a time: each subject's leave-out z in its
// own lane of a vector of doubles with the same operations in the same
// order as the one-subject form, and each leave-out's terms added in the
// list's order, so that every value is bit-identical to it (AVX2 when the
// processor has it, chosen at run time).  Local to Dravik.
#pragma once

// True when the processor runs the lane forms below.
bool isc_loo_jackknife_ok();

// The row sums of a list's m subjects, four at a time: R[i] = the sum of
// gt[j mp + i] over j = 0 .. m - 1 in that order (gt as below; mp values
// of R written, the padding's too).
void isc_loo_row_sums_lanes(int m, int mp, const double *gt, double *R);

// The list's m subjects (m >= 2), their values padded to mp (m rounded up
// to a multiple of 4): gt (m x mp) the inner products, gt[k mp + i] that
// of subject i with subject k; gii their own; R their row sums over the
// list and total the sum of R; z, r and slope their z, correlation and the
// slope of z in r; for a median (summary 1) ind their indicators above it
// and kw their kernel weights (kernel((z - med) / bw) / bw).  lin[k]
// receives the mean over i != k of subject i's term with k left out: z_i +
// (r'_i - r_i) slope_i (the Fisher mean), or ind_i + kw_i (that - z_i).
// False when a leave-out value cannot be formed.
bool isc_loo_jackknife_lanes(int m, int mp, const double *gt, const double *gii, const double *R, double total,
                             const double *z, const double *r, const double *slope, int summary, const double *ind,
                             const double *kw, double *terms, double *lin);
