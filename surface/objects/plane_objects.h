// Plane objects (kind 14): planes a x + b y + c z + d = 0, each shown as a
// rectangle of given size around a given centre, with the reader of plane
// files (numeric text tables, keyword line "#planes", one row per plane:
// 7 columns "a b c d cx cy cz" or 8 with a size "sz" for all three
// rectangle dimensions).  The quad arrays are built by the viewer's
// drawing code.
//
//   PLIV_PlaneDO *PDO = PLIV_ReadPlaneDO("cuts.1D");
//   ...
//   PLIV_free_PlaneDO(PDO);
#pragma once

typedef struct PLIV_PlaneDO {
  int do_type;          // 14
  char *idcode_str;     // owned: hash code of the label (or "NULL_")
  char *Label;          // owned, may be null
  float *cxyz;          // 3 N_n rectangle centres
  float *pleq;          // 4 N_n coefficients a b c d, as read
  int N_n;              // number of planes
  float LineWidth;      // 4.0
  float DefaultBox[3];  // 10, 10, 10: rectangle dimensions when boxv is null
  float DefaultCol[4];  // white: colour when colv is null
  float *boxv;          // 3 N_n rectangle dimensions, null: DefaultBox
  float *colv;          // 4 N_n colours, null: DefaultCol
  float *NodeList;      // 12 N_n quad corners (drawing code)
  int *FaceSetList;     // 4 N_n corner indices (drawing code)
  float *NodeColList;   // 16 N_n corner colours (drawing code)
  float *NodeNormList;  // 12 N_n corner normals (drawing code)
  int N_Node;           // 4 N_n once built, else 0
  int N_FaceSet;        // N_n once built, else 0
  int PolyMode;         // 0 follow the viewer, 1 filled, 2 lines, 3 points, 4 hidden
} PLIV_PlaneDO;

// A new record of N planes (N >= 1) with zero-filled cxyz and pleq and the
// defaults above (PLIV_free_PlaneDO releases it).  Null, after a message,
// for N < 1 or when memory runs out.
PLIV_PlaneDO *PLIV_Alloc_PlaneDO(int N, const char *Label, int kind);
// Releases the record and every array it holds; null is ignored.
void PLIV_free_PlaneDO(PLIV_PlaneDO *PDO);
// Reads a plane file into a new record of kind 14 labelled with the file
// name; the coefficients are stored as read.  Null, after a message, for a
// missing or unreadable file, no rows, a column count other than 7 or 8
// ("File must have\n7 columns.") or a size that is negative or not a number.
PLIV_PlaneDO *PLIV_ReadPlaneDO(const char *s);
