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
#include "surface/colour/colour_map_record.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/overlay_record.h"
#include "surface/colour/selection_callbacks.h"
#include "surface/colour/threshold_outline.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/formats/drawn_roi_files.h"
#include "surface/geometry/surface_plane_intersection.h"
#include "surface/geometry/tract_mask_selection.h"
#include "surface/link/link_incoming.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/log/lists.h"
#include "surface/log/message_log.h"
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
#include "surface/stats/group_correlation_link.h"

// Message log and command engine (log/).
typedef struct {
  // Runs the command list *list in the viewer command engine and consumes
  // it.  Unset: PLIV_run_engine_without_viewer releases the list unshown.
  bool (*engine)(DList **list);
  // Shows a pop-up of a log entry (MLA_PopUp while PLIV_SHOWPOPUPS is
  // yes).  Unset: no pop-up; the entry is still logged.
  void (*popup_message)(PLIV_MessageData *entry);
} PLIV_LogUpcalls;

// Loading surfaces (loading/).
typedef struct {
  // An empty draw-mask record for a surface (owner id as given).  Unset:
  // surfaces get no draw-mask record of their own.
  PLIV_DrawMasks *(*new_draw_masks)(const char *owner_id);
  // Makers of the node and face-set selection markers.  Unset: the
  // surface gets no markers, which is not a failure.
  PLIV_SphereMarker *(*alloc_node_marker)(void);
  PLIV_FaceSetMarker *(*alloc_faceset_marker)(void);
  // Switches the best-suited viewer's show-selected-node and face-set
  // settings on for SO; false without a viewer.  Unset: no viewer.
  bool (*show_selection_for_small_surface)(PLIV_SurfaceObject *SO);
  // Full preparation and registration in dov of a surface that is its own
  // domain parent.  Unset: the edge list and member face sets are computed
  // and the surface is registered as it is.
  bool (*prep_add_mappable_SO)(PLIV_SurfaceObject *SO, PLIV_DO *dov, int *N_dov, int debug, DList *DsetList);
  // Loads a label dataset file onto SO as a colour plane.  Starts as
  // PLIV_LoadLabelDsetOntoSO; unset: no label dataset can be loaded, which
  // fails the call.
  bool (*load_label_dset)(const char *file, PLIV_SurfaceObject *SO);
  // Loads a node-marker file onto SO.  Unset: markers cannot be loaded
  // (the call goes on after a message).
  bool (*load_node_marker)(PLIV_SurfaceObject *SO, const char *file);
  // Gives a mappable surface its mesh axis and, with parent (or null), its
  // surface controller.  Unset: nothing is given.
  bool (*mappable_extras)(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *parent);
  // Loads a further displayable object of kind code kind from file into
  // dov.  Starts as PLIV_LoadSpecExtraObject (volumes, graph datasets,
  // tracts, masks; the viewer adds CIFTI objects); unset: such objects are
  // reported and skipped.
  void (*load_extra_do)(int kind, const char *file, PLIV_DO *dov, int *N_dov);
  // Loads a surface dataset file onto SO as a colour plane.  Starts as
  // PLIV_LoadDsetOntoSO; unset: such datasets are announced, not loaded.
  bool (*load_dset_onto_SO)(const char *file, PLIV_SurfaceObject *SO);
  // The registry of the common displayable-object vector (common vector,
  // add, find surface).  Unset members: no vector, loaded surfaces stay
  // with their caller.
  PLIV_ObjectRegistry registry;
  // The viewer's loaders of the tract and mask files a surface list names
  // (into the common vector, registered with the viewers in use); true when
  // the object was added.  Unset: the surface-list loader reads the object
  // itself and hands it to the registry.
  bool (*load_tract_file)(const char *fname);
  bool (*load_mask_file)(const char *fname);
} PLIV_LoadingUpcalls;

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

