/*
 * Gives the viewer menus, the main controller and the viewer controller the functions they call
 * when the user asks for a window, a new viewer, a group switch or the end of the program. Small
 * local adapters fit the menu signatures to the controllers' toolkit-style callbacks, filling
 * unused arguments with null. The information adapters first make sure that the controller they
 * hang off exists. The installer then goes on to the colour wiring, so one call sets up both.
 */
#include "viewer_gl/wiring/controller_wiring.h"

#include "viewer/common_fields.h"
#include "viewer/masks/roi_actions.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/controllers/application_end.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/main_controller.h"
#include "viewer_gl/controllers/viewer_controller.h"
#include "viewer_gl/masks/draw_roi_toggles.h"
#include "viewer_gl/windows/viewer_menus.h"
#include "viewer_gl/windows/viewer_window.h"
#include "viewer_gl/wiring/colour_wiring.h"
#include "viewer_gl/wiring/group_switching.h"

namespace {

void open_main_controller() { PLIV_viewPlivCont(1); }

bool open_object_controller(void *ado, PLIV_SurfaceViewer *sv) { return PLIV_viewSurfaceCont(nullptr, ado, sv); }

void open_viewer_controller(PLIV_SurfaceViewer *sv) {
  // The viewer's shell is passed as the widget when there is one, else null; sv itself is read
  // without a test and must not be null.
  PLIV_cb_createViewerCont(sv->X != nullptr ? sv->X->TOPLEVEL : nullptr, sv, nullptr);
}

// The information windows hang off their controllers: a controller not made
// yet is made and closed again first.
void show_common_info() {
  PLIV_X_PlivCont *pc = PLIVg_CF != nullptr && PLIVg_CF->X != nullptr ? PLIVg_CF->X->PlivCont : nullptr;
  if (pc == nullptr) return;
  if (pc->AppShell == nullptr) {
    PLIV_cb_createPlivCont(nullptr, nullptr, nullptr);
    PLIV_cb_closePlivCont(nullptr, nullptr, nullptr);
  }
  // AppShell is read again at this point, after the creation above, so a shell made a moment ago
  // is the one passed on.
  PLIV_cb_morePlivInfo(pc->AppShell, nullptr, nullptr);
}

void show_viewer_info(PLIV_SurfaceViewer *sv) {
  if (sv->X == nullptr || sv->X->ViewCont == nullptr) return;
  if (sv->X->ViewCont->TopLevelShell == nullptr) {
    open_viewer_controller(sv);
    PLIV_cb_closeViewerCont(nullptr, sv, nullptr);
  }
  PLIV_cb_moreViewerInfo(sv->X->ViewCont->TopLevelShell, sv, nullptr);
}

void show_object_info(void *ado) {
  // The controller is looked up only after this call, since opening the window may be what
  // provides it. The information shown is for the controller's current object, which need not be
  // ado when several objects share a controller, as masks do.
  if (!PLIV_ADO_Cont_Window(ado)) PLIV_OpenCloseSurfaceCont(nullptr, ado, nullptr);
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c != nullptr) PLIV_cb_moreNelvost(nullptr, PLIV_SurfCont_curADO(c), nullptr);
}

// Tools > Draw ROI: the ROI drawing window on the viewer's ROI in creation,
// and drawing mode on.
void open_draw_roi(PLIV_SurfaceViewer *sv) {
  PLIV_OpenDrawROIController(sv);
  PLIV_DrawROI_StartDrawMode();
}

void quit() { PLIV_quit_application(); }

}  // namespace

void PLIV_install_controller_wiring(void) {
  // The empty braces set every member to null first, so an action left unassigned reads as null
  // and not as a stray value.
  PLIV_ViewerMenuActions actions{};
  actions.open_main_controller = open_main_controller;
  actions.open_object_controller = open_object_controller;
  actions.open_viewer_controller = open_viewer_controller;
  actions.open_draw_roi = open_draw_roi;
  actions.show_common_info = show_common_info;
  actions.show_viewer_info = show_viewer_info;
  actions.show_object_info = show_object_info;
  PLIV_install_viewer_menu_actions(actions);
  PLIV_install_main_controller_actions({.new_viewer = PLIV_X_SurfaceViewer_Create, .quit = quit});
  PLIV_install_viewer_controller_hooks({.switch_group = PLIV_SwitchGroups});
  PLIV_install_colour_wiring();
}
