#include "viewer_gl/keys/node_graph_window.h"

#include <cstdio>

#include "plot/tsplot.h"
#include "surface/datasets/object_type_names.h"
#include "surface/objects/surface_object.h"
#include "viewer/display_objects.h"
#include "viewer/keys/key_press.h"
#include "viewer/viewer_lookups.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/masks/window_display.h"
#include "viewer_gl/wiring/window_placement.h"
#include "widgets/plot_window.h"

// Motif after the viewer's records.
#include <X11/keysym.h>
#include <Xm/DrawingA.h>
#include <Xm/Xm.h>

namespace {

// Closing a window releases its graph and forgets the window on the plane
// that still holds it (found among the live planes, so a plane released
// before its window is never touched).
void forget_window(memplot_window *w) {
  delete static_cast<PLIV_NodeGraph *>(w->userdata);
  w->userdata = nullptr;
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type || PLIVg_DOv[i].OP == nullptr) continue;
    auto *so = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    for (int k = 0; k < so->N_Overlays; ++k)
      if (so->Overlays[k] != nullptr && so->Overlays[k]->rowgraph_mtd == w) so->Overlays[k]->rowgraph_mtd = nullptr;
  }
}

}  // namespace

void PLIV_NodeGraphWindowInput(Widget w, XtPointer window, XtPointer call_data) {
  static const char FuncName[] = "PLIV_pm_input_CB";
  auto *mw = static_cast<memplot_window *>(window);
  const auto *cbs = static_cast<XmDrawingAreaCallbackStruct *>(call_data);
  if (mw == nullptr || !mw->alive || cbs == nullptr || cbs->event == nullptr || cbs->event->type != KeyPress) return;
  XKeyEvent key = cbs->event->xkey;
  char buf[8] = {0};
  KeySym ks = 0;
  XLookupString(&key, buf, sizeof buf - 1, &ks, nullptr);
  if (ks == XK_w && !(key.state & ControlMask)) {
    PLIV_WriteNodeGraph(static_cast<const PLIV_NodeGraph *>(mw->userdata), nullptr);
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
  if (mp == nullptr) {
    std::fprintf(stderr, "Error %s: can't make plot_ts_mem\n", FuncName);
    return false;
  }
  auto *w = static_cast<memplot_window *>(plane->rowgraph_mtd);
  if (w != nullptr && w->alive) {
    memplot_delete(w->plot);
    w->plot = mp;
    *static_cast<PLIV_NodeGraph *>(w->userdata) = *g;
    memplot_window_redraw(w);
    return true;
  }
  Display *dpy = PLIV_ControllersDisplay();
  w = dpy != nullptr ? memplot_to_window(dpy, mp, forget_window) : nullptr;
  if (w == nullptr) {
    memplot_delete(mp);
    return true;
  }
  // Beside the viewer that shows the object best, when it has a window.
  PLIV_SurfaceViewer *sv = ado != nullptr ? PLIV_BestViewerForADO(ado) : nullptr;
  if (sv != nullptr && sv->X != nullptr && sv->X->TOPLEVEL != nullptr)
    PLIV_PositionWindowRelative_current(w->top, static_cast<Widget>(sv->X->TOPLEVEL), 1);
  w->userdata = new PLIV_NodeGraph(*g);
  XtRemoveCallback(w->drawing, XmNinputCallback, memplot_window_input_CB, w);
  XtAddCallback(w->drawing, XmNinputCallback, PLIV_NodeGraphWindowInput, w);
  plane->rowgraph_mtd = w;
  return true;
}

void PLIV_RefreshPlaneFields(PLIV_SurfaceObject *so, PLIV_OVERLAYS *) {
  PLIV_UpdateNodeNodeField(so);
  PLIV_UpdateNodeValField(so);
  PLIV_UpdateNodeLblField(so);
  PLIV_InitRangeTable(so, 0);
}