// Surface formats (formats/).
typedef struct {
  // The viewer's colour list of a surface (4 floats per node), or null.
  // Unset: no colour list.
  const float *(*viewer_colour_list)(void *sv, const char *idcode);
  // Asks a yes/no question; 1 yes, 0 no.  Unset: the default answer.
  int (*ask_yes_no)(const char *question, int default_yes);
  // Pauses for the user with text in a dialog over the first viewer's
  // window until it is dismissed; false when no viewer window is shown.
  // Unset: false (the caller pauses in text form).
  bool (*pause_for_user)(const char *text);
  // Colour of entry index of the good label map for map_name; false when
  // none.  Starts as the first three components of PLIV_a_good_col; unset:
  // runs take the colour of the run before (red first).
  bool (*roi_good_colour)(const char *map_name, int index, float rgb[3]);
  // Registry and questions of drawn-ROI files (see drawn_roi_files.h).
  // Unset: nothing is registered, every question answers no.
  PLIV_DrawnROIDisplayServices drawn_roi_display;
  // Sets the clipping-plane verbosity flag of the common fields (the
  // option -clippingPlaneVerbose).  Unset: nothing happens.
  void (*set_clip_plane_verbose)(void);
} PLIV_FormatUpcalls;

// Colour planes (colour/).
typedef struct {
  // Appends a plane to a non-surface object; true when attached.  Unset:
  // such objects take no planes.
  bool (*append_object_overlay)(void *ado, PLIV_OVERLAYS *Sover);
  // Hands a new surface plane to the related surfaces of dov.  Unset: the
  // plane stays with its surface.
  void (*share_surface_overlay)(void *SO, PLIV_OVERLAYS *Sover, void *dov, int N_dov);
  // Visits every colour plane of every displayable object.  Unset: no
  // plane is visited.
  void (*overlay_visit)(void (*visit)(PLIV_OVERLAYS *, void *), void *data);
  // Mixing mode of the common fields (0 "ORIG", 1 "MOD1").  Unset: 0.
  int (*colour_mix_mode)(void);
  // Finds a colour map by name.  Starts as
  // PLIV_find_colour_map_in_database; unset: no map is found.
  const PLIV_COLOR_MAP *(*find_colour_map)(const char *name);
  // The displayable object of an identifier code and its kind.  Unset:
  // planes have no known owner.
  void *(*find_object)(const char *idcode, int *kind);
  // Plane array and count of a non-surface object.  Unset: such objects
  // have no planes.
  PLIV_OVERLAYS **(*object_overlays)(void *ado, int *N_Overlays);
  // The i-th registered surface, null past the end.  Unset: none.
  PLIV_SurfaceObject *(*registered_surface)(int i);
  // Applies (1) or undoes (0) the named coordinate chain of SO.  Unset:
  // the chain is not applied (false).
  bool (*apply_visx)(PLIV_SurfaceObject *SO, const char *chain, int direction, int recompute_normals);
  // Asks the viewers to recompute their view after SO's geometry changed.
  // Unset: no viewer to tell.
  void (*new_geometry)(PLIV_SurfaceObject *SO);
  // Drawn ROIs of the rows of a plane (see plane_contours.h).  Starts as
  // PLIV_ColumnsToContourROIs; unset: planes get no contours.
  PLIV_DrawnROI **(*columns_to_drawn_rois)(int n, const int *nodes, const int *values, PLIV_COLOR_MAP *cm, int direct,
                                           const char *label, const char *parent_id, int *N_out);
  // Threshold outlines in a viewer (see threshold_outline.h).  Unset: no
  // outline is drawn, thickness 1.
  PLIV_OutlineViewerHooks outline;
  // The controller side of loading a dataset onto a surface (see
  // dataset_loading.h).  Unset: a load only lists the dataset and makes
  // its plane.
  PLIV_DsetLoadViewerHooks dset_load;
  // Selection callbacks of objects (see selection_callbacks.h).  Unset:
  // nothing happens on a selection.
  PLIV_SelectionCallbackHooks selection_callbacks;
} PLIV_ColourUpcalls;

// Geometry (geometry/).
typedef struct {
  // Masks of the tract-selection expression (see tract_mask_selection.h).
  // Unset: no masks, every tract shown.
  PLIV_TractMaskHooks tract_masks;
  // Registration and redisplay of plane-intersection objects.  Unset:
  // they are not registered.
  PLIV_SPIViewerHooks plane_intersection;
} PLIV_GeometryUpcalls;

