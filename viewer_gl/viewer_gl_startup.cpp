/*
 * Connects the viewer's windowed drawing side to the lower libraries by filling tables of function
 * pointers that those libraries call through. Small adapters turn GL, GLU, X Toolkit and viewer
 * calls into the plain signatures the tables use, often with untyped pointers. For most tables the
 * start-up routine takes a copy of the current table, replaces some members and installs the copy,
 * so members set elsewhere survive. A few hook sets are built from scratch, and the remaining
 * wiring is left to install functions of other modules. The adapters read the viewer's global
 * records when they are called, not when they are installed.
 */
#include "viewer_gl/viewer_gl_startup.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "viewer/colour/colour_plane_controls.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/link/link_upcalls.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/objects/object_upcalls.h"
#include "viewer/common_fields_info.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/controllers/slice_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/objects/display_objects.h"
#include "viewer/graphs/graph_link_dispatch.h"
#include "viewer/objects/graph_links.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer/setup/viewer_surface_list_groups.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/colour_panel/colour_bar_ops.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/render/gl_state_track.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/graphs/graph_3d_drawing.h"
#include "viewer_gl/graphs/graph_matrix_drawing.h"
#include "viewer_gl/input/pointer_input.h"
#include "viewer_gl/keys/key_window_gl.h"
#include "viewer_gl/masks/dot_window.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/masks/driver_commands.h"
#include "viewer_gl/masks/mask_controller.h"
#include "viewer_gl/slices/slice_rows.h"
#include "viewer_gl/dialogs/viewer_dialogs.h"
#include "viewer_gl/window_input/window_input.h"
#include "viewer_gl/windows/engine_window_commands.h"
#include "viewer_gl/masks/file_dialog_commands.h"
#include "viewer_gl/windows/text_windows.h"
#include "viewer_gl/windows/viewer_window.h"
#include "viewer_gl/windows/window_parts.h"
#include "viewer_gl/wiring/controller_wiring.h"
#include "viewer_gl/wiring/dataset_load_wiring.h"
#include "viewer_gl/wiring/group_switching.h"
#include "viewer_gl/wiring/object_drawing_wiring.h"
#include "viewer_gl/wiring/popup_messages.h"
#include "viewer_gl/wiring/surface_drawing_wiring.h"
#include "viewer_gl/wiring/viewer_window_wiring.h"
#include "widgets/plot_window.h"
#include "surface/objects/surface_preparation_hooks.h"

// After the viewer headers, whose names X11's macros would shadow.
#include <X11/Intrinsic.h>

