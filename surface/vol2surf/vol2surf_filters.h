// Segment value filters of the volume-to-surface mapping: the node map
// functions that reduce the voxels kept on one segment to one number.
//
// The kept voxels are a range_3dmm_res: image l holds the float series of
// the l-th kept voxel (one value per sub-brick), in segment order.
// Arithmetic is done in double and the result converted to float.
//
// Median and mode maps sort the values in one process-wide list that is
// made on first use and only grows: not for concurrent use.
#pragma once

#include "numeric/typed_lists.h"
#include "surface/vol2surf/vol2surf_options.h"

// The value of the options' map function at `index` (a sub-brick; a step
// for "seg_vals", which reads sub-brick max(gp_index, 0)).  When `findex`
// is not null it receives the position of the kept voxel that supplied the
// value (0 for maps without one).  0, with findex untouched, after
// "** tvk_cm2: invalid params (%p,%p,%d)" for a null record or options, a
// negative index or one past the series (or past the kept voxels for
// "seg_vals"), and for a segment with no kept voxel.  Unknown maps, "mask2"
// and "count" give 0.
float tvk_apply_filter(const range_3dmm_res *rr, const tvk_opts_t *sopt, int index, int *findex);

// Mode of the sorted process-wide list (as last filled by a median or mode
// map): the value, the length of its run and the list index where the run
// starts; the smallest of equally frequent values wins.  The nz form ignores
// zeros (all zeros: 0, count 0, index 0).  0, or -1 when a pointer is null
// or the list is empty.
int float_list_comp_mode(float *mode, int *nvals, int *index);
int float_list_comp_nzmode(float *mode, int *nvals, int *index);
// The same over a caller's own list: sorted in place (qsort_float) when it
// holds more than one value.  -1 for a null or empty list or pointer.
int float_list_comp_mode(float_list *list, float *mode, int *nvals, int *index);
// The run rule of both: over n ascending values v, the value of the first
// strictly longest run of equal values (NaN equals nothing), the run's
// length and its start; skip_zeros leaves runs of 0 out.
int float_run_mode(const float *v, int n, bool skip_zeros, float *mode, int *nvals, int *index);
