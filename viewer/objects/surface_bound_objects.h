// Objects that hang on a surface: the drawn ROIs (their sorted list, the
// one still being drawn, their node masks and their deletion), relation
// tests of ROIs, node-based objects and NIDOs, and two tests the command engine uses
// when it chooses the surfaces it sends to the volume viewer: which
// anatomical boundary a surface typically is, and whether its state is
// excluded from sending.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/assemble_lists.h"
#include "viewer/objects/display_objects.h"

// A new assemble list (caller frees with PLIV_FreeAssembleListStruct) of
// every drawn ROI of dov: texts "parent:ROI" (sort_by_label 0) or
// "ROI:parent" (otherwise) in ascending byte order, equal texts newest
// first, with the ROIs in Objects.  The ROI text is its Label or "NULL";
// the parent text the Label of its surface in dov, "NULL" without parent
// code, "Unknown" when the surface is not in dov, "Empty" when it has no
// label.  N_Entries 0 without drawn ROIs; null when memory runs out.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleAllROIList(const PLIV_DO *dov, int N_dov, int sort_by_label);
// The first drawn ROI of dov (vector order) still being drawn (DrawStatus
// 0) that is related to SO; null when none.
PLIV_DrawnROI *PLIV_FetchROI_InCreation(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov);
// True when the drawn ROI's parent surface (looked up in PLIVg_DOv) is
// related to the surface ado at level 1.  False after "NULL input", after
// "Could not find surface of ROI->Parent_idcode_str" (logged) or for an
// object that is not a surface ("Not ready for %s").
bool PLIV_isdROIrelated(const PLIV_DrawnROI *ROI, const void *ado);
// The same for a plain ROI and a surface; false when either is missing.
bool PLIV_isROIrelated(const PLIV_ROI *ROI, const PLIV_SurfaceObject *SO);
// Adds one to mask[n] for every node n of every stroke of the ROI (repeats
// count each time) and returns the number of entries added; N_Node is the
// mask's length: nodes outside 0..N_Node-1 are skipped, with one warning
// naming the ROI and the count skipped.  -1 after "Mask is NULL".
int PLIV_Build_Mask_DrawnROI(const PLIV_DrawnROI *D_ROI, int *mask, int N_Node);
// The node mask (N_Node entries of SO) of every drawn ROI of dov related to
// SO, added into mask or, when mask is null, into a new zeroed array that
// the caller frees.  *N_added gets the entries added (-1 on failure).
// Plain related ROIs are reported ("Not dealing with regular ROIs yet")
// and add nothing.  Null after "Failed to allocate for Mask." or when an
// ROI can't be added (a mask made here is freed then).
int *PLIV_Build_Mask_AllROI(const PLIV_DO *dov, int N_dov, const PLIV_SurfaceObject *SO, int *mask, int *N_added);

// What the draw-ROI window provides.  Headless: there is no window and
// nothing of it to update (no ROI is current).
typedef struct {
  PLIV_DrawnROI *(*current_roi)(void);          // the window's current ROI
  void (*close_switch_list)(void);              // closes the ROI switch list if shown
  void (*show_roi)(PLIV_DrawnROI *next);        // makes next (may be null) the current ROI
  void (*show_link_toggle)(int on);             // sets the link toggle, without its callbacks
} PLIV_DrawROIWindowHooks;
// Installs copies of the routines; a null routine puts
// back the headless one.
void PLIV_install_draw_roi_window_hooks(const PLIV_DrawROIWindowHooks &hooks);
const PLIV_DrawROIWindowHooks &PLIV_draw_roi_window_hooks(void);  // the record in force
using PLIV_DrawROIWindowHooksScope =
    ORNU_UpcallScope<PLIV_DrawROIWindowHooks, PLIV_draw_roi_window_hooks, PLIV_install_draw_roi_window_hooks>;
// True while the current ROI is the headless one's (none installed).
bool PLIV_draw_roi_window_headless(void);
// Removes the drawn ROI from PLIVg_DOv and frees it; when it was the
// draw-ROI window's current ROI the window moves to the first other ROI in
// label order (or to none).  True for null (nothing done); false after
// "Failed to remove DO from list." when the ROI was not in the vector (it
// is then not freed), and false after a failed viewer refresh (the ROI is
// freed all the same and the window updated).
bool PLIV_DeleteROI(PLIV_DrawnROI *ROI);

// True when the node-based object (segments, vectors of kinds 7-11, 26, 27
// or spheres of kinds 12, 13, 28) uses the nodes of this very surface: its
// Parent_idcode_str equals the surface's idcode_str.  False when either is
// missing or the object is of another kind.
bool PLIV_isNBDOrelated(const void *ado, const PLIV_SurfaceObject *SO);
// True when the NIDO's "bond" attribute begins with "s".
bool PLIV_isNIDO_SurfBased(const PLIV_NIDO *nido);
// True when the NIDO's "Parent_idcode_str" attribute equals the surface's
// idcode_str.
bool PLIV_isNIDOrelated(const PLIV_NIDO *nido, const PLIV_SurfaceObject *SO);
// -1 for a typical inner boundary (file name containing "smoothwm"), 1 for
// an outer one ("pial"), 0 otherwise; only FreeSurfer (1), Ply, 1D and STL
// surfaces are judged.
int PLIV_isTypicalSOforVolSurf(const PLIV_SurfaceObject *SO);
// True when the surface's State is one of the words of PLIV_DoNotSendStates
// (separated by blanks, commas or semicolons; any case).
bool PLIV_ExcludeFromSendToOrnu(const PLIV_SurfaceObject *SO);