namespace {

// Needs a current GL context. GL transforms the position by the modelview matrix in force at the
// call, so the caller's matrix set-up matters. The fourth value selects the kind of light: {0, 0,
// 1, 0} is a direction, {0, 0, 1, 1} a point.
void set_light0_position(const float position[4]) { glLightfv(GL_LIGHT0, GL_POSITION, position); }
// Null when GLU runs out of memory. The caller owns the result and gives it back through
// delete_quadric.
void *new_quadric() { return gluNewQuadric(); }
void delete_quadric(void *q) { gluDeleteQuadric(static_cast<GLUquadric *>(q)); }
// No viewer counts as mode 0, so callers may pass null.
int draw_mask_mode(const void *sv) {
  return sv != nullptr ? static_cast<const PLIV_SurfaceViewer *>(sv)->DO_DrawMask : 0;
}
// Looks up one entry of the global object vector. With 3 entries, indices 0 to 2 are accepted,
// while -1 and 3 give null. On null for a bad index, *kind is left as it was, so the caller must
// test the result before reading it. A caller that doesn't want the type passes null for kind.
void *object_of_entry(int i, int *kind) {
  if (PLIVg_DOv == nullptr || i < 0 || i >= PLIVg_N_DOv) return nullptr;
  if (kind != nullptr) *kind = PLIVg_DOv[i].ObjectType;
  return PLIVg_DOv[i].OP;
}

// Either output may be null if it isn't wanted. When the result is false neither output has been
// written, so their old values must not be taken for a selection.
bool crosshair_of(const void *sv, int *dov_index, int *node) {
  const auto *v = static_cast<const PLIV_SurfaceViewer *>(sv);
  if (v == nullptr || v->Ch == nullptr) return false;
  if (dov_index != nullptr) *dov_index = v->Ch->ObjectIndex;
  if (node != nullptr) *node = v->Ch->DatumIndex;
  return true;
}
// The controller record's table holds untyped pointers, hence these wrappers. The casts in the
// matching free functions check nothing: a pointer must go back to the free function of the same
// kind as its allocator.
void *alloc_table(const char *name) { return PLIV_AllocTableField(name); }
void *alloc_slice(const char *name) { return PLIV_AllocSliceField(name); }
void *alloc_vr(const char *name) { return PLIV_AllocVRField(name); }
void free_table(void *p) { PLIV_FreeTableField(static_cast<PLIV_TABLE_FIELD *>(p)); }
void free_slice(void *p) { PLIV_FreeSliceField(static_cast<PLIV_SLICE_FIELD *>(p)); }
void free_vr(void *p) { PLIV_FreeVRField(static_cast<PLIV_VR_FIELD *>(p)); }
// The shell pointer is tested first because XtIsRealized needs a real widget. The record itself
// must not be null. Realized means that the widget has its X window, which is a stricter test than
// controller_is_open makes.
bool controller_on_screen(const PLIV_X_SurfCont *c) {
  return c->TLS != nullptr && XtIsRealized(static_cast<Widget>(c->TLS));
}
// The controller record is looked up first, so an object without one gives null and its current
// plane is never asked for.
PLIV_OVERLAYS *controller_plane(PLIV_SurfaceObject *SO) {
  return PLIV_ADO_Cont(SO) != nullptr ? PLIV_ADO_CurColPlane(SO) : nullptr;
}
// Without a controller record there is nowhere to keep the plane, and the call does nothing.
void set_controller_plane(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *plane) {
  if (PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO)) c->curColPlane = plane;
}
// Without a viewer window to open it from there is no controller to open:
// nothing is done, as in a run without windows.
bool open_surface_controller(PLIV_SurfaceObject *SO) {
  const PLIV_SurfaceViewer *sv = PLIV_BestViewerForADO(SO);
  // Returns true here, so the colour code that calls this hook doesn't take a run without windows
  // for a failed opening.
  if (sv == nullptr || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) return true;
  return PLIV_OpenCloseSurfaceCont(nullptr, SO, nullptr);
}
// Open: the object's controller record has its top-level shell (closing
// withdraws the shell and keeps it).
bool controller_is_open(void *ado) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  return c != nullptr && c->TLS != nullptr;
}
void *graph_link_dataset(void *gldo) { return PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(gldo)); }
void free_scrolled_list(PLIV_SCROLL_LIST *p) { PLIV_FreeScrolledList(p); }
// A list whose window was never made, or is already destroyed, returns at once, so repeated calls
// are harmless. The list record itself is kept; only its window goes.
void destroy_list_window(PLIV_SCROLL_LIST *SL) {
  if (SL->ListShell == nullptr) return;
  // Goes through the installed parts table, so it relies on the destroy_widget entry that the
  // start-up routine sets below.
  PLIV_viewer_parts().destroy_widget(SL->ListShell);
  // All three pointers are cleared together, so that no later code reaches a widget of the
  // destroyed window and the null test above holds on the next call.
  SL->ListShell = SL->RowCol = SL->ListWidget = nullptr;
}
// Does the same as free_scrolled_list, but takes the untyped pointer that the controller parts
// table passes.
void free_list(void *p) { PLIV_FreeScrolledList(static_cast<PLIV_ScrolledList *>(p)); }
// Uses the page count as the last page's number, and gives 0 while the common record or its window
// part doesn't exist yet.
int shared_notebook_last_page() {
  return PLIVg_CF != nullptr && PLIVg_CF->X != nullptr
             ? PLIV_Notebook_PageCount(static_cast<Widget>(PLIVg_CF->X->SharedContNotebook))
             : 0;
}

// Writes *made on failure too, as null, so the caller needn't clear it first. made itself must not
// be null.
bool alloc_crosshair(PLIV_CrossHair **made) {
  *made = PLIV_Alloc_CrossHair();
  return *made != nullptr;
}
void free_crosshair(PLIV_CrossHair *Ch) { PLIV_Free_CrossHair(Ch); }

