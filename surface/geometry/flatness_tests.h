// Whether a surface's nodes lie in one plane: flat in z (how flattened
// patches are stored), or flat in any orientation judged from the principal
// variances of a sample of the nodes.
#pragma once

// True when the mean absolute deviation of the nodes' z from their mean is
// below tol (0.01 when tol is not above 0).  xyz: N nodes as (x, y, z)
// triples.  False for no nodes.  Prints nothing.
bool PLIV_is_flat_z(const float *xyz, int N, float tol);
// The same for nodes of `stride` floats each (z at offset 2); stride below 3
// is taken as 3.
bool PLIV_is_flat_z_strided(const float *xyz, int N, int stride, float tol);

// True when the smallest principal variance of a fixed-seed random sample
// of the nodes (at least 1000 nodes, or all; sampfrac of them when that is
// more), with unit-variance noise added to z, is below tol times the
// largest (tol and sampfrac: 0.01 when not above 0).  Prints the first
// sample values and the principal-axes progress.  False when the nodes are
// not flat, and after a message when there are no nodes or the axes cannot
// be found.  The same nodes always give the same answer.
bool PLIV_is_Flat_Surf_Coords_PCA(const float *xyz, int N, float tol, float sampfrac);
