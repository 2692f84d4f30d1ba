/*
 * Connects the viewer layer to the libraries below it, and makes and tears down its global state,
 * PLIVg_CF and PLIVg_DOv. The lower layers call upward through records of function pointers; the
 * small functions at the top adapt viewer routines to the signatures of those pointers.
 * PLIV_viewer_startup installs the hooks first and creates the globals afterwards, so the adapters
 * that read PLIVg_CF or PLIVg_DOv test them for null. PLIV_viewer_shutdown goes the other way: it
 * detaches the surface loaders, then frees the objects, then the common fields.
 */
#include "viewer/viewer_startup.h"

#include "runtime/pliv_basics.h"
#include "runtime/upcalls.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/coordinate_bias.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_mixing.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/formats/format_upcalls.h"
#include "surface/geometry/geometry_upcalls.h"
#include "surface/geometry/tract_mask_selection.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/loading/surface_saving.h"
#include "surface/log/engine_hook.h"
#include "surface/log/log_upcalls.h"
#include "surface/log/message_log.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/mask_object_parameters.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/object_kind_installers.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/plane_objects.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/colour/surface_colour_mixing.h"
#include "viewer/colour_bar/controller_command.h"
#include "viewer/colour_bar/display_setting_commands.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/dataset_load_hooks.h"
#include "viewer/engine/engine.h"
#include "surface/link/link_streams.h"
#include "viewer/graphs/graph_segments.h"
#include "viewer/graphs/roi_nodes.h"
#include "viewer/input/line_surface_intersection.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/link/link_session_handlers.h"
#include "viewer/masks/mask_list.h"
#include "viewer/objects/cifti_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/mask_expressions.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/object_states.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/display_coordinates.h"
#include "viewer/records/draw_patches.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/surface_report.h"
#include "viewer/records/update_lists.h"
#include "viewer/rois/drawn_roi_opening.h"
#include "viewer/session/object_loading.h"
#include "viewer/session/view_commands.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/view/object_view_centres.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/view_states.h"
#include "viewer/wiring/dot_preprocessed_display.h"
#include "viewer/wiring/driver_engine_command.h"
#include "viewer/wiring/graph_dataset_loading.h"
#include "viewer/wiring/graph_link_queries.h"
#include "viewer/wiring/link_window_wiring.h"
#include "viewer/wiring/mask_controller_settings.h"
#include "viewer/wiring/object_plane_hooks.h"
#include "viewer/wiring/object_registry_hooks.h"
#include "viewer/wiring/object_vector_services.h"
#include "viewer/wiring/outline_hooks.h"
#include "viewer/wiring/prying_normals.h"
#include "viewer/wiring/roi_plane_hooks.h"
#include "viewer/wiring/selection_callback_hooks.h"
#include "viewer/wiring/tract_default_planes.h"
#include "viewer/wiring/typed_jump_wiring.h"
#include "viewer/wiring/viewer_window_hooks.h"
#include "surface/objects/surface_preparation_hooks.h"
#include "surface/objects/object_registry.h"

namespace {

// A notification that arrives before the common fields exist is dropped, not remembered. Any
// nonzero value is stored as 1.
void set_io_notify(int on) {
  if (PLIVg_CF != nullptr) PLIVg_CF->InOut_Notify = on ? 1 : 0;
}

void set_clip_plane_verbose(void) {
  if (PLIVg_CF != nullptr) PLIVg_CF->ClipPlaneVerbose = 1;
}

void free_object_vector(PLIV_DO *dov, int count) { PLIV_Free_Displayable_Object_Vect(dov, count); }

// The registry through which the surface loaders register what they load
// in PLIVg_DOv.  No vector yet: no count, and loaded surfaces stay with
// their caller.
PLIV_DO *common_vector(int **N_dov) {
  *N_dov = PLIVg_DOv != nullptr ? &PLIVg_N_DOv : nullptr;
  // The count is handed out as a pointer to PLIVg_N_DOv itself, so an object appended through it
  // is at once visible to other users of the vector. Callers must accept a null vector together
  // with a null count pointer.
  return PLIVg_DOv;
}

// The working directory kept in the common fields; without them, the
// process's own.
const char *common_working_directory(void) {
  if (PLIVg_CF != nullptr && PLIVg_CF->cwd != nullptr) return PLIVg_CF->cwd;
  // The default record is asked here, not the one in force: the record in force holds this very
  // function as working_directory, and calling it would recurse without end.
  return PLIV_default_object_upcalls().working_directory();
}

// The registry passes the vector, its count and then the identifier, while PLIV_findSOp_inDOv
// takes the identifier first.
PLIV_SurfaceObject *find_surface(PLIV_DO *dov, int N_dov, const char *idcode) {
  return static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(idcode, dov, N_dov));
}

