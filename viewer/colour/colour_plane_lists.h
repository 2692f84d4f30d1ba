// Lists of an object's colour planes for the controller's plane switch, and
// the emptying of a plane that no drawn ROI uses any more.
//
//   PLIV_ASSEMBLE_LIST_STRUCT *l = PLIV_AssembleColorPlaneList(SO);
//   ... l->Entries[i] is "bk:<label>" or "fg:<label>", l->Objects[i] the plane
//   PLIV_FreeAssembleListStruct(l);
#pragma once

#include "surface/objects/drawn_rois.h"
#include "viewer/objects/assemble_lists.h"
#include "viewer/objects/display_objects.h"

#include <string>

// The text that names plane among the planes of ado as a user reads it: its
// Label ("NULL" without one) when no other plane of ado has that label,
// else the end of its Name (the dataset file's path) from the folder that
// tells it apart from the others of that label on ("run1/lh.stats.1D.dset"
// beside "run2/lh.stats.1D.dset"), the whole Name when none does.
std::string PLIV_PlaneShownLabel(void *ado, const PLIV_OVERLAYS *plane);

// A new list (caller frees with PLIV_FreeAssembleListStruct) of all the
// planes of the displayable object ado in stacking order: background bottom
// to top, then foreground bottom to top.  Entries are "bk:%s" or "fg:%s"
// with the plane's shown label (PLIV_PlaneShownLabel); Objects are the
// planes (not owned).  N_Entries 0 and no arrays for an object without planes.  Building
// the order renumbers both stacks.  Null after a message when memory runs
// out.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleColorPlaneList(void *ado);

// Empties the plane Name of ado (N_NodeDef 0, arrays kept) unless a drawn
// ROI of dov that belongs to ado still uses it (its ColPlaneName is Name).
// Nothing for a null name; a warning "No Overlay Plane Found!" (logged, with
// a pop-up) when ado has no such plane.  True.
bool PLIV_FlushPlaneNotInUse(const char *Name, void *ado, const PLIV_DO *dov, int N_dov);

// The first drawn ROI of PLIVg_DOv whose colour-plane name (ColPlaneName)
// is Name, else null; null for a null name.
PLIV_DrawnROI *PLIV_is_NamedColPlane_ForROI(const char *Name);
