// Every member of every layer's upcall table, with who installs it, and a
// check that the three real start-ups (the program's, the headless
// viewer's and the drawing library's, under a private X server) leave
// every member set.  The only members left unset are named below with the
// reason: those whose only possible installer belongs to a subsystem that
// is not built (volume rendering, help texts), those that the viewer issues
// in progress still build (each named with its issue), and members of a
// kind's record for a kind that has no such routine.  A member added to a
// table without an entry here, or listed twice, fails the count check; a
// member listed as unset that a start-up installs fails too, so that the
// list only shrinks.  The surface library's records start with a headless
// default in each member: there "set" means the start-up replaced the
// default, and "unset" that the member still holds it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "analysis/program_startup.h"
#include "dataset/upcalls.h"
#include "image/upcalls.h"
#include "numeric/upcalls.h"
#include "plot/memplot_rgb.h"
#include "runtime/slot_owners.h"
#include "runtime/upcalls.h"
#include "surface/colour/roi_table_columns.h"
#include "surface/link/group_correlation_link.h"
#include "surface/link/surface_io_args.h"
#include "surface/log/engine_command_codes.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/object_registry.h"
#include "surface/objects/surface_preparation_hooks.h"
#include "surface/objects/volume_parent.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/gui/private_display.h"
#include "viewer/callbacks.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/colour_bar/controller_command.h"
#include "viewer/colour_bar/volume_slices.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/colour_panel/crosshair_jumps.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_info.h"
#include "viewer/engine/driver_commands.h"
#include "viewer/engine/engine.h"
#include "viewer/engine/text_window_commands.h"
#include "viewer/graphs/graph_link_dispatch.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/keys/driver_keys.h"
#include "viewer/keys/key_window.h"
#include "viewer/link/link_window_hooks.h"
#include "viewer/masks/mask_delete_press.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_switches.h"
#include "viewer/masks/mask_table_values.h"
#include "viewer/masks/mask_window_hooks.h"
#include "viewer/masks/roi_actions.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/mask_expressions.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/rois/drawn_roi_opening.h"
#include "viewer/session/view_commands.h"
#include "viewer/session/visual_state_file.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_surface_list_groups.h"
#include "viewer/setup/viewer_title.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/transforms.h"
#include "viewer/view/view_states.h"
#include "viewer/viewer_startup.h"
#include "viewer/wiring/mask_controller_settings.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_menus.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/main_controller.h"
#include "viewer_gl/controllers/viewer_controller.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/pick_buffer.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_menus.h"
#include "viewer_gl/windows/viewer_window.h"
#include "widgets/choosers.h"
#include "widgets/plot_window.h"

