// The viewer records come before the X headers, which define one of their
// field names as a macro.
#include <cstdio>
#include <cstring>
#include <string>

#include "surface/colour/overlay_planes.h"
#include "surface/log/printed_reports.h"
#include "viewer/colour_bar/colour_plane_parameters.h"
#include "viewer/colour_bar/controller_command.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/surface_viewer.h"

#include "viewer_gl/colour_bar/big_colour_bar.h"
#include "viewer_gl/colour_bar/colour_bar_widget.h"
#include "viewer_gl/colour_panel/colour_bar_ops.h"
#include "viewer_gl/colour_panel/plane_show_controls.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/render/pick_buffer.h"

#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <GL/gl.h>

namespace {

// Adapts Motif, Xlib and OpenGL calls to the two function tables through which the viewer code
// drives its colour controls. PLIV_install_colour_bar_ops fills one table with the menu, toggle,
// text, bell and redraw functions, and the other with the colour-plane setters, whose int results
// become bool on the way. The functions that take a widget handle test it for null first, so a
// control that was never built is passed over. Nothing here keeps state of its own: widgets and
// controllers are looked up again at each call.
void set_menu(PLIV_MENU_WIDGET *menu, int i) { PLIV_Set_Menu_Widget(menu, i); }
// The name is the widget's own storage: the caller must not free it or use it once the widget is
// destroyed.
const char *widget_name(PLIV_Widget w) { return w != nullptr ? XtName(w) : nullptr; }
PLIV_Widget menu_history(PLIV_Widget option_menu) {
  // Starts null, so a missing option menu gives a null answer instead of an unset pointer.
  Widget h = nullptr;
  if (option_menu != nullptr) XtVaGetValues(option_menu, XmNmenuHistory, &h, nullptr);
  return h;
}
void set_menu_history(PLIV_Widget option_menu, PLIV_Widget button) {
  if (option_menu != nullptr && button != nullptr) XtVaSetValues(option_menu, XmNmenuHistory, button, nullptr);
}
bool toggle_state(PLIV_Widget t) { return t != nullptr && XmToggleButtonGetState(t); }
// With notify true Motif also runs the toggle's value-changed callbacks; with false the button
// only changes its look, so code can follow a state without starting the toggle's action again.
void set_toggle(PLIV_Widget t, bool on, bool notify) {
  if (t != nullptr) XmToggleButtonSetState(t, on ? True : False, notify ? True : False);
}
void bell() {
  // Xlib needs a display to ring on, and it is taken from the first viewer's top-level widget;
  // until that widget exists the request is dropped.
  if (PLIVg_SVv == nullptr || PLIVg_N_SVv < 1 || PLIVg_SVv[0].X == nullptr || PLIVg_SVv[0].X->TOPLEVEL == nullptr)
    return;
  XBell(XtDisplay(PLIVg_SVv[0].X->TOPLEVEL), 50);
}
// The GL bar and, on controllers built for snapshots, the big bar.
void redraw_colour_bar(void *ado) {
  PLIV_cmap_wid_handleRedisplay(ado);
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K != nullptr && K->PbarWidget != nullptr) PLIV_PBAR_bigexpose_CB(nullptr, ado, nullptr);
}
// Leaves the GL bar alone and repaints only the big bar; a controller without a PbarWidget has
// nothing to do here.
void repaint_x11_colour_bar(void *ado) {
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K != nullptr && K->PbarWidget != nullptr) PLIV_PBAR_bigexpose_CB(nullptr, ado, nullptr);
}
// Sets polygon state in whichever GL context is current, so the caller must have made one current.
// Mode 1 fills and pushes the polygons slightly back in depth, which lets lines drawn on the same
// surface show. Modes 2 and 3 draw lines and points, which need no offset. Another value leaves
// the state as it was.
void apply_render_mode(int mode) {
  if (mode == 1) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  } else if (mode == 2 || mode == 3) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, mode == 2 ? GL_LINE : GL_POINT);
  }
}
void set_text(PLIV_Widget text, const char *value) {
  // The cast only suits Motif's non-const parameter; the text field copies the string.
  if (text != nullptr) XmTextFieldSetString(text, const_cast<char *>(value));
}

