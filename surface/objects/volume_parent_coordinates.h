// Coordinates on the grid of a volume parent: float and integer voxel
// indices, dataset-order millimetres (origin + index * spacing, axis by
// storage axis) and DICOM-order millimetres (x toward the left, y toward
// posterior, z toward superior), for single points and for node lists
// converted in place; the three-letter orientation strings ("RAI", "LPI")
// and the six orientation codes (0 R-L, 1 L-R, 2 P-A, 3 A-P, 4 I-S, 5 S-I).
//
// The single-point forms allocate nothing (they run once per node).  An
// orientation code above 5 fails the reordering with a message; nothing here
// ends the program.
#pragma once

#include <cstdint>

#include "dataset/records.h"
#include "surface/objects/volume_parent.h"

struct PLIV_SurfaceObject;

// ---- single points on a volume parent's grid
// o + f * d per axis.
THD_fvec3 PLIV_THD_3dfind_to_3dmm_vp(const PLIV_VOLPAR *VP, THD_fvec3 iv);
// The same on the surface's volume parent.  A surface without one gives the
// input back after "Error %s: NULL SO or SO->VolPar".
THD_fvec3 PLIV_THD_3dfind_to_3dmm(const PLIV_SurfaceObject *SO, THD_fvec3 iv);
THD_fvec3 PLIV_THD_3dind_to_3dmm(const PLIV_SurfaceObject *SO, THD_ivec3 iv);
// (m - o) / d per axis, clamped to [0, n - 1].
THD_fvec3 PLIV_THD_3dmm_to_3dfind(const PLIV_SurfaceObject *SO, THD_fvec3 fv);
// The nearest voxel: (m - o) / d + 0.499 truncated toward zero, clamped to
// 0 .. n - 1 (a non-finite position clamps to 0).  Index 0 for a surface
// without a volume parent, after the message above.
THD_ivec3 PLIV_THD_3dmm_to_3dind(const PLIV_SurfaceObject *SO, THD_fvec3 fv);
// The same; *out becomes 1 when any axis was clamped, else 0.
THD_ivec3 PLIV_THD_3dmm_to_3dind_warn(const PLIV_SurfaceObject *SO, THD_fvec3 fv, int *out);
// Dataset order to DICOM order and back for the three orientation codes:
// each storage axis's value moves to (or from) the DICOM component of its
// code, unchanged.  False, with *out untouched, after "Error %s: illegal
// xxorient code (%d)." (or yy, zz) for a code outside 0-5.
bool PLIV_THD_3dmm_to_dicomm(int xxorient, int yyorient, int zzorient, THD_fvec3 imv, THD_fvec3 *out);
bool PLIV_THD_dicomm_to_3dmm(int xxorient, int yyorient, int zzorient, THD_fvec3 dicv, THD_fvec3 *out);

// ---- node lists on a volume parent (N nodes of three floats, in place)
// False after the logged error "Null NodeList || Null VolPar"; the composite
// forms stop at the first step that fails (a bad orientation code fails
// before any node is changed).
bool PLIV_vec_3dfind_to_3dmm(float *NodeList, int N_Node, const PLIV_VOLPAR *VP);
bool PLIV_vec_3dmm_to_3dfind(float *NodeList, int N_Node, const PLIV_VOLPAR *VP);
bool PLIV_vec_3dmm_to_dicomm(float *NodeList, int N_Node, const PLIV_VOLPAR *VP);
bool PLIV_vec_dicomm_to_3dmm(float *NodeList, int N_Node, const PLIV_VOLPAR *VP);
bool PLIV_vec_3dfind_to_dicomm(float *NodeList, int N_Node, const PLIV_VOLPAR *VP);
bool PLIV_vec_dicomm_to_3dfind(float *NodeList, int N_Node, const PLIV_VOLPAR *VP);

// ---- single points on a dataset's grid (its warp-on-demand grid when active)
// DICOM mm of a float voxel index into out[3]; true.
bool PLIV_THD_3dfind_to_dicomm(THD_3DIM_DATASET *dset, float i, float j, float k, float *out);
// Clamped float voxel index of a DICOM point into out[3]; true.
bool PLIV_THD_dicomm_to_3dfind(THD_3DIM_DATASET *dset, float x, float y, float z, float *out);
// The voxel holding a DICOM point: each clamped float index truncated, into
// ijk[3] when given; returns the offset i + nx * (j + ny * k).
int64_t PLIV_THD_dicomm_to_1dind(THD_3DIM_DATASET *dset, float x, float y, float z, int *ijk);

// ---- orientation codes and strings
// Writes the first letters of the three codes at positions 0-2 and their
// last letters at 3-5 (no terminating NUL; buffer of at least 6).  Stops at
// a code outside 0-5 with a message; the letters before it stay.
void PLIV_orcode_to_orstring(int xxorient, int yyorient, int zzorient, char *orstr);
// The codes of a valid string (R 0, L 1, P 2, A 3, I 4, S 5); false after a
// logged error for a null or invalid string.
bool PLIV_orstring_to_orcode(const char *orstr, int orient[3]);
// True when the first three characters are upper-case R, L, A, P, I, S and
// each direction occurs exactly once.  Silent.
bool PLIV_ok_orstring(const char *orstr);
// The opposite code, or -1 after a message.
int PLIV_flip_orient(int orient);
// Converts N nodes (three floats each) in place from one axis order to
// another (RAI to LPI negates x and y).  False after a logged error for a
// bad string; the nodes are then untouched.
bool PLIV_CoordChange(const char *orc_in, const char *orc_out, float *XYZ, int N);
// Origin and voxel size from the dataset-creation program's convention to
// the header's: the origin is negated on axes with codes 0, 3, 4; the size on
// every other axis.
void PLIV_originmekra_2_originHEAD(const int orient[3], float origin[3]);
void PLIV_sizemekra_2_deltaHEAD(const int orient[3], float delta[3]);
