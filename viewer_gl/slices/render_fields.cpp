/*
 * Builds the row of Motif widgets that controls volume rendering (a title, a slice count field and
 * two toggles) and carries the user's input back to the viewer. The widgets and the count live in
 * a PLIV_VR_FIELD, which is also the client data of the text field's handlers and so must outlive
 * the widgets. Typed counts go to PLIV_VrF_CountTyped, and toggle changes go to PLIV_SetShowSlice.
 */
#include "viewer_gl/slices/render_fields.h"

#include <cstdio>
#include <string>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/volume_objects.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/colour_bar/volume_slices.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/controls/table_widget.h"
#include "viewer_gl/controls/widget_help.h"

// X and Motif after the viewer records.
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

namespace {

// The mark is drawn in the toggle's own foreground colour. The state is set with notify False, so
// building the row does not run cb as if the user had clicked.
Widget make_toggle(Widget row, const char *label, XtCallbackProc cb, void *ado, int state) {
  Widget t = XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, row, nullptr);
  XtAddCallback(t, XmNvalueChangedCallback, cb, ado);
  Pixel fg = 0;
  XtVaGetValues(t, XmNforeground, &fg, nullptr);
  XtVaSetValues(t, XmNselectColor, fg, nullptr);
  XmToggleButtonSetState(t, state ? True : False, False);
  return t;
}

// The toggle's state handed to the show flag of variant.
void toggled(void *ado, const char *variant, PLIV_TableWidget PLIV_VR_FIELD::*member, bool at_xyz) {
  static const char FuncName[] = {"PLIV_cb_VrF_toggled"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr) {
    PLIV_S_Warn("NULL input");
    return;
  }
  auto *VrF = static_cast<PLIV_VR_FIELD *>(K->VR);
  // The at_xyz toggle belongs to the controller, not to VrF, so member is ignored for it and VrF
  // may be null. A toggle that does not exist counts as off.
  Widget t = at_xyz ? static_cast<Widget>(K->SliceAtXYZToggle) : VrF != nullptr ? VrF->*member : nullptr;
  PLIV_SetShowSlice(ado, variant, t != nullptr && XmToggleButtonGetState(t) ? 1 : 0);
}

}  // namespace

// Checks its arguments before it creates anything, so a refused call leaves no half-built row. The
// object must be a volume with its auxiliary record, since the toggles start from that record and
// the slice count is asked of the volume.
void PLIV_CreateVrFields(Widget parent, const char *title, const char *hint, const char *help, int n_slices, void *ado,
                         PLIV_TableNewValueCallback on_new_value, void *on_new_value_data, PLIV_VR_FIELD *VrF) {
  static const char FuncName[] = {"PLIV_CreateVrFields"};
  if (parent == nullptr) {
    PLIV_SL_Err("NULL parent");
    return;
  }
  if (ado == nullptr) {
    PLIV_S_Err("NULL ado");
    return;
  }
  PLIV_VOL_AUX *aux = PLIV_ADO_type(ado) == VO_type ? PLIV_ADO_VSaux(ado) : nullptr;
  if (aux == nullptr) {
    PLIV_S_Err("No VSaux");
    return;
  }
  XmFontList fl = PLIV_EnsureTableFontList(parent);
  if (VrF == nullptr) {
    PLIV_SL_Err("NULL VrF");
    return;
  }
  VrF->N_Slices = n_slices;
  VrF->NewValueCallback = on_new_value;
  VrF->NewValueCallbackData = on_new_value_data;
  // Either text is enough to register help; with neither, none of the row's widgets gets any, the
  // toggles included.
  const bool with_help = hint != nullptr || help != nullptr;
  char name[64];
  VrF->Container = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNorientation, XmHORIZONTAL,
                                           XmNpacking, XmPACK_TIGHT, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  Widget row = VrF->Container;
  VrF->TitleLabel = XtVaCreateManagedWidget(title != nullptr ? title : "Ns", xmLabelWidgetClass, row, nullptr);
  if (fl != nullptr) XtVaSetValues(VrF->TitleLabel, XmNfontList, fl, nullptr);
  if (with_help) {
    // The precision keeps the suffix whole when Name is long: 58 characters, 5 for "->lab" and the
    // final null fill the 64 bytes. The 59 and 56 below follow the same sum for their suffixes.
    std::snprintf(name, sizeof name, "%.*s->lab", 58, VrF->Name);
    PLIV_Register_Widget_Help(VrF->TitleLabel, PLIV_HELP_WIDGET, name, hint, help);
  }
  // A negative count means not set yet and is taken from the volume; a positive one is kept from
  // before. Whatever is still zero or less after that becomes 150.
  if (VrF->NsValue < 0.0f)
    VrF->NsValue = static_cast<float>(PLIV_VO_N_Slices(static_cast<PLIV_VolumeObject *>(ado), "Mx"));
  if (VrF->NsValue <= 0.0f) VrF->NsValue = 150.0f;
  char text[32];
  // The field shows whole slices, cut off and padded to three places: 64.7 is shown as "64 ".
  std::snprintf(text, sizeof text, "%-3d", static_cast<int>(VrF->NsValue));
  VrF->NsText =
      XtVaCreateManagedWidget("slice", xmTextFieldWidgetClass, row, XmNuserData, ado, XmNvalue, text, XmNmarginHeight,
                              0, XmNmarginTop, 0, XmNmarginBottom, 0, XmNmarginWidth, 5, nullptr);
  if (fl != nullptr) XtVaSetValues(VrF->NsText, XmNfontList, fl, nullptr);
  if (with_help) {
    std::snprintf(name, sizeof name, "%.*s->Ns", 59, VrF->Name);
    PLIV_Register_Widget_Help(VrF->NsText, PLIV_HELP_WIDGET, name, hint, help);
  }
  XtVaSetValues(VrF->NsText, XmNcolumns, 3, XmNeditable, True, XmNshadowThickness, 2, XmNcursorPositionVisible, True,
                nullptr);
  // A typed count is taken on Enter, or when the pointer leaves the field. The leave handler goes
  // to the head of the list, so it runs before handlers already registered on the widget.
  XtAddCallback(VrF->NsText, XmNactivateCallback, PLIV_VrF_cb_N_slc_change, VrF);
  XtInsertEventHandler(VrF->NsText, LeaveWindowMask, False, PLIV_leave_NslcField, VrF, XtListHead);

  std::snprintf(name, sizeof name, "%.*s->Ns->v", 56, VrF->Name);
  VrF->ViewToggle = make_toggle(row, "v", PLIV_cb_ShowVrF_toggled, ado, aux->ShowVrSlc);
  if (with_help)
    PLIV_Register_Widget_Help(VrF->ViewToggle, PLIV_HELP_WIDGET, name, "View (ON)/Hide VrF",
                              "View (ON)/Hide Volume Rendering");
  VrF->SelectToggle = make_toggle(row, "s", PLIV_cb_VrSelect_toggled, ado, aux->VrSelect);
  // The selection toggle shares the view toggle's help name.
  if (with_help)
    PLIV_Register_Widget_Help(VrF->SelectToggle, PLIV_HELP_WIDGET, name,
                              "Allow voxel selection on rendered volume (ON)",
                              "When ON, allow voxel selection on volume rendering.");
}