// The tract masking code asks for no letter strings.
bool tract_mask_eval(int N_vals, int N_vars, unsigned char **vecs, const char *expr, unsigned char *res,
                     unsigned char *varcol, unsigned char *rescol) {
  return PLIV_bool_mask_eval(N_vals, N_vars, vecs, expr, res, varcol, rescol, nullptr);
}

// The releaser table wants a bool result; this adapter answers true whatever happens in the free
// routine.
bool free_graph_link(void *OP) {
  PLIV_free_GLDO(static_cast<PLIV_GraphLinkDO *>(OP));
  return true;
}

void free_draw_masks(PLIV_DrawMasks *DW) { (void)PLIV_FreeDrawMasks(DW); }
// The info entry of the kind table passes an object and a number. The number is ignored, and the
// dataset list that the report takes comes from the common fields, or is null while they do not
// exist.
char *surface_report(const void *ado, int) {
  return PLIV_SurfaceObject_Report(static_cast<const PLIV_SurfaceObject *>(ado),
                                   PLIVg_CF ? PLIVg_CF->DsetList : nullptr);
}
// This and free_pick_result are a pair that hides PLIV_PICK_RESULT behind void pointers, so the
// mask code below can hold such a record without knowing its type. Change both together.
void *new_pick_result() { return PLIV_New_Pick_Result(nullptr); }
void free_pick_result(void *PR) { PLIV_free_PickResult(static_cast<PLIV_PICK_RESULT *>(PR)); }

}  // namespace

// Each block copies the record in force, sets its own members and installs the whole record again.
// Members set by other modules therefore survive, and a second call stores the same pointers. A
// block that began with an empty record would wipe what others had installed.
void PLIV_viewer_install_headless_hooks(void) {
  {
    PLIV_LogUpcalls u = PLIV_log_upcalls();
    u.engine = PLIV_Engine;
    PLIV_install_log_upcalls(u);
  }
  {
    PLIV_GeometryUpcalls u = PLIV_geometry_upcalls();
    u.tract_masks.bool_mask_eval = tract_mask_eval;
    PLIV_install_geometry_upcalls(u);
  }
  {
    PLIV_ColourUpcalls u = PLIV_colour_upcalls();
    u.apply_visx = PLIV_ApplyVisXform;
    PLIV_install_colour_upcalls(u);
  }
  {
    PLIV_FormatUpcalls u = PLIV_format_upcalls();
    u.set_clip_plane_verbose = set_clip_plane_verbose;
    PLIV_install_format_upcalls(u);
  }
  {
    PLIV_SurfacePreparationHooks h = PLIV_surface_preparation_hooks();
    // Draw masks made through this hook are given back through release.draw_masks, set below; the
    // two must stay matched, since one allocates what the other frees.
    h.new_draw_masks = PLIV_NewDrawMasks;
    PLIV_install_surface_preparation_hooks(h);
  }
  {
    PLIV_ObjectUpcalls u = PLIV_object_upcalls();
    u.release.draw_masks = free_draw_masks;
    u.release.viewer_records = PLIV_ReleaseLineIntersectRecord;
    u.tract_network.add_saux = PLIV_AddTractSaux;
    u.volume.add_saux = PLIV_AddVolSaux;
    u.mask_saux.new_pick_result = new_pick_result;
    u.mask_saux.free_pick_result = free_pick_result;
    u.mask_saux.empty_update_list = PLIV_DrawDO_UL_EmptyList;
    u.add_surface_saux = PLIV_AddSurfSaux;
    // This hook takes PLIV_SurfaceObject_Report directly, so its caller supplies the dataset list.
    // The kind table below uses the surface_report adapter, which finds the list itself.
    u.surface_report = PLIV_SurfaceObject_Report;
    u.segment_graph_points = PLIV_GSeg_GraphPoints;
    u.working_directory = common_working_directory;
    u.nodes_in_roi = PLIV_NodesInROI;
    PLIV_install_object_upcalls(u);
  }
  {
    PLIV_KindQueryTable t = PLIV_kind_query_table();
    // Just the info entry for surfaces changes; the other queries for that kind and the entries of
    // other kinds stay as they were.
    t.kind[SO_type].info = surface_report;
    PLIV_install_kind_query_table(t);
  }
  // On a first start these installers run before PLIVg_CF and PLIVg_DOv are created. An installer
  // added here cannot count on either; the routine it installs has to look them up when it is
  // called.
  PLIV_install_object_vector_services();
  PLIV_install_drawn_roi_open_hooks();
  PLIV_install_mask_services();
  PLIV_install_object_state_hooks();
  PLIV_install_dataset_load_hooks();
  PLIV_install_selection_callback_hooks();
  PLIV_install_graph_link_queries();
  PLIV_install_view_centres();
  PLIV_install_graph_dataset_loading();
  PLIV_install_mask_controller_settings();
  PLIV_install_object_registry_hooks();
  PLIV_install_outline_hooks();
  PLIV_install_viewer_window_services();
  PLIV_install_link_window_wiring();
  PLIV_install_typed_jump_wiring();
  PLIV_install_roi_plane_hooks();
  PLIV_install_tract_default_planes();
  PLIV_install_object_plane_hooks();
  PLIV_install_prying_normals();
  PLIV_install_dot_preprocessing();
  PLIV_install_driver_engine_command();
  PLIV_install_object_variant_hooks({PLIV_GLDO_variant});
  // The lambda only restores the type: the dataset side hands over the graph link as a const void
  // pointer.
  PLIV_install_graph_link_dataset_hooks(
      {[](const void *g) -> void * { return PLIV_find_GLDO_Dset(static_cast<const PLIV_GraphLinkDO *>(g)); }});
  {
    // The segment, sphere, point and plane objects the object loader makes
    // (graph links, masks and the eye axis: PLIV_viewer_install_hooks).
    PLIV_DO_Releasers r = PLIV_DO_releasers();
    // These eight kinds share one releaser because their objects are all PLIV_SegmentDO records. A
    // new kind belongs in this list only if it uses the same record, as the cast is not checked.
    for (int t : {LS_type, NBLS_type, OLS_type, NBOLS_type, NBV_type, ONBV_type, DIR_type, ONDIR_type})
      r.by_kind[t] = [](void *op) {
        PLIV_free_SegmentDO(static_cast<PLIV_SegmentDO *>(op));
        return true;
      };
    // Spheres and points are likewise one record type, PLIV_SphereDO, and so share a releaser.
    for (int t : {SP_type, NBSP_type, PNT_type})
      r.by_kind[t] = [](void *op) {
        PLIV_free_SphereDO(static_cast<PLIV_SphereDO *>(op));
        return true;
      };
    r.by_kind[PL_type] = [](void *op) {
      PLIV_free_PlaneDO(static_cast<PLIV_PlaneDO *>(op));
      return true;
    };
    PLIV_install_DO_releasers(r);
  }
  PLIV_ViewerParts parts = PLIV_viewer_parts();
  parts.free_pick_result = PLIV_free_PickResult;
  // The hook's second argument has no counterpart in PLIV_ViewStateInfo and is dropped. The text
  // is newly allocated, and whoever calls the hook must free it.
  parts.view_state_info = [](const PLIV_ViewState *vs, int) { return PLIV_ViewStateInfo(vs); };
  PLIV_install_viewer_parts(parts);
}