namespace {

using Slot = void (*)(void);
// The checks below copy each member's bytes into a Slot and step through a table in strides of
// sizeof(Slot). This holds only where a function pointer has the size of a data pointer, so a
// platform where the two differ stops the build here instead of giving false reads.
static_assert(sizeof(Slot) == sizeof(void *));

// Who installs a member, or why it stays unset.
enum class By {
  // The first five reasons say that the member ends up with a routine, the last three that it
  // keeps its default. set_after_startup draws that line, and the comparisons branch on its answer
  // and not on the single reason.
  ProgramStartup,   // a library's installer called by ORNU_program_startup
  ViewerStartup,    // PLIV_viewer_startup
  ViewerGLStartup,  // PLIV_viewer_gl_startup
  // A member with this reason is checked only for having a default at all. The comparison with the
  // value after the start-ups is skipped, so the routine may stay as it was or be covered by
  // another without a failure.
  OwnDefault,       // the table starts with a routine of its own layer
  // It counts as set, so the member must differ from its default just as if a start-up had filled
  // it. That depends on the routine's module being in the test program, which is why the start-up
  // test takes the addresses of three such routines.
  AtLoad,           // the module of the routine installs it when it is linked
  // Unset after the start-ups, for the reason given:
  NotBuilt,       // its only possible installer belongs to a subsystem that is not built
  // It is treated like NotBuilt: the member must still hold its default. Once the installer exists
  // the comparison fails, which forces the entry to be moved to the start-up that fills it.
  InProgress,     // a viewer issue of this round builds it (issue and item named)
  // Used for members of the kinds' records and for keys of the two registries. In the registry of
  // releasers the default left in place may be a real routine, so this reason does not mean that
  // nothing happens for the key.
  NotApplicable   // the kind has no such routine (a member of a kind's record)
};

// Tells the comparisons which way to test: true means that the member must differ from its
// default, false that it must equal it. A reason added to By counts as unset until it is named
// here.
bool set_after_startup(By by) {
  return by == By::ProgramStartup || by == By::ViewerStartup || by == By::ViewerGLStartup || by == By::OwnDefault ||
         by == By::AtLoad;
}

// One entry of a table's list. It does not carry the type of the table it describes, so a list
// must be passed together with the table whose offsets it was built from; with another table the
// byte offsets would point at unrelated members.
struct Member {
  std::string name;
  // Byte offset of the member from the start of its record, used to read the pointer without
  // knowing its signature. The entries for the registries by key store the kind's number here
  // instead, and expect_registry never reads it.
  size_t offset;
  By by;
  // Not owned and not copied. The entries all pass string literals, which live as long as the
  // program, so lists can be returned and copied freely.
  const char *who;  // the installer: library routine or subsystem
};

// Builds the name and the offset from the same path, so the two cannot drift apart. A nested path
// works too: quadric.new_quadric gives that very text as the name, and an offset counted from the
// start of the outer record. The third argument is the bare enumerator, to which the macro adds
// By::. The macro is undefined again once the last list is built.
#define M(Table, path, by, who) \
  Member { #path, offsetof(Table, path), By::by, who }

// Installers that are not built.
const char *const kVolume = "volume rendering (subsystem 57, not built)";
// A label such as this goes into the failure message and into nothing else. No check compares it
// with code, so an installer that is renamed or moved must be corrected here by hand.
const char *const kMaskPanel = "mask controller (56)";

const char *const kViewer = "viewer: PLIV_viewer_install_hooks";
// Marks the members filled by the headless part of the viewer's start-up. They are set without any
// window, whereas those under kViewerGL need the third start-up and with it a display.
const char *const kViewerServices = "viewer: PLIV_viewer_install_headless_hooks (headless services)";
const char *const kMappable = "viewer: PLIV_install_mappable_surface_hooks";
const char *const kCifti = "viewer: PLIV_install_cifti_object_hooks";
const char *const kOverlays = "surface: PLIV_install_overlay_releaser (viewer start-up)";
const char *const kSurface = "surface: its own routine";
const char *const kLinkServices = "viewer: PLIV_install_link_services";
const char *const kViewerGL = "viewer_gl: PLIV_viewer_gl_startup";

// Each function of this form describes one table and is used twice: expect_listed holds it against
// the table's size, and a comparison reads the live table through its offsets. Three entries here
// mean that ORNU_Upcalls must be three pointers long, 24 bytes where a pointer takes 8.
std::vector<Member> runtime_members() {
  using T = ORNU_Upcalls;
  // The order of entries is free. The count, the search for duplicates and the search for the
  // nearest listed neighbour go by offset, so a new member may be added anywhere in the list.
  return {
      M(T, io_notify, ViewerStartup, kViewer),
      M(T, pad_node_lookup, ProgramStartup, "surface: PLIV_pad_node_lookup (ORNU_program_startup)"),
      M(T, datetime_string, ProgramStartup, "dataset: THD_datetime_string (ORNU_program_startup)"),
  };
}

std::vector<Member> numeric_members() {
  using T = NUM_Upcalls;
  // This local constant is the text for the message and is passed as the macro's last argument. It
  // does not clash with the macro's own parameter of the same name, because arguments put in for
  // parameters are not replaced a second time.
  const char *const by = "dataset: THD_install_image_reader_hooks";
  return {
      M(T, stat_to_pval, ProgramStartup, by),
      M(T, pval_to_stat, ProgramStartup, by),
      M(T, stat_to_zscore, ProgramStartup, by),
  };
}

// Five entries, all filled by the program's start-up through the same dataset installer as the
// numeric table. If that one installer is not called, both lists fail together, which points at
// the call and not at the single members.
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
  // Two installers share this table: the atlas one fills five members and the surface library's
  // GIFTI one fills three. A failure limited to the gifti_ members therefore points at the second
  // installer alone.
  const char *const atlas = "atlas: THD_install_atlas_hooks";
  const char *const gifti = "surface: PLIV_install_gifti_volume_readers";
  return {
      M(T, roistring_open, ProgramStartup, atlas), M(T, gifti_open, ProgramStartup, gifti),
      M(T, gifti_load, ProgramStartup, gifti), M(T, gifti_write, ProgramStartup, gifti),
      M(T, generic_space, ProgramStartup, atlas),  M(T, label_value, ProgramStartup, atlas),
      M(T, label_int_list, ProgramStartup, atlas),
      M(T, unique_int, ProgramStartup, atlas),
  };
}

std::vector<Member> surface_log_members() {
  using T = PLIV_LogUpcalls;
  // The two members are filled by different start-ups, engine by the headless viewer and
  // popup_message by the drawing library. The record is complete only after both have run.
  return {
      M(T, engine, ViewerStartup, kViewerServices),
      M(T, popup_message, ViewerGLStartup, kViewerGL),
  };
}

std::vector<Member> surface_loading_members() {
  using T = PLIV_LoadingUpcalls;
  // load_extra_do is listed as OwnDefault although the viewer extends it, because its default is a
  // working routine and either that routine or the one laid over it is right. Listing it as
  // ViewerStartup would demand a different pointer.
  return {
      M(T, prep_add_mappable_SO, ViewerStartup, kMappable),
      M(T, load_label_dset, OwnDefault, kSurface),
      M(T, load_node_marker, ViewerStartup, kMappable),
      M(T, mappable_extras, ViewerStartup, kMappable),
      M(T, load_extra_do, OwnDefault, "surface: its own routine; the viewer adds CIFTI objects"),
      M(T, load_dset_onto_SO, OwnDefault, kSurface),
      M(T, load_tract_file, ViewerStartup, kViewerServices),
      M(T, load_mask_file, ViewerStartup, kViewerServices),
  };
}

std::vector<Member> object_registry_members() {
  using T = PLIV_ObjectRegistry;
  // All three members come from the viewer's own hooks. This record is checked through its scope
  // class, which supplies the defaults, and not through a separate accessor for them as most of
  // the surface library's records are.
  return {M(T, common, ViewerStartup, kViewer), M(T, add, ViewerStartup, kViewer),
          M(T, find_surface, ViewerStartup, kViewer)};
}

std::vector<Member> surface_preparation_members() {
  using T = PLIV_SurfacePreparationHooks;
  // The two marker allocators wait for the drawing library, the other two members are served by
  // the headless viewer. Moving an allocator between the layers means changing its entry, but the
  // check itself sees only that the default has gone.
  return {M(T, new_draw_masks, ViewerStartup, kViewerServices), M(T, alloc_node_marker, ViewerGLStartup, kViewerGL),
          M(T, alloc_faceset_marker, ViewerGLStartup, kViewerGL),
          M(T, show_selection_for_small_surface, ViewerStartup, kViewerServices)};
}

std::vector<Member> surface_object_members() {
  using T = PLIV_ObjectUpcalls;
  // The record contains smaller records such as quadric, gl_state and release, and each of their
  // members is an entry of its own. The 39 entries must cover the whole record, 312 bytes with
  // 8-byte pointers, so a member added to an inner record is missed by the count just as one added
  // to the outer record is.
  return {
      M(T, segment_graph_points, ViewerStartup, kViewerServices),
      M(T, registered_mask, ViewerStartup, kViewer),
      M(T, axis_ado_variant, ViewerStartup, kViewerServices),
      M(T, quadric.new_quadric, ViewerGLStartup, kViewerGL),
      M(T, quadric.delete_quadric, ViewerGLStartup, kViewerGL),
      M(T, gl_state.is_enabled, ViewerGLStartup, kViewerGL),
      M(T, gl_state.enable, ViewerGLStartup, kViewerGL),
      M(T, gl_state.disable, ViewerGLStartup, kViewerGL),
      M(T, draw_masks.draw_mask_mode, ViewerGLStartup, kViewerGL),
      M(T, draw_masks.crosshair, ViewerGLStartup, kViewerGL),
      M(T, draw_masks.object_of_entry, ViewerGLStartup, kViewerGL),
      M(T, volume.add_saux, ViewerStartup, kViewerServices),
      M(T, volume.adset_to_VE, NotBuilt, kVolume),
      M(T, cifti.add_saux, ViewerStartup, kCifti),
      M(T, cifti.find_object, ViewerStartup, kCifti),
      M(T, tract_network.add_saux, ViewerStartup, kViewerServices),
      M(T, tract_network.default_overlays, ViewerStartup, kViewerServices),
      M(T, mask_surfaces.box, OwnDefault, kSurface),
      M(T, mask_surfaces.ball, OwnDefault, kSurface),
      M(T, mask_saux.new_controller, ViewerGLStartup, kViewerGL),
      M(T, mask_saux.free_controller, ViewerGLStartup, kViewerGL),
      M(T, mask_saux.new_pick_result, ViewerStartup, kViewerServices),
      M(T, mask_saux.free_pick_result, ViewerStartup, kViewerServices),
      M(T, mask_saux.empty_update_list, ViewerStartup, kViewerServices),
      M(T, nodes_in_roi, ViewerStartup, kViewerServices),
      M(T, working_directory, ViewerStartup, kViewerServices),
      M(T, add_surface_saux, ViewerStartup, kViewerServices),
      M(T, release.axis, AtLoad, "surface: objects/axis_objects"),
      M(T, release.node_marker, ViewerGLStartup, kViewerGL),
      M(T, release.faceset_marker, ViewerGLStartup, kViewerGL),
      M(T, release.volpar, AtLoad, "surface: objects/volume_parent"),
      M(T, release.overlay, ViewerStartup, kOverlays),
      M(T, release.surface_controller, ViewerStartup, kMappable),
      M(T, release.object_vector, ViewerStartup, kViewer),
      M(T, release.nido, AtLoad, "surface: objects/markup_objects"),
      M(T, release.draw_masks, ViewerStartup, kViewerServices),
      M(T, release.markup_surface, OwnDefault, "surface: PLIV_FreeOrnuSurfaceForm"),
      M(T, release.viewer_records, ViewerStartup, kViewerServices),
      M(T, surface_report, ViewerStartup, kViewerServices),
  };
}

std::vector<Member> surface_format_members() {
  using T = PLIV_FormatUpcalls;
  // The drawn_roi_display group is split: only ask_replace waits for the drawing library, since
  // the others are answered by the headless viewer. roi_good_colour keeps its own default, and the
  // start-up test also checks that the ROI table columns hold the same pointer.
  return {
      M(T, viewer_colour_list, ViewerStartup, kViewerServices),
      M(T, ask_yes_no, ViewerGLStartup, kViewerGL),
      M(T, pause_for_user, ViewerGLStartup, kViewerGL),
      M(T, roi_good_colour, OwnDefault, kSurface),
      M(T, drawn_roi_display.is_registered, ViewerStartup, kViewerServices),
      M(T, drawn_roi_display.ask_replace, ViewerGLStartup, kViewerGL),
      M(T, drawn_roi_display.delete_roi, ViewerStartup, kViewerServices),
      M(T, drawn_roi_display.adoptive_parent, ViewerStartup, kViewerServices),
      M(T, drawn_roi_display.replay_action, ViewerStartup, kViewerServices),
      M(T, set_clip_plane_verbose, ViewerStartup, kViewerServices),
  };
}

std::vector<Member> surface_colour_members() {
  using T = PLIV_ColourUpcalls;
  // The longest part of the colour record is filled without a window. The entries under kViewerGL
  // are the drawing of outlines and the current plane, redisplay and controller steps of
  // dset_load. find_colour_map is left to its default, and the last test uses it as the member
  // that a scope must not disturb.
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
      M(T, font_menu_item, ViewerStartup, kViewerServices),
      M(T, through_menu_item, ViewerStartup, kViewerServices),
      M(T, max_datum_index_lev, ViewerStartup, kViewerServices),
      M(T, object_label, ViewerStartup, kViewerServices),
      M(T, outline.contour_thickness, ViewerStartup, kViewerServices),
      M(T, outline.selection_segment, ViewerStartup, kViewerServices),
      M(T, outline.line_strip, ViewerGLStartup, kViewerGL),
      M(T, outline.set_threshold_scale, ViewerGLStartup, kViewerGL),
      M(T, dset_load.current_plane, ViewerGLStartup, kViewerGL),
      M(T, dset_load.set_current_plane, ViewerGLStartup, kViewerGL),
      M(T, dset_load.redisplay, ViewerGLStartup, kViewerGL),
      M(T, dset_load.contralateral_surface, ViewerStartup, kViewerServices),
      M(T, dset_load.contralateral_file, ViewerStartup, kViewerServices),
      M(T, dset_load.open_controller, ViewerGLStartup, kViewerGL),
      M(T, dset_load.set_redisplay_flag, ViewerGLStartup, kViewerGL),
      M(T, dset_load.reset_outline_toggles, ViewerGLStartup, kViewerGL),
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
  // save_surface is the one member here that the program's start-up fills. It is set in programs
  // that never start the viewer, while the mask and plane members come later.
  return {
      M(T, tract_masks.N_masks, ViewerStartup, kMaskPanel),
      M(T, tract_masks.mask, ViewerStartup, kMaskPanel),
      M(T, tract_masks.mask_state, ViewerStartup, kMaskPanel),
      M(T, tract_masks.bool_mask_eval, ViewerStartup, kViewerServices),
      M(T, tract_masks.expression_off, ViewerStartup, kMaskPanel),
      M(T, tract_masks.find_mask, ViewerStartup, kMaskPanel),
      M(T, plane_intersection.add_do, ViewerStartup, kViewerServices),
      M(T, plane_intersection.register_last, ViewerStartup, kViewerServices),
      M(T, plane_intersection.redisplay, ViewerGLStartup, kViewerGL),
      M(T, save_surface, ProgramStartup, "surface: PLIV_install_surface_saving_upcall (ORNU_program_startup)"),
  };
}

std::vector<Member> surface_stats_members() {
  using T = PLIV_StatsUpcalls;
  // The four group_correlation members are also read by the surface link through its own hooks, so
  // the start-up test compares both places. A member added to that group needs its line in that
  // comparison as well as an entry here.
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
  // Two members, workproc_install and ring_bell, need the drawing library. The zarl_handlers are
  // set by the headless start-up, EngineCommand through the general services and the others
  // through the link services.
  return {
      M(T, workproc_install, ViewerGLStartup, kViewerGL),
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
      M(T, ring_bell, ViewerGLStartup, kViewerGL),
      M(T, link_closed, ViewerStartup, kLinkServices),
  };
}

// The record of each kind of object: who fills each member, or why the
// kind has no such routine (the member then keeps its default, which the
// dispatchers answer "Not ready ..." for).
std::vector<Member> kind_members(int kind) {
  using T = PLIV_ADO_KindQueries;
  // The record of a kind has four members, and what is expected of each depends on the kind. The
  // flags below sort the kinds, and each flag that is true replaces the pessimistic entry made
  // first. For VO_type the result is center and range from the program, info and view_centre from
  // the viewer; for SP_type all four stay NotApplicable.
  const char *const program = "surface: PLIV_install_object_kind_queries (ORNU_program_startup)";
  const char *const views = "viewer: PLIV_install_view_centres";
  const char *const none = "no routine for this kind";
  const bool geometry =
      kind == SO_type || kind == VO_type || kind == TRACT_type || kind == MASK_type || kind == CDOM_type;
  // Graph links take center and range from the viewer instead of the program. The kind is not
  // among those of the flag before, so the two replacements of the same entries can never both
  // apply.
  const bool graph = kind == GRAPH_LINK_type;
  // Shares no kind with the flag for the viewer's info, so at most one of the two replacements of
  // the info entry happens and their order does not matter.
  const bool program_info = kind == SO_type || kind == ANY_DSET_type || kind == GDSET_type ||
                            kind == MD_DSET_type || kind == CDOM_type;
  const bool viewer_info = kind == VO_type || kind == TRACT_type || kind == MASK_type;
  // Surfaces are missing on purpose. They have center and range but no view_centre routine in
  // their record, so for SO_type that last entry stays NotApplicable and the member must still
  // hold its default.
  const bool weighed = kind == VO_type || kind == TRACT_type || kind == GRAPH_LINK_type || kind == MASK_type ||
                       kind == CDOM_type;
  // The replacements below address these entries by position: 0 is center, 1 range, 2 info and 3
  // view_centre. If the order changes here, the indices must change too, or one member would be
  // listed twice and another not at all, which expect_listed then reports.
  std::vector<Member> m = {
      M(T, center, NotApplicable, none),
      M(T, range, NotApplicable, none),
      M(T, info, NotApplicable, none),
      M(T, view_centre, NotApplicable, "surfaces are weighed by the viewer; other kinds do not count"),
  };
  // The comma joins both assignments into one statement, so the condition governs the two of them.
  // Splitting them at a semicolon would make the second apply to every kind.
  if (geometry) m[0] = M(T, center, ProgramStartup, program), m[1] = M(T, range, ProgramStartup, program);
  if (graph) m[0] = M(T, center, ViewerStartup, kViewerServices), m[1] = M(T, range, ViewerStartup, kViewerServices);
  // For surfaces the program installs a first routine and the viewer may put its report over it
  // later. The entry asks only that the default has gone, so it holds whichever of the two is in
  // place.
  if (program_info) m[2] = M(T, info, ProgramStartup, kind == SO_type ? "surface, then the viewer's report" : program);
  if (viewer_info) m[2] = M(T, info, ViewerStartup, kViewer);
  if (weighed) m[3] = M(T, view_centre, ViewerStartup, views);
  // The prefix is added last because each replacement above brings a fresh entry with the bare
  // member name. The result reads like "kind 2.center", which tells apart the records that are all
  // checked under the same layer name.
  for (Member &x : m) x.name = "kind " + std::to_string(kind) + "." + x.name;
  return m;
}

// ---- the viewer's module records ----
// Records of routines that a module of the viewer owns, each starting with
// headless routines of that module: a member that a start-up installs
// differs from its module's routine afterwards, a member listed as unset
// is still its module's.

// Each member's name given the record's name as a prefix.
std::vector<Member> in_record(const char *record, std::vector<Member> m) {
  // Only the text changes; the offsets stay relative to the record itself. The prefix is there
  // because many records are reported under the one layer name "viewer", so a message reads
  // "viewer.parts.set_toggle" and leads to the right record.
  for (Member &x : m) x.name = std::string(record) + "." + x.name;
  return m;
}

std::vector<Member> viewer_parts_members() {
  using T = PLIV_ViewerParts;
  // Most entries release or change widgets and come with the drawing library. The exceptions are
  // free_pick_result, view_state_info and set_mask_selection, which the headless viewer fills.
  return in_record("parts", {
                                M(T, alloc_crosshair, ViewerGLStartup, kViewerGL),
                                M(T, forget_menu_record, ViewerGLStartup, kViewerGL),
                                M(T, free_crosshair, ViewerGLStartup, kViewerGL),
                                M(T, free_prompt_dialog, ViewerGLStartup, kViewerGL),
                                M(T, free_scrolled_list, ViewerGLStartup, kViewerGL),
                                M(T, destroy_list_window, ViewerGLStartup, kViewerGL),
                                M(T, free_pick_result, ViewerStartup, kViewerServices),
                                M(T, destroy_widget, ViewerGLStartup, kViewerGL),
                                M(T, set_toggle, ViewerGLStartup, kViewerGL),
                                M(T, view_state_info, ViewerStartup, kViewerServices),
                                M(T, set_light0_position, ViewerGLStartup, kViewerGL),
                                M(T, set_mask_selection, ViewerStartup, "viewer: PLIV_install_mask_services"),
                            });
}

std::vector<Member> viewer_query_members() {
  using T = PLIV_ViewerQueryHooks;
  // is_visible is answered without a window, controller_open needs the drawing library. A program
  // that runs only the first two start-ups still has the module's headless answer for the second.
  return in_record("queries", {
                                  M(T, is_visible, ViewerStartup, kViewerServices),
                                  M(T, controller_open, ViewerGLStartup, kViewerGL),
                              });
}

std::vector<Member> viewer_window_members() {
  using T = PLIV_ViewerWindowHooks;
  // port_bloc is the exception in this record, being filled by the headless services. The two
  // window members keep their headless routines until the third start-up.
  return in_record("window", {
                                 M(T, set_widget_cursor, ViewerGLStartup, kViewerGL),
                                 M(T, set_shell_title, ViewerGLStartup, kViewerGL),
                                 M(T, port_bloc, ViewerStartup, kViewerServices),
                             });
}

std::vector<Member> standard_view_members() {
  using T = PLIV_StandardViewHooks;
  // All three touch OpenGL state and arrive together in the third start-up. Before it, the
  // routines in force are those the module starts with.
  return {M(T, gl_look_at, ViewerGLStartup, kViewerGL), M(T, gl_projection_mode, ViewerGLStartup, kViewerGL),
          M(T, gl_viewer_current, ViewerGLStartup, kViewerGL)};
}

std::vector<Member> pick_result_members() {
  using T = PLIV_PickResultHooks;
  return in_record("pick_results", {
                                       M(T, apply, ViewerGLStartup, kViewerGL),
                                       M(T, picked_point, ViewerGLStartup, kViewerGL),
                                       M(T, window_depth, ViewerGLStartup, kViewerGL),
                                   });
}

std::vector<Member> draw_roi_window_members() {
  using T = PLIV_DrawROIWindowHooks;
  // These wait for the drawing library, so code that opens drawn ROIs in the headless viewer meets
  // the module's own routines here.
  return in_record("draw_roi_window", {
                                          M(T, current_roi, ViewerGLStartup, kViewerGL),
                                          M(T, close_switch_list, ViewerGLStartup, kViewerGL),
                                          M(T, show_roi, ViewerGLStartup, kViewerGL),
                                          M(T, show_link_toggle, ViewerGLStartup, kViewerGL),
                                      });
}

std::vector<Member> drawn_roi_opening_members() {
  using T = PLIV_DrawnROIOpeningHooks;
  // The same member name occurs in the brush strokes' record. The two are separate slots filled
  // separately, so each needs its own entry and a change to one does not carry over to the other.
  return {M(T, paint_roi_planes, ViewerStartup, kViewerServices)};
}

std::vector<Member> colour_plane_control_members() {
  using T = PLIV_ColourPlaneControls;
  // The whole record belongs to the drawing library. Six entries must match six slots, so a
  // refresh step added to the record needs a line here before the first test passes.
  return {
      M(T, init_colour_plane_window, ViewerGLStartup, kViewerGL),
      M(T, init_colour_plane_shell, ViewerGLStartup, kViewerGL),
      M(T, update_colour_plane_shells, ViewerGLStartup, kViewerGL),
      M(T, refresh_dset_list, ViewerGLStartup, kViewerGL),
      M(T, refresh_column_lists, ViewerGLStartup, kViewerGL),
      M(T, refresh_node_val_field, ViewerGLStartup, kViewerGL),
  };
}

std::vector<Member> viewer_switch_members() {
  using T = PLIV_ViewerSwitches;
  return {M(T, switch_state, ViewerGLStartup, kViewerGL), M(T, switch_groups, ViewerGLStartup, kViewerGL)};
}

std::vector<Member> tract_mask_setting_members() {
  using T = PLIV_TractMaskSettings;
  return {
      M(T, tract_mask_expression, ViewerStartup, kViewerServices),
      M(T, tract_length_window, ViewerStartup, kViewerServices),
  };
}

// The headless routines a module's record starts with: what it holds once
// a record of nulls is installed (the record in force is put back).
template <class Scope>
typename Scope::table_type defaults_of() {
  // This scope keeps the record in force and puts it back when the function ends. It has to be
  // opened before the record of nulls is installed, or there would be nothing to return to and the
  // checks after this one would read an altered record.
  Scope outer;
  // The braces value-initialise the table, so each routine pointer in it is null. Installing it
  // makes the module fill each member with its own routine, which is the very behaviour this
  // function relies on.
  outer.set(typename Scope::table_type{});
  // Opened after the nulls went in, so what this second scope saves is the record of defaults. If
  // it were declared before the call above it would save the start-ups' routines, and the
  // comparison would find no difference anywhere.
  Scope now;
  // The result is copied out by value before the two scopes are destroyed. They then end in
  // reverse order, first this one and last the outer one, so the record found on entry is the one
  // left in force.
  return now.saved();
}

// Every member has its module's routine; those said to be installed have
// another after the start-ups, those listed as unset still the module's.
template <class Scope>
void expect_replaced(const typename Scope::table_type &table, const std::vector<Member> &members, const char *layer) {
  // Taken once, before the loop starts. While it is being worked out the live record holds
  // defaults, and it is back in force when the call returns, so a reference to the live record
  // passed as table shows the installed routines again by the time it is read.
  const typename Scope::table_type own = defaults_of<Scope>();
  for (const Member &m : members) {
    // Both start as null and are then overwritten with the member's bytes. The two pointers are
    // compared but never called, since their true signatures are not known here.
    Slot slot = nullptr, headless = nullptr;
    // Copying bytes avoids reading a pointer through the wrong function type, which the language
    // does not allow. The offset counts in bytes, hence the cast of the table's address to a
    // character pointer.
    std::memcpy(&slot, reinterpret_cast<const char *>(&table) + m.offset, sizeof slot);
    std::memcpy(&headless, reinterpret_cast<const char *>(&own) + m.offset, sizeof headless);
    // This is asked of each member whatever its reason, also of those listed as unset. It keeps
    // the rule that a caller never meets a null routine in a program that has run no start-up.
    EXPECT_NE(headless, nullptr) << layer << "." << m.name << " has no routine of its module";
    // The step has to follow the check above, so that a member which relies on its own default is
    // still proved to have one.
    if (m.by == By::OwnDefault) continue;  // the module's routine is the one the start-ups leave
    // A member said to be installed fails when both pointers are equal, one listed as unset fails
    // when they differ. So adset_to_VE style entries act as reminders: the day an installer
    // appears, the second branch fails until the entry is corrected.
    if (set_after_startup(m.by))
      EXPECT_NE(slot, headless) << layer << "." << m.name
                                << " is still its module's routine after the three start-ups; its installer: " << m.who;
    else
      EXPECT_EQ(slot, headless) << layer << "." << m.name
                                << " is replaced after the start-ups although listed as unset (" << m.who
                                << "): list it with its installer";
  }
}



// ---- side records and single routines between the viewer's layers ----
// Records of routines that a module of the viewer or the drawing library
// keeps beside the tables, filled by the drawing library's start-up.


std::vector<Member> pointer_input_members() {
  using T = PLIV_PointerInputHooks;
  // recompute_prying_normals is the one entry that the headless viewer fills; the others belong to
  // the drawing library. Its installer must therefore be looked for in the second start-up when
  // only this member fails.
  return {
      M(T, selection_line, ViewerGLStartup, kViewerGL),
      M(T, post_redisplay, ViewerGLStartup, kViewerGL),
      M(T, redisplay_now, ViewerGLStartup, kViewerGL),
      M(T, zoom_key, ViewerGLStartup, kViewerGL),
      M(T, apply_prying, ViewerGLStartup, kViewerGL),
      M(T, reset_prying, ViewerGLStartup, kViewerGL),
      M(T, recompute_prying_normals, ViewerStartup, kViewerServices),
      M(T, refresh_pick_buffer, ViewerGLStartup, kViewerGL),
      M(T, world_to_screen, ViewerGLStartup, kViewerGL),
      M(T, show_pick_buffer, ViewerGLStartup, kViewerGL),
      M(T, clip_plane_scroll, ViewerGLStartup, kViewerGL),
      M(T, clip_plane_mode, ViewerGLStartup, kViewerGL),
      M(T, bell, ViewerGLStartup, kViewerGL),
      M(T, mask_page_shown, ViewerGLStartup, kViewerGL),
      M(T, init_controller_params, ViewerGLStartup, kViewerGL),
  };
}

// The pointer input's flush of the pick buffers, kept by the picking
// records that call it.
std::vector<Member> pick_buffer_members() {
  using T = PLIV_PickBufferHooks;
  // A record of a single pointer still goes through the same checks as the large ones. A second
  // hook added to it makes the size 2 slots against 1 entry, and the first test names the new
  // slot.
  return {M(T, flush_pick_buffer, ViewerGLStartup, kViewerGL)};
}

std::vector<Member> brush_stroke_members() {
  using T = PLIV_BrushStrokeHooks;
  // paint_roi_planes is headless, the rest of the stroke's hooks need the drawing library. A
  // stroke replayed without a window can therefore paint, while its drawing hooks are still the
  // module's own.
  return {
      M(T, draw_window_line, ViewerGLStartup, kViewerGL),
      M(T, roi_label, ViewerGLStartup, kViewerGL),
      M(T, roi_value, ViewerGLStartup, kViewerGL),
      M(T, what_dist, ViewerGLStartup, kViewerGL),
      M(T, paint_roi_planes, ViewerStartup, kViewerServices),
      M(T, refresh_roi_plane, ViewerGLStartup, kViewerGL),
  };
}

std::vector<Member> key_window_members() {
  using T = PLIV_KeyWindowHooks;
  // All 24 entries come from the third start-up, so the record is 192 bytes long with 8-byte
  // pointers. Because one installer layer fills them all, a single failing member means that its
  // assignment is absent and not that the start-up did not run.
  return {
      M(T, post_redisplay, ViewerGLStartup, kViewerGL),
      M(T, redisplay_now, ViewerGLStartup, kViewerGL),
      M(T, bell, ViewerGLStartup, kViewerGL),
      M(T, ask_yes_no, ViewerGLStartup, kViewerGL),
      M(T, prompt, ViewerGLStartup, kViewerGL),
      M(T, close_viewer, ViewerGLStartup, kViewerGL),
      M(T, quit, ViewerGLStartup, kViewerGL),
      M(T, new_viewer, ViewerGLStartup, kViewerGL),
      M(T, gl_blend, ViewerGLStartup, kViewerGL),
      M(T, gl_render_mode, ViewerGLStartup, kViewerGL),
      M(T, gl_lights, ViewerGLStartup, kViewerGL),
      M(T, gl_projection, ViewerGLStartup, kViewerGL),
      M(T, cull, ViewerGLStartup, kViewerGL),
      M(T, momentum, ViewerGLStartup, kViewerGL),
      M(T, snapshot, ViewerGLStartup, kViewerGL),
      M(T, node_neighbour, ViewerGLStartup, kViewerGL),
      M(T, switch_state, ViewerGLStartup, kViewerGL),
      M(T, crosshair_xyz, ViewerGLStartup, kViewerGL),
      M(T, crosshair_label, ViewerGLStartup, kViewerGL),
      M(T, open_controller, ViewerGLStartup, kViewerGL),
      M(T, plane_fields, ViewerGLStartup, kViewerGL),
      M(T, graph_node, ViewerGLStartup, kViewerGL),
      M(T, gl_errors, ViewerGLStartup, kViewerGL),
      M(T, draw_and_finish, ViewerGLStartup, kViewerGL),
  };
}

std::vector<Member> object_state_members() {
  using T = PLIV_ObjectStateHooks;
  // These are answered by the headless viewer, so object states can be asked for before any window
  // exists.
  return {M(T, state_of, ViewerStartup, kViewerServices), M(T, group_of, ViewerStartup, kViewerServices),
          M(T, anat_correct, ViewerStartup, kViewerServices)};
}

std::vector<Member> object_variant_members() {
  using T = PLIV_ObjectVariantHooks;
  return {M(T, ado_variant, ViewerStartup, kViewerServices)};
}

std::vector<Member> graph_link_dataset_members() {
  using T = PLIV_GraphLinkDatasetHooks;
  return {M(T, graph_link_dataset, ViewerStartup, kViewerServices)};
}

std::vector<Member> controller_window_members() {
  using T = PLIV_ControllerWindowQueries;
  // Both questions are about widgets, so their real answers come only with the third start-up. The
  // same record type is also the key to its scope class, which supplies the defaults to compare
  // with.
  return {M(T, controller_on_screen, ViewerGLStartup, kViewerGL),
          M(T, shared_notebook_last_page, ViewerGLStartup, kViewerGL)};
}

std::vector<Member> common_fields_info_members() {
  using T = PLIV_CommonFieldsInfoHooks;
  return {M(T, widget_help_text, ViewerGLStartup, kViewerGL)};
}

std::vector<Member> surf_cont_part_members() {
  using T = PLIV_SurfContParts;
  // Allocation and release of the widget parts come from the same start-up, so a part made by the
  // real routine is not left to a headless release. graph_link_of, remix_redisplay and
  // dset_list_shown are headless and already set one step earlier.
  return {
      M(T, alloc_table, ViewerGLStartup, kViewerGL), M(T, alloc_slice, ViewerGLStartup, kViewerGL),
      M(T, alloc_vr, ViewerGLStartup, kViewerGL),    M(T, free_table, ViewerGLStartup, kViewerGL),
      M(T, free_slice, ViewerGLStartup, kViewerGL),  M(T, free_vr, ViewerGLStartup, kViewerGL),
      M(T, free_list, ViewerGLStartup, kViewerGL),   M(T, graph_link_of, ViewerStartup, kViewerServices),
      M(T, dataset_of, ViewerGLStartup, kViewerGL),  M(T, remix_redisplay, ViewerStartup, kViewerServices),
      M(T, dset_list_shown, ViewerStartup, kViewerServices),
  };
}

std::vector<Member> callback_members() {
  using T = PLIV_CallbackHooks;
  return {M(T, callback_refresh, ViewerGLStartup, kViewerGL)};
}

std::vector<Member> transform_members() {
  using T = PLIV_TransformHooks;
  // The four window steps of a transform wait for the drawing library, while dot_preprocess works
  // on data and is set by the headless viewer.
  return {M(T, xform_create_window, ViewerGLStartup, kViewerGL), M(T, xform_raise_window, ViewerGLStartup, kViewerGL),
          M(T, xform_initialize_window, ViewerGLStartup, kViewerGL), M(T, xform_show_field, ViewerGLStartup, kViewerGL),
          M(T, dot_preprocess, ViewerStartup, kViewerServices)};
}

std::vector<Member> text_window_members() {
  using T = PLIV_TextWindowOps;
  // The record holds both the steps on the window and the makers of its texts, and all seven come
  // with the drawing library.
  return {
      M(T, create, ViewerGLStartup, kViewerGL),         M(T, show, ViewerGLStartup, kViewerGL),
      M(T, raise, ViewerGLStartup, kViewerGL),          M(T, usage_text, ViewerGLStartup, kViewerGL),
      M(T, cmap_text, ViewerGLStartup, kViewerGL),      M(T, plot_text, ViewerGLStartup, kViewerGL),
      M(T, dot_xform_text, ViewerGLStartup, kViewerGL),
  };
}

std::vector<Member> colour_bar_ops_members() {
  using T = PLIV_ColourBarWidgetOps;
  // Two installers fill this one record, and the message names both because the entries do not say
  // which of them sets which member. Whoever adds a member has to make sure that one of the two
  // assigns it.
  const char *const by = "viewer_gl: PLIV_install_colour_bar_ops, PLIV_install_colour_panel";
  // volume_render_settings is the single entry listed as unset. It must still hold the module's
  // own routine after the start-ups, so an installer for it makes the test fail until the entry
  // says so.
  return {
      M(T, set_menu, ViewerGLStartup, by),           M(T, widget_name, ViewerGLStartup, by),
      M(T, menu_history, ViewerGLStartup, by),       M(T, set_menu_history, ViewerGLStartup, by),
      M(T, toggle_state, ViewerGLStartup, by),       M(T, set_toggle, ViewerGLStartup, by),
      M(T, bell, ViewerGLStartup, by),               M(T, redraw_colour_bar, ViewerGLStartup, by),
      M(T, repaint_x11_colour_bar, ViewerGLStartup, by),
      M(T, close_cmap_chooser, ViewerGLStartup, by), M(T, cmap_chooser_shown, ViewerGLStartup, by),
      M(T, refresh_cmap_chooser, ViewerGLStartup, by), M(T, rebuild_cmap_menu, ViewerGLStartup, by),
      M(T, set_cmode_menu_choice, ViewerGLStartup, by), M(T, apply_render_mode, ViewerGLStartup, by),
      M(T, volume_render_settings, NotBuilt, kVolume), M(T, update_label_field, ViewerGLStartup, by),
      M(T, update_value_field, ViewerGLStartup, by), M(T, update_crosshair_labels, ViewerGLStartup, by),
      M(T, update_node_field, ViewerGLStartup, by),
      M(T, init_range_table, ViewerGLStartup, by),
      M(T, set_scale_range, ViewerGLStartup, by),
      M(T, flush_pick_buffer, ViewerGLStartup, by),
      M(T, pval_to_threshold, ViewerGLStartup, by),  M(T, set_threshold_one, ViewerGLStartup, by),
      M(T, set_text, ViewerGLStartup, by),
      M(T, update_linked_controllers, ViewerGLStartup, by),
      M(T, set_scale_thr, ViewerGLStartup, by),
  };
}

std::vector<Member> slice_ops_members() {
  using T = PLIV_SliceWidgetOps;
  const char *const by = "viewer_gl: PLIV_install_slice_widget_wiring";
  return {M(T, scale_range, ViewerGLStartup, by), M(T, set_scale, ViewerGLStartup, by)};
}

std::vector<Member> view_command_members() {
  using T = PLIV_ViewCommandHooks;
  // Named here is the installer of the engine's window commands, which also fills the controller
  // option hooks. If it is not called, both records fail at once.
  const char *const by = "viewer_gl: PLIV_install_engine_window_commands";
  return {M(T, post_redisplay, ViewerGLStartup, by), M(T, redisplay_now, ViewerGLStartup, by),
          M(T, disable_clip_plane, ViewerGLStartup, by)};
}

std::vector<Member> link_window_members() {
  using T = PLIV_LinkWindowHooks;
  // Unlike the bell and redisplay hooks of the pointer and key records, these two are set by the
  // headless viewer. A link can thus run through its real hooks without a window.
  const char *const by = "viewer: PLIV_install_link_window_wiring (headless services)";
  return {M(T, bell, ViewerStartup, by), M(T, redisplay_now, ViewerStartup, by)};
}

std::vector<Member> typed_jump_members() {
  using T = PLIV_TypedJumpAnswers;
  // The three answers are set together by one headless installer, so typed jumps work in a viewer
  // without windows.
  const char *const by = "viewer: PLIV_install_typed_jump_wiring (headless services)";
  return {M(T, jump_index, ViewerStartup, by), M(T, jump_xyz, ViewerStartup, by), M(T, jump_face, ViewerStartup, by)};
}

std::vector<Member> visual_state_members() {
  using T = PLIV_VisualStateWindowHooks;
  // Positions and sizes belong to windows on a display, so the headless viewer keeps the module's
  // own routines for saving and restoring them. The real ones arrive in the third start-up.
  const char *const by = "viewer_gl: PLIV_install_view_file_commands";
  return {M(T, shell_position, ViewerGLStartup, by), M(T, move_shell, ViewerGLStartup, by),
          M(T, resize_shell, ViewerGLStartup, by),   M(T, controller_position, ViewerGLStartup, by),
          M(T, move_controller, ViewerGLStartup, by)};
}

std::vector<Member> driver_key_members() {
  using T = PLIV_DriverKeyHooks;
  // This covers the keys' side of the driver only. The command that reaches the engine sits in a
  // separate record and is already set by the headless viewer.
  const char *const by = "viewer_gl: PLIV_install_driver_commands";
  return {M(T, redisplay_now, ViewerGLStartup, by), M(T, pause_for_user, ViewerGLStartup, by),
          M(T, set_io_notify, ViewerGLStartup, by), M(T, redisplay, ViewerGLStartup, by)};
}

std::vector<Member> driver_command_members() {
  using T = PLIV_DriverCommandHooks;
  return {M(T, engine_command, ViewerStartup, "viewer: PLIV_install_driver_engine_command (headless services)")};
}

std::vector<Member> draw_roi_button_members() {
  using T = PLIV_DrawROIButtonHooks;
  // add_timeout and remove_timeout are set by the same installer, as they must work on the same
  // kind of timer. Replacing one of them alone would hand the other an identifier it did not make.
  const char *const by = "viewer_gl: PLIV_install_draw_roi_window";
  return {M(T, set_delete_label, ViewerGLStartup, by), M(T, add_timeout, ViewerGLStartup, by),
          M(T, remove_timeout, ViewerGLStartup, by)};
}

std::vector<Member> mask_window_members() {
  using T = PLIV_MaskWindowHooks;
  // The same installer also fills the record with the builder of the mask controller. Eight
  // entries stand for eight slots, and the two show_ toggles are separate members with separate
  // assignments.
  const char *const by = "viewer_gl: PLIV_install_mask_controller_services";
  return {M(T, bell, ViewerGLStartup, by),
          M(T, resize_table, ViewerGLStartup, by),
          M(T, show_cell, ViewerGLStartup, by),
          M(T, show_number, ViewerGLStartup, by),
          M(T, show_eval_toggle, ViewerGLStartup, by),
          M(T, show_len_toggle, ViewerGLStartup, by),
          M(T, add_timeout, ViewerGLStartup, by),
          M(T, remove_timeout, ViewerGLStartup, by)};
}

std::vector<Member> controller_builder_members() {
  using T = PLIV_ControllerBuilders;
  return {M(T, create_mask_controller, ViewerGLStartup, "viewer_gl: PLIV_install_mask_controller_services")};
}

std::vector<Member> mask_expression_members() {
  using T = PLIV_MaskExpressionHooks;
  return {M(T, disp_to_eval, ViewerStartup, "viewer: PLIV_install_mask_expression_translation")};
}

std::vector<Member> graph_matrix_release_members() {
  using T = PLIV_GraphMatrixReleaseHooks;
  return {M(T, release, ViewerGLStartup, "viewer_gl: PLIV_viewer_gl_startup (PLIV_DeleteGraphMatrixTexture)")};
}

std::vector<Member> controller_option_members() {
  using T = PLIV_ControllerOptionHooks;
  // Shares its installer with the view command hooks. The entries differ only in the record they
  // are offsets into, so a member moved between the two records has to move between the two lists.
  const char *const by = "viewer_gl: PLIV_install_engine_window_commands";
  return {M(T, option, ViewerGLStartup, by), M(T, switch_dset, ViewerGLStartup, by)};
}

std::vector<Member> column_switch_members() {
  using T = PLIV_ColumnSwitchHooks;
  return {M(T, switch_column, ViewerGLStartup,
            "viewer_gl: PLIV_install_colour_wiring (in place of the column lists' own switch)")};
}

std::vector<Member> object_drawing_members() {
  using T = PLIV_ObjectDrawing;
  // One routine for each way of drawing an object, plus new_geometry and state_reset. A kind that
  // gains a drawing routine needs a slot, an assignment in this installer and an entry here;
  // leaving out the entry fails the first test, leaving out the assignment fails the second.
  const char *const by = "viewer_gl: PLIV_install_object_drawing_wiring";
  return {M(T, surface, ViewerGLStartup, by),
          M(T, surface_masked, ViewerGLStartup, by),
          M(T, surface_attachments, ViewerGLStartup, by),
          M(T, segments, ViewerGLStartup, by),
          M(T, nido, ViewerGLStartup, by),
          M(T, axis, ViewerGLStartup, by),
          M(T, spheres, ViewerGLStartup, by),
          M(T, points, ViewerGLStartup, by),
          M(T, plane, ViewerGLStartup, by),
          M(T, mask, ViewerGLStartup, by),
          M(T, tract, ViewerGLStartup, by),
          M(T, crosshair, ViewerGLStartup, by),
          M(T, volume, ViewerGLStartup, by),
          M(T, volume_texture, ViewerGLStartup, by),
          M(T, new_geometry, ViewerGLStartup, by),
          M(T, state_reset, ViewerGLStartup, by)};
}

std::vector<Member> panel_members() {
  using T = PLIV_ControllerPanelHooks;
  // Creation and filling of the two panels are separate hooks, and all four are installed together
  // in the third start-up.
  return {M(T, create_xhair_widgets, ViewerGLStartup, kViewerGL), M(T, create_cmap_widgets, ViewerGLStartup, kViewerGL),
          M(T, fill_xhair_widgets, ViewerGLStartup, kViewerGL), M(T, fill_cmap_widgets, ViewerGLStartup, kViewerGL)};
}

std::vector<Member> col_plane_setter_members() {
  using T = PLIV_ColPlaneSetters;
  // The setters are installed along with the colour bar's operations. The list mixes setters for
  // colour planes with switches for graphs and tracts, and the count treats them alike.
  const char *const by = "viewer_gl: PLIV_install_colour_bar_ops";
  return {
      M(T, new_order, ViewerGLStartup, by),         M(T, new_opacity, ViewerGLStartup, by),
      M(T, new_dim_fact, ViewerGLStartup, by),      M(T, new_node_rad_gain, ViewerGLStartup, by),
      M(T, new_edge_thick_gain, ViewerGLStartup, by), M(T, new_alpha_thresh, ViewerGLStartup, by),
      M(T, tract_new_gray, ViewerGLStartup, by),    M(T, show_one_fore, ViewerGLStartup, by),
      M(T, show_bundles, ViewerGLStartup, by),      M(T, show_uncon, ViewerGLStartup, by),
      M(T, select_plane, ViewerGLStartup, by),
  };
}

std::vector<Member> menu_action_members() {
  using T = PLIV_ViewerMenuActions;
  // The installer named here also serves the viewer controller's and the main controller's records
  // below. When it is skipped, three records fail with the same text.
  const char *const by = "viewer_gl: PLIV_install_controller_wiring";
  return {
      M(T, open_main_controller, ViewerGLStartup, by), M(T, open_object_controller, ViewerGLStartup, by),
      M(T, open_viewer_controller, ViewerGLStartup, by),
      M(T, open_draw_roi, ViewerGLStartup, by),
      M(T, show_common_info, ViewerGLStartup, by),     M(T, show_viewer_info, ViewerGLStartup, by),
      M(T, show_object_info, ViewerGLStartup, by),
  };
}

std::vector<Member> graph_drawer_members() {
  using T = PLIV_GraphVariantDrawers;
  return {M(T, gmatrix, ViewerGLStartup, kViewerGL), M(T, g3d, ViewerGLStartup, kViewerGL),
          M(T, grelief, ViewerGLStartup, kViewerGL)};
}

std::vector<Member> viewer_controller_members() {
  using T = PLIV_ViewerControllerHooks;
  return {M(T, switch_group, ViewerGLStartup, "viewer_gl: PLIV_install_controller_wiring")};
}

std::vector<Member> main_controller_action_members() {
  using T = PLIV_MainControllerActions;
  const char *const by = "viewer_gl: PLIV_install_controller_wiring";
  return {M(T, new_viewer, ViewerGLStartup, by), M(T, quit, ViewerGLStartup, by)};
}

std::vector<Member> viewer_input_members() {
  using T = PLIV_ViewerInputHooks;
  return {M(T, input, ViewerGLStartup, "viewer_gl: PLIV_install_window_input")};
}

std::vector<Member> chooser_members() {
  using T = KDX_ChooserHooks;
  // The routine is the module's own, so all that is asked is that a record of nulls brings back
  // some routine, and that the record has exactly one slot.
  return {M(T, plot_series, OwnDefault, "widgets: plot_series_in_window")};
}

std::vector<Member> drawing_pass_members() {
  using T = PLIV_DrawingPassHooks;
  // As with the chooser, the drawing library's default is the real routine here. No start-up needs
  // to touch it, and one that does is not reported.
  return {M(T, pass, OwnDefault, "viewer_gl: PLIV_display_one")};
}

// A single routine kept in a module: its value after the start-ups.
struct Single {
  // Unlike a Member, this holds the routine itself and no offset, because there is no record to
  // read it from later. The text is what the failure messages begin with.
  std::string name;
  // Read when the list is built and not when it is checked, so the list must be made after the
  // start-ups.
  Slot value;
  By by;
  const char *who;
  // For a routine that starts with one of its module's own and that a
  // start-up replaces: the module's routine, which must be gone.
  Slot own = nullptr;
};

// Turns a function pointer of any signature into a Slot, so that routines of different types can
// stand in one list and be compared. A null pointer stays null. The result must never be called,
// because its type no longer fits the routine.
template <class F>
Slot as_slot(F f) {
  // Rejects at compile time anything that is not the size of a plain function pointer, such as a
  // lambda object with captures of another size, whose bytes would make no address.
  static_assert(sizeof(F) == sizeof(Slot));
  Slot s = nullptr;
  std::memcpy(&s, &f, sizeof s);
  return s;
}

std::vector<Single> single_routines() {
  // For a suffix without a saver the lookup answers with the default saver and not with null. A
  // check for null alone would therefore pass without any registration, which is why the default
  // is given as the routine that must be gone.
  std::vector<Single> v = {
      {"memplot saver .jpg", as_slot(memplot_saver_for(".jpg")), By::ViewerGLStartup,
       "viewer_gl: PLIV_viewer_gl_startup", as_slot(memplot_default_saver())},
      {"memplot saver .png", as_slot(memplot_saver_for(".png")), By::ViewerGLStartup,
       "viewer_gl: PLIV_viewer_gl_startup", as_slot(memplot_default_saver())},
  };
  // Goes through every index of the setters' array, so a setting added to it is checked without a
  // change here. The name carries the index because there is no member name to print.
  for (int i = 0; i < PLIV_N_DSET_SETTERS; ++i) {
    Slot own = nullptr;
    {
      // The scope lives only to the end of the inner block. When it closes, the installed setter
      // is back, and the line after the block reads that one; without the block both reads would
      // give the module's own routine and the comparison would fail.
      PLIV_DsetSettersScope keep;
      // Setting null makes the module put its own routine into this one slot. The other slots stay
      // as the start-ups left them.
      keep.set(&PLIV_DsetSetters::by_setting, i, nullptr);
      own = as_slot(PLIV_dset_setters().by_setting[i]);
    }
    // The array is read a second time here, now with the record restored. So value is the routine
    // left by the start-ups and own the one from inside the block, and the two must differ.
    v.push_back({"PLIV_dset_setter " + std::to_string(i), as_slot(PLIV_dset_setters().by_setting[i]), By::ViewerGLStartup,
                 "viewer_gl: PLIV_install_colour_wiring (controller wiring)", own});
  }
  return v;
}

// Works on values that are already read, so it needs no table and opens no scope. Each entry built
// above is said to be installed by the drawing library and brings its own default, so both
// comparisons of the first branch apply to it.
void expect_singles_installed(const std::vector<Single> &v) {
  for (const Single &s : v) {
    if (set_after_startup(s.by)) {
      EXPECT_NE(s.value, nullptr) << s.name << " is unset after the three start-ups; its installer: " << s.who;
      // An entry may leave own null when its routine simply starts unset. Then the check for null
      // above is the whole proof, and comparing with null again would add nothing.
      if (s.own != nullptr) {
        EXPECT_NE(s.value, s.own) << s.name << " is still its module's own routine after the start-ups; its "
                                  << "installer: " << s.who;
      }
    } else
      EXPECT_EQ(s.value, nullptr) << s.name << " is set after the start-ups although listed as unset (" << s.who
                                  << "): list it with its installer";
  }
}

#undef M

// ---- registries by key ----

// Who installs the colour-list source of each kind, or why it has none.
Member colour_source_of(int kind) {
  // expect_registry calls this once for each key from 0 up, so it must have an answer for any
  // number in range. The default branch gives it, and a new kind is taken to have no source until
  // it is named above.
  const char *const by = "viewer: PLIV_install_object_vector_services";
  const std::string name = "colour-list source of kind " + std::to_string(kind);
  switch (kind) {
    case VO_type:
    case TRACT_type:
    case MASK_type:
    case CDOM_type:
    case ANY_DSET_type:
    case GDSET_type:
    case GRAPH_LINK_type:
      return {name, size_t(kind), By::ViewerStartup, by};
    default:
      // Both cases expect the default to stay in the slot and differ only in the reason printed.
      // For surfaces a source would have no effect, as the registry test below shows by trying to
      // install one.
      return {name, size_t(kind), By::NotApplicable,
              kind == SO_type ? "surfaces are built in" : "the kind has no colour list of its own"};
  }
}

// Who installs the releaser of each kind of displayable object, or why the
// registry holds none for it.
Member releaser_of(int kind) {
  // The counterpart for the release of objects. The answers fall into three groups: kinds whose
  // releaser the viewer installs, kinds whose default is already the right routine, and kinds of
  // which no object is made.
  const std::string name = "releaser of kind " + std::to_string(kind);
  const char *const services = "viewer: PLIV_viewer_install_headless_hooks";
  // The returned installer differs by group, so a failure leads to the right place. When a kind's
  // releaser moves to another installer, moving its case label is enough.
  switch (kind) {
    case AO_type:
    case MASK_type:
    case GRAPH_LINK_type:
      return {name, size_t(kind), By::ViewerStartup, kViewer};
    case LS_type:
    case NBLS_type:
    case OLS_type:
    case NBOLS_type:
    case NBV_type:
    case ONBV_type:
    case DIR_type:
    case ONDIR_type:
    case SP_type:
    case NBSP_type:
    case PNT_type:
    case PL_type:
      return {name, size_t(kind), By::ViewerStartup, services};
    case VO_type:
      return {name, size_t(kind), By::ViewerStartup, "viewer: PLIV_install_volume_object_releaser"};
    case NIDO_type:
      return {name, size_t(kind), By::ViewerStartup, kMappable};
    case CDOM_type:
      return {name, size_t(kind), By::ViewerStartup, kCifti};
    case SO_type:
    case ROIdO_type:
    case ROIO_type:
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type:
    case TRACT_type:
      // These kinds do get released, but by the routine the registry starts with. Installing one
      // for them would make the slot differ from its default and fail the check, even if the
      // routine were a good one.
      return {name, size_t(kind), By::NotApplicable, "released by the object vector's built-in routine"};
    default:
      // A kind added later lands here and must keep its default. As soon as a releaser is
      // installed for it, the test fails and asks for a case of its own.
      return {name, size_t(kind), By::NotApplicable, "no object of the kind is made"};
  }
}

// Every slot of a registry holds a routine; a slot is set when its routine
// is no longer the registry's default for the key.
template <class Routine, std::size_t N>
void expect_registry(const Routine (&in_force)[N], const Routine (&defaults)[N], Member (*member)(int)) {
  // Both arrays are taken by reference, so the compiler deduces N from them and refuses two of
  // different length. The loop starts at key 0, which means that slots which stand for no kind are
  // checked as well.
  for (int key = 0; key < int(N); ++key) {
    const Member m = member(key);
    // A fatal check, but it ends only this function: the remaining keys of this registry are
    // skipped and the calling test goes on.
    ASSERT_NE(in_force[key], nullptr) << m.name;
    // Being set is judged by difference from the default of the same key, not from one common
    // default, since the defaults differ between keys in the registry of releasers.
    const bool set = in_force[key] != defaults[key];
    if (set_after_startup(m.by))
      EXPECT_TRUE(set) << m.name << " is unset after the three start-ups; its installer: " << m.who;
    else
      EXPECT_FALSE(set) << m.name << " is set after the start-ups although listed as unset (" << m.who
                        << "): list it with its installer";
  }
}

// Every member listed once, and every slot of the table is a member.
template <class Table>
void expect_listed(const std::vector<Member> &members, const char *layer) {
  // The size is used as a count of slots just below, which makes sense only if it divides evenly.
  // With 8-byte pointers a table of 40 bytes counts as 5 slots.
  static_assert(sizeof(Table) % sizeof(Slot) == 0, "a table holds routines only");
  // Catches a member added to the table without an entry, and an entry too many. Equal numbers
  // alone are not proof, since one entry listed twice can hide one left out; the offsets are
  // compared for that reason as well.
  EXPECT_EQ(members.size(), sizeof(Table) / sizeof(Slot))
      << layer << ": the table and the list of its members differ in length; list every new member with its "
      << "installer";
  std::set<size_t> seen;
  for (const Member &m : members) {
    // insert reports false when the offset was already there, so the second of two entries for one
    // member is the one named.
    EXPECT_TRUE(seen.insert(m.offset).second) << layer << "." << m.name << " is listed twice";
    // An entry that points into the middle of a slot, or past the end of the table, would be read
    // as a meaningless pointer by the comparisons. This line and the next rule out both.
    EXPECT_EQ(m.offset % sizeof(Slot), 0u) << layer << "." << m.name;
    EXPECT_LT(m.offset, sizeof(Table)) << layer << "." << m.name;
  }
  // Name where the unlisted slots are: after which listed member.
  for (size_t at = 0; at < sizeof(Table); at += sizeof(Slot)) {
    // Only offsets that no entry has claimed go on to the message. In a complete list each slot is
    // found in the set and the rest of the loop body never runs.
    if (seen.count(at) != 0) continue;
    // Stays as it is when the missing slot is the very first one, because no listed member can
    // have an offset below 0.
    std::string before = "the start";
    // Holds the largest listed offset found so far below the missing slot. Say 0 and 16 are listed
    // in a table of 32 bytes: slot 8 is reported as after the member at 0, and slot 24 as after
    // the one at 16. The comparison includes equality so that a member at offset 0 can replace the
    // starting text.
    size_t best = 0;
    for (const Member &m : members)
      if (m.offset < at && m.offset >= best) best = m.offset, before = m.name;
    // Does not stop the loop, so when several members were added at once each of them is reported
    // with its place.
    ADD_FAILURE() << layer << ": the slot at byte " << at << " (after " << before << ") is not listed";
  }
}

// A record that starts with a default in its members: every
// member has one; the members said to be installed by a start-up (or by
// their module when it is linked) differ from their default after the
// start-ups; a member listed as unset still holds its default.
template <class Table>
void expect_defaults_replaced(const Table &table, const Table &defaults, const std::vector<Member> &members,
                              const char *layer) {
  // The same rules as in expect_replaced, but the defaults arrive as an argument. No scope is
  // opened and the live record is not touched, so it serves the records whose module offers its
  // defaults through an accessor.
  for (const Member &m : members) {
    Slot slot = nullptr, fallback = nullptr;
    std::memcpy(&slot, reinterpret_cast<const char *>(&table) + m.offset, sizeof slot);
    // Reads the same offset in the second record. Both arguments have the type Table, so the
    // compiler makes sure that one offset means the same member in each.
    std::memcpy(&fallback, reinterpret_cast<const char *>(&defaults) + m.offset, sizeof fallback);
    EXPECT_NE(fallback, nullptr) << layer << "." << m.name << " has no default of its module";
    // Here the default is a complete routine that may have been wrapped, as load_extra_do is.
    // Equal and different are both accepted, which is why neither comparison is made.
    if (m.by == By::OwnDefault) continue;  // a start-up may put a routine over it that calls it
    if (set_after_startup(m.by))
      EXPECT_NE(slot, fallback) << layer << "." << m.name
                                << " still holds its default after the three start-ups; its installer: " << m.who;
    else
      EXPECT_EQ(slot, fallback) << layer << "." << m.name
                                << " is replaced after the start-ups although listed as unset (" << m.who
                                << "): list it with its installer";
  }
}

// Gives the program setup a usage routine to point to. It has nothing to print, as the test hands
// over an argument and looks only at the tables.
void usage(void) {}

// Compares lists with the sizes of types and runs no start-up, so it works without a display. It
// is the half that notices a forgotten entry; whether an entry tells the truth is left to the next
// test.
TEST(UpcallTables, EveryMemberIsListedWithItsInstaller) {
  // The type given here and the list must belong together. The offsets in the list come from the
  // table named inside its function, and a list of equal length from another table would pass
  // without describing this one.
  expect_listed<ORNU_Upcalls>(runtime_members(), "runtime");
  expect_listed<MRI_Upcalls>(image_members(), "image");
  expect_listed<NUM_Upcalls>(numeric_members(), "numeric");
  expect_listed<THD_Upcalls>(dataset_members(), "dataset");
  expect_listed<PLIV_LogUpcalls>(surface_log_members(), "surface log");
  expect_listed<PLIV_LoadingUpcalls>(surface_loading_members(), "surface loading");
  expect_listed<PLIV_ObjectRegistry>(object_registry_members(), "surface object registry");
  expect_listed<PLIV_SurfacePreparationHooks>(surface_preparation_members(), "surface preparation");
  expect_listed<PLIV_ObjectUpcalls>(surface_object_members(), "surface objects");
  expect_listed<PLIV_FormatUpcalls>(surface_format_members(), "surface formats");
  expect_listed<PLIV_ColourUpcalls>(surface_colour_members(), "surface colour");
  expect_listed<PLIV_GeometryUpcalls>(surface_geometry_members(), "surface geometry");
  expect_listed<PLIV_StatsUpcalls>(surface_stats_members(), "surface stats");
  expect_listed<PLIV_LinkUpcalls>(surface_link_members(), "surface link");
  for (int kind = 0; kind < N_DO_TYPES; ++kind)
    expect_listed<PLIV_ADO_KindQueries>(kind_members(kind), ("kind " + std::to_string(kind)).c_str());
  // For the records from here on, the type is given only in the template argument while the layer
  // name is a plain label. Several records share the label "viewer", so the member's name is what
  // tells their messages apart.
  expect_listed<PLIV_KeyWindowHooks>(key_window_members(), "viewer");
  expect_listed<PLIV_PointerInputHooks>(pointer_input_members(), "viewer");
  expect_listed<PLIV_PickBufferHooks>(pick_buffer_members(), "viewer");
  expect_listed<PLIV_BrushStrokeHooks>(brush_stroke_members(), "viewer");
  expect_listed<PLIV_ObjectStateHooks>(object_state_members(), "viewer");
  expect_listed<PLIV_ObjectVariantHooks>(object_variant_members(), "viewer");
  expect_listed<PLIV_GraphLinkDatasetHooks>(graph_link_dataset_members(), "viewer");
  expect_listed<PLIV_ControllerWindowQueries>(controller_window_members(), "viewer");
  expect_listed<PLIV_CommonFieldsInfoHooks>(common_fields_info_members(), "viewer");
  expect_listed<PLIV_SurfContParts>(surf_cont_part_members(), "viewer");
  expect_listed<PLIV_CallbackHooks>(callback_members(), "viewer");
  expect_listed<PLIV_TransformHooks>(transform_members(), "viewer");
  expect_listed<PLIV_TextWindowOps>(text_window_members(), "viewer");
  expect_listed<PLIV_ViewerParts>(viewer_parts_members(), "viewer");
  expect_listed<PLIV_ViewerQueryHooks>(viewer_query_members(), "viewer");
  expect_listed<PLIV_ViewerWindowHooks>(viewer_window_members(), "viewer");
  expect_listed<PLIV_StandardViewHooks>(standard_view_members(), "viewer");
  expect_listed<PLIV_PickResultHooks>(pick_result_members(), "viewer");
  expect_listed<PLIV_DrawROIWindowHooks>(draw_roi_window_members(), "viewer");
  expect_listed<PLIV_DrawnROIOpeningHooks>(drawn_roi_opening_members(), "viewer");
  expect_listed<PLIV_ColourPlaneControls>(colour_plane_control_members(), "viewer");
  expect_listed<PLIV_ViewerSwitches>(viewer_switch_members(), "viewer");
  expect_listed<PLIV_TractMaskSettings>(tract_mask_setting_members(), "viewer");
  // From here the label is the record's own type name, so a failure names the record directly and
  // the lists need no prefix.
  expect_listed<PLIV_ColourBarWidgetOps>(colour_bar_ops_members(), "PLIV_ColourBarWidgetOps");
  expect_listed<PLIV_SliceWidgetOps>(slice_ops_members(), "PLIV_SliceWidgetOps");
  expect_listed<PLIV_ViewCommandHooks>(view_command_members(), "PLIV_ViewCommandHooks");
  expect_listed<PLIV_LinkWindowHooks>(link_window_members(), "PLIV_LinkWindowHooks");
  expect_listed<PLIV_TypedJumpAnswers>(typed_jump_members(), "PLIV_TypedJumpAnswers");
  expect_listed<PLIV_VisualStateWindowHooks>(visual_state_members(), "PLIV_VisualStateWindowHooks");
  expect_listed<PLIV_DriverKeyHooks>(driver_key_members(), "PLIV_DriverKeyHooks");
  expect_listed<PLIV_DriverCommandHooks>(driver_command_members(), "PLIV_DriverCommandHooks");
  expect_listed<PLIV_DrawROIButtonHooks>(draw_roi_button_members(), "PLIV_DrawROIButtonHooks");
  expect_listed<PLIV_MaskWindowHooks>(mask_window_members(), "PLIV_MaskWindowHooks");
  expect_listed<PLIV_ControllerBuilders>(controller_builder_members(), "PLIV_ControllerBuilders");
  expect_listed<PLIV_MaskExpressionHooks>(mask_expression_members(), "PLIV_MaskExpressionHooks");
  expect_listed<PLIV_GraphMatrixReleaseHooks>(graph_matrix_release_members(), "PLIV_GraphMatrixReleaseHooks");
  expect_listed<PLIV_ControllerOptionHooks>(controller_option_members(), "PLIV_ControllerOptionHooks");
  expect_listed<PLIV_ColumnSwitchHooks>(column_switch_members(), "PLIV_ColumnSwitchHooks");
  expect_listed<PLIV_ObjectDrawing>(object_drawing_members(), "PLIV_ObjectDrawing");
  expect_listed<PLIV_ControllerPanelHooks>(panel_members(), "PLIV_ControllerPanelHooks");
  expect_listed<PLIV_ColPlaneSetters>(col_plane_setter_members(), "PLIV_ColPlaneSetters");
  expect_listed<PLIV_ViewerMenuActions>(menu_action_members(), "PLIV_ViewerMenuActions");
  expect_listed<PLIV_GraphVariantDrawers>(graph_drawer_members(), "PLIV_GraphVariantDrawers");
  expect_listed<PLIV_DrawingPassHooks>(drawing_pass_members(), "PLIV_DrawingPassHooks");
  expect_listed<KDX_ChooserHooks>(chooser_members(), "KDX_ChooserHooks");
  expect_listed<PLIV_ViewerControllerHooks>(viewer_controller_members(), "PLIV_ViewerControllerHooks");
  expect_listed<PLIV_MainControllerActions>(main_controller_action_members(), "PLIV_MainControllerActions");
  expect_listed<PLIV_ViewerInputHooks>(viewer_input_members(), "PLIV_ViewerInputHooks");
}

TEST(UpcallTables, TheThreeStartUpsLeaveNoMemberUnsetButTheListedOnes) {
  // Stands first because the third start-up opens the drawing library, which needs an X server.
  // Nothing has been started yet at this point, so nothing has to be undone if the test cannot go
  // on.
  ORNU_REQUIRE_DISPLAY();
  // The modules that install their member when linked are linked here.
  const Slot linked[] = {reinterpret_cast<Slot>(&PLIV_Free_Axis), reinterpret_cast<Slot>(&PLIV_free_NIDO),
                         reinterpret_cast<Slot>(&PLIV_Free_VolPar)};
  // Taking and using the addresses makes the program refer to these modules, so the linker keeps
  // them when they sit in a static library. Without a reference they could be left out, and the
  // three release members marked AtLoad would still hold their defaults.
  for (Slot s : linked) ASSERT_NE(s, nullptr);

  // Static storage keeps the setup alive to the end of the process, so a reference to it that
  // outlasts the call stays valid.
  static const ORNU_program_setup kSetup = {"upcall_tables",
                                            "upcall_tables main",
                                            usage,
                                            ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS,
                                            ORNU_BANNER_NONE,
                                            false,
                                            false};
  // Writable arrays and not literals, because the start-up takes an argument vector of non-const
  // strings.
  char name[] = "upcall_tables";
  // The extra argument makes this a run with arguments. The setup asks for usage when there are
  // none, and that path is not the one under test.
  char arg[] = "x";
  // Ends with a null pointer as the argument vector of main does; the count below leaves that
  // entry out, so two strings give 2.
  char *args[] = {name, arg, nullptr};
  int argc = 2;
  // The start-up receives the addresses of both the count and the vector and so can change either
  // one. An array cannot be reassigned, hence the separate pointer.
  char **argv = args;
  // Taken before the first start-up, since the count belongs to the process and other tests may
  // already have raised it. Only the difference over the three start-ups matters.
  const int second_owners = ORNU_second_owner_count();
  // The three start-ups run in this order, each building on the one before: the program's
  // libraries, then the headless viewer, then the drawing library. The first two are fatal checks,
  // because comparing tables after a failed start would only bury the cause under many messages.
  ASSERT_EQ(ORNU_program_startup(kSetup, &argc, &argv), 0);
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_viewer_gl_startup();
  // One owner per slot: no start-up installs a routine over another
  // module's in a registry by key (the errors above name the slot).
  EXPECT_EQ(ORNU_second_owner_count(), second_owners);
  // The plot savers' suffixes keep their first saver and report a second.
  testing::internal::CaptureStderr();
  // Offers the JPEG writer for a suffix that already has the PNG one. It is done after the count
  // of second owners was compared, so this deliberate clash cannot disturb that result.
  memplot_register_saver(".png", memplot_write_jpg);
  const std::string second = testing::internal::GetCapturedStderr();
  // The whole text is compared, so the message must name the suffix and nothing else may be
  // written to the error stream during the call.
  EXPECT_EQ(second,
            "Error memplot_register_saver: a second, different routine for suffix .png, which already holds one.\n");
  // The refusal must also leave the slot as it was. The list of single routines further down reads
  // the same suffix again and relies on it.
  EXPECT_EQ(memplot_saver_for(".png"), &memplot_write_png);

  // Two kinds of check follow. This one is for records whose scope class can bring the module's
  // own routines back for a moment; the other is for records with an accessor for their defaults.
  // Which to use depends on what the module offers, and the meaning of a failure is the same.
  expect_replaced<ORNU_RuntimeUpcallScope>(ORNU_upcalls(), runtime_members(), "runtime");
  expect_replaced<MRI_UpcallScope>(MRI_upcalls(), image_members(), "image");
  expect_replaced<NUM_UpcallScope>(NUM_upcalls(), numeric_members(), "numeric");
  expect_replaced<THD_UpcallScope>(THD_upcalls(), dataset_members(), "dataset");
  // Takes the live record and the defaults as two arguments of one type. Swapping them would still
  // compile, and would only make the message about a missing default speak of the wrong side.
  expect_defaults_replaced(PLIV_log_upcalls(), PLIV_default_log_upcalls(), surface_log_members(), "surface log");
  expect_defaults_replaced(PLIV_loading_upcalls(), PLIV_default_loading_upcalls(), surface_loading_members(),
                           "surface loading");
  expect_replaced<PLIV_ObjectRegistryScope>(PLIV_object_registry(), object_registry_members(),
                                            "surface object registry");
  expect_replaced<PLIV_SurfacePreparationHooksScope>(PLIV_surface_preparation_hooks(), surface_preparation_members(),
                                                     "surface preparation");
  expect_defaults_replaced(PLIV_object_upcalls(), PLIV_default_object_upcalls(), surface_object_members(),
                           "surface objects");
  expect_defaults_replaced(PLIV_format_upcalls(), PLIV_default_format_upcalls(), surface_format_members(),
                           "surface formats");
  // The ROI table columns ask the good-colour hook that the format record installs.
  EXPECT_EQ(PLIV_roi_table_hooks().good_colour, PLIV_format_upcalls().roi_good_colour);
  expect_defaults_replaced(PLIV_colour_upcalls(), PLIV_default_colour_upcalls(), surface_colour_members(),
                           "surface colour");
  expect_defaults_replaced(PLIV_geometry_upcalls(), PLIV_default_geometry_upcalls(), surface_geometry_members(),
                           "surface geometry");
  expect_defaults_replaced(PLIV_stats_upcalls(), PLIV_default_stats_upcalls(), surface_stats_members(),
                           "surface stats");
  // The link reads the group correlation's hooks that the stats record installs.
  EXPECT_EQ(PLIV_GAVCOR_hooks().find_surfaces, PLIV_stats_upcalls().group_correlation.find_surfaces);
  // Each hook is compared on its own, so a copy that forgets one of the four is named exactly.
  EXPECT_EQ(PLIV_GAVCOR_hooks().datasets, PLIV_stats_upcalls().group_correlation.datasets);
  EXPECT_EQ(PLIV_GAVCOR_hooks().show, PLIV_stats_upcalls().group_correlation.show);
  EXPECT_EQ(PLIV_GAVCOR_hooks().is_related, PLIV_stats_upcalls().group_correlation.is_related);
  expect_defaults_replaced(PLIV_link_upcalls(), PLIV_default_link_upcalls(), surface_link_members(), "surface link");
  // The records of all kinds are held against the same single record of defaults. The expected
  // result still differs by kind, since kind_members works out a list for each.
  for (int kind = 0; kind < N_DO_TYPES; ++kind)
    expect_defaults_replaced(PLIV_kind_queries(kind), PLIV_default_kind_queries(), kind_members(kind), "surface");
  // From here on each call swaps the live record for its defaults and back. The calls do not
  // depend on each other, so their order is free as long as they come after the start-ups.
  expect_replaced<PLIV_KeyWindowHooksScope>(PLIV_key_window(), key_window_members(), "viewer");
  expect_replaced<PLIV_PointerInputHooksScope>(PLIV_pointer_input_hooks(), pointer_input_members(), "viewer");
  expect_replaced<PLIV_PickBufferHooksScope>(PLIV_pick_buffer_hooks(), pick_buffer_members(), "viewer");
  expect_replaced<PLIV_BrushStrokeHooksScope>(PLIV_brush_stroke_hooks(), brush_stroke_members(), "viewer");
  expect_replaced<PLIV_ObjectStateHooksScope>(PLIV_object_state_hooks(), object_state_members(), "viewer");
  expect_replaced<PLIV_ObjectVariantHooksScope>(PLIV_object_variant_hooks(), object_variant_members(), "viewer");
  expect_replaced<PLIV_GraphLinkDatasetHooksScope>(PLIV_graph_link_dataset_hooks(), graph_link_dataset_members(), "viewer");
  expect_replaced<PLIV_ControllerWindowQueriesScope>(PLIV_controller_window_queries(), controller_window_members(), "viewer");
  expect_replaced<PLIV_CommonFieldsInfoHooksScope>(PLIV_common_fields_info_hooks(), common_fields_info_members(), "viewer");
  expect_replaced<PLIV_SurfContPartsScope>(PLIV_surf_cont_parts(), surf_cont_part_members(), "viewer");
  expect_replaced<PLIV_CallbackHooksScope>(PLIV_callback_hooks(), callback_members(), "viewer");
  expect_replaced<PLIV_TransformHooksScope>(PLIV_transform_hooks(), transform_members(), "viewer");
  expect_replaced<PLIV_TextWindowOpsScope>(PLIV_text_window_ops(), text_window_members(), "viewer");
  expect_replaced<PLIV_ViewerPartsScope>(PLIV_viewer_parts(), viewer_parts_members(), "viewer");
  expect_replaced<PLIV_ViewerQueryHooksScope>(PLIV_viewer_query_hooks(), viewer_query_members(), "viewer");
  expect_replaced<PLIV_ViewerWindowHooksScope>(PLIV_viewer_window_hooks(), viewer_window_members(), "viewer");
  expect_replaced<PLIV_StandardViewHooksScope>(PLIV_standard_view_hooks(), standard_view_members(), "viewer");
  expect_replaced<PLIV_PickResultHooksScope>(PLIV_pick_result_hooks(), pick_result_members(), "viewer");
  expect_replaced<PLIV_DrawROIWindowHooksScope>(PLIV_draw_roi_window_hooks(), draw_roi_window_members(), "viewer");
  expect_replaced<PLIV_DrawnROIOpeningHooksScope>(PLIV_drawn_roi_opening_hooks(), drawn_roi_opening_members(),
                                                  "viewer");
  expect_replaced<PLIV_ColourPlaneControlsScope>(PLIV_colour_plane_controls(), colour_plane_control_members(),
                                                 "viewer");
  expect_replaced<PLIV_ViewerSwitchesScope>(PLIV_viewer_switches(), viewer_switch_members(), "viewer");
  expect_replaced<PLIV_TractMaskSettingsScope>(PLIV_tract_mask_settings(), tract_mask_setting_members(), "viewer");
  expect_replaced<PLIV_ColourBarWidgetOpsScope>(PLIV_colour_bar_widget_ops(), colour_bar_ops_members(),
                                                "PLIV_ColourBarWidgetOps");
  expect_replaced<PLIV_SliceWidgetOpsScope>(PLIV_slice_widget_ops(), slice_ops_members(), "PLIV_SliceWidgetOps");
  expect_replaced<PLIV_ViewCommandHooksScope>(PLIV_view_command_hooks(), view_command_members(),
                                              "PLIV_ViewCommandHooks");
  expect_replaced<PLIV_LinkWindowHooksScope>(PLIV_link_window_hooks(), link_window_members(),
                                             "PLIV_LinkWindowHooks");
  expect_replaced<PLIV_TypedJumpAnswersScope>(PLIV_typed_jump_answers(), typed_jump_members(),
                                              "PLIV_TypedJumpAnswers");
  expect_replaced<PLIV_VisualStateWindowHooksScope>(PLIV_visual_state_window_hooks(), visual_state_members(),
                                                    "PLIV_VisualStateWindowHooks");
  expect_replaced<PLIV_DriverKeyHooksScope>(PLIV_driver_key_hooks(), driver_key_members(), "PLIV_DriverKeyHooks");
  expect_replaced<PLIV_DriverCommandHooksScope>(PLIV_driver_command_hooks(), driver_command_members(),
                                                "PLIV_DriverCommandHooks");
  expect_replaced<PLIV_DrawROIButtonHooksScope>(PLIV_draw_roi_button_hooks(), draw_roi_button_members(),
                                                "PLIV_DrawROIButtonHooks");
  expect_replaced<PLIV_MaskWindowHooksScope>(PLIV_mask_window_hooks(), mask_window_members(), "PLIV_MaskWindowHooks");
  expect_replaced<PLIV_ControllerBuildersScope>(PLIV_controller_builders(), controller_builder_members(),
                                                "PLIV_ControllerBuilders");
  expect_replaced<PLIV_MaskExpressionHooksScope>(PLIV_mask_expression_hooks(), mask_expression_members(),
                                                 "PLIV_MaskExpressionHooks");
  expect_replaced<PLIV_GraphMatrixReleaseHooksScope>(PLIV_graph_matrix_release_hooks(), graph_matrix_release_members(),
                                                     "PLIV_GraphMatrixReleaseHooks");
  expect_replaced<PLIV_ControllerOptionHooksScope>(PLIV_controller_option_hooks(), controller_option_members(),
                                                   "PLIV_ControllerOptionHooks");
  expect_replaced<PLIV_ColumnSwitchHooksScope>(PLIV_column_switch_hooks(), column_switch_members(),
                                               "PLIV_ColumnSwitchHooks");
  expect_replaced<PLIV_ObjectDrawingScope>(PLIV_object_drawing(), object_drawing_members(), "PLIV_ObjectDrawing");
  expect_replaced<PLIV_ControllerPanelHooksScope>(PLIV_controller_panel_hooks(), panel_members(),
                                                  "PLIV_ControllerPanelHooks");
  expect_replaced<PLIV_ColPlaneSettersScope>(PLIV_col_plane_setters(), col_plane_setter_members(),
                                             "PLIV_ColPlaneSetters");
  expect_replaced<PLIV_ViewerMenuActionsScope>(PLIV_viewer_menu_actions(), menu_action_members(),
                                               "PLIV_ViewerMenuActions");
  expect_replaced<PLIV_GraphVariantDrawersScope>(PLIV_graph_variant_drawers(), graph_drawer_members(),
                                                 "PLIV_GraphVariantDrawers");
  expect_replaced<PLIV_DrawingPassScope>(PLIV_drawing_pass(), drawing_pass_members(), "PLIV_DrawingPassHooks");
  expect_replaced<KDX_ChooserHooksScope>(KDX_chooser_hooks(), chooser_members(), "KDX_ChooserHooks");
  expect_replaced<PLIV_ViewerControllerHooksScope>(PLIV_viewer_controller_hooks(), viewer_controller_members(),
                                                   "PLIV_ViewerControllerHooks");
  expect_replaced<PLIV_MainControllerActionsScope>(PLIV_main_controller_actions(), main_controller_action_members(),
                                                   "PLIV_MainControllerActions");
  expect_replaced<PLIV_ViewerInputHooksScope>(PLIV_viewer_input_hooks(), viewer_input_members(),
                                              "PLIV_ViewerInputHooks");
  // The list is built in this very call, after the start-ups, because it stores the routines it
  // finds at that time.
  expect_singles_installed(single_routines());
  // Every kind of object that is made is released at shutdown.
  expect_registry(PLIV_DO_releasers().by_kind, PLIV_default_DO_releasers().by_kind, releaser_of);
  // The sources are held by kind just as the releasers are, so the same function serves with
  // another answer for each key.
  expect_registry(PLIV_color_list_params_sources().by_kind, PLIV_default_color_list_params_sources().by_kind,
                  colour_source_of);
  // Every command code of the engine has its handler (the program's,
  // the viewer's or the drawing library's).
  for (int code = 1; code < SE_BadCode; ++code)
    EXPECT_NE(PLIV_engine_handlers().by_code[code], PLIV_DefaultEngineHandler())
        << "engine command " << code << " (" << PLIV_CommandString(code) << ") has no handler after the start-ups";

  // Comes last, after everything that reads the records, and pairs with the viewer start-up above.
  // The next test starts the viewer again in what may be the same process.
  PLIV_viewer_shutdown();
}

// The viewer's start-up answers the surface option parser's
// -clippingPlaneVerbose with the flag of its common fields.
TEST(UpcallTables, TheViewerStartUpTakesTheClippingPlaneVerboseOption) {
  // Only the headless start-up is needed, so this test asks for no display. It must come before
  // the common fields are used, as they are checked for being there right afterwards.
  ASSERT_TRUE(PLIV_viewer_startup());
  ASSERT_NE(PLIVg_CF, nullptr);
  // Cleared first so that the 1 found at the end can only come from parsing the option, and not
  // from an earlier test or from the start-up.
  PLIVg_CF->ClipPlaneVerbose = 0;
  char name[] = "prog", opt[] = "-clippingPlaneVerbose";
  char *args[] = {name, opt, nullptr};
  // The parser is told of two arguments: index 0 is the program name, index 1 the option. The null
  // entry behind them is not counted.
  PLIV_GenericArgParse *ps = PLIV_Parse_IO_Args(2, args, "-i;");
  ASSERT_NE(ps, nullptr);
  // The option acts on the viewer but is left marked as not consumed. A change in the parser that
  // claims it would alter what later readers of the arguments see, and would fail here.
  EXPECT_EQ(ps->arg_consumed[1], 0);
  EXPECT_EQ(PLIVg_CF->ClipPlaneVerbose, 1);
  // The parser's result belongs to the caller and is released before the viewer is shut down.
  PLIV_FreeGenericArgParse(ps);
  PLIV_viewer_shutdown();
}

// Every slot of the registries by key holds a routine; a slot emptied
// holds its default again, which does what an empty slot did: an engine
// command is refused with a message naming it, an object of a kind without
// a releaser is left alone, an object without a colour-list source is
// reported as not ready, and a plot name without a saver's suffix is
// written as PostScript.
TEST(UpcallTables, EveryRegistrySlotHoldsItsDefaultUntilInstalled) {
  {
    // Each of the three blocks opens a scope of its own, so whatever is tried inside is undone at
    // the closing brace and the next block and the other tests meet the original registry.
    PLIV_EngineHandlersScope handlers;
    // Null stands for emptying the slot. The registry answers with its default in that place, so
    // the engine can call whatever it finds without asking for null first.
    handlers.set(&PLIV_EngineHandlers::by_code, SE_SetLookAt, nullptr);
    EXPECT_EQ(PLIV_engine_handlers().by_code[SE_SetLookAt], PLIV_DefaultEngineHandler());
    // The two codes that are not commands keep the refusal whatever a record holds.
    PLIV_EngineHandlers all = PLIV_engine_handlers();
    // Taken from what the scope saved on opening, so it is the handler from before any change in
    // this block.
    const PLIV_EngineHandler help = handlers.saved().by_code[SE_Help];
    // If this handler were the default itself, the comparisons below could not tell an ignored
    // slot from a filled one. The check is therefore fatal.
    ASSERT_NE(help, PLIV_DefaultEngineHandler());  // built in from the first call
    // Fills the copy completely, including the first and the last slot, which stand for no
    // command. Installing the copy then tests both what must be taken and what must be ignored.
    for (auto &h : all.by_code) h = help;
    handlers.set(all);
    for (int code : {0, int(SE_BadCode)}) EXPECT_EQ(PLIV_engine_handlers().by_code[code], PLIV_DefaultEngineHandler());
    // A real command has taken the handler, which shows that the whole record was installed and
    // that only the two special slots were held back.
    EXPECT_EQ(PLIV_engine_handlers().by_code[SE_Home], help);
    // Puts the original handlers back before the refusal is tried, still inside the scope.
    handlers.set(handlers.saved());
    // The braces zero every field, so the command code set next is the only content the handler
    // gets.
    EngineData ED{};
    ED.CommandCode = SE_SetLookAt;
    testing::internal::CaptureStderr();
    // The default handler is called directly, with null for the arguments it has no use for when
    // refusing. Its answer is the one that lets the engine go on to the next command, so a refusal
    // does not end the queue.
    EXPECT_EQ(PLIV_DefaultEngineHandler()(nullptr, nullptr, &ED, nullptr, "SetLookAt"), PLIV_ENGINE_NEXT);
    // The reason is asked from the same function that the program uses, so its wording may change
    // without touching this test. The rest of the line, with the command's name and code, is
    // fixed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Error PLIV_Engine: Command ->SetLookAt<- (1) refused: ") +
                                                          PLIV_EngineRefusalReason(SE_SetLookAt) + ".\n");
  }
  {
    PLIV_DO_ReleasersScope releasers;
    // Refers to the defaults and not to the registry in force, so it is not affected by what the
    // scope sets below.
    const PLIV_DO_Releasers &defaults = PLIV_default_DO_releasers();
    releasers.set(&PLIV_DO_Releasers::by_kind, AO_type, nullptr);
    EXPECT_EQ(PLIV_DO_releasers().by_kind[AO_type], defaults.by_kind[AO_type]);
    // Slot 0 is no kind: it leaves an object alone whatever a record holds.
    releasers.set(&PLIV_DO_Releasers::by_kind, not_DO, defaults.by_kind[ROIO_type]);
    // The routine tried on slot 0 is the default for ROIO_type, which the loop below shows to be a
    // different one. Finding the routine of AO_type there instead proves that the attempt was
    // ignored.
    EXPECT_EQ(PLIV_DO_releasers().by_kind[not_DO], defaults.by_kind[AO_type]);
    // A plain int stands in for an object. A routine that read it as an object or tried to free it
    // would go wrong at once, so the call is itself the proof that this default leaves its
    // argument alone.
    int untouched = 7;
    // True is the answer for success: having no releaser is not an error, and a caller that
    // releases many objects can go on.
    EXPECT_TRUE(defaults.by_kind[AO_type](&untouched));
    EXPECT_EQ(untouched, 7);
    // The surface library's kinds are freed by its own routines.
    for (int kind : {ROIdO_type, ROIO_type, TRACT_type})
      EXPECT_NE(defaults.by_kind[kind], defaults.by_kind[AO_type]) << kind;
  }
  {
    // The scope stays open to the end of the block, so the failed lookup below runs while the slot
    // for VO_type is emptied.
    PLIV_ColorListParamsSourcesScope sources;
    const PLIV_ColorListParamsSources &defaults = PLIV_default_color_list_params_sources();
    sources.set(&PLIV_ColorListParamsSources::by_kind, VO_type, nullptr);
    // Emptying the slot must give the default for this same key. The call further down then shows
    // how that default behaves.
    EXPECT_EQ(PLIV_color_list_params_sources().by_kind[VO_type], defaults.by_kind[VO_type]);
    // Surfaces are answered without a source: their slot keeps the default.
    sources.set(&PLIV_ColorListParamsSources::by_kind, SO_type, [](const void *, int *, const char **) { return true; });
    // The lambda tried above always reports success, so if it had been accepted the slot would no
    // longer equal its default.
    EXPECT_EQ(PLIV_color_list_params_sources().by_kind[SO_type], defaults.by_kind[SO_type]);
    // A zeroed header with the kind filled in is all that the lookup needs here, since the default
    // refuses before any other part of the object matters.
    PLIV_DO_Header volume{};
    volume.do_type = VO_type;
    // Both outputs start with values that differ from what is expected, 3 against -1 and "x"
    // against null. Only a failure path that really writes them can pass.
    int n = 3;
    const char *id = "x";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_ADO_FillColorList_Params(&volume, &n, &id));
    const std::string err = testing::internal::GetCapturedStderr();
    // Looks for the part with the kind's number and name and leaves the rest of the message free.
    // The full text is printed when the part is not found.
    EXPECT_NE(err.find("Not ready for type " + std::to_string(VO_type) + " (VO)"), std::string::npos) << err;
    // A caller that overlooks the false result still gets a count of -1 and no name, and so cannot
    // go on with values left from before.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(id, nullptr);
  }
  // A suffix that no saver claims and a missing suffix both give the default saver, so a caller
  // always has a routine to write the plot with.
  EXPECT_EQ(memplot_saver_for(".no-such-suffix"), memplot_default_saver());
  EXPECT_EQ(memplot_saver_for(nullptr), memplot_default_saver());
}

