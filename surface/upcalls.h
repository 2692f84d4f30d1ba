// The routines through which the surface library calls back into the
// libraries above it (the viewer, its windows, controllers and dialogs),
// in a few records, one per concern (log and engine, loading, objects,
// formats, colour, geometry, statistics, links).  The queries of each kind
// of object (centre, range, information) sit in the kind's own record
// (surface/objects/object_kind_queries.h).  A higher library installs the
// members it answers once at start-up (PLIV_viewer_startup for the
// viewer); a member nobody installed is null and its caller does what a
// run without a viewer does, as the comment of each member says.  A few
// members start with a routine of this library (said so below); a higher
// library or a test may replace it.
//
//   PLIV_ColourUpcalls u = PLIV_colour_upcalls();
//   u.find_object = PLIV_find_any_object;
//   PLIV_install_colour_upcalls(u);
//
// Tests change members for one scope through PLIV_UpcallScope.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/formats/format_upcalls.h"
#include "surface/geometry/geometry_upcalls.h"
#include "surface/link/link_upcalls.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/log/log_upcalls.h"
#include "surface/mesh/lists.h"
#include "surface/objects/cifti_domain_objects.h"
#include "surface/objects/draw_masks.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/gl_state_tracking.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/object_kind_queries.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "surface/stats/stats_upcalls.h"

// Displayable objects (objects/).
typedef struct {
  // Point count of the graph dataset of a segment object's parent: >= 0
  // the count, -1 no dataset, -2 no point-index column.  Unset: -2.
  int (*segment_graph_points)(const char *Parent_idcode_str);
  // The i-th registered mask, in object-vector order, or null.  Unset:
  // there are no masks.
  PLIV_MaskDO *(*registered_mask)(int i);
  // Variant name of a graph-link object for the mesh-axis notice.  Unset:
  // none known.
  const char *(*axis_ado_variant)(const void *ado);
  // Quadrics of segment ends and spheres.  Unset: none is made, and the
  // objects are drawn without them.
  PLIV_QuadricHooks quadric;
  // GL capability queries and switches.  Unset: every capability reads as
  // disabled and switching does nothing.
  PLIV_GLStateHooks gl_state;
  // Draw-mask mode, crosshair and object of an entry of a viewer.  Unset:
  // mode 0 (all nodes), no crosshair, no objects.
  PLIV_DrawMaskHooks draw_masks;
  // Volume objects' auxiliary records and dataset elements.  Unset: no
  // auxiliary record; datasets cannot be added.
  PLIV_VolumeHooks volume;
  // CIFTI domains' auxiliary records and the object lookup.  Unset: no
  // auxiliary record; no sub-domain is found.
  PLIV_CIFTIHooks cifti;
  // Tract networks' auxiliary records and default planes.  Unset: none.
  PLIV_TractNetworkOps tract_network;
  // Builders of the mask drawing surfaces.  Start as PLIV_mask_box_builder
  // and PLIV_mask_ball_builder; unset: the mask gets no surface.
  PLIV_MaskSurfaceBuilders mask_surfaces;
  // Makers and releasers of a mask's controller and pick result.  Unset:
  // the parts are not made (or a present part is left).
  PLIV_MaskSauxParts mask_saux;
  // Attaches a surface's viewer record (its pick result) when the surface
  // is made; false on failure.  Unset: surfaces have none.
  bool (*add_surface_saux)(PLIV_SurfaceObject *SO);
  // The full information report of a surface, the surface-dataset list
  // (may be null) searched for its convexity; a new text.  Unset: a short
  // summary.
  char *(*surface_report)(const PLIV_SurfaceObject *SO, DList *DsetList);
  // Releasers of the viewer-side parts of a surface and its companions
  // (see surface_object.h).  Unset: that part is left as it is.
  PLIV_SO_releasers release;
} PLIV_ObjectUpcalls;

// The records in force, one accessor per concern.  A reference stays valid
// for the whole run; its members change when a record is installed.
const PLIV_ObjectUpcalls &PLIV_object_upcalls(void);

// Install a copy of a record as the record in force (every member, set or
// unset).  To change some members, copy the record in force, change the
// copy and install it.
void PLIV_install_object_upcalls(const PLIV_ObjectUpcalls &record);

// Restoring scopes, one per record, and one over every record of this
// library (the per-kind records included) for tests that change members of
// several: set(&PLIV_ColourUpcalls::colour_mix_mode, f),
// edit([](PLIV_ObjectUpcalls &u) { ... }),
// set(SP_type, &PLIV_ADO_KindQueries::center, g).
using PLIV_ObjectUpcallScope = ORNU_UpcallScope<PLIV_ObjectUpcalls, PLIV_object_upcalls, PLIV_install_object_upcalls>;

class PLIV_UpcallScope
    : public ORNU_UpcallScopes<PLIV_LogUpcallScope, PLIV_LoadingUpcallScope, PLIV_ObjectUpcallScope,
                               PLIV_FormatUpcallScope, PLIV_ColourUpcallScope, PLIV_GeometryUpcallScope,
                               PLIV_StatsUpcallScope, PLIV_LinkUpcallScope>,
      public PLIV_KindQueriesScope {
  using Records =
      ORNU_UpcallScopes<PLIV_LogUpcallScope, PLIV_LoadingUpcallScope, PLIV_ObjectUpcallScope, PLIV_FormatUpcallScope,
                        PLIV_ColourUpcallScope, PLIV_GeometryUpcallScope, PLIV_StatsUpcallScope, PLIV_LinkUpcallScope>;

 public:
  using PLIV_KindQueriesScope::set;
  using Records::edit;
  using Records::set;
};
