/*
 * Finds an already open X display by testing each link of two pointer chains before following it,
 * so a null link moves on to the next choice.
 */
#include "viewer_gl/masks/window_display.h"

#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

Display *PLIV_ControllersDisplay(void) {
  if (PLIVg_CF && PLIVg_CF->X && PLIVg_CF->X->ControllerDisplay)
    return static_cast<Display *>(PLIVg_CF->X->ControllerDisplay);
  if (PLIVg_N_SVv > 0 && PLIVg_SVv[0].X && PLIVg_SVv[0].X->TOPLEVEL)
    return XtDisplay(static_cast<Widget>(PLIVg_SVv[0].X->TOPLEVEL));
  return nullptr;
}
