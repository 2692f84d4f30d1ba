// Principal axes of a set of 3-D points, each labelled with the coordinate
// axis it lies closest to, with an optional projection onto a plane or a
// line along one axis and an optional rotation of the result onto a
// coordinate axis; the record can be written as a text report and a file
// of oriented segments.
//
//   PLIV_PC_XYZ_PROJ *pc = PLIV_Project_Coords_PCA(xyz, N, -1, nullptr, 6, 1, 0);
//   ... pc->xyzp holds the points on the first axis, turned onto z ...
//   pc = PLIV_Free_PC_XYZ_Proj(pc);
#pragma once

// One projection; owns xyzp.
typedef struct {
  double CM[3];              // mean of the input points
  double PC_val[3];          // covariance eigenvalues, largest first
  double PC_vec[3][3];       // row k: unit eigenvector of PC_val[k]
  float *xyzp;               // N_xyz (x, y, z) triples after projection and rotation
  int N_xyz;                 // number of points
  char closest_cardinal[3];  // 'X', 'Y' or 'Z' per principal axis
  char target[32];           // "plane", "line", or "" without projection
  double target_params[4];   // plane (a, b, c, d), or line direction (a, b, c) and 0
  double RotMat[4][4];       // rotation applied to xyzp (identity when none)
  int top_node;              // top extreme node along the line, -1 when not computed
  int bottom_node;           // bottom extreme node, -1 when not computed
  float top_proj[3];         // input-space position of the top node's projection
  float bottom_proj[3];      // input-space position of the bottom node's projection
} PLIV_PC_XYZ_PROJ;

// A new zeroed record with RotMat the identity and both extreme nodes -1
// (caller frees with PLIV_Free_PC_XYZ_Proj); null when memory runs out.
PLIV_PC_XYZ_PROJ *PLIV_New_PC_XYZ_Proj(void);

// Releases the record and its xyzp; null is accepted.  Returns null.
PLIV_PC_XYZ_PROJ *PLIV_Free_PC_XYZ_Proj(PLIV_PC_XYZ_PROJ *pcp);

// Principal axes of the N points xyz (not changed) and the projection
// `compnum`: -1 none; 0-2 onto the plane through the reference point
// perpendicular to axis 0-2, 3-5 to the axis labelled Z, Y, X; 6-8 onto
// the line along axis 0-2, 9-11 along the axis labelled Z, Y, X.  The
// reference point is xyzref, or point iref of xyz.  `rotate` 0 none, 1, 2,
// 3 turns the chosen axis onto z, y or x.  `remean` keeps the points in
// their own frame, otherwise they are centred on CM.  Returns a new record
// (caller frees), or null after a message (bad compnum, iref or rotate, no
// axis with the asked label, failed eigen-decomposition or rotation).
PLIV_PC_XYZ_PROJ *PLIV_Project_Coords_PCA(const float *xyz, int N, int iref, const float *xyzref, int compnum,
                                          int rotate, int remean);

// Writes the report to PREFIX.xyzp.1D.coord and the principal axes as
// segments to PREFIX.eigvec.1D.do (null prefix: the routine's name;
// "stdout"/"stderr": the report on that stream, no segment file).  An
// existing file is not replaced unless overwriting is allowed.  Returns
// true, or false after a message when a file cannot be written.
bool PLIV_Write_PC_XYZ_Proj(const PLIV_PC_XYZ_PROJ *pcp, const char *prefix);
