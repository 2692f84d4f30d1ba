// Typed text turned into engine commands: clipping planes given by label
// and equation, and a jump of the cross hair to a typed index of the
// object in focus, as if that datum had been picked.
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "viewer/surface_viewer.h"

// (Clipping planes from text: PLIV_SetScreenClip, viewer/keys/clip_planes.h.)

// Jumps to the node typed in s (one number, with an optional side letter
// that moves the jump to the contralateral surface): the node is selected
// and the cross hair moved, bound and locked there.  A text without
// exactly one number, or a node outside 0..N_Node-1 of the surface, rings
// the bell and changes nothing.  Null arguments do nothing.
void PLIV_JumpIndex_SO(char *s, PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO);
// Jumps to a tract point: one number (the network-wide point index) or
// three (bundle, tract, point).  A triple outside the network rings the
// bell and re-selects the current point; any other unusable text rings
// the bell.  Null arguments or an object without network do nothing.
void PLIV_JumpIndex_TDO(char *s, PLIV_SurfaceViewer *sv, PLIV_TractDO *TDO);
// Jumps to a point of a graph (one number) shown in variant (null or
// "GMATRIX": the matrix, where the point's row is the place; "G3D": the
// point in space).  A point the graph has no place for rings the bell.
// Null arguments do nothing.
void PLIV_JumpIndex_GDSET(char *s, PLIV_SurfaceViewer *sv, PLIV_DSET *dset, const char *variant);
// Jumps to a voxel: one number (the 1-D index, below the dataset's row
// count) or three (i, j, k inside the grid; outside, the bell rings and
// the current voxel is selected again).  Any other text rings the bell.
// Null arguments or a volume without dataset dimensions do nothing.
void PLIV_JumpIndex_VO(char *s, PLIV_SurfaceViewer *sv, PLIV_VolumeObject *VO);
// Jumps of masks and CIFTI domains are not offered: a message only.
void PLIV_JumpIndex_MDO(char *s, PLIV_SurfaceViewer *sv);
void PLIV_JumpIndex_CO(void);
