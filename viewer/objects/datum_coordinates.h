// Coordinates of a datum of any displayable object: a surface node, a
// graph edge (its two nodes, or its matrix cell in variant "GMATRIX"), a
// tract point, a mask surface node.  Voxels are in volume_voxels.h.  The
// routines without _eng write into the caller's buffer or, for null, the
// next of ten rotating slots, and return it whatever happened.
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/tract_objects.h"

// Six floats (both ends; zeros when there is no such datum) in a rotating
// slot; null for CIFTI domains.
float *PLIV_ADO_DatumXYZ(void *ado, int datum, const char *variant);

// Node of a graph dataset in a variant with node coordinates ("G3D").
bool PLIV_GDSET_NodeXYZ_eng(PLIV_DSET *dset, int node, const char *variant, float *xyz);
float *PLIV_GDSET_NodeXYZ(PLIV_DSET *dset, int node, const char *variant, float *xyz);
// The two ends of an edge.  False for an edge index above the largest one.
bool PLIV_GDSET_EdgeXYZ_eng(PLIV_DSET *dset, int edge, const char *variant, float *xyz6);
float *PLIV_GDSET_EdgeXYZ(PLIV_DSET *dset, int edge, const char *variant, float *xyz6);
// A tract point by network-wide index or (bundle, tract, point) triple.
bool PLIV_TDO_PointXYZ_eng(PLIV_TractDO *TDO, int point, const int *BTP, float *xyz);
float *PLIV_TDO_PointXYZ(PLIV_TractDO *TDO, int point, const int *BTP, float *xyz);
// A node of a mask's surface (box and ball masks: node 3a + b of a pair).
bool PLIV_MDO_PointXYZ_eng(PLIV_MaskDO *MDO, int node, const int *IJ, float *xyz);
float *PLIV_MDO_PointXYZ(PLIV_MaskDO *MDO, int node, const int *IJ, float *xyz);
