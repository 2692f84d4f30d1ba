/*
 * Shows the graph of a colour plane at a node in a plot window, and handles that window's keys,
 * freezing and closing. The plane points to its live window through rowgraph_mtd, and the window's
 * userdata owns a PLIV_NodeGraph record that points back to the plane. PLIV_ShowNodeGraph redraws
 * the live window or opens one; freezing cuts the plane's pointer, so that the next graph gets a
 * new window. Since planes can vanish while windows stay open, a window's plane is looked up among
 * the displayed objects instead of being read from the record.
 */
#include "viewer_gl/keys/node_graph_window.h"

#include <cstdio>

#include "plot/tsplot.h"
#include "runtime/environ.h"
#include "surface/datasets/object_type_names.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/keys/key_press.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/masks/window_display.h"
#include "viewer_gl/windows/viewer_window.h"
#include "viewer_gl/controls/window_placement.h"
#include "widgets/plot_window.h"
#include "widgets/widget_helpers.h"

// Motif after the viewer's records.
#include <X11/keysym.h>
#include <Xm/DrawingA.h>
#include <Xm/Xm.h>

namespace {

// The live plane whose live window is w, or null (the record's plane is
// only trusted when it is still among the planes of a displayed object).
PLIV_OVERLAYS *plane_of_window(const memplot_window *w) {
  for (int i = 0; w != nullptr && i < PLIVg_N_DOv; ++i) {
    void *ado = PLIVg_DOv[i].OP;
    if (ado == nullptr || PLIVg_DOv[i].ObjectType == GRAPH_LINK_type) continue;
    int n = 0;
    PLIV_OVERLAYS **planes = PLIV_ADO_Overlays(ado, &n);
    for (int k = 0; planes != nullptr && k < n; ++k)
      if (planes[k] != nullptr && planes[k]->rowgraph_mtd == w) return planes[k];
  }
  return nullptr;
}

// Whether p is a plane of a displayed object.
bool plane_is_live(const PLIV_OVERLAYS *p) {
  // p is only compared, never dereferenced, so the question may be asked about a plane that has
  // since been freed.
  for (int i = 0; p != nullptr && i < PLIVg_N_DOv; ++i) {
    void *ado = PLIVg_DOv[i].OP;
    if (ado == nullptr || PLIVg_DOv[i].ObjectType == GRAPH_LINK_type) continue;
    int n = 0;
    PLIV_OVERLAYS **planes = PLIV_ADO_Overlays(ado, &n);
    for (int k = 0; planes != nullptr && k < n; ++k)
      if (planes[k] == p) return true;
  }
  return false;
}

// The viewer's forced redraw when the window is resized.
void expose_on_configure(Widget w, XtPointer client, XEvent *ev, Boolean *cont) {
  PLIV_expose_EV(w, client, ev, reinterpret_cast<char *>(cont));
}

}  // namespace

memplot_window *PLIV_memplot_to_window(Display *dpy, memplot_record *mp, memplot_window_killfunc kill) {
  if (dpy == nullptr || mp == nullptr) return nullptr;
  memplot_window *w = memplot_to_window_with_freeze(dpy, mp, kill);
  if (w == nullptr) return nullptr;
  if (KDX_x11_redraw_mode() != 0) {
    // At the head of the list, so the redraw runs before the handlers already registered on the
    // form.
    XtInsertEventHandler(w->form, StructureNotifyMask, False, expose_on_configure, nullptr, XtListHead);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB")) std::printf("-- Added event handler for PLIV plot window resize\n");
  }
  // Xt removes a callback only when both routine and data match, hence w here. The new callback
  // passes unhandled keys on to the library's own, so keeping both would handle those keys twice.
  XtRemoveCallback(w->drawing, XmNinputCallback, memplot_window_input_CB, w);
  XtAddCallback(w->drawing, XmNinputCallback, PLIV_pm_input_CB, w);
  w->alive = 1;
  w->userdata = nullptr;
  return w;
}

