/*
 * Builds the controller window for a tract object in one pass from top to bottom. The object is
 * checked, shared helpers set up the controller record and the window skeleton, rows of fields,
 * buttons and menus go into one column, and a last helper finishes the window. Widgets needed
 * later are kept in the controller record c, and the fields and buttons hand the tract object to
 * their callbacks. The same record links this code to the Masks button, whose callback enables the
 * mask controls that start out insensitive here.
 */
#include "viewer_gl/controllers/tract_controller.h"

#include <Xm/Separator.h>

#include <cstdio>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows_internal.h"
#include "viewer_gl/controllers/tract_masks_button.h"
#include "viewer_gl/controllers/controller_menus.h"

using namespace controller_windows_internal;

namespace {

// The strings fill Kind by position, so they must stay in the order of its fields. A swapped pair
// still compiles and puts a label or help key in the wrong place.
const Kind kTract = {"TractCont",         "Tract",        "Tract Properties",
                     "Tract_Properties",  "hagel",        "Coloring Controls",
                     "Coloring_Controls", "Dset Mapping", "Dset_Mapping",
                     "Close Surface controller", "Network/Tracts Cont.", "Tract Properties",
                     "Information at crosshair", "Tract Dset Color Mapping", "dingel-5",
                     "More info on network of tracts"};

}  // namespace

