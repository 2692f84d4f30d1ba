// Quick, approximate neighbourhoods of a node (the nodes within a distance
// along a surface, found by straight-line distance on a sphere of the same
// mesh after scaling by the local edge distortion), and surface datasets of
// random values for tests and simulations.
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/objects/surface_object.h"

// Marks in nmask (one byte per node, the caller's; the same mask across
// calls) the nodes of SOf (a sphere or flat surface of SO's mesh; null: SO
// itself, which must then not be marked irregular) within straight-line
// distance of the chord of dist (along SO) x the distortion at cnode on a
// sphere of SOf's SphereRadius.  Clears the nodes the previous call marked
// (only those).  The distortion and a node list are kept between calls and
// set up again when the surfaces change; cnode -1 releases them and returns
// 0.  Returns the number of nodes marked, or -1 after a message (the mask
// untouched) for a null SO, no flat surface, a failed set-up, a node out of
// range or a null nmask.
int PLIV_ApproxNeighbors(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *SOf, int cnode, float dist, unsigned char *nmask);

// A dataset of N_Node rows and N_Col columns of random values: uniform in
// [0, 1] from the platform generator seeded with seed (srand; seed 0
// selects 123456), or, with gaussian, approximately normal (sum of 12
// uniforms - 6) from the process-wide drand48 stream, which this routine
// does not seed.  A non-zero scale multiplies every value.  The
// caller frees it (PLIV_FreeDset); null after a message.
PLIV_DSET *PLIV_RandomDset(int N_Node, int N_Col, unsigned int seed, unsigned char gaussian, float scale);