// The link's bell: on the first viewer's top-level window, at volume 50.
void ring_link_bell(void) {
  // Each link is tested before the next is followed, so a bell asked for before a viewer window
  // exists is silently dropped.
  if (PLIVg_SVv == nullptr || PLIVg_N_SVv < 1 || PLIVg_SVv[0].X == nullptr || PLIVg_SVv[0].X->TOPLEVEL == nullptr)
    return;
  // The volume is relative to the keyboard's base volume, not absolute: with a base of 50, a value
  // of 50 rings at 50 - 25 + 50 = 75. XBell only queues the request, which goes out when the
  // display's output is next flushed.
  XBell(XtDisplay(static_cast<Widget>(PLIVg_SVv[0].X->TOPLEVEL)), 50);
}

}  // namespace

void PLIV_viewer_gl_startup(void) {
  // Static, so it outlasts the call: freeglut treats a second glutInit as a fatal error, while the
  // installs below may run again.
  static bool glut_ready = false;
  if (!glut_ready) {
    // freeglut ends the process on a bitmap-font call made before glutInit.
    int argc = 1;
    // A writable array, since glutInit takes non-const strings. With just a program name and the
    // closing null, there are no command-line options for it to parse.
    char name[] = "ornu";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glut_ready = true;
  }
  {
    PLIV_ObjectUpcalls u = PLIV_object_upcalls();
    u.gl_state.is_enabled = PLIV_gl_is_enabled;
    u.gl_state.enable = PLIV_gl_enable;
    u.gl_state.disable = PLIV_gl_disable;
    u.quadric.new_quadric = new_quadric;
    u.quadric.delete_quadric = delete_quadric;
    u.draw_masks.draw_mask_mode = draw_mask_mode;
    u.draw_masks.object_of_entry = object_of_entry;
    u.draw_masks.crosshair = crosshair_of;
    // These releasers pair with the marker makers installed in the next block through a different
    // table; change a maker and its releaser together.
    u.release.node_marker = PLIV_Free_SphereMarker;
    u.release.faceset_marker = PLIV_Free_FaceSetMarker;
    PLIV_install_object_upcalls(u);
  }
  {
    PLIV_SurfacePreparationHooks u = PLIV_surface_preparation_hooks();
    // The maker reports failure through the flag as well as by a null result. The flag is written
    // on both outcomes, so a stale true from an earlier call can't remain.
    u.alloc_node_marker = [](bool *failed) {
      PLIV_SphereMarker *m = PLIV_Alloc_SphereMarker();
      *failed = m == nullptr;
      return m;
    };
    u.alloc_faceset_marker = [](bool *failed) {
      PLIV_FaceSetMarker *m = PLIV_Alloc_FaceSetMarker();
      *failed = m == nullptr;
      return m;
    };
    PLIV_install_surface_preparation_hooks(u);
  }
  {
    PLIV_ColourUpcalls u = PLIV_colour_upcalls();
    u.dset_load.current_plane = controller_plane;
    u.dset_load.set_current_plane = set_controller_plane;
    u.dset_load.open_controller = open_surface_controller;
    u.dset_load.set_redisplay_flag = PLIV_set_redisplay_flag;
    PLIV_install_colour_upcalls(u);
  }
  {
    PLIV_LinkUpcalls u = PLIV_link_upcalls();
    u.workproc_install = PLIV_add_viewer_workproc;
    u.ring_bell = ring_link_bell;
    PLIV_install_link_upcalls(u);
  }
  // The table, slice and volume-render fields of the controller records.
  PLIV_SurfContParts cont_parts = PLIV_surf_cont_parts();
  cont_parts.alloc_table = alloc_table;
  cont_parts.alloc_slice = alloc_slice;
  cont_parts.alloc_vr = alloc_vr;
  cont_parts.free_table = free_table;
  cont_parts.free_slice = free_slice;
  cont_parts.free_vr = free_vr;
  cont_parts.free_list = free_list;
  cont_parts.dataset_of = graph_link_dataset;
  PLIV_install_surf_cont_parts(cont_parts);
  // Filled by position: the widget test first, then the page count. Reordering the struct's
  // members means reordering these.
  PLIV_install_controller_window_queries({controller_on_screen, shared_notebook_last_page});
  // The hook hands out a malloc'd copy, which doesn't depend on the lifetime of the help string.
  // Its receiver has to release it with free, not delete.
  PLIV_install_common_fields_info_hooks({[] { return strdup(PLIV_Widget_Help_Text("", 0).c_str()); }});
  PLIV_ColourPlaneControls controls = PLIV_colour_plane_controls();
  controls.init_colour_plane_shell = PLIV_InitializeColPlaneShell;
  controls.update_colour_plane_shells = PLIV_UpdateColPlaneShellAsNeeded;
  PLIV_install_colour_plane_controls(controls);
  PLIV_ViewerSwitches switches = PLIV_viewer_switches();
  switches.switch_groups = PLIV_SwitchGroups;
  PLIV_install_viewer_switches(switches);
  // The cross-hair fields and the colour-mapping panel of every controller
  // window: building them and filling them.
  PLIV_ControllerPanelHooks panel_hooks{};
  panel_hooks.create_xhair_widgets = [](Widget rc, void *ado) { PLIV_CreateXhairWidgets(rc, ado); };
  panel_hooks.create_cmap_widgets = [](Widget rc, void *ado) { PLIV_CreateCmapWidgets(rc, ado); };
  panel_hooks.fill_xhair_widgets = [](void *ado) { PLIV_Init_SurfCont_CrossHair(ado); };
  panel_hooks.fill_cmap_widgets = PLIV_RefreshCmapWidgets;
  PLIV_install_controller_panel_hooks(panel_hooks);
  PLIV_ViewerQueryHooks queries = PLIV_viewer_query_hooks();
  queries.controller_open = controller_is_open;
  PLIV_install_viewer_query_hooks(queries);
  // Starts from the installed parts, so members not named below keep their values.
  PLIV_ViewerParts parts = PLIV_viewer_parts();
  parts.set_light0_position = set_light0_position;
  parts.alloc_crosshair = alloc_crosshair;
  parts.free_crosshair = free_crosshair;
  parts.free_scrolled_list = free_scrolled_list;
  parts.destroy_list_window = destroy_list_window;
  parts.set_toggle = PLIV_set_toggle_widget;
  parts.destroy_widget = PLIV_destroy_widget;
  parts.forget_menu_record = PLIV_ForgetMenuRecord;
  PLIV_install_viewer_parts(parts);
  // These installers run after the tables above are in place, so one that reads those tables finds
  // the entries set here.
  PLIV_install_key_window_hooks();
  PLIV_install_viewer_dialogs();
  PLIV_install_mask_controller_services();
  PLIV_install_driver_commands();
  PLIV_install_draw_roi_window();
  PLIV_install_dot_window();
  // Positional as well: matrix, 3D, then relief. A swapped pair of the same function type would
  // still compile and draw the wrong variant.
  const PLIV_GraphVariantDrawers drawers = {PLIV_DrawGraphDO_GMATRIX, PLIV_DrawGraphDO_G3D, PLIV_DrawGraphDO_GRELIEF};
  PLIV_install_graph_variant_drawers(drawers);
  const PLIV_GraphMatrixReleaseHooks matrix_release = {.release = PLIV_DeleteGraphMatrixTexture};
  PLIV_install_graph_matrix_release_hooks(matrix_release);
  PLIV_install_input_upcalls();
  PLIV_install_window_input();
  PLIV_install_engine_window_commands();
  PLIV_install_file_dialog_commands();
  PLIV_install_text_windows();
  PLIV_install_colour_bar_ops();
  PLIV_install_colour_plane_shell_refresh();
  PLIV_install_slice_widget_wiring();
  PLIV_install_controller_wiring();
  PLIV_install_colour_panel();
  PLIV_install_dataset_load_wiring();
  PLIV_install_surface_drawing_wiring();
  PLIV_install_object_drawing_wiring();
  PLIV_install_popup_messages();
  PLIV_install_viewer_window_wiring();
  // The plot windows' save dialog writes these suffixes as images.
  memplot_register_image_savers();
}
