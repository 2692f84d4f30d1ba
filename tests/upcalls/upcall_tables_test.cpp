// Every member of every layer's upcall table, with who installs it, and a
// check that a program's start-up installs exactly the members said to be
// installed.  A member added to a table without an entry here, or listed
// twice, fails the count check.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "analysis/program_startup.h"
#include "dataset/upcalls.h"
#include "image/upcalls.h"
#include "runtime/upcalls.h"
#include "surface/link/volume_parent.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/markup_objects.h"
#include "surface/upcalls.h"
#include "viewer/objects/display_objects.h"
#include "viewer/upcalls.h"
#include "viewer/viewer_startup.h"

namespace {

// Who installs a member.
enum class By {
  ProgramStartup,  // a library's installer called by ORNU_program_startup
  ViewerStartup,   // PLIV_viewer_startup
  OwnDefault,      // the table starts with a routine of its own layer
  AtLoad,          // the module of the routine installs it when it is linked
  OnFirstUse,      // the layer installs it when it first needs it
  LaterIssue,      // a later viewer issue (its subsystem named)
  Nobody,          // nobody yet
  NotApplicable    // the kind has no such routine (a member of a kind's record)
};

bool set_after_startup(By by) {
  return by == By::ProgramStartup || by == By::ViewerStartup || by == By::OwnDefault || by == By::AtLoad;
}

struct Member {
  std::string name;
  size_t offset;
  By by;
  const char *who;  // the installer: library routine or subsystem
};

#define M(Table, path, by, who) \
  Member { #path, offsetof(Table, path), By::by, who }

// Subsystems of the viewer issues still to come.
const char *const kRegistry = "object registry (47)";
const char *const kAccessors = "object accessors (48)";
const char *const kEngine = "viewer command engine (49)";
const char *const kRendering = "rendering and picking (50)";
const char *const kWindows = "viewer windows (51)";
const char *const kPointer = "pointer input and picking (53)";
const char *const kControllers = "viewer and object controllers (54)";
const char *const kColourBar = "colour bar and mapping controls (55)";
const char *const kMaskPanel = "mask controller (56)";
const char *const kVolume = "volume rendering (57)";
const char *const kWidgets = "widgets: pop-ups (44)";
const char *const kNobody = "nobody yet";

const char *const kViewer = "viewer: PLIV_viewer_install_hooks";
const char *const kViewerServices = "viewer: PLIV_viewer_install_headless_hooks (headless services)";
const char *const kMappable = "viewer: PLIV_install_mappable_surface_hooks";
const char *const kCifti = "viewer: PLIV_install_cifti_object_hooks";
const char *const kOverlays = "surface: PLIV_install_overlay_releaser (viewer start-up)";
const char *const kSurface = "surface: its own routine";
const char *const kLinkServices = "viewer: PLIV_install_link_services";
// The drawing library installs these at its start-up, which the headless
// viewer never runs, so they stay null here.
const char *const kViewerGL = "viewer_gl: PLIV_viewer_gl_startup";
const char *const kLinkHandlers = "viewer link (51): PLIV_install_link_handlers, tests only today";

std::vector<Member> runtime_members() {
  using T = ORNU_Upcalls;
  return {
      M(T, io_notify, ViewerStartup, kViewer),
      M(T, pad_node_lookup, ProgramStartup, "surface: PLIV_pad_node_lookup (ORNU_program_startup)"),
  };
}

std::vector<Member> image_members() {
  using T = MRI_Upcalls;
  const char *const by = "dataset: THD_install_image_reader_hooks";
  return {
      M(T, dataset_slices, ProgramStartup, by), M(T, dataset_volume, ProgramStartup, by),
      M(T, dataset_count, ProgramStartup, by),  M(T, byte_blur2D, ProgramStartup, by),
      M(T, rgb_blur2D, ProgramStartup, by),
  };
}

std::vector<Member> dataset_members() {
  using T = THD_Upcalls;
  const char *const atlas = "atlas: THD_install_atlas_hooks";
  const char *const gifti = "surface: PLIV_install_gifti_volume_readers";
  return {
      M(T, roistring_open, ProgramStartup, atlas), M(T, gifti_open, ProgramStartup, gifti),
      M(T, gifti_load, ProgramStartup, gifti),     M(T, freeup, Nobody, kNobody),
      M(T, generic_space, ProgramStartup, atlas),  M(T, label_value, ProgramStartup, atlas),
  };
}

std::vector<Member> surface_log_members() {
  using T = PLIV_LogUpcalls;
  return {
      M(T, engine, ViewerStartup, kViewerServices),
      M(T, popup_message, LaterIssue, kViewerGL),
  };
}

std::vector<Member> surface_loading_members() {
  using T = PLIV_LoadingUpcalls;
  return {
      M(T, new_draw_masks, ViewerStartup, kViewerServices),
      M(T, alloc_node_marker, LaterIssue, kViewerGL),
      M(T, alloc_faceset_marker, LaterIssue, kViewerGL),
      M(T, show_selection_for_small_surface, ViewerStartup, kViewerServices),
      M(T, prep_add_mappable_SO, ViewerStartup, kMappable),
      M(T, load_label_dset, OwnDefault, kSurface),
      M(T, load_node_marker, ViewerStartup, kMappable),
      M(T, mappable_extras, ViewerStartup, kMappable),
      M(T, load_extra_do, OwnDefault, "surface: its own routine; the viewer adds CIFTI objects"),
      M(T, load_dset_onto_SO, OwnDefault, kSurface),
      M(T, registry.common, ViewerStartup, kViewer),
      M(T, registry.add, ViewerStartup, kViewer),
      M(T, registry.find_surface, ViewerStartup, kViewer),
      M(T, load_tract_file, ViewerStartup, kViewer),
      M(T, load_mask_file, ViewerStartup, kViewer),
  };
}

std::vector<Member> surface_object_members() {
  using T = PLIV_ObjectUpcalls;
  return {
      M(T, segment_graph_points, ViewerStartup, kViewerServices),
      M(T, registered_mask, ViewerStartup, kViewer),
      M(T, axis_ado_variant, ViewerStartup, kViewerServices),
      M(T, quadric.new_quadric, LaterIssue, kViewerGL),
      M(T, quadric.delete_quadric, LaterIssue, kViewerGL),
      M(T, gl_state.is_enabled, LaterIssue, kViewerGL),
      M(T, gl_state.enable, LaterIssue, kViewerGL),
      M(T, gl_state.disable, LaterIssue, kViewerGL),
      M(T, draw_masks.draw_mask_mode, LaterIssue, kViewerGL),
      M(T, draw_masks.crosshair, LaterIssue, kViewerGL),
      M(T, draw_masks.object_of_entry, LaterIssue, kViewerGL),
      M(T, volume.add_saux, ViewerStartup, kViewerServices),
      M(T, volume.adset_to_VE, LaterIssue, kVolume),
      M(T, cifti.add_saux, ViewerStartup, kCifti),
      M(T, cifti.find_object, ViewerStartup, kCifti),
      M(T, tract_network.add_saux, ViewerStartup, kViewerServices),
      M(T, tract_network.default_overlays, ViewerStartup, kViewerServices),
      M(T, mask_surfaces.box, OwnDefault, kSurface),
      M(T, mask_surfaces.ball, OwnDefault, kSurface),
      M(T, mask_saux.new_controller, LaterIssue, kViewerGL),
      M(T, mask_saux.free_controller, LaterIssue, kViewerGL),
      M(T, mask_saux.new_pick_result, ViewerStartup, kViewerServices),
      M(T, mask_saux.free_pick_result, ViewerStartup, kViewerServices),
      M(T, add_surface_saux, ViewerStartup, kViewerServices),
      M(T, surface_report, ViewerStartup, kViewerServices),
      M(T, release.axis, AtLoad, "surface: objects/axis_objects"),
      M(T, release.node_marker, LaterIssue, kViewerGL),
      M(T, release.faceset_marker, LaterIssue, kViewerGL),
      M(T, release.volpar, AtLoad, "surface: link/volume_parent"),
      M(T, release.overlay, ViewerStartup, kOverlays),
      M(T, release.surface_controller, ViewerStartup, kMappable),
      M(T, release.object_vector, ViewerStartup, kViewer),
      M(T, release.nido, AtLoad, "surface: objects/markup_objects"),
      M(T, release.draw_masks, ViewerStartup, kViewerServices),
      M(T, release.markup_surface, OnFirstUse, "surface: first markup or GIFTI surface"),
      M(T, release.viewer_records, ViewerStartup, kViewerServices),
  };
}

std::vector<Member> surface_format_members() {
  using T = PLIV_FormatUpcalls;
  return {
      M(T, viewer_colour_list, ViewerStartup, kViewerServices),
      M(T, ask_yes_no, LaterIssue, kViewerGL),
      M(T, roi_good_colour, OwnDefault, kSurface),
      M(T, drawn_roi_display.is_registered, ViewerStartup, kViewerServices),
      M(T, drawn_roi_display.ask_replace, LaterIssue, kViewerGL),
      M(T, drawn_roi_display.delete_roi, ViewerStartup, kViewerServices),
      M(T, drawn_roi_display.adoptive_parent, ViewerStartup, kViewerServices),
  };
}

std::vector<Member> surface_colour_members() {
  using T = PLIV_ColourUpcalls;
  return {
      M(T, append_object_overlay, ViewerStartup, kCifti),
      M(T, share_surface_overlay, ViewerStartup, kViewerServices),
      M(T, overlay_visit, ViewerStartup, kViewerServices),
      M(T, colour_mix_mode, ViewerStartup, kViewer),
      M(T, find_colour_map, OwnDefault, kSurface),
      M(T, find_object, ViewerStartup, kViewer),
      M(T, object_overlays, ViewerStartup, kCifti),
      M(T, registered_surface, ViewerStartup, kViewerServices),
      M(T, apply_visx, ViewerStartup, kViewerServices),
      M(T, new_geometry, ViewerStartup, kViewerServices),
      M(T, columns_to_drawn_rois, OwnDefault, kSurface),
      M(T, outline.contour_thickness, ViewerStartup, kViewerServices),
      M(T, outline.selection_segment, ViewerStartup, kViewerServices),
      M(T, outline.line_strip, LaterIssue, kViewerGL),
      M(T, outline.set_threshold_scale, LaterIssue, kViewerGL),
      M(T, dset_load.current_plane, LaterIssue, kViewerGL),
      M(T, dset_load.set_current_plane, LaterIssue, kViewerGL),
      M(T, dset_load.redisplay, LaterIssue, kViewerGL),
      M(T, dset_load.contralateral_surface, ViewerStartup, kViewerServices),
      M(T, dset_load.contralateral_file, ViewerStartup, kViewerServices),
      M(T, dset_load.open_controller, LaterIssue, kViewerGL),
      M(T, dset_load.reset_outline_toggles, LaterIssue, kViewerGL),
      M(T, dset_load.load_graph_dset, ViewerStartup, kViewerServices),
      M(T, selection_callbacks.has_controller, ViewerStartup, kViewerServices),
      M(T, selection_callbacks.selected_datum, ViewerStartup, kViewerServices),
      M(T, selection_callbacks.idcode, ViewerStartup, kViewerServices),
      M(T, selection_callbacks.callback, ViewerStartup, kViewerServices),
      M(T, selection_callbacks.is_parent, ViewerStartup, kViewerServices),
      M(T, selection_callbacks.set_pending, ViewerStartup, kViewerServices),
  };
}

std::vector<Member> surface_geometry_members() {
  using T = PLIV_GeometryUpcalls;
  return {
      M(T, tract_masks.N_masks, ViewerStartup, kMaskPanel),
      M(T, tract_masks.mask, ViewerStartup, kMaskPanel),
      M(T, tract_masks.mask_state, ViewerStartup, kMaskPanel),
      M(T, tract_masks.bool_mask_eval, ViewerStartup, kViewerServices),
      M(T, tract_masks.expression_off, ViewerStartup, kMaskPanel),
      M(T, plane_intersection.add_do, ViewerStartup, kViewerServices),
      M(T, plane_intersection.register_last, ViewerStartup, kViewerServices),
      M(T, plane_intersection.redisplay, LaterIssue, kViewerGL),
  };
}

std::vector<Member> surface_stats_members() {
  using T = PLIV_StatsUpcalls;
  return {
      M(T, show_dot_preprocessed, ViewerStartup, kViewerServices),
      M(T, group_correlation.find_surfaces, ViewerStartup, kLinkServices),
      M(T, group_correlation.datasets, ViewerStartup, kLinkServices),
      M(T, group_correlation.show, ViewerStartup, kLinkServices),
      M(T, group_correlation.is_related, ViewerStartup, kLinkServices),
  };
}

std::vector<Member> surface_link_members() {
  using T = PLIV_LinkUpcalls;
  return {
      M(T, workproc_install, LaterIssue, kViewerGL),
      M(T, local_zarl, OwnDefault, kSurface),
      M(T, zarl_handlers.PrepNewSurface, ViewerStartup, kLinkServices),
      M(T, zarl_handlers.Node_XYZ, ViewerStartup, kLinkServices),
      M(T, zarl_handlers.Node_Colors, ViewerStartup, kLinkServices),
      M(T, zarl_handlers.CrossHair, ViewerStartup, kLinkServices),
      M(T, zarl_handlers.SurfaceObject, ViewerStartup, kLinkServices),
      M(T, zarl_handlers.EngineCommand, ViewerStartup, kViewerServices),
      M(T, zarl_handlers.Segment_DO, ViewerStartup, kLinkServices),
      M(T, zarl_handlers.Network, ViewerStartup, kLinkServices),
      M(T, zarl_handlers.TrackingGrid, ViewerStartup, kLinkServices),
  };
}

// The record of each kind of object: who fills each member, or why the
// kind has no such routine (the dispatchers then answer "Not ready ...").
std::vector<Member> kind_members(int kind) {
  using T = PLIV_ADO_KindQueries;
  const char *const program = "surface: PLIV_install_object_kind_queries (ORNU_program_startup)";
  const char *const views = "viewer: PLIV_install_view_centres";
  const char *const none = "no routine for this kind";
  const bool geometry = kind == SO_type || kind == AO_type || (kind >= LS_type && kind <= PL_type) ||
                        kind == VO_type || kind == TRACT_type || kind == MASK_type || kind == DIR_type ||
                        kind == ONDIR_type || kind == PNT_type || kind == CDOM_type;
  const bool graph = kind == GRAPH_LINK_type;
  const bool program_info = kind == SO_type || kind == ANY_DSET_type || kind == GDSET_type ||
                            kind == MD_DSET_type || kind == CDOM_type;
  const bool viewer_info = kind == VO_type || kind == TRACT_type || kind == MASK_type;
  const bool weighed = kind == VO_type || kind == TRACT_type || kind == GRAPH_LINK_type || kind == MASK_type ||
                       kind == CDOM_type;
  std::vector<Member> m = {
      M(T, center, NotApplicable, none),
      M(T, range, NotApplicable, none),
      M(T, info, NotApplicable, none),
      M(T, view_centre, NotApplicable, "surfaces are weighed by the viewer; other kinds do not count"),
  };
  if (geometry) m[0] = M(T, center, ProgramStartup, program), m[1] = M(T, range, ProgramStartup, program);
  if (graph) m[0] = M(T, center, ViewerStartup, kViewerServices), m[1] = M(T, range, ViewerStartup, kViewerServices);
  if (program_info) m[2] = M(T, info, ProgramStartup, kind == SO_type ? "surface, then the viewer's report" : program);
  if (viewer_info) m[2] = M(T, info, ViewerStartup, kViewer);
  if (weighed) m[3] = M(T, view_centre, ViewerStartup, views);
  for (Member &x : m) x.name = "kind " + std::to_string(kind) + "." + x.name;
  return m;
}

std::vector<Member> viewer_members() {
  using T = PLIV_ViewerUpcalls;
  return {
      M(T, parts.alloc_crosshair, LaterIssue, kViewerGL),
      M(T, parts.free_crosshair, LaterIssue, kViewerGL),
      M(T, parts.free_prompt_dialog, LaterIssue, kViewerGL),
      M(T, parts.free_scrolled_list, LaterIssue, kViewerGL),
      M(T, parts.free_pick_result, ViewerStartup, kViewerServices),
      M(T, parts.destroy_widget, LaterIssue, kViewerGL),
      M(T, parts.set_toggle, LaterIssue, kViewerGL),
      M(T, parts.view_state_info, ViewerStartup, kViewerServices),
      M(T, parts.set_light0_position, LaterIssue, kViewerGL),
      M(T, parts.set_mask_selection, ViewerStartup, "viewer: PLIV_install_mask_services"),
      M(T, queries.is_visible, ViewerStartup, kViewerServices),
      M(T, queries.controller_open, LaterIssue, kViewerGL),
      M(T, window.set_widget_cursor, LaterIssue, kViewerGL),
      M(T, window.set_shell_title, LaterIssue, kViewerGL),
      M(T, window.port_bloc, ViewerStartup, kViewerServices),
      M(T, gl_look_at, LaterIssue, kViewerGL),
      M(T, pick_results.apply, LaterIssue, kViewerGL),
      M(T, pick_results.picked_point, LaterIssue, kViewerGL),
      M(T, pick_results.window_depth, LaterIssue, kViewerGL),
      M(T, draw_roi_window.current_roi, LaterIssue, kViewerGL),
      M(T, draw_roi_window.close_switch_list, LaterIssue, kViewerGL),
      M(T, draw_roi_window.show_roi, LaterIssue, kViewerGL),
      M(T, paint_roi_planes, ViewerStartup, kViewerServices),
      M(T, init_colour_plane_window, LaterIssue, kViewerGL),
      M(T, refresh_dset_list, LaterIssue, kViewerGL),
      M(T, refresh_node_val_field, LaterIssue, kViewerGL),
      M(T, tract_mask_expression, ViewerStartup, kViewerServices),
      M(T, tract_length_window, ViewerStartup, kViewerServices),
      M(T, pointer_input.selection_line, LaterIssue, kViewerGL),
      M(T, pointer_input.post_redisplay, LaterIssue, kViewerGL),
      M(T, pointer_input.redisplay_now, LaterIssue, kViewerGL),
      M(T, pointer_input.zoom_key, LaterIssue, kViewerGL),
      M(T, pointer_input.apply_prying, LaterIssue, kViewerGL),
      M(T, pointer_input.reset_prying, LaterIssue, kViewerGL),
      M(T, pointer_input.recompute_prying_normals, ViewerStartup, kViewerServices),
      M(T, pointer_input.refresh_pick_buffer, LaterIssue, kViewerGL),
      M(T, pointer_input.world_to_screen, LaterIssue, kViewerGL),
      M(T, pointer_input.show_pick_buffer, LaterIssue, kViewerGL),
      M(T, pointer_input.flush_pick_buffer, LaterIssue, kViewerGL),
      M(T, pointer_input.clip_plane_scroll, LaterIssue, kViewerGL),
      M(T, pointer_input.clip_plane_mode, LaterIssue, kViewerGL),
      M(T, pointer_input.bell, LaterIssue, kViewerGL),
      M(T, brush_strokes.draw_window_line, LaterIssue, kViewerGL),
      M(T, brush_strokes.roi_label, LaterIssue, kViewerGL),
      M(T, brush_strokes.roi_value, LaterIssue, kViewerGL),
      M(T, brush_strokes.what_dist, LaterIssue, kViewerGL),
      M(T, brush_strokes.paint_roi_planes, ViewerStartup, kViewerServices),
      M(T, brush_strokes.refresh_roi_plane, LaterIssue, kViewerGL),
      M(T, run_key_handler, LaterIssue, kViewerGL),
      M(T, object_states.state_of, ViewerStartup, kViewerServices),
      M(T, object_states.group_of, ViewerStartup, kViewerServices),
      M(T, object_states.anat_correct, ViewerStartup, kViewerServices),
      M(T, ado_variant, ViewerStartup, kViewerServices),
      M(T, graph_link_dataset, ViewerStartup, kViewerServices),
      M(T, surf_cont_parts.alloc_table, LaterIssue, kViewerGL),
      M(T, surf_cont_parts.alloc_slice, LaterIssue, kViewerGL),
      M(T, surf_cont_parts.alloc_vr, LaterIssue, kViewerGL),
      M(T, surf_cont_parts.free_table, LaterIssue, kViewerGL),
      M(T, surf_cont_parts.free_slice, LaterIssue, kViewerGL),
      M(T, surf_cont_parts.free_vr, LaterIssue, kViewerGL),
      M(T, surf_cont_parts.free_list, LaterIssue, kViewerGL),
      M(T, surf_cont_parts.graph_link_of, ViewerStartup, kViewerServices),
      M(T, surf_cont_parts.dataset_of, LaterIssue, kViewerGL),
      M(T, callback_refresh, LaterIssue, kViewerGL),
      M(T, xform_create_window, LaterIssue, kViewerGL),
      M(T, xform_raise_window, LaterIssue, kViewerGL),
      M(T, xform_initialize_window, LaterIssue, kViewerGL),
      M(T, dot_preprocess, ViewerStartup, kViewerServices),
      M(T, text_windows.create, LaterIssue, kViewerGL),
      M(T, text_windows.show, LaterIssue, kViewerGL),
      M(T, text_windows.raise, LaterIssue, kViewerGL),
      M(T, text_windows.usage_text, LaterIssue, kViewerGL),
      M(T, text_windows.cmap_text, LaterIssue, kViewerGL),
      M(T, text_windows.plot_text, LaterIssue, kViewerGL),
      M(T, text_windows.dot_xform_text, LaterIssue, kViewerGL),
      M(T, keys.post_redisplay, LaterIssue, kViewerGL),
      M(T, keys.redisplay_now, LaterIssue, kViewerGL),
      M(T, keys.bell, LaterIssue, kViewerGL),
      M(T, keys.ask_yes_no, LaterIssue, kViewerGL),
      M(T, keys.prompt, LaterIssue, kViewerGL),
      M(T, keys.close_viewer, LaterIssue, kViewerGL),
      M(T, keys.quit, LaterIssue, kViewerGL),
      M(T, keys.new_viewer, LaterIssue, kViewerGL),
      M(T, keys.gl_blend, LaterIssue, kViewerGL),
      M(T, keys.gl_render_mode, LaterIssue, kViewerGL),
      M(T, keys.gl_lights, LaterIssue, kViewerGL),
      M(T, keys.gl_projection, LaterIssue, kViewerGL),
      M(T, keys.cull, LaterIssue, kViewerGL),
      M(T, keys.momentum, LaterIssue, kViewerGL),
      M(T, keys.snapshot, LaterIssue, kViewerGL),
      M(T, keys.node_neighbour, LaterIssue, kViewerGL),
      M(T, keys.switch_state, LaterIssue, kViewerGL),
      M(T, keys.crosshair_xyz, LaterIssue, kViewerGL),
      M(T, keys.crosshair_label, LaterIssue, kViewerGL),
      M(T, keys.open_controller, LaterIssue, kViewerGL),
      M(T, keys.plane_fields, LaterIssue, kViewerGL),
      M(T, keys.graph_node, LaterIssue, kViewerGL),
  };
}

#undef M

using Slot = void (*)(void);
static_assert(sizeof(Slot) == sizeof(void *));

// Every member listed once, and every slot of the table is a member.
template <class Table>
void expect_listed(const std::vector<Member> &members, const char *layer) {
  static_assert(sizeof(Table) % sizeof(Slot) == 0, "a table holds routines only");
  EXPECT_EQ(members.size(), sizeof(Table) / sizeof(Slot))
      << layer << ": the table and the list of its members differ in length; list every new member with its "
      << "installer";
  std::set<size_t> seen;
  for (const Member &m : members) {
    EXPECT_TRUE(seen.insert(m.offset).second) << layer << "." << m.name << " is listed twice";
    EXPECT_EQ(m.offset % sizeof(Slot), 0u) << layer << "." << m.name;
    EXPECT_LT(m.offset, sizeof(Table)) << layer << "." << m.name;
  }
}

// The members said to be installed after the start-up are set, all others
// unset.
template <class Table>
void expect_installed(const Table &table, const std::vector<Member> &members, const char *layer) {
  for (const Member &m : members) {
    Slot slot = nullptr;
    std::memcpy(&slot, reinterpret_cast<const char *>(&table) + m.offset, sizeof slot);
    EXPECT_EQ(slot != nullptr, set_after_startup(m.by))
        << layer << "." << m.name << " is " << (slot != nullptr ? "set" : "unset") << " after the start-up; its "
        << "installer: " << m.who;
  }
}

void usage(void) {}

TEST(UpcallTables, EveryMemberIsListedWithItsInstaller) {
  expect_listed<ORNU_Upcalls>(runtime_members(), "runtime");
  expect_listed<MRI_Upcalls>(image_members(), "image");
  expect_listed<THD_Upcalls>(dataset_members(), "dataset");
  expect_listed<PLIV_LogUpcalls>(surface_log_members(), "surface log");
  expect_listed<PLIV_LoadingUpcalls>(surface_loading_members(), "surface loading");
  expect_listed<PLIV_ObjectUpcalls>(surface_object_members(), "surface objects");
  expect_listed<PLIV_FormatUpcalls>(surface_format_members(), "surface formats");
  expect_listed<PLIV_ColourUpcalls>(surface_colour_members(), "surface colour");
  expect_listed<PLIV_GeometryUpcalls>(surface_geometry_members(), "surface geometry");
  expect_listed<PLIV_StatsUpcalls>(surface_stats_members(), "surface stats");
  expect_listed<PLIV_LinkUpcalls>(surface_link_members(), "surface link");
  for (int kind = 0; kind < N_DO_TYPES; ++kind)
    expect_listed<PLIV_ADO_KindQueries>(kind_members(kind), ("kind " + std::to_string(kind)).c_str());
  expect_listed<PLIV_ViewerUpcalls>(viewer_members(), "viewer");
}

TEST(UpcallTables, StartUpsInstallTheListedMembersAndNoOthers) {
  // The modules that install their member when linked are linked here.
  const Slot linked[] = {reinterpret_cast<Slot>(&PLIV_Free_Axis), reinterpret_cast<Slot>(&PLIV_free_NIDO),
                         reinterpret_cast<Slot>(&PLIV_Free_VolPar)};
  for (Slot s : linked) ASSERT_NE(s, nullptr);

  static const ORNU_program_setup kSetup = {"upcall_tables",
                                            "upcall_tables main",
                                            usage,
                                            ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS,
                                            ORNU_BANNER_NONE,
                                            false,
                                            false};
  char name[] = "upcall_tables";
  char arg[] = "x";
  char *args[] = {name, arg, nullptr};
  int argc = 2;
  char **argv = args;
  ASSERT_EQ(ORNU_program_startup(kSetup, &argc, &argv), 0);
  ASSERT_TRUE(PLIV_viewer_startup());

  expect_installed(ORNU_upcalls(), runtime_members(), "runtime");
  expect_installed(MRI_upcalls(), image_members(), "image");
  expect_installed(THD_upcalls(), dataset_members(), "dataset");
  expect_installed(PLIV_log_upcalls(), surface_log_members(), "surface log");
  expect_installed(PLIV_loading_upcalls(), surface_loading_members(), "surface loading");
  expect_installed(PLIV_object_upcalls(), surface_object_members(), "surface objects");
  expect_installed(PLIV_format_upcalls(), surface_format_members(), "surface formats");
  expect_installed(PLIV_colour_upcalls(), surface_colour_members(), "surface colour");
  expect_installed(PLIV_geometry_upcalls(), surface_geometry_members(), "surface geometry");
  expect_installed(PLIV_stats_upcalls(), surface_stats_members(), "surface stats");
  expect_installed(PLIV_link_upcalls(), surface_link_members(), "surface link");
  for (int kind = 0; kind < N_DO_TYPES; ++kind)
    expect_installed(PLIV_kind_queries(kind), kind_members(kind), "surface");
  expect_installed(PLIV_viewer_upcalls(), viewer_members(), "viewer");
  // Every kind of object the object loader makes is released at shutdown.
  for (int t : {LS_type, NBLS_type, OLS_type, NBOLS_type, NBV_type, ONBV_type, DIR_type, ONDIR_type, SP_type,
                NBSP_type, PNT_type, PL_type, NIDO_type, GRAPH_LINK_type, MASK_type, AO_type})
    EXPECT_NE(PLIV_DO_releaser_of(t), nullptr) << "object kind " << t;

  PLIV_viewer_shutdown();
}

TEST(UpcallTables, AScopeInstallsAndThenRestoresTheRecords) {
  const PLIV_ColourUpcalls colour = PLIV_colour_upcalls();
  const PLIV_ObjectUpcalls objects = PLIV_object_upcalls();
  const PLIV_ADO_KindQueries sphere = PLIV_kind_queries(SP_type);
  {
    PLIV_UpcallScope scope;
    scope.set(&PLIV_ColourUpcalls::colour_mix_mode, [] { return 1; });
    scope.edit([](PLIV_ObjectUpcalls &u) { u.gl_state.enable = [](int) {}; });
    scope.set(SP_type, &PLIV_ADO_KindQueries::info, [](const void *, int) { return static_cast<char *>(nullptr); });
    EXPECT_NE(PLIV_colour_upcalls().colour_mix_mode, nullptr);
    EXPECT_EQ(PLIV_colour_upcalls().colour_mix_mode(), 1);
    EXPECT_NE(PLIV_object_upcalls().gl_state.enable, nullptr);
    EXPECT_NE(PLIV_kind_queries(SP_type).info, nullptr);
    EXPECT_EQ(PLIV_colour_upcalls().find_colour_map, colour.find_colour_map);  // the rest kept
  }
  EXPECT_EQ(std::memcmp(&PLIV_colour_upcalls(), &colour, sizeof colour), 0);
  EXPECT_EQ(std::memcmp(&PLIV_object_upcalls(), &objects, sizeof objects), 0);
  EXPECT_EQ(std::memcmp(&PLIV_kind_queries(SP_type), &sphere, sizeof sphere), 0);
}

}  // namespace
