/*
 * Builds the control window of one surface from a callback whose client data is that surface. The
 * start step supplies the controller record, the skeleton supplies the containers, and two
 * sections are then filled: the surface's own properties and the controls of its datasets. Menus,
 * the one-foreground toggle and the dataset list are kept in the record, so they can be reached
 * after the callback returns. The finishing step comes last, and an early return skips it.
 */
#include "viewer_gl/controllers/surface_controller.h"

#include <Xm/Separator.h>

#include <cstdio>
#include <string>

#include "surface/log/printed_reports.h"
#include "surface/objects/surface_object.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/controller_windows_internal.h"
#include "viewer_gl/controllers/controller_menus.h"

using namespace controller_windows_internal;

namespace {

// Strings match the members of Kind by position, so their order matters. The help keys below are
// built from props_key and dset_key; a changed key no longer matches help looked up under the old
// one.
const Kind kSurface = {"SurfCont",      "Surface",       "Surface Properties", "Surface_Properties", "dingel-1",
                       "Dset Controls", "Dset_Controls", "Dset Mapping",       "Dset_Mapping",
                       "Close Surface controller", "Surface Cont.", "Surface Properties", "Crosshair Information",
                       "Dset Color Mapping", "dingel-2", "More info on Surface"};

}  // namespace

void PLIV_cb_createSurfaceCont_SO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_SO"};
  PLIV_OVERLAYS *p = nullptr;
  PLIV_X_SurfCont *c = start_build(FuncName, ado, &p, false);
  if (c == nullptr) return;
  // Client data carries no type of its own, so the cast to a surface below is valid only after
  // this check.
  if (PLIV_ADO_type(ado) != SO_type) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "This function is only for SOs");
    return;
  }
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  // snprintf cuts the text to 255 characters plus the terminator. With 100 nodes and 196 triangles
  // the second line reads "100 nodes: 196 tri."
  char summary[256];
  std::snprintf(summary, sizeof summary, "%s\n%d nodes: %d tri.", padded_label(ado, 27).c_str(), SO->N_Node,
                SO->N_FaceSet);
  Widget left = nullptr, right = nullptr, props = nullptr;
  Widget columns =
      build_skeleton(w, ado, c, kSurface, title_of(ado, "Surface Controller"), summary, &left, &right, &props);
  if (columns == nullptr) return;
  const Kind &k = kSurface;
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, props, nullptr);
  Widget row = PLIV_ControllerRow(props, 1);
  PLIV_ControllerTableMenu(row, "Drw", PLIV_RenderModeMenu, ado, key(k, k.props_key, "Drw").c_str(),
                           "Choose the rendering (drawing) mode for this surface.",
                           menu_slot(c->ModeMenus[PLIV_CONT_MODE_RENDER], 6));
  PLIV_ControllerTableMenu(row, "Trn", PLIV_TransMode_Menu, ado, key(k, k.props_key, "Trn").c_str(),
                           "Choose the transparency for this surface.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_TRANS], 19));
  make_button(row, "Dsets", PLIV_cb_ToggleManagementColPlaneWidget, ado, key(k, k.props_key, "Dsets").c_str(),
              "Show/Hide Dataset (previously Color Plane) controllers",
              "Show/Hide Dataset (previously Color Plane) controllers");
  XtManageChild(row);
  Widget rc = dataset_frame(c, props, left, k, "Dset Controls");
  label_table(rc, c, k, true, "Label of Dset");
  order_opacity_row(rc, c, ado, k);
  row = PLIV_ControllerRow(rc, 1);
  dim_field(row, c, ado, k);
  PLIV_MENU_WIDGET *dsp = menu_slot(c->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], 5);
  PLIV_ControllerTableMenu(row, "Dsp", PLIV_DsetViewMode_Menu, ado, key(k, k.dset_key, "Dsp").c_str(),
                           "Choose the rendering mode for this dataset.", dsp);
  // Menu items count from 1, so the overlay's mode is translated to an item number first. The menu
  // has to exist by now, hence the slot held in dsp.
  PLIV_Set_Menu_Widget(dsp, PLIV_ShowMode2ShowModeMenuItem(p->ShowMode));
  c->ShowOneForeToggle = one_fore_toggle(row, c, ado, k);
  XtManageChild(row);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, rc, nullptr);
  row = PLIV_ControllerRow(rc, 1);
  // Allocated only when the record has no list yet; a later build reuses it. The close data starts
  // as null because the list's address is known only once the call returns.
  if (c->ChooserList == nullptr)
    c->ChooserList =
        PLIV_AllocateScrolledList("Switch Dset", 0, false, false, c->TLS, 5, 125, PLIV_cb_SelectSwitchColPlane, ado,
                                  PLIV_cb_SelectSwitchColPlane, ado, PLIV_cb_CloseSwitchColPlane, nullptr);
  // The list's close callback gets the list itself.
  if (auto *SL = static_cast<PLIV_ScrolledList *>(c->ChooserList)) SL->OnCloseData = SL;
  make_button(row, "Switch Dset", PLIV_cb_SurfCont_SwitchColPlane, ado, key(k, k.dset_key, "Switch_Dset").c_str(),
              "Switch between datasets", "Switch between datasets.");
  make_button(row, "Load Dset", PLIV_cb_Dset_Load, ado, key(k, k.dset_key, "Load_Dset").c_str(),
              "Load a new dataset (much more with BHelp)", nullptr);
  make_button(row, "Delete", PLIV_cb_ColPlane_Delete, ado, nullptr, nullptr, nullptr, false);
  make_button(row, "Load Col", PLIV_cb_ColPlane_Load, ado, key(k, k.dset_key, "Load_Col").c_str(),
              "Load a new color plane (more with BHelp)", nullptr);
  XtManageChild(row);
  // Takes the containers filled above, so it has to follow the last row.
  finish(c, ado, k, rc, left, right, columns);
}
