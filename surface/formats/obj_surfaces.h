// Wavefront OBJ surfaces: the parsed file (vertices, triangles and marked
// points) and the surface reader.  Only "v x y z", "f a b c" (1-based
// vertex numbers, "/texture/normal" references ignored) and "p a" records
// are used; every other word and line is skipped.
//
//   PLIV_OBJ *obj = PLIV_OBJ_Read("mesh.obj");   // or PLIV_OBJ_Read_SO(...)
//   PLIV_Show_OBJ(obj, "mesh", 0, nullptr);
//   obj = PLIV_Free_OBJ(obj);
#pragma once

#include <cstdio>

struct PLIV_SurfaceObject;

typedef struct {
  int N_vertices;
  int N_vertices_alloc;
  float *vertices;  // 3 per vertex, file order
  int N_faces;
  int N_faces_alloc;
  int *faces;  // 3 per triangle, vertex numbers as written (1-based)
  int N_points;
  int N_points_alloc;
  int *points;  // 1 per point, vertex number as written (1-based)
} PLIV_OBJ;

// Parses the file into a new record (free with PLIV_Free_OBJ); null after a
// message naming the file for a missing or empty file and at the first bad
// record (a missing or non-numeric value, anything but blanks after a
// record, a face of more than three vertices).  Vertex numbers are kept as
// written, not checked.
PLIV_OBJ *PLIV_OBJ_Read(const char *f_name);

// Reads the file into the caller's empty surface: FileType 14, FileFormat
// ASCII, nodes, 0-based triangles, file name parts and an identifier from
// the file name.  Every face vertex number must lie in 1..N_vertices.
// Point records put a small sphere object on their node (NodeNIDOObjects;
// points outside the surface are skipped with a warning); sphdo, when
// given, must point to null and receives a sphere object (kind 12) with one
// sphere per point at its node's coordinates.  False after a message; the
// surface is then left as it was.
bool PLIV_OBJ_Read_SO(const char *f_name, PLIV_SurfaceObject *SO, void **sphdo);

// A new surface (PLIV_NewSO defaults) from the record's vertices and
// triangles, which move into it (the record's pointers are cleared; the
// points stay for the caller to free with the record).  Null after a
// message, also when a vertex number lies outside 1..N_vertices.
PLIV_SurfaceObject *PLIV_OBJ_2_SO(PLIV_OBJ *obj);

// Frees the record and its arrays (null accepted); returns null.
PLIV_OBJ *PLIV_Free_OBJ(PLIV_OBJ *obj);

// A new text (caller frees) describing the record: the title line when
// given, then the vertex, face and point counts with their arrays and
// sizes; "NULL obj" for a null record.
char *PLIV_OBJ_Info(const PLIV_OBJ *obj, const char *title);
// Writes PLIV_OBJ_Info to out (standard error when null).
void PLIV_Show_OBJ(const PLIV_OBJ *obj, const char *title, int detail, FILE *out);