// Statistics (stats/).
typedef struct {
  // Shows a new preprocessed dataset copy on its domain surface; false
  // stops PLIV_GetDotPreprocessedDset.  Unset: the copy is not shown.
  bool (*show_dot_preprocessed)(PLIV_DSET *prep);
  // Surfaces, datasets and display of the group correlation link (see
  // group_correlation_link.h).  Unset: the link finds no surfaces.
  PLIV_GAVCOR_HOOKS group_correlation;
} PLIV_StatsUpcalls;

// Links to other programs (link/).
typedef struct {
  // Hands the work-procedure callback to the toolkit's event loop.  Unset:
  // no toolkit, nothing installed.
  void (*workproc_install)(bool (*callback)(void *client_data));
  // The element processor of this program, for sends without link
  // settings.  Starts as PLIV_process_ZARL_locally; unset: such sends do
  // nothing.
  bool (*local_zarl)(void *nini);
  // Handlers of incoming elements that change objects or viewers.  Unset:
  // such elements are refused with a message.
  PLIV_ZarlViewerHandlers zarl_handlers;
} PLIV_LinkUpcalls;

// The records in force, one accessor per concern.  A reference stays valid
// for the whole run; its members change when a record is installed.
const PLIV_LogUpcalls &PLIV_log_upcalls(void);
const PLIV_LoadingUpcalls &PLIV_loading_upcalls(void);
const PLIV_ObjectUpcalls &PLIV_object_upcalls(void);
const PLIV_FormatUpcalls &PLIV_format_upcalls(void);
const PLIV_ColourUpcalls &PLIV_colour_upcalls(void);
const PLIV_GeometryUpcalls &PLIV_geometry_upcalls(void);
const PLIV_StatsUpcalls &PLIV_stats_upcalls(void);
const PLIV_LinkUpcalls &PLIV_link_upcalls(void);

// Install a copy of a record as the record in force (every member, set or
// unset).  To change some members, copy the record in force, change the
// copy and install it.
void PLIV_install_log_upcalls(const PLIV_LogUpcalls &record);
void PLIV_install_loading_upcalls(const PLIV_LoadingUpcalls &record);
void PLIV_install_object_upcalls(const PLIV_ObjectUpcalls &record);
void PLIV_install_format_upcalls(const PLIV_FormatUpcalls &record);
void PLIV_install_colour_upcalls(const PLIV_ColourUpcalls &record);
void PLIV_install_geometry_upcalls(const PLIV_GeometryUpcalls &record);
void PLIV_install_stats_upcalls(const PLIV_StatsUpcalls &record);
void PLIV_install_link_upcalls(const PLIV_LinkUpcalls &record);

// Restoring scopes, one per record, and one over every record of this
// library (the per-kind records included) for tests that change members of
// several: set(&PLIV_ColourUpcalls::colour_mix_mode, f),
// edit([](PLIV_ObjectUpcalls &u) { ... }),
// set(SP_type, &PLIV_ADO_KindQueries::center, g).
using PLIV_LogUpcallScope = ORNU_UpcallScope<PLIV_LogUpcalls, PLIV_log_upcalls, PLIV_install_log_upcalls>;
using PLIV_LoadingUpcallScope =
    ORNU_UpcallScope<PLIV_LoadingUpcalls, PLIV_loading_upcalls, PLIV_install_loading_upcalls>;
using PLIV_ObjectUpcallScope = ORNU_UpcallScope<PLIV_ObjectUpcalls, PLIV_object_upcalls, PLIV_install_object_upcalls>;
using PLIV_FormatUpcallScope = ORNU_UpcallScope<PLIV_FormatUpcalls, PLIV_format_upcalls, PLIV_install_format_upcalls>;
using PLIV_ColourUpcallScope = ORNU_UpcallScope<PLIV_ColourUpcalls, PLIV_colour_upcalls, PLIV_install_colour_upcalls>;
using PLIV_GeometryUpcallScope =
    ORNU_UpcallScope<PLIV_GeometryUpcalls, PLIV_geometry_upcalls, PLIV_install_geometry_upcalls>;
using PLIV_StatsUpcallScope = ORNU_UpcallScope<PLIV_StatsUpcalls, PLIV_stats_upcalls, PLIV_install_stats_upcalls>;
using PLIV_LinkUpcallScope = ORNU_UpcallScope<PLIV_LinkUpcalls, PLIV_link_upcalls, PLIV_install_link_upcalls>;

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