void PLIV_rowgraph_mtdkill(memplot_window *w) {
  static const char FuncName[] = "PLIV_rowgraph_mtdkill";
  if (w == nullptr || w->userdata == nullptr) {
    std::fprintf(stderr, "Error %s:\n I don't like it!\n", FuncName);
    return;
  }
  auto *g = static_cast<PLIV_NodeGraph *>(w->userdata);
  PLIV_clear_mpud_contents(g);
  if (!w->cloned) {
    // Must be looked up while the plane still points to w, as that pointer is the only thing the
    // search compares. A null result means the plane is gone and there is nothing to reset.
    PLIV_OVERLAYS *plane = plane_of_window(w);
    if (plane != nullptr) {
      plane->rowgraph_mtd = nullptr;
      plane->rowgraph_num = 0;
    }
  }
  // A frozen copy's record goes too: nothing else holds it.
  delete g;
  // With the pointer cleared, a second call ends in the error message above instead of deleting
  // the record twice.
  w->userdata = nullptr;
}

void PLIV_memplot_clone(memplot_window *w) {
  static const char FuncName[] = "PLIV_memplot_clone";
  if (w != nullptr && w->cloned && w->userdata == nullptr) {
    std::fprintf(stderr, "Error %s:\n What the hell\n", FuncName);
    return;
  }
  if (w == nullptr || w->userdata == nullptr) {
    std::fprintf(stderr, "Error %s:\n NULL input at clone!\n", FuncName);
    return;
  }
  PLIV_OVERLAYS *plane = plane_of_window(w);
  // A window already frozen but still holding its record ends here, because no plane points to it
  // any more.
  if (plane == nullptr || w->clone_button == nullptr) return;
  XtUnmanageChild(w->clone_button);
  w->cloned = 1;
  w->clone_func = nullptr;
  // Has to come before the graphing below: while the plane still held w, PLIV_ShowNodeGraph would
  // redraw the frozen window instead of opening another.
  plane->rowgraph_mtd = nullptr;
  // The break leaves only the inner loop, so each surface that carries the plane is graphed once,
  // at its own selected node. The last one graphed decides what the live window shows.
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type || PLIVg_DOv[i].OP == nullptr) continue;
    auto *so = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    for (int k = 0; k < so->N_Overlays; ++k)
      if (so->Overlays[k] == plane) {
        PLIV_OverlayGraphAtNode(plane, so, so->SelectedNode);
        break;
      }
  }
  auto *fresh = static_cast<memplot_window *>(plane->rowgraph_mtd);
  if (fresh != nullptr && fresh != w && fresh->top != nullptr && w->top != nullptr) {
    Position x = 0, y = 0;
    XtVaGetValues(w->top, XmNx, &x, XmNy, &y, nullptr);
    XtVaSetValues(fresh->top, XmNx, static_cast<Position>(x + 10), XmNy, static_cast<Position>(y + 10), nullptr);
  }
}

bool PLIV_write_plotmem_ts(memplot_window *w) {
  if (w == nullptr || w->userdata == nullptr) return false;
  return PLIV_WriteNodeGraph(static_cast<const PLIV_NodeGraph *>(w->userdata), nullptr);
}

void PLIV_Show_Rowgraph_MTD(const memplot_window *w) {
  if (w == nullptr) {
    std::printf("NULL rowgraph_mtd\n");
    return;
  }
  const auto *g = static_cast<const PLIV_NodeGraph *>(w->userdata);
  std::printf("rowgraph_mtd->userdata: %p\n", w->userdata);
  if (g == nullptr) return;
  // An empty series prints as 0x0 with row -1. The range is the first and last value, not the
  // smallest and largest: 2.5, 4, 3 prints as 1x3 and [2.5 .. 3].
  const bool has = !g->values.empty();
  std::printf("   tsa (%dx%d) at %p\n", has ? 1 : 0, static_cast<int>(g->values.size()),
              has ? static_cast<const void *>(g->values.data()) : nullptr);
  std::printf("      row %d: [%f .. %f]\n", has ? 0 : -1, has ? g->values.front() : 0.0f,
              has ? g->values.back() : 0.0f);
  // The label is read only from a plane still on display; otherwise the output says NULL.
  const PLIV_OVERLAYS *p = plane_is_live(g->plane) ? g->plane : nullptr;
  std::printf("   tsnode %d\n   Sover (%s) %p\n", g->node, p != nullptr && p->Label != nullptr ? p->Label : "NULL",
              static_cast<const void *>(p));
}

