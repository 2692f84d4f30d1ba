// The surface library: mesh topology and geometry, the message log and the
// engine command lists, and the small utilities every surface routine uses.
#pragma once

#include "surface/arrays_2d.h"
#include "surface/lists.h"
#include "surface/message_log.h"
#include "surface/report.h"
#include "surface/triangle_normals.h"
#include "surface/ray_intersection.h"
#include "surface/rotations.h"
#include "surface/regions.h"
#include "surface/polygon_tests.h"
#include "surface/distances.h"
#include "surface/spherical_coords.h"
