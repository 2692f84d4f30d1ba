// Binary tract records: one tract appended to an open binary file with
// per-point values sampled from parameter datasets.
//
// Record, machine byte order, no padding: int32 n, then per point float32
// x, y, z and one value (single-parameter mode) or three.
#pragma once

#include <cstdio>

struct THD_3DIM_DATASET;

// Appends the tract of `len` points (flTi: x, y, z each; flTi_vox: the
// voxel i, j, k of each) to fout.  Coordinate c is written as it is when
// TV_switch[c] is set, else mirrored as Dim[c] * Ledge[c] - value.  The
// values are those of voxel ind[i][j][k] in sub-brick 0 of PARAMS[pars]
// (single-parameter mode, N_single set) or of PARAMS[1], [2] and [3].
// 1 written; 0 after a message for missing inputs, a voxel outside the
// grid or a failed write (the file then holds a partial record).
int SimpleWriteDetNetTr(int N_single, FILE *fout, int ***ind, THD_3DIM_DATASET **PARAMS, int pars, float **flTi,
                        int **flTi_vox, int len, const int *TV_switch, const int *Dim, const float *Ledge);
