// p-values of thresholds and thresholds of p-values for the threshold
// column of a colour plane, from the column's statistic code and
// parameters.  Needs no display.
//
// A negative column index means "no threshold column" here: nothing is
// read from the dataset's last column by accident.
#pragma once

#include "surface/datasets/surface_dataset.h"

// The statistic of column tind: true with its code (2..10) and three
// parameters when the column carries a known statistic; false for a null
// dataset, a negative column, a column without statistic (code 0) or an
// unknown code.
bool PLIV_ThrColumnStat(PLIV_DSET *dset, int tind, int *code, float par[3]);

// The threshold whose p-value is p for the statistic of column tind, in
// *thr.  False (with *thr untouched) when the column has no known
// statistic, p is not in ]0, 1] or the conversion gives no finite value;
// why then names the reason (constant text).
bool PLIV_PvalToThreshold(PLIV_DSET *dset, int tind, double p, double *thr, const char **why);

// The p-value and FDR q-value of threshold T on column tind into stats:
// both -1 when the column has no known statistic; q -1 when the dataset
// carries no FDR curve for the column.
void PLIV_ThresholdStats(PLIV_DSET *dset, int tind, float T, float stats[2]);

// The threshold whose p-value is p for the threshold column of ado's
// current colour plane, in *thr, with p kept as the plane's threshold
// statistic.  False after a message under the caller's name FuncName:
// "NULL SurfCont or other things" for an object without a current plane,
// dataset or options; "No threshold for p = ... on column ... of ...: ...;
// the threshold is kept" naming the dataset's file when the column has no
// threshold for p.
bool PLIV_PlanePvalToThreshold(void *ado, double p, double *thr, const char *FuncName);
