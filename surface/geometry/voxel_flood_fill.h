// Neighbours of a voxel of a 3-D grid by 1-D index (i + ni j + ni nj k), in
// a fixed order, and a flood fill through face neighbours that stops at a
// mask.
#pragma once

// Writes into nl (room for 26) the neighbours of voxel `ijk` that lie in the
// ni x nj x nk grid: face neighbours (i-1, j-1, k-1, i+1, j+1, k+1 in that
// order), then for `ntype` 1 or more the 12 edge neighbours, then for ntype
// other than 0 and 1 the 8 corner neighbours.  Returns the number written;
// 0 after a logged error naming the axis for a voxel outside the grid.
int PLIV_VoxelNeighbors(int ijk, int ni, int nj, int nk, int ntype, int *nl);

// Marks in `filledmask` (ni nj nk bytes; the caller's, used without
// clearing, or a new zeroed array when null, which the caller frees) every
// voxel not set in `mask` that is face-connected to the seed `ijkseed`
// without passing a mask voxel.  *N_filled receives the number of voxels
// reached, the seed included.  Returns the result mask; null after a
// logged message for a null mask, a seed outside the grid or set in the
// mask, or no memory (nothing is left allocated then).
unsigned char *PLIV_FillToVoxelMask(const unsigned char *mask, int ijkseed, int ni, int nj, int nk, int *N_filled,
                                    unsigned char *filledmask);
