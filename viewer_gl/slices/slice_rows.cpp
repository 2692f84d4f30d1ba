/*
 * Builds the three slice rows of a volume controller in Motif and turns their events into calls of
 * the headless slice setters. Slider and toggle callbacks carry the volume object as client data
 * and name their plane by a fixed variant string, while the text fields carry their slice record.
 * Typed text, slider positions and toggle states are read here, but the records and show flags are
 * changed by the setters. The setters reach back to the sliders through the two operations
 * installed at the end of the file.
 */
#include "viewer_gl/slices/slice_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/parsed_names.h"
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
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

namespace {

// The slider's value in slice numbers: its value over 10^(user data).
float slider_value(Widget w, XtPointer call_data) {
  // The user data holds the number of decimals as an integer stored in the pointer itself. With 2
  // decimals a position of 250 means 2.5; the rows built here store null, so the divisor is 1 and
  // 30 means slice 30. Without call data the result is 0.
  XtPointer ud = nullptr;
  XtVaGetValues(w, XmNuserData, &ud, nullptr);
  const auto dec = static_cast<int>(reinterpret_cast<intptr_t>(ud));
  const int value = call_data != nullptr ? static_cast<XmScaleCallbackStruct *>(call_data)->value : 0;
  return static_cast<float>(value / std::pow(10.0, dec));
}

// Common path of the six slider callbacks. The fourth argument tells the setter where the value
// comes from: "scale" for a finished move, after which the text field follows, and "text_field"
// for a drag step, which leaves the field's number alone but can put the slider back into range.
void slider_moved(void *ado, const char *variant, Widget w, XtPointer call_data, bool drag) {
  static const char FuncName[] = {"PLIV_cb_set_slice"};
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return;
  }
  const float v = slider_value(w, call_data);
  PLIV_set_slice(ado, variant, &v, drag ? "text_field" : "scale", 1);
}

// Reads the state from the toggle widget of the plane's record, not from the callback data, so the
// widget must already be in its new state. The first letter is enough to pick the record because
// the callers pass only "Ax", "Sa" or "Co". A record or toggle that is not there counts as off and
// hides the plane.
void show_toggled(void *ado, const char *variant) {
  static const char FuncName[] = {"PLIV_cb_ShowSlice_toggled"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr) {
    PLIV_S_Warn("NULL input");
    return;
  }
  void *f = variant[0] == 'A' ? K->Ax_slc : variant[0] == 'S' ? K->Sa_slc : K->Co_slc;
  auto *SF = static_cast<PLIV_SLICE_FIELD *>(f);
  const bool on = SF != nullptr && SF->ViewToggle != nullptr && XmToggleButtonGetState(SF->ViewToggle);
  PLIV_SetShowSlice(ado, variant, on ? 1 : 0);
}

// Text of a text field, owned by the caller (XtFree).
std::string field_text(Widget w) {
  // The toolkit hands out an allocated copy, which is freed here once the std::string holds its
  // own; a null result becomes the empty string.
  char *t = XmTextFieldGetString(w);
  std::string s = t != nullptr ? t : "";
  XtFree(t);
  return s;
}

// The font list is set only when there is one, since a null would replace the widget's default.
// The column count follows it because the width of a column depends on the font.
Widget text_field(Widget row, const char *name, const char *text, short columns, void *ado, XmFontList fl) {
  Widget t =
      XtVaCreateManagedWidget(name, xmTextFieldWidgetClass, row, XmNuserData, ado, XmNvalue, text, XmNmarginHeight, 0,
                              XmNmarginTop, 0, XmNmarginBottom, 0, XmNmarginWidth, 5, nullptr);
  if (fl != nullptr) XtVaSetValues(t, XmNfontList, fl, nullptr);
  XtVaSetValues(t, XmNcolumns, columns, XmNeditable, True, XmNshadowThickness, 2, XmNcursorPositionVisible, True,
                nullptr);
  return t;
}

// Reports the slider's limits in its raw integer units, with the decimals needed to convert them.
// For a null or not yet realized slider it returns false and leaves the outputs untouched.
bool scale_range(PLIV_TableWidget w, int *dec, int *lo, int *hi) {
  if (w == nullptr || !XtIsRealized(w)) return false;
  XtPointer ud = nullptr;
  XtVaGetValues(w, XmNuserData, &ud, XmNminimum, lo, XmNmaximum, hi, nullptr);
  *dec = static_cast<int>(reinterpret_cast<intptr_t>(ud));
  return true;
}