void PLIV_viewer_install_hooks(void) {
  // The same copy, change and install pattern as in PLIV_viewer_install_headless_hooks; here it
  // keeps the other runtime upcalls while io_notify is replaced.
  ORNU_Upcalls r = ORNU_upcalls();
  r.io_notify = set_io_notify;
  ORNU_install_upcalls(r);
  // The records of the kinds the surface library owns (the program start-up
  // installs them as well; a viewer started without it needs them too),
  // before the viewer adds its reports to them; the surface saving of the
  // geometry utilities' diagnostic surfaces likewise.
  PLIV_install_object_kind_queries();
  PLIV_install_surface_saving_upcall();

  {
    PLIV_ObjectUpcalls u = PLIV_object_upcalls();
    // Objects that carry a vector of their own release it through this hook, with the same routine
    // that PLIV_viewer_shutdown uses on PLIVg_DOv.
    u.release.object_vector = free_object_vector;
    u.registered_mask = PLIV_RegisteredMask;
    PLIV_install_object_upcalls(u);
  }
  {
    PLIV_LoadingUpcalls u = PLIV_loading_upcalls();
    // Both file loaders ignore the vector and count they are offered and simply return the loaded
    // object, so registering it is left to the caller.
    u.load_tract_file = [](const char *fname, PLIV_DO *, int *) { return PLIV_LoadSegDO(fname, nullptr); };
    u.load_mask_file = [](const char *fname, PLIV_DO *, int *) { return PLIV_LoadMaskDO(fname, nullptr); };
    PLIV_install_loading_upcalls(u);
    // The three entries work as a set: where the vector is, how to add to it, and how to find a
    // surface in it. Shutdown clears them together.
    PLIV_install_object_registry({common_vector, PLIV_AddDO, find_surface});
  }
  {
    PLIV_ColourUpcalls u = PLIV_colour_upcalls();
    u.find_object = PLIV_find_any_object;
    u.colour_mix_mode = PLIV_ColMixMode_Current;
    PLIV_install_colour_upcalls(u);
  }
  {
    PLIV_KindQueryTable t = PLIV_kind_query_table();
    t.kind[VO_type].info = PLIV_VolumeObjectInfo;
    t.kind[TRACT_type].info = PLIV_TractDOInfo;
    t.kind[MASK_type].info = PLIV_MaskDOInfo;
    PLIV_install_kind_query_table(t);
  }

  // the members answered by the modules of their objects
  PLIV_viewer_install_headless_hooks();

  PLIV_install_overlay_releaser();
  PLIV_install_mappable_surface_hooks();
  PLIV_install_cifti_object_hooks();
  PLIV_install_volume_object_releaser();
  {
    // The table is read again after the headless hooks have run, so the releasers for segments,
    // spheres and planes are kept and these three kinds are added to them.
    PLIV_DO_Releasers r = PLIV_DO_releasers();
    r.by_kind[MASK_type] = PLIV_free_MaskDO_object;
    r.by_kind[GRAPH_LINK_type] = free_graph_link;
    // The eye axis that the first viewer window makes.
    r.by_kind[AO_type] = [](void *op) {
      PLIV_Free_Axis(static_cast<PLIV_Axis *>(op));
      return true;
    };
    PLIV_install_DO_releasers(r);
  }
  PLIV_install_link_services();
  // The engine commands that the colour bar and the clip planes answer.
  PLIV_install_controller_command();
  PLIV_install_display_setting_commands();
  PLIV_install_clip_plane_command();
}

