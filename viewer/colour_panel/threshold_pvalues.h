// p-values of thresholds and thresholds of p-values for the threshold
// column of a colour plane, from the column's statistic code and
// parameters.  Needs no display.
//
// A negative column index means "no threshold column" here: nothing is
// read from the dataset's last column by accident.
#pragma once

#include "surface/datasets/surface_dataset.h"

// The threshold whose p-value is p for the statistic of column tind, in
// *thr: true with THD_pval_to_stat's value widened to double (0 for
// p >= 0.999999, its cap for p <= 0, an infinity for a p below what the
// float statistic holds); false with *thr NaN when the inversion failed
// (bad statistic parameters); false with *thr 0 when the column's
// statistic cannot be read or the column is no statistic (code 0).
// *code gets the column's code, -1 when it could not be read.
bool PLIV_PvalToThreshold(PLIV_DSET *dset, int tind, double p, double *thr, int *code);

// The p-value and FDR q-value of threshold T on column tind into stats:
// kept as they are when the column's statistic cannot be read; both -1 for
// a column that is no statistic; otherwise p, and q (twice the upper normal
// tail of the column's FDR z) only when p >= 0 and that z is positive, the
// old q kept otherwise.
void PLIV_ThresholdStats(PLIV_DSET *dset, int tind, float T, float stats[2]);

// The threshold whose p-value is p for the threshold column of ado's
// current colour plane, in *thr (0 when there is none, NaN when the
// inversion failed), with p kept as the plane's threshold statistic.  False with *thr 0 after "NULL SurfCont or
// other things" for an object without a current plane, dataset or options;
// false silently when the column's statistic cannot be read, or is none
// (the plane's statistics then become -1, -1).
bool PLIV_PlanePvalToThreshold(void *ado, double p, double *thr, const char *FuncName);