// XmScaleSetValue does not run the value-changed callbacks, so a setter that moves the slider does
// not come back in through slider_moved.
void set_scale(PLIV_TableWidget w, int pos) {
  if (w != nullptr) XmScaleSetValue(w, pos);
}

}  // namespace

void PLIV_CreateSliceFields(Widget parent, const char *title, const char *hint, const char *help, int count,
                            const char *variant, void *ado, PLIV_TableNewValueCallback on_new_value,
                            void *on_new_value_data, PLIV_SLICE_FIELD *SF) {
  static const char FuncName[] = {"PLIV_CreateSliceFields"};
  if (parent == nullptr) {
    PLIV_SL_Err("NULL parent");
    return;
  }
  if (ado == nullptr) {
    PLIV_S_Err("NULL ado");
    return;
  }
  // Only a volume object is asked for its auxiliary record; an object of another type ends in the
  // same "No VSaux" report.
  PLIV_VOL_AUX *aux = PLIV_ADO_type(ado) == VO_type ? PLIV_ADO_VSaux(ado) : nullptr;
  if (aux == nullptr) {
    PLIV_S_Err("No VSaux");
    return;
  }
  XmFontList fl = PLIV_EnsureTableFontList(parent);
  if (SF == nullptr) {
    PLIV_SL_Err("NULL SF");
    return;
  }
  if (variant == nullptr) {
    PLIV_S_Err("Bad var format");
    return;
  }
  // The variant, matched exactly and with case, picks the slider and toggle callbacks and the flag
  // for the toggle's first state. An unknown variant returns before the record is touched or a
  // widget is made.
  XtCallbackProc on_value = nullptr, on_drag = nullptr, on_toggle = nullptr;
  int shown = 0;
  if (std::strcmp(variant, "Ax") == 0) {
    on_value = PLIV_cb_set_Ax_slice;
    on_drag = PLIV_cb_set_Ax_slice_label;
    on_toggle = PLIV_cb_ShowAxSlice_toggled;
    shown = aux->ShowAxSlc;
  } else if (std::strcmp(variant, "Sa") == 0) {
    on_value = PLIV_cb_set_Sa_slice;
    on_drag = PLIV_cb_set_Sa_slice_label;
    on_toggle = PLIV_cb_ShowSaSlice_toggled;
    shown = aux->ShowSaSlc;
  } else if (std::strcmp(variant, "Co") == 0) {
    on_value = PLIV_cb_set_Co_slice;
    on_drag = PLIV_cb_set_Co_slice_label;
    on_toggle = PLIV_cb_ShowCoSlice_toggled;
    shown = aux->ShowCoSlc;
  } else {
    PLIV_S_Err("Bad var %s", variant);
    return;
  }
  if (title == nullptr) title = variant;
  // The record owns its variant string, so the old one is freed before the copy replaces it. The
  // pointer must therefore be null or heap memory on entry.
  std::free(SF->Variant);
  SF->Variant = PLIV_copy_string(variant);
  SF->N_Slices = count;
  SF->NewValueCallback = on_new_value;
  SF->NewValueCallbackData = on_new_value_data;
  const bool with_help = hint != nullptr || help != nullptr;
  // The precisions in the formats below keep the help names within these 64 bytes, so their
  // suffixes are not cut off: "->mont" takes 6, which leaves 57 for the record's name and one for
  // the terminator.
  char name[64];

  SF->Container = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNorientation, XmHORIZONTAL,
                                          XmNpacking, XmPACK_TIGHT, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  Widget row = SF->Container;
  SF->TitleLabel = XtVaCreateManagedWidget(title, xmLabelWidgetClass, row, nullptr);
  if (fl != nullptr) XtVaSetValues(SF->TitleLabel, XmNfontList, fl, nullptr);
  if (with_help) {
    std::snprintf(name, sizeof name, "%.*s->%.*s", 29, SF->Name, 30, title);
    PLIV_Register_Widget_Help(SF->TitleLabel, PLIV_HELP_WIDGET, name, hint, help);
  }

  // Page step: 1 below 100 slices, else the largest multiple of 5 not above
  // a twentieth of the slices.
  // A plane without slices gets a maximum of 1: the toolkit refuses a
  // maximum that is not above the minimum.
  int page = 5 * ((count / 20) / 5);
  // The page is a multiple of 5, so this catches the zero: 99 slices give 4 / 5 = 0 and step 1,
  // 100 give 5, and 256 give 12 / 5 = 2 and step 10.
  if (page < 2) page = 1;
  // The maximum is the count itself, one past the last slice: with 256 slices the slider reaches
  // 256, and the setter brings that back to 255.
  const int top = count >= 1 ? count : 1;
  // Only the slider's start position is limited to its range; the record keeps its value, fraction
  // included.
  const int at = std::clamp(static_cast<int>(SF->SliceValue), 0, top);
  SF->Scale = XtVaCreateManagedWidget(variant, xmScaleWidgetClass, row, XmNorientation, XmHORIZONTAL, XmNshowValue,
                                      False, XmNminimum, 0, XmNmaximum, top, XmNvalue, at, XmNscaleMultiple, page,
                                      XmNscaleHeight, 300, XmNuserData, static_cast<XtPointer>(nullptr), nullptr);
  XtAddCallback(SF->Scale, XmNvalueChangedCallback, on_value, ado);
  XtAddCallback(SF->Scale, XmNdragCallback, on_drag, ado);

  char text[32];
  // Left-aligned and padded to three characters, so 30 shows as "30 ". The number comes from the
  // record, not from the limited slider position.
  std::snprintf(text, sizeof text, "%-3d", static_cast<int>(SF->SliceValue));
  SF->SliceText = text_field(row, "slice", text, 3, ado, fl);
  if (with_help) {
    std::snprintf(name, sizeof name, "%.*s->%.*s_text", 29, SF->Name, 25, title);
    PLIV_Register_Widget_Help(SF->SliceText, PLIV_HELP_WIDGET, name, hint, help);
  }
  XtAddCallback(SF->SliceText, XmNactivateCallback, PLIV_SliceF_cb_label_change, SF);
  // Leaving the field commits its text just as Enter does, so a typed number is not left waiting.
  XtInsertEventHandler(SF->SliceText, LeaveWindowMask, False, PLIV_leave_SliceField, SF, XtListTail);

  PLIV_SliceField_MontageText(SF, text, sizeof text);
  SF->MontText = text_field(row, "mont", text, 5, ado, fl);
  if (with_help) {
    std::snprintf(name, sizeof name, "%.*s->mont", 57, SF->Name);
    PLIV_Register_Widget_Help(SF->MontText, PLIV_HELP_WIDGET, name, hint, help);
  }
  XtAddCallback(SF->MontText, XmNactivateCallback, PLIV_SliceF_cb_mont_change, SF);
  XtInsertEventHandler(SF->MontText, LeaveWindowMask, False, PLIV_leave_MontField, SF, XtListTail);

  SF->ViewToggle = XtVaCreateManagedWidget("v", xmToggleButtonWidgetClass, row, nullptr);
  XtAddCallback(SF->ViewToggle, XmNvalueChangedCallback, on_toggle, ado);
  Pixel fg = 0;
  // The fill of a switched-on toggle takes the foreground colour, which has to be read back from
  // the created widget.
  XtVaGetValues(SF->ViewToggle, XmNforeground, &fg, nullptr);
  XtVaSetValues(SF->ViewToggle, XmNselectColor, fg, nullptr);
  // The last argument suppresses the callback: showing the stored flag must not set it again or
  // start a redraw while the row is being built.
  XmToggleButtonSetState(SF->ViewToggle, shown ? True : False, False);
  std::snprintf(name, sizeof name, "%.*s->tb", 59, SF->Name);
  PLIV_Register_Widget_Help(SF->ViewToggle, PLIV_HELP_WIDGET, name, "View (ON)/Hide Slice(s)", "View (ON)/Hide slice");
}

