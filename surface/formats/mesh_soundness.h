// Numbers of a freshly read mesh that no later step could make sense of.
#pragma once

#include "surface/objects/surface_object.h"

// Largest coordinate magnitude accepted: far beyond any mesh in mm, small
// enough that areas and squared distances stay finite in single precision.
inline constexpr float kPlivMaxCoordinate = 1e15f;

// Checks and, where the meaning is plain, repairs the nodes and triangles
// of SO as read from file (a readable name for messages):
//  - a node with a non-finite coordinate, or one beyond kPlivMaxCoordinate,
//    is refused, naming the file, the node and its coordinates;
//  - a mesh whose triangles all have zero area (every node at one point or
//    on one line) is refused;
//  - a triangle that repeats an earlier one (the same three nodes, in any
//    order) is dropped with a warning giving how many were dropped, so that
//    areas and neighbourhoods count each triangle once; the face normals
//    that came with the file are kept in step.
// SO must hold N_Node nodes of 3 values and N_FaceSet triangles whose
// indices were checked against N_Node.  False after an error message.
bool PLIV_check_read_mesh(PLIV_SurfaceObject *SO, const char *file);
