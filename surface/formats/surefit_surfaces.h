// SureFit (Caret) surfaces: a coordinate file of node records, a topology
// file of triangles (optionally with per-node neighbour lists) and an
// optional parameter file with the anterior commissure and the crop box of
// the volume the surface came from.  The files are read into the working
// record PLIV_SureFitSurface, which the surface loader empties into a
// surface object.
//
//   PLIV_SureFitSurface *SF = PLIV_New_SureFit();          // caret_version -1
//   if (PLIV_SureFit_Read_Coord("lh.coord", SF) && PLIV_SureFit_Read_Topo("lh.topo", SF)) ...;
//   PLIV_Free_SureFit(SF);
//   PLIV_SureFit_Write(names, SO);                        // coordinate and topology file
#pragma once

#include <cstdio>

#include "surface/formats/surface_file_names.h"
#include "surface/mesh/first_neighbours.h"

struct PLIV_SurfaceObject;

// Sizes of the fixed text fields (with their zero byte); longer values are
// cut to one character less.
#define PLIV_SUREFIT_NAME_SIZE 500
#define PLIV_SUREFIT_TEXT_SIZE 100
// Neighbour slots of one node specification (the last one for the -1 mark).
#define PLIV_SUREFIT_NEIGHB_SLOTS 100

typedef struct {
  char name_coord[PLIV_SUREFIT_NAME_SIZE];
  int N_Node;
  float *NodeList;              // 3 per node
  int *NodeId;                  // node number of each coordinate record
  unsigned char *allzerocoord;  // 1 where |x|, |y| and |z| are all below 1e-6
  char encoding_coord[PLIV_SUREFIT_TEXT_SIZE];
  char configuration_id[PLIV_SUREFIT_TEXT_SIZE];
  char coordframe_id[PLIV_SUREFIT_TEXT_SIZE];
  char name_topo[PLIV_SUREFIT_NAME_SIZE];
  char encoding_topo[PLIV_SUREFIT_TEXT_SIZE];
  char date[PLIV_SUREFIT_TEXT_SIZE];
  char perimeter_id[PLIV_SUREFIT_TEXT_SIZE];
  int N_Node_Specs;           // -1 for a topology file without node specifications
  int **Specs_mat;            // N_Node_Specs rows of 6
  PLIV_NODE_FIRST_NEIGHB FN;  // N_Node, NodeId, FirstNeighb (rows of 100), N_Neighb, N_Neighb_max
  int N_FaceSet;
  int *FaceSetList;  // 3 per triangle
  char name_param[PLIV_SUREFIT_NAME_SIZE];
  float AC_WholeVolume[3];
  float AC[3];
  float CropMin[3];
  float CropMax[3];
  float tag_version;    // -1 with node specifications; 0 when the key has no number
  float caret_version;  // -1 until a coordinate header gives it
} PLIV_SureFitSurface;

// A new zeroed record with caret_version -1 (free with PLIV_Free_SureFit).
// Null when memory runs out.
PLIV_SureFitSurface *PLIV_New_SureFit(void);

// Reads a coordinate file into name_coord, N_Node, NodeList, NodeId,
// allzerocoord, the three header texts and caret_version (new arrays the
// record owns).  False after a message naming the file: missing file, no
// "BeginHeader", fewer than 4 nodes, a record that is not an integer and
// three numbers, fewer records than the count.
bool PLIV_SureFit_Read_Coord(const char *f_name, PLIV_SureFitSurface *SF);

// Reads a topology file (with or without node specifications) into
// name_topo, the header texts, N_Node_Specs, Specs_mat, FN, tag_version,
// N_FaceSet and FaceSetList.  After a coordinate read of the same record,
// triangles that use an all-zero node are removed (the last triangle takes
// the place of a removed one) and a triangle naming a node outside
// 0..N_Node-1 fails the read.  False after a message naming the file.
bool PLIV_SureFit_Read_Topo(const char *f_name, PLIV_SureFitSurface *SF);

// The older word-by-word topology reader: the same fields but tag_version,
// no triangle removal; prints its progress on standard output.
bool PLIV_SureFit_Read_Topo_old(const char *f_name, PLIV_SureFitSurface *SF);

// Reads the KEY=VALUE settings of a parameter file into name_param,
// AC_WholeVolume, AC, CropMin and CropMax (all 0 first).  Warns about
// unset or identical commissure values when caret_version is below 5.2;
// false after a message for a missing file or a negative AC or
// AC_WholeVolume value.
bool PLIV_Read_SureFit_Param(const char *f_name, PLIV_SureFitSurface *SF);

// Prints the record to out (standard output when null).
void PLIV_Show_SureFit(const PLIV_SureFitSurface *SF, FILE *out);

// Releases the record and every array it holds; true, also for null.
bool PLIV_Free_SureFit(PLIV_SureFitSurface *SF);

// Writes the surface as the coordinate file coord_name and the topology
// file topo_name (node specifications from the surface's first neighbours,
// built with PLIV_Mensoral when missing); an empty name skips that file.
// Both names are checked before anything is written: an existing file is
// refused unless overwriting is allowed.  Each file is written under a
// temporary name and moved into place when complete.  False after a
// message; NodeDim and FaceSetDim must be 3.
bool PLIV_SureFit_Write(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO);
