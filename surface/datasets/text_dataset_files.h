// 1-D text datasets: a numeric text matrix read as a surface dataset (one
// data column "numeric" per matrix column, row r holding node r, no
// node-index column), the converters from float and int arrays in memory
// to datasets, the plain matrix loader and the byte count of a dataset's
// data columns.
//
// Messages go on the work message log (surface/datasets/work_log.h); the _ns
// wrappers print and empty it.
#pragma once

#include <cstdint>

#include "image/mri_image.h"
#include "surface/datasets/surface_dataset.h"

// Reads the 1-D matrix `name` (selectors such as "[2,0]" and "{0..4}"
// apply; the file may be found as name + ".1D.dset") into a new dataset
// the caller frees with PLIV_FreeDset.  Its id code is the hash of the load
// parent text (when set) followed by the file name.  Null, after log
// entries naming the file, when the file is missing or cannot be read as a
// matrix (ragged rows, letters in a number field).
PLIV_DSET *PLIV_Load1DDset_eng(const char *name, int verb);

// A new Node_Bucket dataset of vec_num "numeric" Generic_Float columns of
// vec_len rows, copied from *farp (vector k starts at k * vec_len).  The
// caller keeps its array.  ptr_cpy must be 0.  A matrix that looks
// transposed (vec_len * 200 < vec_num, or vec_num > 50000) gets one warning
// per process (unless PLIV_1D_Transpose_Warn is "NO") and is still built.
// Null after a log entry on bad arguments.
PLIV_DSET *PLIV_far2dset_eng(const char *FullName, const char *dset_id, const char *dom_id, float **farp, int vec_len,
                             int vec_num, int ptr_cpy);
// PLIV_far2dset_eng, then WorkErrLog_ns.
PLIV_DSET *PLIV_far2dset(const char *FullName, const char *dset_id, const char *dom_id, float **farp, int vec_len,
                         int vec_num, int ptr_cpy);
// The same for int arrays: Generic_Int columns, no shape warning.
PLIV_DSET *PLIV_iar2dset_eng(const char *FullName, const char *dset_id, const char *dom_id, int **iarp, int vec_len,
                             int vec_num, int ptr_cpy);
PLIV_DSET *PLIV_iar2dset_ns(const char *FullName, const char *dset_id, const char *dom_id, int **iarp, int vec_len,
                            int vec_num, int ptr_cpy);

// The matrix of a 1-D file as a new float array the caller frees: column
// after column (value of row r, column c at r + c * rows), or with
// `transpose` row after row.  *ncol and *nrow receive the matrix's shape as
// read.  Null after a log entry.
float *PLIV_Load1D_eng(const char *name, int *ncol, int *nrow, int transpose, int verb);
float *PLIV_Load1D_ns(const char *name, int *ncol, int *nrow, int transpose, int verb);
// The same read as double or as complex values (real then imaginary).
double *PLIV_LoadDouble1D_eng(const char *name, int *ncol, int *nrow, int transpose, int verb);
complex *PLIV_LoadComplex1D_eng(const char *name, int *ncol, int *nrow, int transpose, int verb);

// Bytes held by the data columns of a dataset (0 for none); -1 for a null
// dataset or one without data element.
int64_t PLIV_DsetDataBytes(const PLIV_DSET *dset);

// Times the transposed-shape warning has been given in this process.
int PLIV_1D_transpose_warnings(void);