// Does nothing for an object without a controller. The object must be a volume, because it is cast
// and asked for its slice count before PLIV_CreateVrFields looks at its type.
void PLIV_CreateVolumeRenderRow(Widget parent, void *ado) {
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr) return;
  static const char kHelp[] =
      "Number of slices used to render the volume.\n"
      "The volume is cut into that many slices from the far end to the front along the\n"
      "viewing direction, and the slice images are blended. More slices give a better and\n"
      "slower rendering; about the largest voxel count of the volume is a good start.\n"
      "The blending also depends on the dataset's alpha value and alpha threshold controls.";
  // The object is passed a second time as the callback data, which is where
  // PLIV_VrF_cb_N_slc_change finds it for PLIV_VrF_CountTyped.
  PLIV_CreateVrFields(parent, "Ns", "Volume Rendering Settings (use BHelp for details)", kHelp,
                      PLIV_VO_N_Slices(static_cast<PLIV_VolumeObject *>(ado), "Mx"), ado, nullptr, ado,
                      static_cast<PLIV_VR_FIELD *>(K->VR));
}

void PLIV_VrF_cb_N_slc_change(Widget w, XtPointer VrF, XtPointer) {
  auto *F = static_cast<PLIV_VR_FIELD *>(VrF);
  if (w == nullptr || F == nullptr) return;
  // Motif hands over an allocated copy, which is freed as soon as the string has its own; a null
  // result is treated as empty text.
  char *t = XmTextFieldGetString(w);
  const std::string text = t != nullptr ? t : "";
  XtFree(t);
  PLIV_VrF_CountTyped(F->NewValueCallbackData, F, text.c_str());
}

// Hands over the field's text as Enter does, whether or not it was edited.
void PLIV_leave_NslcField(Widget w, XtPointer VrF, XEvent *ev, Boolean *) {
  if (ev != nullptr && ev->type == LeaveNotify) PLIV_VrF_cb_N_slc_change(w, VrF, nullptr);
}

// Does nothing until the row has been built. Setting the text does not run the activate callback,
// so a refreshed count is not taken as newly typed.
void PLIV_VrF_SetNslcString(PLIV_VR_FIELD *VrF) {
  if (VrF == nullptr || VrF->NsText == nullptr) return;
  char buf[32];
  PLIV_VrF_CountText(VrF, buf, sizeof buf);
  XmTextFieldSetString(VrF->NsText, buf);
}

void PLIV_cb_ShowVrF_toggled(Widget, XtPointer ado, XtPointer) {
  toggled(ado, "Vr", &PLIV_VR_FIELD::ViewToggle, false);
}
void PLIV_cb_VrSelect_toggled(Widget, XtPointer ado, XtPointer) {
  toggled(ado, "Sel", &PLIV_VR_FIELD::SelectToggle, false);
}
// The member given here only fills the parameter; with at_xyz true the state is read from the
// controller's SliceAtXYZToggle.
void PLIV_cb_VSliceAtXYZ_toggled(Widget, XtPointer ado, XtPointer) {
  toggled(ado, "AtXYZ", &PLIV_VR_FIELD::ViewToggle, true);
}
