// Bringing surface coordinates into the space of their volume parent, and
// back: the file format's own convention is undone (FreeSurfer's LPI order,
// SureFit's voxel-index coordinates, BrainVoyager's voxel indices), then the
// registration transform of the volume's header (VolPar->MATVEC with its
// centres) is applied at most once.  Also the template-to-MNI conversion
// of node lists and the forward warp of points through a dataset's warp
// record.
//
//   SO->VolPar = PLIV_VolPar_Attr(volume_name);
//   if (!PLIV_Align_to_VolPar(SO, nullptr)) ...;   // SO->APPLIED_A2Exp_XFORM says what was applied
#pragma once

#include "dataset/records.h"

struct PLIV_SurfaceObject;

// The SureFit values the alignment needs: the anterior-commissure position
// in the whole volume ("ACx_WholeVolume" ...) and in the cropped volume
// ("ACx" ...), and the caret version (-1 when the files gave none).  The
// SureFit reader fills one from its parameter file.
struct PLIV_SureFitAC {
  float AC_WholeVolume[3];
  float AC[3];
  float caret_version;
};

// Aligns the nodes of SO to its volume parent (or only undoes the format's
// convention when it has none): a surface flat in z (within 0.001) and a
// sphere (isSphere 1 or 2; PLIV_SetSphereParams decides when it is -1) are
// left alone with APPLIED_A2Exp_XFORM 0; otherwise the format
// step by FileType, the registration transform when there is a volume
// parent, and the bounds recomputed.  `sf` is the SureFit record of a
// SureFit surface (null: no shift, no caret version).  False after a
// message; a SureFit surface of a caret version below 5.2 without a volume
// parent is refused, its nodes untouched.
bool PLIV_Align_to_VolPar(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *sf);
// Applies VolPar->MATVEC (with the centres for kinds 1 and 2) to the nodes
// and sets APPLIED_A2Exp_XFORM to the kind; true with nothing applied when
// registration transforms are turned off (notice logged) or the volume
// parent has none.  False, nodes untouched, after a message for a missing
// surface or volume parent, a transform already applied, a missing matrix
// or centre, or a matrix whose rotation terms are all zero.
bool PLIV_Apply_VolReg_Trans(PLIV_SurfaceObject *SO);
// Undoes the format step of alignment (not the registration transform),
// then recomputes the bounds.  False after a message (a BrainVoyager
// surface without a volume parent, a SureFit shift it cannot undo).
bool PLIV_Delign_to_VolPar(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *sf);

// Template ("RAI" or "LPI" order, three floats per node) to MNI, in place,
// results in RAI order.  False after a message for any other order text.
bool PLIV_ORNUtlrc_toMNI(float *NodeList, int N_Node, const char *Coord);
// Points (three floats each) through a dataset warp record, in place: one
// affine map, or the first of twelve whose box holds the mapped point (the
// twelfth when none does).  False after a message for a null warp or
// another warp kind.
bool PLIV_ORNU_forward_warp_xyz(const THD_WARP *warp, float *xyzv, int N);
