// An icosphere as a surface object with its neighbour lists, for the tests
// of the smoothing and the cluster sweep.
#pragma once

#include "surface/objects/surface_object.h"

// The icosphere of the given subdivision depth and radius (freed with
// PLIV_Free_Surface_Object), or null when it could not be made.
PLIV_SurfaceObject *velmora_test_icosphere(int depth, float radius);