TEST(UpcallTables, AScopeInstallsAndThenRestoresTheRecords) {
  // These three are copies and not references. A reference would follow the live record, and the
  // comparison at the end would then hold the record against itself and pass whatever the scope
  // did.
  const PLIV_ColourUpcalls colour = PLIV_colour_upcalls();
  const PLIV_ObjectUpcalls objects = PLIV_object_upcalls();
  const PLIV_ADO_KindQueries sphere = PLIV_kind_queries(SP_type);
  {
    // One scope covers several records of the surface library, and changes to all of them are
    // undone together when the block closes.
    PLIV_UpcallScope scope;
    // The pointer to member names both the record and the slot. A lambda without captures converts
    // to a plain function pointer, which is all that a slot can hold.
    scope.set(&PLIV_ColourUpcalls::colour_mix_mode, [] { return 1; });
    // For a member of an inner record a single pointer to member does not reach, so the scope
    // hands over the whole record to be edited. The type of the lambda's parameter says which
    // record is meant.
    scope.edit([](PLIV_ObjectUpcalls &u) { u.gl_state.enable = [](int) {}; });
    // Records of kinds need the key as well as the member. The cast gives the lambda the return
    // type char *; a bare nullptr would give it another type, and it would no longer fit the slot.
    scope.set(SP_type, &PLIV_ADO_KindQueries::info, [](const void *, int) { return static_cast<char *>(nullptr); });
    EXPECT_NE(PLIV_colour_upcalls().colour_mix_mode, PLIV_default_colour_upcalls().colour_mix_mode);
    // Calling the routine goes further than comparing pointers: it shows that the new routine is
    // the one reached through the record.
    EXPECT_EQ(PLIV_colour_upcalls().colour_mix_mode(), 1);
    EXPECT_NE(PLIV_object_upcalls().gl_state.enable, PLIV_default_object_upcalls().gl_state.enable);
    // Asks only for a routine in the slot. The default is a routine as well, so the stronger proof
    // of replacement is left to the comparisons of the other two records.
    EXPECT_NE(PLIV_kind_queries(SP_type).info, nullptr);
    EXPECT_EQ(PLIV_colour_upcalls().find_colour_map, colour.find_colour_map);  // the rest kept
  }
  // The whole record is compared byte by byte, so a member that was not touched on purpose is
  // covered too. This works because the tables consist of pointers without gaps, which the first
  // test checks through its count of slots.
  EXPECT_EQ(std::memcmp(&PLIV_colour_upcalls(), &colour, sizeof colour), 0);
  EXPECT_EQ(std::memcmp(&PLIV_object_upcalls(), &objects, sizeof objects), 0);
  // The reference is asked for again after the scope has ended, so this compares the record now in
  // force for the kind with the copy made at the start.
  EXPECT_EQ(std::memcmp(&PLIV_kind_queries(SP_type), &sphere, sizeof sphere), 0);
}

}  // namespace