void PLIV_CreateVolumeSliceRows(Widget parent, void *ado) {
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr) return;
  static const char kHelp[] =
      "Select the %s slice to render.\n"
      "For an oblique dataset the plane shown is the one closest to the %s plane.\n"
      "Use the slider, or type a slice number in the adjoining field, to select the slice.\n"
      "The second field takes N:S, a stack of N slices S slices apart centred on the chosen\n"
      "slice; for an even N the chosen slice itself is not drawn, the next odd N shows it.\n"
      "The toggle on the right hides or shows all slices of this plane.";
  // Static, so the texts outlive this call and remain valid for a help entry that refers to them.
  // Each plane needs its own buffer because the plane's name is written into the text.
  static char helps[3][700];
  const struct {
    const char *variant, *plane, *hint;
    void *field;
  } rows[] = {{"Ax", "axial", "Select axial slice(s) to render (use BHelp for details)", K->Ax_slc},
              {"Sa", "sagittal", "Select sagittal slice(s) to render (use BHelp for details)", K->Sa_slc},
              {"Co", "coronal", "Select coronal slice(s) to render (use BHelp for details)", K->Co_slc}};
  auto *VO = static_cast<PLIV_VolumeObject *>(ado);
  // The array order is the order of creation, and with it the order of the rows in the parent.
  for (int i = 0; i < 3; ++i) {
    std::snprintf(helps[i], sizeof helps[i], kHelp, rows[i].plane, rows[i].plane);
    PLIV_CreateSliceFields(parent, rows[i].variant, rows[i].hint, helps[i], PLIV_VO_N_Slices(VO, rows[i].variant),
                           rows[i].variant, ado, nullptr, ado, static_cast<PLIV_SLICE_FIELD *>(rows[i].field));
  }
}