void PLIV_pm_input_CB(Widget w, XtPointer window, XtPointer call_data) {
  static const char FuncName[] = "PLIV_pm_input_CB";
  auto *mw = static_cast<memplot_window *>(window);
  const auto *cbs = static_cast<XmDrawingAreaCallbackStruct *>(call_data);
  if (mw == nullptr || !mw->alive || cbs == nullptr || cbs->event == nullptr || cbs->event->type != KeyPress) return;
  XKeyEvent key = cbs->event->xkey;
  char buf[8] = {0};
  KeySym ks = 0;
  XLookupString(&key, buf, sizeof buf - 1, &ks, nullptr);
  // Only a plain lower-case w writes; W and ctrl+w go to the library's handler. For ctrl+h both
  // cases are accepted, since Shift or Caps Lock changes the keysym.
  if (ks == XK_w && !(key.state & ControlMask)) {
    PLIV_write_plotmem_ts(mw);
  } else if ((ks == XK_h || ks == XK_H) && (key.state & ControlMask)) {
    PLIV_KeyCommands cmds(FuncName, nullptr, false);
    if (cmds.at_head(SE_Help_Plot) != nullptr) cmds.run();
  } else {
    memplot_window_input_CB(w, window, call_data);  // q and Q close
  }
}

bool PLIV_ShowNodeGraph(PLIV_OVERLAYS *plane, void *ado, const PLIV_NodeGraph *g) {
  static const char FuncName[] = "PLIV_OverlayGraphAtNode";
  if (plane == nullptr || g == nullptr) return false;
  plot_ts_set_axis_rounding(0, 0);
  const float *y[1] = {g->values.data()};
  memplot_record *mp = plot_ts_mem(static_cast<int>(g->values.size()), nullptr, 1, 1, y, g->xlabel.c_str(), nullptr,
                                   g->title.c_str(), nullptr);
  // The plot is made before the window is touched, so on failure an open window keeps its old
  // graph.
  if (mp == nullptr) {
    std::fprintf(stderr, "Error %s: can't make plot_ts_mem\n", FuncName);
    return false;
  }
  auto *w = static_cast<memplot_window *>(plane->rowgraph_mtd);
  if (w != nullptr && w->alive) {
    // The window owns its plot, so the old one is released before the new one takes its place.
    memplot_delete(w->plot);
    w->plot = mp;
    auto *rec = PLIV_clear_mpud_contents(static_cast<PLIV_NodeGraph *>(w->userdata));
    *rec = *g;
    // The assignment above also copied g's plane pointer, so it is set to the plane that holds
    // this window.
    rec->plane = plane;
    w->userdata = rec;
    memplot_window_redraw(w);
    return true;
  }
  w = PLIV_memplot_to_window(PLIV_ControllersDisplay(), mp, PLIV_rowgraph_mtdkill);
  if (w == nullptr) {
    // No window took over the plot, so it is released here.
    memplot_delete(mp);
    return true;
  }
  // Beside the viewer that shows the object best, when it has a window.
  PLIV_SurfaceViewer *sv = ado != nullptr ? PLIV_BestViewerForADO(ado) : nullptr;
  if (sv != nullptr && sv->X != nullptr && sv->X->TOPLEVEL != nullptr)
    PLIV_PositionWindowRelative_current(w->top, static_cast<Widget>(sv->X->TOPLEVEL), 1);
  w->clone_func = PLIV_memplot_clone;
  // The window gets its own copy, so g may go away after the call. PLIV_rowgraph_mtdkill deletes
  // this copy.
  auto *rec = new PLIV_NodeGraph(*g);
  rec->plane = plane;
  w->userdata = rec;
  plane->rowgraph_mtd = w;
  return true;
}

// All four updates work from so alone; the plane argument is there to fit the plane_fields hook.
void PLIV_RefreshPlaneFields(PLIV_SurfaceObject *so, PLIV_OVERLAYS *) {
  PLIV_UpdateNodeNodeField(so);
  PLIV_UpdateNodeValField(so);
  PLIV_UpdateNodeLblField(so);
  PLIV_InitRangeTable(so, 0);
}
