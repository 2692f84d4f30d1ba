// Intensities along the ray that joins a voxel to the centre of the head:
// the under samples (toward the centre) and the over samples (away from
// it), their means, and a walk along a whole ray to the edge of the grid.
// Points are fractional voxel indices; the volume is one float per voxel in
// the order i + nx (j + ny k).  The voxel named by PLIV_GetDebugVoxel
// (skull_strip_options.h) is reported step by step on standard error.
#pragma once

// Samples the volume from voxel point `vxyz` toward (under) and away from
// (over) `cxyz`: under sample k at vxyz + (D + k) u, over sample k at
// vxyz - (D + k) u, u the unit direction to the centre (zero when the points
// coincide), D = *Dfirst or 1 when Dfirst is null.  A sample outside the grid
// stops its direction (slot -1.0, index -1) unless `zeropad`, which records
// value 0, index -1 and goes on.  stats = {value at vxyz, under mean, over
// mean}, each mean over the recorded steps (0 when none).  The optional
// arrays receive the values and 1-D indices of the steps (room for the step
// counts n_steps[0], n_steps[1]).  Returns 1.
int PLIV_Vox_Radial_Stats(const float *fvec, int nx, int ny, int nz, const float *vxyz, const float *cxyz,
                          const int *n_steps, const int *Dfirst, float *stats, float *fvec_under, float *fvec_over,
                          int *ivec_under, int *ivec_over, int zeropad);

// Walks from `sxyz` through `txyz` (which must lie in the grid) one index
// unit at a time until leaving the grid, recording each new voxel (repeats
// of the last recorded voxel dropped) into fvec_out / ivec_out (either may
// be null; room for one entry per voxel the ray can cross plus one), then
// the sentinels -1.0 and -1.  Returns the number recorded; 0 after
// "Starting point outside volume!" when txyz is outside the grid.
int PLIV_Vox_Radial_Samples(const float *fvec, int nx, int ny, int nz, const float *txyz, const float *sxyz,
                            float *fvec_out, int *ivec_out);
