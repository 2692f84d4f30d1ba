// The routines through which the displayable objects call back into the
// viewer and its windows above them.  The record starts with a routine of
// this part in every member, doing what a run without a viewer does (the
// comment of each member says what); the viewer installs its own at
// start-up (a few modules install their releasers when they are linked),
// and installing a record with a member left null puts that member's
// default back, so a member is never null.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/log/lists.h"
#include "surface/objects/cifti_domain_objects.h"
#include "surface/objects/draw_masks.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/gl_state_tracking.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"

typedef struct {
  // Point count of the graph dataset of a segment object's parent: >= 0
  // the count, -1 no dataset, -2 no point-index column.  Default: -1 (no
  // dataset is found).
  int (*segment_graph_points)(const char *Parent_idcode_str);
  // The i-th registered mask, in object-vector order, or null.  Default:
  // there are no masks.
  PLIV_MaskDO *(*registered_mask)(int i);
  // Variant name of a graph-link object for the mesh-axis notice.
  // Default: none known (null).
  const char *(*axis_ado_variant)(const void *ado);
  // Quadrics of segment ends and spheres.  Default: none is made (null),
  // and the objects are drawn without them.
  PLIV_QuadricHooks quadric;
  // GL capability queries and switches.  Default: every capability reads
  // as disabled and switching does nothing.
  PLIV_GLStateHooks gl_state;
  // Draw-mask mode, crosshair and object of an entry of a viewer.
  // Default: mode 0 (all nodes), no crosshair, no objects.
  PLIV_DrawMaskHooks draw_masks;
  // Volume objects' auxiliary records and dataset elements.  Default: no
  // auxiliary record (which is not a failure); datasets cannot be added
  // (PLIV_AddDsetVolumeObjectWithoutConversion).
  PLIV_VolumeHooks volume;
  // CIFTI domains' auxiliary records and the object lookup.  Default: no
  // auxiliary record (not a failure); no sub-domain is found.
  PLIV_CIFTIHooks cifti;
  // Tract networks' auxiliary records and default planes.  Default: none
  // (not a failure).
  PLIV_TractNetworkOps tract_network;
  // Builders of the mask drawing surfaces.  Default: PLIV_mask_box_builder
  // and PLIV_mask_ball_builder.
  PLIV_MaskSurfaceBuilders mask_surfaces;
  // Makers and releasers of a mask's controller and pick result, and the
  // emptying of its display-update list.  Default: the parts are not made
  // (null), a present part is left, and the list is left as it is.
  PLIV_MaskSauxParts mask_saux;
  // The nodes of a drawn ROI over all its data (a new array the caller
  // frees; *N their count, -1 when memory runs out), made unique when
  // asked (PLIV_NodesInROI).  Default: the same nodes, computed here for
  // runs without the viewer.
  int *(*nodes_in_roi)(const PLIV_DrawnROI *roi, int *N, bool unique);
  // The working directory kept in the common-fields record, for messages
  // about files that cannot be opened.  Default: the process's working
  // directory (a run without the record), valid until the next call.
  const char *(*working_directory)(void);
  // Attaches a surface's viewer record (its pick result) when the surface
  // is made; false on failure.  Default: surfaces have none (true).
  bool (*add_surface_saux)(PLIV_SurfaceObject *SO);
  // The full information report of a surface, the surface-dataset list
  // (may be null) searched for its convexity; a new text.  Default: a
  // short summary (PLIV_SurfaceObject_Summary).
  char *(*surface_report)(const PLIV_SurfaceObject *SO, DList *DsetList);
  // Releasers of the viewer-side parts of a surface and its companions
  // (see surface_object.h).  Default: that part is left as it is; the
  // markup form is released by PLIV_FreeOrnuSurfaceForm.
  PLIV_SO_releasers release;
} PLIV_ObjectUpcalls;

// The record in force; a reference stays valid for the whole run, its
// members change when a record is installed.
const PLIV_ObjectUpcalls &PLIV_object_upcalls(void);
// The record of a run without a viewer.
const PLIV_ObjectUpcalls &PLIV_default_object_upcalls(void);
// Installs a copy of record, with the default in each null member.
void PLIV_install_object_upcalls(const PLIV_ObjectUpcalls &record);

using PLIV_ObjectUpcallScope = ORNU_UpcallScope<PLIV_ObjectUpcalls, PLIV_object_upcalls, PLIV_install_object_upcalls>;