void PLIV_cb_set_Ax_slice(Widget w, XtPointer ado, XtPointer call) { slider_moved(ado, "Ax", w, call, false); }
void PLIV_cb_set_Sa_slice(Widget w, XtPointer ado, XtPointer call) { slider_moved(ado, "Sa", w, call, false); }
void PLIV_cb_set_Co_slice(Widget w, XtPointer ado, XtPointer call) { slider_moved(ado, "Co", w, call, false); }
void PLIV_cb_set_Ax_slice_label(Widget w, XtPointer ado, XtPointer call) { slider_moved(ado, "Ax", w, call, true); }
void PLIV_cb_set_Sa_slice_label(Widget w, XtPointer ado, XtPointer call) { slider_moved(ado, "Sa", w, call, true); }
void PLIV_cb_set_Co_slice_label(Widget w, XtPointer ado, XtPointer call) { slider_moved(ado, "Co", w, call, true); }

void PLIV_SliceF_cb_label_change(Widget w, XtPointer SF, XtPointer) {
  if (w == nullptr || SF == nullptr) return;
  // The temporary string lives until the end of this statement, so the pointer is good only during
  // the call and must not be kept by the callee.
  PLIV_SliceF_SliceTyped(static_cast<PLIV_SLICE_FIELD *>(SF), field_text(w).c_str());
}

void PLIV_leave_SliceField(Widget w, XtPointer SF, XEvent *ev, Boolean *) {
  // The type is checked because a handler can be called with other events; an EnterNotify, for
  // one, must not commit a half-typed number.
  if (ev != nullptr && ev->type == LeaveNotify) PLIV_SliceF_cb_label_change(w, SF, nullptr);
}

void PLIV_SliceF_cb_mont_change(Widget w, XtPointer SF, XtPointer) {
  if (w == nullptr || SF == nullptr) return;
  PLIV_SliceF_MontTyped(static_cast<PLIV_SLICE_FIELD *>(SF), field_text(w).c_str());
}

void PLIV_leave_MontField(Widget w, XtPointer SF, XEvent *ev, Boolean *) {
  if (ev != nullptr && ev->type == LeaveNotify) PLIV_SliceF_cb_mont_change(w, SF, nullptr);
}

void PLIV_cb_ShowAxSlice_toggled(Widget, XtPointer ado, XtPointer) { show_toggled(ado, "Ax"); }
void PLIV_cb_ShowSaSlice_toggled(Widget, XtPointer ado, XtPointer) { show_toggled(ado, "Sa"); }
void PLIV_cb_ShowCoSlice_toggled(Widget, XtPointer ado, XtPointer) { show_toggled(ado, "Co"); }

// Has to run before the slice setters can read or move a slider. The braces zero the table first,
// so an operation not assigned here is null.
void PLIV_install_slice_widget_wiring(void) {
  PLIV_SliceWidgetOps ops{};
  ops.scale_range = scale_range;
  ops.set_scale = set_scale;
  PLIV_install_slice_widget_ops(ops);
}
