// The viewer records come before the X headers (their macros clash).
#include "viewer/colour_bar/column_switching.h"
#include "viewer/colour_bar/mapping_modes.h"
#include "viewer/objects/object_accessors.h"
// X after the viewer records.
#include <Xm/PushB.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/datasets/surface_dataset_labels.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/column_menus.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controls/widget_help.h"

namespace {

// Builds the column selector menus and the mode menus of the mapping panel and handles their
// choices. A choice reaches a callback as a PLIV_MENU_CALLBACK_DATA record, from which object_of
// and value_of take the object and the item's datum; the callback then hands both to the selection
// or mode function for the current plane. Item data count from 1, so column 0 travels as 1. The
// arrow field that replaces a long menu goes through the same callbacks with a record made on the
// spot.
constexpr const char *kModule = "PLIV_xColBar";

void *object_of(XtPointer client) {
  auto *cb = static_cast<PLIV_MENU_CALLBACK_DATA *>(client);
  return cb != nullptr ? cb->container_id : nullptr;
}
// A missing record gives 0, which no item built here carries, since their data start at 1.
int value_of(XtPointer client) {
  auto *cb = static_cast<PLIV_MENU_CALLBACK_DATA *>(client);
  return cb != nullptr ? static_cast<int>(cb->callback_data) : 0;
}

}  // namespace

PLIV_MENU_ITEM *PLIV_FormSwitchColMenuVector(void *ado, int kind, int *N) {
  static const char FuncName[] = "PLIV_FormSwitchColMenuVector";
  // The text goes through a "%s" format so that it is printed as it stands, and the null result
  // lets each check report and leave in one statement.
  auto fail = [&](const char *text) -> PLIV_MENU_ITEM * {
    PLIV_SL_Err("%s", text);
    return nullptr;
  };
  if (ado == nullptr) return fail("NULL ado");
  if (PLIV_ADO_Cont(ado) == nullptr) return fail("NULL SurfCont");
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (plane == nullptr) return fail("NULL curColPlane");
  if (plane->dset_link == nullptr) return fail("NULL curColPlane->dset_link");
  if (plane->dset_link->dnel == nullptr) return fail("NULL nel");
  const int n = plane->dset_link->dnel->vec_num;
  if (n <= 0) return fail("no vecs");
  if (kind < 0 || kind > 2) return fail("No such what");
  // One zeroed item more than there are columns: its null label ends the vector.
  auto *v = static_cast<PLIV_MENU_ITEM *>(std::calloc(static_cast<size_t>(n) + 1, sizeof(PLIV_MENU_ITEM)));
  if (v == nullptr) return nullptr;
  const bool placeholder = PLIV_UseArrowFieldSelector(n, "I");
  // Indexed by kind, so the order must stay intensity, threshold, brightness; the range check
  // above protects the index.
  static const XtCallbackProc kCallbacks[3] = {PLIV_cb_SwitchIntensity, PLIV_cb_SwitchThreshold,
                                               PLIV_cb_SwitchBrightness};
  for (int k = 0; k < n; ++k) {
    if (placeholder) {
      // Column 0 gives "sb-1" and column 5 gives "sb4". The limit of 8 leaves seven characters and
      // the terminator, so a number of six digits is cut and reported.
      char buf[13] = {0};
      if (std::snprintf(buf, 8, "sb%d", k - 1) >= 8)
        PLIV_report_printed(MLK_Warning, FuncName, kModule, __LINE__, "Menu label truncated.");
      v[k].label = strdup(buf);
    } else {
      v[k].label = PLIV_DsetColLabelCopy(plane->dset_link, k, 1);
      // A null label would end the vector at this column and hide those after it, so a column
      // without a label gets an empty one.
      if (v[k].label == nullptr) v[k].label = strdup("");
    }
    v[k].widget_class = &xmPushButtonWidgetClass;
    v[k].callback = kCallbacks[kind];
    v[k].callback_data = k + 1;
  }
  *N = n;
  return v;
}

void PLIV_cb_SwitchIntensity(Widget, XtPointer client, XtPointer) {
  PLIV_SelectIntensityItem(object_of(client), value_of(client));
}
void PLIV_cb_SwitchThreshold(Widget, XtPointer client, XtPointer) {
  PLIV_SelectThresholdItem(object_of(client), value_of(client));
}
void PLIV_cb_SwitchBrightness(Widget, XtPointer client, XtPointer) {
  PLIV_SelectBrightnessItem(object_of(client), value_of(client));
}

// Lets an arrow field act like a menu item: a field at 4 makes a record with datum 5, just as the
// menu item of column 4 would.
void PLIV_SwitchColumnField(void *ado, int kind) {
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr, false);
  if (P == nullptr || kind < 0 || kind > 2 || P->SwitchField[kind] == nullptr) return;
  static const XtCallbackProc kCallbacks[3] = {PLIV_cb_SwitchIntensity, PLIV_cb_SwitchThreshold,
                                               PLIV_cb_SwitchBrightness};
  // The record can live on the stack because the callback is called directly below, before this
  // function returns.
  PLIV_MENU_CALLBACK_DATA cb{};
  cb.callback_data = static_cast<long>(P->SwitchField[kind]->value) + 1;
  cb.callback = kCallbacks[kind];
  cb.container_id = ado;
  cb.menu_widget = P->SwitchMenu[kind];
  kCallbacks[kind](nullptr, &cb, nullptr);
}

void PLIV_cb_SetCoordBias(Widget, XtPointer client, XtPointer) {
  void *ado = object_of(client);
  if (PLIV_ADO_CurColPlane(ado) == nullptr) return;
  PLIV_SetCoordBiasMode(ado, value_of(client));
  // Comes after the mode is set, so that the cross-hair fields are refreshed under the new mode.
  PLIV_UpdateNodeNodeField(ado);
}

void PLIV_cb_SetCmapMode(Widget, XtPointer client, XtPointer) { PLIV_SetCmapMode(object_of(client), value_of(client)); }

void PLIV_cb_SetLinkMode(Widget, XtPointer client, XtPointer) {
  void *ado = object_of(client);
  if (PLIV_ADO_CurColPlane(ado) == nullptr) return;
  PLIV_SetLinkMode(ado, value_of(client));
  PLIV_UpdateNodeNodeField(ado);
}

Widget PLIV_BuildModeMenu(Widget parent, const char *title, const char *const *items, int n_items,
                          XtCallbackProc callback, void *ado, const char *help_name, const char *hint,
                          PLIV_MENU_WIDGET *rec) {
  // Slot 0 is for the option menu itself and the others for its items: four items need at least
  // five slots.
  if (rec == nullptr || rec->mw == nullptr || rec->N_mw <= n_items) return nullptr;
  std::vector<PLIV_MENU_ITEM> table;
  for (int k = 0; k < n_items; ++k)
    table.push_back({items[k], &xmPushButtonWidgetClass, 0, nullptr, nullptr, callback, k + 1, nullptr});
  // The null label marks the end of the table for the menu builder.
  table.push_back({nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr});
  PLIV_BuildMenuReset(0);
  PLIV_BuildMenu(parent, PLIV_MENU_OPTION, title, '\0', true, table.data(), ado, help_name, hint, nullptr, rec);
  Widget option = static_cast<Widget>(rec->mw[0]);
  if (option == nullptr) return nullptr;
  XtManageChild(option);
  return option;
}
