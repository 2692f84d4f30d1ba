// Sphere and point objects: one record for sets of spheres at free
// coordinates (kind 12), spheres on nodes of a parent surface (kind 13) and
// points at free coordinates (kind 28, drawn as points whose size is the
// radius), with the readers of their numeric text files.  Each reader
// prints the layout it found ("%s: Sphere file %s's format:\n..." and the
// like) and labels the record with the file name.
//
//   PLIV_SphereDO *SDO = PLIV_ReadSphDO("balls.1D");
//   ...
//   PLIV_free_SphereDO(SDO);
//
// Values are checked before use: colours between 0 and 1, radii and sizes
// 0 or more, node indices whole numbers of 0 or more (below the node count
// of the surface when one is given).  The quadric is made through
// PLIV_object_upcalls().quadric (segment_objects.h): none without the viewer.
#pragma once

#include "surface/objects/segment_objects.h"

typedef struct PLIV_SphereDO {
  int do_type;              // 12, 13 or 28
  char *idcode_str;         // owned
  char *Label;              // owned, may be null
  int NodeBased;            // 1: NodeID on the parent surface; 0: cxyz
  char *Parent_idcode_str;  // owned, node-based only
  int *NodeID;              // N_n node indices (node-based)
  float *cxyz;              // 3 N_n centres (free)
  void *quadric;            // drawing quadric, owned (through the hook)
  int N_n;                  // number of objects
  float LineWidth;          // 4.0
  float DefaultRad;         // 2.0: radius (point size) when radv is null
  float DefaultCol[4];      // white: colour when colv is null
  int Slices;               // 10
  int Stacks;               // 10
  float *radv;              // N_n radii, null: DefaultRad
  float *colv;              // 4 N_n colours, null: DefaultCol
  int DefaultStyle;         // PLIV_GLU_FILL: style when stv is null
  int *stv;                 // N_n quadric styles, null: DefaultStyle
} PLIV_SphereDO;

// A new record of N objects (PLIV_free_SphereDO releases it).  With N > 0
// and a parent identifier it is node-based (NodeID zero-filled, parent
// copied), with N > 0 and no parent it has cxyz zero-filled; with N <= 0 it
// has no arrays, no parent and N_n 0.  The identifier code is the hash code
// of the label (or "NULL_") followed by "_" and the parent, or by "NULL".
// Null, after a message, when memory runs out.
PLIV_SphereDO *PLIV_Alloc_SphereDO(int N, const char *Label, const char *parent_idcode, int kind);
// Releases the record, its arrays and its quadric; null is ignored.
void PLIV_free_SphereDO(PLIV_SphereDO *SDO);

// Spheres: 3 "ox oy oz", 4 (+ rd), 5 (+ rd st), 7 (+ c0 c1 c2 c3),
// 8 (colours + rd), 9 (colours + rd st) columns; kind 12.  Null on failure
// ("File must have\n3,4,5,7,8 or 9 columns.", bad values).
PLIV_SphereDO *PLIV_ReadSphDO(const char *s);
// Points: 3 "ox oy oz", 4 (+ sz), 7 (+ colours), 8 (colours + sz) columns;
// kind 12 (the loader stores 28).  A colour or size equal on every row
// becomes DefaultCol or DefaultRad (1.0 without sizes) and the per-point
// array is dropped.  Null on failure.
PLIV_SphereDO *PLIV_ReadPntDO(const char *s);
// Spheres on nodes: 1 "n", 2 (+ rd), 3 (+ rd st), 5 (+ colours),
// 6 (colours + rd), 7 (colours + rd st) columns; kind 13; needs the parent
// identifier ("NULL parent_SO_id").  Null on failure.
PLIV_SphereDO *PLIV_ReadNBSphDO(const char *s, const char *parent_SO_id);
// The same on a known surface: parent SO, and every node index must lie in
// 0 .. N_Node-1.  Null, after an error naming the file and index, otherwise.
PLIV_SphereDO *PLIV_ReadNBSphDO_on_surface(const char *s, const PLIV_SurfaceObject *SO);