// Calling this again is harmless to existing data: the hooks are stored anew, while common fields
// and an object vector that already exist are kept with their contents.
bool PLIV_viewer_startup(void) {
  PLIV_viewer_install_hooks();
  if (PLIVg_CF == nullptr) PLIVg_CF = PLIV_Create_CommonFields();
  // The hooks are already installed at this point and stay so on failure; the object vector has
  // not been touched.
  if (PLIVg_CF == nullptr) return false;
  // These calls make the surface layer use the log and dataset list held by PLIVg_CF, so both must
  // be taken back before the common fields are freed.
  PLIV_set_message_log(PLIVg_CF->MessageList);
  PLIV_SetCommonDsetList(PLIVg_CF->DsetList);
  PLIV_SetCommonDsetReplacement(PLIVg_CF->AllowDsetReplacement);
  // The links named on the loopback address, so that the listening key
  // opens its ports (a link already named by the program keeps its name).
  PLIV_LinkFields *lf = PLIV_link_fields();
  for (int k = 0; k < PLIV_N_LINKS; ++k)
    if (lf->ZarlStream[k][0] == '\0') PLIV_Assign_HostName(lf, nullptr, k);
  if (PLIVg_DOv == nullptr) {
    PLIVg_DOv = PLIV_Alloc_DisplayObject_Struct(PLIV_MAX_DISPLAYABLE_OBJECTS);
    // The count is reset only together with a new vector; resetting it for an existing one would
    // lose sight of the objects in it.
    PLIVg_N_DOv = 0;
  }
  return true;
}

void PLIV_viewer_shutdown(void) {
  PLIV_ReleaseLineIntersectRecords();
  {
    // Only these three members are cleared. The tract and mask file loaders set by
    // PLIV_viewer_install_hooks remain in the record.
    PLIV_LoadingUpcalls u = PLIV_loading_upcalls();
    u.prep_add_mappable_SO = nullptr;
    u.load_node_marker = nullptr;
    u.mappable_extras = nullptr;
    PLIV_install_loading_upcalls(u);
    // With the registry gone, a surface loader can no longer reach PLIVg_DOv while it is being
    // freed.
    PLIV_install_object_registry({nullptr, nullptr, nullptr});
  }
  {
    PLIV_ObjectUpcalls u = PLIV_object_upcalls();
    u.registered_mask = nullptr;
    PLIV_install_object_upcalls(u);
  }
  // The objects go while PLIVg_CF still exists, because release routines may read the common
  // fields. Both globals are then reset, which lets a later PLIV_viewer_startup build them afresh.
  PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);
  PLIVg_DOv = nullptr;
  PLIVg_N_DOv = 0;
  PLIV_Free_CommonFields(PLIVg_CF);  // also takes its log and dataset list back from the surface layer
  PLIVg_CF = nullptr;
}