// Nothing is returned to tell success from failure: a failed check logs a message or just ends the
// build. The widget w is passed on to the skeleton builder.
void PLIV_cb_createSurfaceCont_TDO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_TDO"};
  // Null is tested first, so the type is read from a real object. The message repeats the test and
  // names NOT_SET_type for null.
  if (ado == nullptr || PLIV_ADO_type(ado) != TRACT_type) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                        "Calling me with (%s) other than TRACT_type type,\nI don't like that, call me with TDO",
                        PLIV_ObjectTypeCode2ObjectTypeName(ado != nullptr ? PLIV_ADO_type(ado) : NOT_SET_type));
    return;
  }
  PLIV_OVERLAYS *p = nullptr;
  PLIV_X_SurfCont *c = start_build(FuncName, ado, &p);
  if (c == nullptr) return;
  if (PLIV_ADO_TSaux(ado) == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to get TSaux");
    return;
  }
  const Kind &k = kTract;
  auto *TDO = static_cast<PLIV_TractDO *>(ado);
  // -1 marks a tract object without a network, so "-1 bnd. -1 trc." in the summary differs from a
  // network that holds 0 bundles.
  const int B = TDO->net != nullptr ? TDO->net->N_bundles : -1;
  const int T = TDO->net != nullptr ? Network_N_tracts(TDO->net, false) : -1;
  char summary[256];
  if (PLIV_ADO_Label(ado) != nullptr)
    std::snprintf(summary, sizeof summary, "%s \n%d bnd. %d trc. %d pts.", padded_label(ado, 27).c_str(), B, T,
                  PLIV_ADO_N_Datum(ado));
  else
    std::snprintf(summary, sizeof summary, "???\n%d bnd. %d trc. %d pts.", B, T, PLIV_ADO_N_Datum(ado));
  Widget left = nullptr, right = nullptr, props = nullptr;
  // left, right and props are filled through the last arguments. dataset_frame needs props and
  // left, and finish needs left and right, so a null result has to stop the build here.
  Widget columns = build_skeleton(w, ado, c, k, title_of(ado, "Tract Controller"), summary, &left, &right, &props);
  if (columns == nullptr) return;
  Widget rc = dataset_frame(c, props, left, k, "Coloring Controls");
  label_table(rc, c, k, false, "Label of dataset displayed on tracts");
  Widget row = PLIV_ControllerRow(rc, 1);
  dim_field(row, c, ado, k);
  PLIV_CreateContArrowField(row, "Ord", 1, settings(2, 2, false, 0, 20, 1, ado, PLIV_cb_ColPlane_NewOrder),
                            key(k, k.dset_key, "Ord").c_str(), "Order of Dset's colorplane.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_ORDER]);
  c->ShowOneForeToggle =
      make_toggle(row, "1", c->ShowOneOnly, PLIV_cb_ColPlaneShowOneFore_toggled, ado, key(k, k.dset_key, "1").c_str(),
                  "Show ONLY selected set. (BHelp for more)", nullptr);
  // The row is managed after its children exist, so it is laid out once with its contents in
  // place.
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_CreateContArrowField(row, "Opa", 1, settings(3, 3, false, 0, 1, 0.1f, ado, PLIV_cb_ColPlane_NewOpacity),
                            key(k, k.dset_key, "Opa").c_str(), "Opacity of Dset's colorplane.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_OPACITY]);
  PLIV_ControllerTableMenu(row, "Ln", PLIV_TractStyle_Menu, ado, key(k, k.dset_key, "Ln").c_str(), "Line drawing style",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_TRACT_STYLE], 18));
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  c->TractMaskButton = make_button(row, "Masks", PLIV_cb_Mask, ado,
                                   key(k, k.dset_key, "Masks").c_str(), "Create/Switch to Masks controller", nullptr);
  // The tract object is also stored on the widget, so code that holds just the button can get back
  // to it.
  XtVaSetValues(c->TractMaskButton, XmNuserData, ado, nullptr);
  Widget mask_menu = PLIV_ControllerTableMenu(row, "", PLIV_TractMask_Menu, ado, key(k, k.dset_key, "Hde").c_str(),
                                              "Choose how masked tracts are displayed.",
                                              menu_slot(c->PanelMenus[PLIV_CONT_MENU_TRACT_MASK], 6));
  PLIV_TRACT_AUX *TA = PLIV_ADO_TSaux(ado);
  PLIV_ARROW_TEXT_FIELD *gry = c->ArrowFields[PLIV_CONT_ARROW_TRACT_GRAY];
  // The start value comes from the tracts' own MaskGray, so the field opens with the stored
  // setting and not with a fixed default.
  PLIV_CreateContArrowField(
      row, "Gry", TA != nullptr ? TA->MaskGray : 20, settings(2, 2, false, 0, 100, 5, ado, PLIV_cb_Tract_NewGray),
      key(k, k.dset_key, "Gry").c_str(), "Gray level (0--100) of tracts outside of mask (only for Msk --> Gry)",
      "Set the gray level for masked tracts. 0 for black, 100 for white\n   This arrow field only "
      "has an effect when 'Msk' menu is set to 'Gry'\n",
      gry);
  // Usable once a mask exists.
  const bool have_mask = PLIV_findanyMDOp(nullptr) != nullptr;
  // The menu and the gray field start in the same state. Without a mask both are insensitive until
  // PLIV_cb_Mask makes one and enables them through c->PanelMenus and c->ArrowFields, so they must
  // stay filed in the slots used there.
  XtSetSensitive(mask_menu, have_mask ? True : False);
  if (gry->rc != nullptr) XtSetSensitive(gry->rc, have_mask ? True : False);
  XtManageChild(row);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, rc, nullptr);
  row = PLIV_ControllerRow(rc, 1);
  // A list already in the record is reused. For a new one the close data is null at first, because
  // its address is not known until the call returns.
  if (c->ChooserList == nullptr)
    c->ChooserList =
        PLIV_AllocateScrolledList("Switch Coloring", 0, false, false, c->TLS, 5, 125, PLIV_cb_SelectSwitchColPlane, ado,
                                  PLIV_cb_SelectSwitchColPlane, ado, PLIV_cb_CloseSwitchColPlane, nullptr);
  // The list's close callback gets the list itself.
  if (auto *SL = static_cast<PLIV_ScrolledList *>(c->ChooserList)) SL->OnCloseData = SL;
  make_button(row, "Switch Dset", PLIV_cb_SurfCont_SwitchColPlane, ado, key(k, k.dset_key, "Switch_Dset").c_str(),
              "Switch between datasets", nullptr);
  make_button(row, "Load Dset", PLIV_cb_Dset_Load, ado, key(k, k.dset_key, "Load_Dset").c_str(),
              "Load a new dataset (much more with BHelp)", nullptr, false);
  make_button(row, "Delete", PLIV_cb_ColPlane_Delete, ado, nullptr, nullptr, nullptr, false);
  XtManageChild(row);
  (void)p;
  // Comes last, once rc holds its rows, and takes the outer widgets that build_skeleton made.
  finish(c, ado, k, rc, left, right, columns);
}
