// The routines through which the colour planes call back into the viewer,
// its controllers and windows above them.  The record starts with a
// routine of this part in every member, doing what a run without a viewer
// does (the comment of each member says what); the viewer installs its own
// at start-up, and installing a record with a member left null puts that
// member's default back, so a member is never null.
//
//   PLIV_ColourUpcalls u = PLIV_colour_upcalls();
//   u.find_object = PLIV_find_any_object;
//   PLIV_install_colour_upcalls(u);
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/colour/colour_map_record.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/overlay_record.h"
#include "surface/colour/selection_callbacks.h"
#include "surface/colour/threshold_outline.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_object.h"

typedef struct {
  // Appends a plane to a non-surface object; true when attached.
  // Default: such objects take no planes (false).
  bool (*append_object_overlay)(void *ado, PLIV_OVERLAYS *Sover);
  // Hands a new surface plane to the related surfaces of dov.  Default:
  // the plane stays with its surface.
  void (*share_surface_overlay)(void *SO, PLIV_OVERLAYS *Sover, void *dov, int N_dov);
  // Visits every colour plane of every displayable object.  Default: no
  // plane is visited.
  void (*overlay_visit)(void (*visit)(PLIV_OVERLAYS *, void *), void *data);
  // Mixing mode of the common fields (0 "ORIG", 1 "MOD1").  Default: 0.
  int (*colour_mix_mode)(void);
  // Finds a colour map by name.  Default: PLIV_find_colour_map_in_database.
  const PLIV_COLOR_MAP *(*find_colour_map)(const char *name);
  // The displayable object of an identifier code and its kind.  Default:
  // planes have no known owner (null).
  void *(*find_object)(const char *idcode, int *kind);
  // Plane array and count of a non-surface object.  Default: such objects
  // have no planes (null, count 0).
  PLIV_OVERLAYS **(*object_overlays)(void *ado, int *N_Overlays);
  // The i-th registered surface, null past the end.  Default: none.
  PLIV_SurfaceObject *(*registered_surface)(int i);
  // Applies (1) or undoes (0) the named coordinate chain of SO.  Default:
  // the chain is not applied (false).
  bool (*apply_visx)(PLIV_SurfaceObject *SO, const char *chain, int direction, int recompute_normals);
  // Asks the viewers to recompute their view after SO's geometry changed.
  // Default: no viewer to tell.
  void (*new_geometry)(PLIV_SurfaceObject *SO);
  // Drawn ROIs of the rows of a plane (see plane_contours.h).  Default:
  // PLIV_ColumnsToContourROIs.
  PLIV_DrawnROI **(*columns_to_drawn_rois)(int n, const int *nodes, const int *values, PLIV_COLOR_MAP *cm, int direct,
                                           const char *label, const char *parent_id, int *N_out);
  // Font code of the dataset display controls for a font name
  // (PLIV_FontStr2FontMenuItem).  Default: no controls, Font 9 (2).
  int (*font_menu_item)(const char *name);
  // Connection display code for a name (PLIV_ThroughStr2ThroughMenuItem).
  // Default: no controls, Edge (1).
  int (*through_menu_item)(const char *name);
  // The largest datum index of an object at a datum level
  // (PLIV_ADO_Max_Datum_Index_Lev).  Default: for a tract object, one less
  // than its network's point count; -1 otherwise.
  int (*max_datum_index_lev)(void *ado, int lev);
  // The label of a displayable object for messages (PLIV_ADO_sLabel).
  // Default: a surface's label, else the name of the object's kind.
  const char *(*object_label)(const void *ado);
  // Threshold outlines in a viewer (see threshold_outline.h).  Default: no
  // outline is drawn, thickness 1, no selection segment.
  PLIV_OutlineViewerHooks outline;
  // The controller side of loading a dataset onto a surface (see
  // dataset_loading.h).  Default: no controller (no current plane, opening
  // one succeeds without doing anything), nothing to redisplay, no other
  // hemisphere, and a graph dataset stays listed without a plane
  // (PLIV_LoadGraphDsetWithoutViewer).
  PLIV_DsetLoadViewerHooks dset_load;
  // Selection callbacks of objects (see selection_callbacks.h).  Default:
  // no object has a controller and there are no callbacks, so nothing
  // happens on a selection.
  PLIV_SelectionCallbackHooks selection_callbacks;
} PLIV_ColourUpcalls;

// The record in force; a reference stays valid for the whole run, its
// members change when a record is installed.
const PLIV_ColourUpcalls &PLIV_colour_upcalls(void);
// The record of a run without a viewer.
const PLIV_ColourUpcalls &PLIV_default_colour_upcalls(void);
// Installs a copy of record, with the default in each null member.
void PLIV_install_colour_upcalls(const PLIV_ColourUpcalls &record);

using PLIV_ColourUpcallScope = ORNU_UpcallScope<PLIV_ColourUpcalls, PLIV_colour_upcalls, PLIV_install_colour_upcalls>;
