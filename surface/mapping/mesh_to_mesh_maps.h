// Mesh-to-mesh mappings: for nodes of mesh 1 (M1), where they land on mesh
// 2 (M2) -- hosting triangle, landing point, barycentric coordinates,
// signed distance -- and the M2 nodes and weights that carry values back.
// Also the markup group "M2M", its file (".zarl.M2M"), a node report and the
// conversion from a sphere-mapping morph record.
//
//   PLIV_M2M_STRUCT *M2M = PLIV_NewM2M(id1, n1, id2, n2);   ...
//   PLIV_Save_M2M("map", M2M);  M2M = PLIV_FreeM2M(M2M);
//   M2M = PLIV_Load_M2M("map.zarl.M2M");
#pragma once

#include "markup/ni_element.h"
#include "surface/mapping/sphere_mapping.h"

typedef struct {
  char *M1_IDcode;    // identifier code of mesh 1, or null
  int M1_N_Nodes;     // nodes of mesh 1
  char *M2_IDcode;    // identifier code of mesh 2, or null
  int M2_N_Nodes;     // nodes of mesh 2
  int M1Nn;           // entries: length of every per-entry array below
  int *M1n;           // mesh-1 node of each entry
  int *M2t_M1n;       // hosting mesh-2 triangle, -1 when none
  float *M2pb_M1n;    // 2 per entry: barycentric u, v; (-1, -1) when none
  float *M2p_M1n;     // 3 per entry: landing point
  double *PD;         // signed distance along the projection direction
  int *M2Nne_M1n;     // number of carrying mesh-2 nodes per entry
  int **M2ne_M1n;     // per entry its mesh-2 nodes (first: closest or heaviest), or null
  double **M2we_M1n;  // per entry the weights of those nodes, or null
} PLIV_M2M_STRUCT;

// A new record with N zeroed entries and null per-entry lists; the texts
// are copied when given.  Null after a critical message.
PLIV_M2M_STRUCT *PLIV_NewM2M(const char *M1_IDcode, int N, const char *M2_IDcode, int M2_N_Nodes);
// Frees the record and everything it owns; null is accepted.  Returns null.
PLIV_M2M_STRUCT *PLIV_FreeM2M(PLIV_M2M_STRUCT *M2M);
// A new text (the caller frees it) reporting the entry of mesh-1 node `node`.
char *PLIV_M2M_node_Info(const PLIV_M2M_STRUCT *M2M, int node);
// The markup group "M2M" of the record (free with NI_free_element), or null.
NI_group *PLIV_M2M_to_zarl(const PLIV_M2M_STRUCT *M2M);
// A new record from a group "M2M", or null after a message (wrong name, a
// missing element, an element of the wrong type or too short for the
// counts, counts that do not fit).
PLIV_M2M_STRUCT *PLIV_zarl_to_M2M(NI_group *ngr);
// Writes the record to fname (".zarl.M2M" added when missing), binary
// form.  True when written; the record needs its per-entry arrays.
bool PLIV_Save_M2M(const char *fname, const PLIV_M2M_STRUCT *M2M);
// Reads a record from fname (".zarl.M2M" added when missing), or null
// after a message.
PLIV_M2M_STRUCT *PLIV_Load_M2M(const char *fname);
// A mapping from a morph record: entry k is node k of mesh 1 with the
// three ClsNodes and Weight, the heaviest moved to the front.  Null on
// failure.
PLIV_M2M_STRUCT *PLIV_MorphInfo2M2M(const MorphInfo *MI);
