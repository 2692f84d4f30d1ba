// Triangle-vector forms of an RDM (the strict upper triangle read row by
// row, n(n-1)/2 values), relabelled triangles, the double-centred second
// moment matrix of classical scaling, and the cosine of two square matrices.
// The vector routines trust their arguments: sizes and maps are the
// caller's duty.
#pragma once

#include "analysis/rdm.h"

// Writes the triangle of rdm into out; returns rdm->n.
int THD_rdm_to_vector(const THD_rdm *rdm, float *out);
// Triangle of the relabelled matrix: element for i < j is entry (map[i], map[j]).
void THD_rdm_to_vector_perm(const THD_rdm *rdm, const int *map, float *out);
// Fills rdm's n x n matrix from a triangle: diagonal 0, (i,j) and (j,i) from
// the vector.  Nothing for n <= 0; is_dist is not touched.
void THD_rdm_from_vector(int n, const float *vec, THD_rdm *rdm);
// -1/2 H A H of the symmetric zero-diagonal m x m matrix A built from the
// triangle (its mean removed first when remove_mean is non-zero) into out
// (m x m).  Nothing when out or vec is null or m < 2.
void THD_rdm_to_second_moment(int m, const float *vec, int remove_mean, float *out);
// Cosine of two m x m matrices in double precision, clipped to [-1, 1]; 0
// for m < 2, a null matrix or an all-zero matrix; NaN on a non-finite entry.
float THD_matrix_cosine(int m, const float *X, const float *Y);
