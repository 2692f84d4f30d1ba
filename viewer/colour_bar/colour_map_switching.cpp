/*
 * Gives a colour map to a plane and brings the controller's widgets in line with it. A menu press
 * enters at PLIV_SwitchCmap, which runs PLIV_SwitchCmap_one on the object and then on its twin;
 * that in turn goes through PLIV_SwitchColPlaneCmap to PLIV_SwitchPlaneCmap, where the plane
 * itself changes. The plane refers to its map by name, so the name is stored before the plane is
 * recoloured, and the remix comes last.
 */
#include "viewer/colour_bar/colour_map_switching.h"

#include <cstdlib>
#include <cstring>

#include "surface/colour/colour_map_linearise.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/colour_bar_keys.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/object_accessors.h"

namespace {

// Set once the notice about contouring with unequal panes was shown.
bool g_contour_notice_shown = false;

// Puts the bar back to its widest view, unshifted, since a zoom or pan made for the previous map
// need not suit the new one. Does nothing while the controller has no bar renderer.
void reset_colour_bar(PLIV_X_SurfCont *cont) {
  if (cont->CmapRender == nullptr) return;
  cont->CmapRender->FOV = PLIV_CMAP_FOV_INITIAL;
  for (float &t : cont->CmapRender->translateVec) t = 0.0f;
}

}  // namespace

bool PLIV_SwitchPlaneCmap(void *ado, PLIV_OVERLAYS *Q, PLIV_COLOR_MAP *CM) {
  static const char FuncName[] = {"PLIV_SwitchColPlaneCmap"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (CM == nullptr || K == nullptr || Q == nullptr) return false;
  // Show modes 2 and 3 are the ones that contour; they fall back to mode 1 when the map's panes
  // are unequal. The notice appears once, but the mode is changed each time.
  if ((Q->ShowMode == 2 || Q->ShowMode == 3) && PLIV_NeedsLinearizing(CM)) {
    if (!g_contour_notice_shown) {
      PLIV_SLP_Note(
          "Cannot do contouring with colormaps\nthat has panes of unequal sizes.\nContouring turned off.\nNotice shown "
          "once per session.");
      g_contour_notice_shown = true;
    }
    Q->ShowMode = 1;
    // The menu counts items, not show modes, hence the conversion.
    PLIV_CB_SetMenu(K->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], PLIV_ShowMode2ShowModeMenuItem(1));
    PLIV_KillOverlayContours(Q);
  }
  // The plane owns its copy of the name. PLIV_ColorizePlane receives only the plane, so the new
  // name must be in place before the call.
  std::free(Q->cmapname);
  Q->cmapname = CM->Name != nullptr ? strdup(CM->Name) : nullptr;
  if (!PLIV_ColorizePlane(Q)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return false;
  }
  // The bar shows the current plane's map, so a switch on another plane leaves its zoom and pan
  // alone.
  if (Q == K->curColPlane) {
    reset_colour_bar(K);
    PLIV_colour_bar_widget_ops().redraw_colour_bar(ado);
  }
  PLIV_Remixedisplay(ado);
  return true;
}

// An object without a current plane passes null on, which PLIV_SwitchPlaneCmap turns into false.
bool PLIV_SwitchColPlaneCmap(void *ado, PLIV_COLOR_MAP *CM) {
  if (ado == nullptr || CM == nullptr) return false;
  return PLIV_SwitchPlaneCmap(ado, PLIV_ADO_CurColPlane(ado), CM);
}

bool PLIV_SetCmapMenuChoice(void *ado, const char *str) {
  static const char FuncName[] = {"PLIV_SetCmapMenuChoice"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr || K->SwitchCmapMenu == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  const PLIV_MENU_WIDGET *menu = K->SwitchCmapMenu;
  if (menu->mw == nullptr || menu->N_mw < 1) return false;
  if (str == nullptr) {
    PLIV_S_Err("NULL str");
    return false;
  }
  const PLIV_ColourBarWidgetOps &ops = PLIV_colour_bar_widget_ops();
  // The current choice is read only to check that the menu answers; its value is not used further.
  PLIV_Widget whist = ops.menu_history(menu->mw[0]);
  if (whist == nullptr) {
    PLIV_SL_Err("NULL whist!");
    PLIV_S_Note("ado(%p), SurfCont(%p), SwitchCmapMenu(%p), %s\n", ado, static_cast<void *>(K),
                static_cast<const void *>(menu), str);
    return false;
  }
  // Slot 0 is the option menu itself, never a choice.
  for (int i = 1; i < menu->N_mw; ++i) {
    const char *n = menu->mw[i] != nullptr ? ops.widget_name(menu->mw[i]) : nullptr;
    if (n == nullptr) continue;
    const size_t ln = std::strlen(n);
    // With a button name of 7 characters, a str of 9 is compared over its first 7, while a str of
    // 7 or fewer must be equal. The first match ends the search, so button order decides between
    // names that begin alike.
    const bool same = std::strlen(str) > ln ? std::strncmp(str, n, ln) == 0 : std::strcmp(str, n) == 0;
    if (!same) continue;
    ops.set_menu_history(menu->mw[0], menu->mw[i]);
    return true;
  }
  return false;
}

// Gives 1 even when the menu choice or the plane switch failed: those are only reported, and the
// chooser is closed and the label refreshed all the same.
int PLIV_SwitchCmap_one(void *ado, PLIV_COLOR_MAP *CM, int set_menu) {
  static const char FuncName[] = {"PLIV_SwitchCmap_one"};
  if (ado == nullptr || CM == nullptr) return 0;
  if (set_menu && !PLIV_SetCmapMenuChoice(ado, CM->Name)) PLIV_SL_Err("Failed in PLIV_SetCmapMenuChoice");
  if (!PLIV_SwitchColPlaneCmap(ado, CM)) PLIV_SL_Err("Failed in PLIV_SwitchColPlaneCmap");
  PLIV_colour_bar_widget_ops().close_cmap_chooser();
  PLIV_CB_UpdateLabelField(ado);
  if (PLIVg_CF != nullptr && PLIVg_CF->X11CmapForSnapshots) PLIV_colour_bar_widget_ops().repaint_x11_colour_bar(ado);
  return 1;
}

int PLIV_SwitchCmap(void *ado, PLIV_COLOR_MAP *CM, int set_menu) {
  static const char FuncName[] = {"PLIV_SwitchCmap"};
  if (ado == nullptr || CM == nullptr) return 0;
  PLIV_OVERLAYS *P = PLIV_ADO_CurColPlane(ado);
  if (!PLIV_SwitchCmap_one(ado, CM, set_menu)) return 0;
  // Only surfaces have a twin, and the matching plane is looked up through the dataset link.
  // Having nothing to repeat counts as success.
  if (PLIV_ADO_type(ado) != SO_type || P == nullptr || P->dset_link == nullptr) return 1;
  PLIV_SurfaceObject *A2 = nullptr;
  PLIV_OVERLAYS *P2 = PLIV_Contralateral_overlay(P, static_cast<PLIV_SurfaceObject *>(ado), &A2);
  if (P2 == nullptr || A2 == nullptr) return 1;
  // The twin's current plane takes the map; the matching plane only has to exist.
  if (!PLIV_SwitchCmap_one(A2, CM, 1)) PLIV_S_Warn("Failed in contralateralination");
  return 1;
}

// set_menu is 0 because the press has already moved the menu to the chosen button.
void PLIV_cb_SwitchCmap_apply(void *ado, PLIV_COLOR_MAP *CM) { PLIV_SwitchCmap(ado, CM, 0); }
