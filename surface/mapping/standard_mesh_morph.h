// Morphing a surface to a standard mesh: a morph record of the
// sphere-to-sphere mapping gives each standard node three nodes of the
// subject's sphere and their weights; any surface sharing the subject's
// node numbering is carried onto the standard mesh by weighted sums.  Also
// the small node-list record PLIV_SO_map.
//
//   PLIV_SurfaceObject *std_white = PLIV_morphToStd(white, MI, true);
#pragma once

#include <cstdio>

#include "surface/mapping/sphere_mapping.h"

typedef struct {
  float *NodeList;  // three floats per node
  int N_Node;
  float *Aux1;  // further buffers, released with the record
  float *Aux2;
  float *Aux3;
} PLIV_SO_map;

// A new empty record, or null after a message.
PLIV_SO_map *PLIV_Create_SO_map(void);
// Frees the record and its buffers; null is accepted.  Returns true.
bool PLIV_Free_SO_map(PLIV_SO_map *SOM);
// Lists up to the first five nodes on out (standard error when null).
bool PLIV_Show_SO_map(const PLIV_SO_map *SOM, FILE *out);

// A new surface (free with PLIV_Free_Surface_Object) on the standard mesh
// of MI: node i is the weighted sum of its three ClsNodes on SO.  With
// nodeChk, SO must carry FN and EL; nodes whose three source nodes are out
// of range or isolated stay at (0, 0, 0) and the triangles using them are
// dropped.  Without nodeChk every ClsNodes index must lie in SO (checked:
// null after a message otherwise).  Null after a message on failure.
PLIV_SurfaceObject *PLIV_morphToStd(const PLIV_SurfaceObject *SO, const MorphInfo *MI, bool nodeChk);
