// The surface library's typed array of 1 to 49 dimensions (PLIV_MX_VEC),
// used as a vector or a dense matrix by the numeric routines.  Element
// (i0, i1, ..., ik) lies at i0 + i1*cum_dims[0] + ... + ik*cum_dims[k-1]:
// the first index runs fastest, so matrix element (i, j) is at i + j*dims[0]
// (column-major); a one-dimensional record of n values reads as n x 1.
#pragma once

#include <cstdio>

#include "numeric/matrix.h"
#include "surface/datasets/value_types.h"

#define PLIV_MX_VEC_MAX_DIMS 50

typedef struct {
  int tp;                              // value-type code (surface/datasets/value_types.h)
  int N_dims;                          // 1 to 49
  int N_vals;                          // product of the extents
  int dims[PLIV_MX_VEC_MAX_DIMS];      // slots N_dims..49 hold 1
  int cum_dims[PLIV_MX_VEC_MAX_DIMS];  // running products; cum_dims[0] = dims[0]
  void *data;                          // N_vals elements of type tp, owned; null without storage
  unsigned char *byte_data;            // typed views of data: only the one of tp is set
  short *short_data;
  int *int_data;
  float *float_data;
  double *double_data;
  PLIV_complex_t *complex_data;
  unsigned char fdf;  // first dimension first: 1 in every record made here
  matrix *m;          // optional matrix view (PLIV_MxVecBuildMat), owned
} PLIV_MX_VEC;

// Element access by matrix position (row i, column j).
#define PLIV_MX_POS(v, i, j) ((i) + (j) * (v)->cum_dims[0])

// A new record shaped tp x dims[0..N_dims-1] without storage; null after
// a message for first_dim_first != 1, N_dims outside 1..49, null dims or a
// product of extents below 1 ("Negative dims").  tp is not checked.
PLIV_MX_VEC *PLIV_NewMxNullVec(int tp, int N_dims, const int *dims, unsigned char first_dim_first);
// Gives a shaped record zero-filled storage of its type: 1, or 0 after a
// message when it already has storage or a view, or tp is not 0..5.
int PLIV_NewMxAllocVec(PLIV_MX_VEC *mxv);
// A new shaped record with zero-filled storage; null after a message.
PLIV_MX_VEC *PLIV_NewMxVec(int tp, int N_dims, const int *dims, unsigned char first_dim_first);
// A new record that takes over `vec` (N_vals elements of type tp, or null
// for a record without storage); null after a message, `vec` then stays
// with the caller.
PLIV_MX_VEC *PLIV_VecToMxVec(int tp, int N_dims, const int *dims, unsigned char first_dim_first, void *vec);
// Sets every element to *val (one value of the record's type): 1, or 0
// after a message for a record without storage or of an unknown type.
int PLIV_MxVecInit(PLIV_MX_VEC *mxv, const void *val);
// Releases the storage, the matrix view and the record; always null.
PLIV_MX_VEC *PLIV_FreeMxVec(PLIV_MX_VEC *mxv);
// A new text (caller frees) describing the record, showing at most
// 5*detail values (all when detail < 0); "NULL mxv." for null.
char *PLIV_MxVec_Info(const PLIV_MX_VEC *mxv, int detail, const char *title);
// Writes PLIV_MxVec_Info and a newline to out (standard error when null).
void PLIV_ShowMxVec(const PLIV_MX_VEC *mxv, int detail, FILE *out, const char *title);
