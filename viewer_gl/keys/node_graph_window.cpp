#include "viewer_gl/keys/node_graph_window.h"

#include <cstdio>

#include "plot/tsplot.h"
#include "surface/datasets/object_type_names.h"
#include "surface/objects/surface_object.h"
#include "viewer/display_objects.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/masks/window_display.h"
#include "widgets/plot_window.h"

namespace {

// Closing a window forgets it on the plane that still holds it (found
// among the live planes, so a plane released before its window is never
// touched).
void forget_window(memplot_window *w) {
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type || PLIVg_DOv[i].OP == nullptr) continue;
    auto *so = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    for (int k = 0; k < so->N_Overlays; ++k)
      if (so->Overlays[k] != nullptr && so->Overlays[k]->rowgraph_mtd == w) so->Overlays[k]->rowgraph_mtd = nullptr;
  }
}

}  // namespace

bool PLIV_ShowNodeGraph(PLIV_OVERLAYS *plane, void *, const PLIV_NodeGraph *g) {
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
    memplot_window_redraw(w);
    return true;
  }
  Display *dpy = PLIV_ControllersDisplay();
  w = dpy != nullptr ? memplot_to_window(dpy, mp, forget_window) : nullptr;
  if (w == nullptr) {
    memplot_delete(mp);
    return true;
  }
  plane->rowgraph_mtd = w;
  return true;
}

void PLIV_RefreshPlaneFields(PLIV_SurfaceObject *so, PLIV_OVERLAYS *) {
  PLIV_UpdateNodeNodeField(so);
  PLIV_UpdateNodeValField(so);
  PLIV_UpdateNodeLblField(so);
  PLIV_InitRangeTable(so, 0);
}