bool new_order(void *ado, PLIV_OVERLAYS *p, int v, int f) { return PLIV_ColPlane_NewOrder(ado, p, v, f) != 0; }
bool new_opacity(void *ado, PLIV_OVERLAYS *p, float v, int f) { return PLIV_ColPlane_NewOpacity(ado, p, v, f) != 0; }
bool new_dim(void *ado, PLIV_OVERLAYS *p, float v, int f) { return PLIV_ColPlane_NewDimFact(ado, p, v, f) != 0; }
bool new_rad(void *ado, PLIV_OVERLAYS *p, float v, int f) { return PLIV_ColPlane_NewNodeRadGain(ado, p, v, f) != 0; }
bool new_thick(void *ado, PLIV_OVERLAYS *p, float v, int f) {
  return PLIV_ColPlane_NewEdgeThickGain(ado, p, v, f) != 0;
}
bool new_alpha(void *ado, PLIV_OVERLAYS *p, float v, int f) { return PLIV_ColPlane_NewAlphaThresh(ado, p, v, f) != 0; }
bool new_gray(void *ado, float v, int f) { return PLIV_Tract_NewGray(ado, v, f) != 0; }
bool show_one_fore(void *ado, int s) { return PLIV_ColPlaneShowOneFore_Set(ado, s != 0) != 0; }
bool show_bundles(void *ado, int s) { return PLIV_GDSET_ShowBundles(ado, s != 0) != 0; }
bool show_uncon(void *ado, int s) { return PLIV_GDSET_ShowUncon(ado, s != 0) != 0; }

// A choice in the "Switch Dset" list: that plane becomes current, and the
// matching plane of a surface's twin the twin's.
bool select_plane(void *ado, int k) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  auto *L = c != nullptr ? static_cast<PLIV_ScrolledList *>(c->ChooserList) : nullptr;
  return PLIV_SelectSwitchColPlane(ado, L, k, 0) != 0;
}

}  // namespace

void PLIV_install_colour_bar_ops(void) {
  // Starts from the table already in force, so an operation not assigned below keeps its present
  // function.
  PLIV_ColourBarWidgetOps ops = PLIV_colour_bar_widget_ops();
  ops.set_menu = set_menu;
  ops.widget_name = widget_name;
  ops.menu_history = menu_history;
  ops.set_menu_history = set_menu_history;
  ops.toggle_state = toggle_state;
  ops.set_toggle = set_toggle;
  ops.bell = bell;
  ops.redraw_colour_bar = redraw_colour_bar;
  ops.repaint_x11_colour_bar = repaint_x11_colour_bar;
  ops.apply_render_mode = apply_render_mode;
  ops.set_text = set_text;
  // What an object shows changed: every open viewer that holds it draws its
  // pick pass anew at the next pick.
  ops.flush_pick_buffer = [](void *ado) { PLIV_ADO_Flush_Pick_Buffer(ado, nullptr); };
  PLIV_install_colour_bar_widget_ops(ops);
  // This table starts empty instead, so a setter not assigned below would be null.
  PLIV_ColPlaneSetters setters = {};
  setters.new_order = new_order;
  setters.new_opacity = new_opacity;
  setters.new_dim_fact = new_dim;
  setters.new_node_rad_gain = new_rad;
  setters.new_edge_thick_gain = new_thick;
  setters.new_alpha_thresh = new_alpha;
  setters.tract_new_gray = new_gray;
  setters.show_one_fore = show_one_fore;
  setters.show_bundles = show_bundles;
  setters.show_uncon = show_uncon;
  setters.select_plane = select_plane;
  PLIV_install_col_plane_setters(setters);
}
