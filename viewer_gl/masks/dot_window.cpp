#include "viewer_gl/masks/dot_window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "viewer/common_fields.h"
#include "viewer/masks/dot_options.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/transform_options_file.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/masks/window_display.h"
// X after the viewer records.
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

namespace {

constexpr float kTopHz = 1.0f;  // the fields' top limit when the time step is unknown

Widget W(PLIV_Widget w) { return static_cast<Widget>(w); }

void show_number(PLIV_ARROW_TEXT_FIELD *f, const char *fmt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, fmt[1] == 'd' ? static_cast<double>(static_cast<int>(f->value)) : f->value);
  if (fmt[1] == 'd') std::snprintf(buf, sizeof buf, "%d", static_cast<int>(f->value));
  XmTextFieldSetString(W(f->textfield), buf);
}

// A band-pass field confirmed: the typed number, bounded, and kept on its
// side of the other limit.
void band_field(Widget w, XtPointer client, XtPointer) {
  auto *xf = static_cast<PLIV_Xform *>(client);
  PLIV_XformInterface *gui = xf->gui;
  const bool low = w == W(gui->lf_field->textfield);
  PLIV_ARROW_TEXT_FIELD *f = low ? gui->lf_field : gui->hf_field;
  char *t = XmTextFieldGetString(w);
  char *end = nullptr;
  const float v = std::strtof(t ? t : "", &end);
  const bool number = t && end != t && std::isfinite(v);
  XtFree(t);
  const float nyq = PLIV_DotXform_Nyquist(xf);
  const float top = nyq > 0 ? nyq : kTopHz;
  if (number) f->value = std::min(std::max(v, 0.0f), top);
  if (gui->lf_field->value > gui->hf_field->value) f->value = low ? gui->hf_field->value : gui->lf_field->value;
  show_number(f, "%.3f");
  if (number) PLIV_DotXform_NewBandPass(xf, gui->lf_field->value, gui->hf_field->value);
}

void ort_chosen(const char *fname, void *xf) {
  auto *x = static_cast<PLIV_Xform *>(xf);
  const bool ok = PLIV_DotXform_NewOrtName(x, fname);
  if (x->gui && ok) {
    const std::string s = fname;
    const size_t slash = s.rfind('/');
    XmString label =
        XmStringCreateLocalized(const_cast<char *>(s.substr(slash == std::string::npos ? 0 : slash + 1).c_str()));
    XtVaSetValues(W(x->gui->ortfile_label), XmNlabelString, label, nullptr);
    XmStringFree(label);
  }
}
void opts_chosen(const char *fname, void *xf) { PLIV_SaveXformOpts(fname, static_cast<PLIV_Xform *>(xf)); }

void ort_button(Widget w, XtPointer xf, XtPointer) {
  PLIV_OpenFileSelection(w, PLIV_FILE_OPEN, "Select Ort File to Open", "*.1D", ort_chosen, xf);
}
void save_opts_button(Widget w, XtPointer xf, XtPointer) {
  PLIV_OpenFileSelection(w, PLIV_FILE_SAVE, "Select Opts Filename", "*.xfopts", opts_chosen, xf);
}
void save_preproc_button(Widget, XtPointer xf, XtPointer) {
  PLIV_SaveXformPreProcDsets(static_cast<PLIV_Xform *>(xf), "pp");
}
void apply_button(Widget, XtPointer xf, XtPointer) { PLIV_DotXform_Apply(static_cast<PLIV_Xform *>(xf)); }
void active_toggle(Widget w, XtPointer xf, XtPointer) {
  PLIV_SetXformActive(static_cast<PLIV_Xform *>(xf), XmToggleButtonGetState(w) ? 1 : -1, 1);
}
void preproc_toggle(Widget w, XtPointer xf, XtPointer) {
  PLIV_SetXformShowPreProc(static_cast<PLIV_Xform *>(xf), XmToggleButtonGetState(w) ? 1 : 0, 1);
}
void close_button(Widget, XtPointer xf, XtPointer) {
  auto *x = static_cast<PLIV_Xform *>(xf);
  if (x->gui && x->gui->shell) XtUnmapWidget(W(x->gui->shell));
}

Widget row(Widget parent) {
  return XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNorientation, XmHORIZONTAL, nullptr);
}
Widget push(Widget parent, const char *name, XtCallbackProc cb, PLIV_Xform *xf) {
  Widget b = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, nullptr);
  XtAddCallback(b, XmNactivateCallback, cb, xf);
  return b;
}
Widget field(Widget parent, const char *label, int columns, PLIV_ARROW_TEXT_FIELD *f) {
  XtVaCreateManagedWidget(label, xmLabelWidgetClass, parent, nullptr);
  Widget t = XtVaCreateManagedWidget(label, xmTextFieldWidgetClass, parent, XmNcolumns, columns, nullptr);
  f->textfield = t;
  return t;
}

}  // namespace

float PLIV_DotXform_Nyquist(PLIV_Xform *xf) {
  PLIV_DSET *d = nullptr;
  if (xf == nullptr || xf->N_parents < 1 || !PLIV_is_ID_4_DSET(xf->parents[0], &d) || d == nullptr) return -1.0f;
  double TR = 0.0;
  if (!PLIV_is_TimeSeries_dset(d, &TR) || !(TR > 0.0) || !std::isfinite(TR)) return -1.0f;
  return static_cast<float>(0.5 / TR);
}

void PLIV_CreateXformInterface(PLIV_Xform *xf) {
  if (xf == nullptr || xf->gui != nullptr) return;
  Display *dpy = PLIV_ControllersDisplay();
  if (dpy == nullptr) return;
  PLIV_XformInterface *gui = PLIV_NewXformInterface();
  if (gui == nullptr) return;
  xf->gui = gui;
  const std::string title = std::string("[") + xf->name + "] Xform Controller";
  Widget shell = XtVaAppCreateShell("font8", "Ornu", topLevelShellWidgetClass, dpy, XmNtitle, title.c_str(),
                                    XmNdeleteResponse, XmUNMAP, nullptr);
  gui->shell = shell;
  Widget box = XtVaCreateManagedWidget("Xform", xmRowColumnWidgetClass, shell, XmNorientation, XmVERTICAL, nullptr);
  Widget r = row(box);
  gui->active_toggle = XtVaCreateManagedWidget("Active", xmToggleButtonWidgetClass, r, nullptr);
  XtAddCallback(W(gui->active_toggle), XmNvalueChangedCallback, active_toggle, xf);
  gui->show_preproc_toggle = XtVaCreateManagedWidget("Show Preproc.", xmToggleButtonWidgetClass, r, nullptr);
  XtAddCallback(W(gui->show_preproc_toggle), XmNvalueChangedCallback, preproc_toggle, xf);
  gui->parents_label = XtVaCreateManagedWidget("TS Parents:      N/A", xmLabelWidgetClass, box, nullptr);
  r = row(box);
  XtVaCreateManagedWidget("Preprocessed Dsets:", xmLabelWidgetClass, r, nullptr);
  gui->save_preproc_button = push(r, "Save", save_preproc_button, xf);
  r = row(box);
  XtVaCreateManagedWidget("Band Pass Range (Hz.)", xmLabelWidgetClass, r, nullptr);
  XtAddCallback(field(r, "LF", 6, gui->lf_field), XmNactivateCallback, band_field, xf);
  XtAddCallback(field(r, "HF", 6, gui->hf_field), XmNactivateCallback, band_field, xf);
  r = row(box);
  XtSetSensitive(field(r, "polort", 3, gui->polort_field), False);
  r = row(box);
  gui->ortfile_button = push(r, "OrtFile", ort_button, xf);
  gui->ortfile_label = XtVaCreateManagedWidget("no ort file loaded", xmLabelWidgetClass, r, nullptr);
  r = row(box);
  XtVaCreateManagedWidget("Options:", xmLabelWidgetClass, r, nullptr);
  gui->save_options_button = push(r, "Save", save_opts_button, xf);
  gui->apply_button = push(r, "Apply", apply_button, xf);
  push(box, "Close", close_button, xf);
  XtRealizeWidget(shell);
  PLIV_InitializeXformInterface(xf);
}

void PLIV_RaiseXformInterface(PLIV_Xform *xf) {
  if (xf == nullptr || xf->gui == nullptr || xf->gui->shell == nullptr) return;
  Widget shell = W(xf->gui->shell);
  XtMapWidget(shell);
  XRaiseWindow(XtDisplay(shell), XtWindow(shell));
}

void PLIV_InitializeXformInterface(PLIV_Xform *xf) {
  if (xf == nullptr || xf->gui == nullptr) return;
  PLIV_XformInterface *gui = xf->gui;
  XmToggleButtonSetState(W(gui->active_toggle), xf->active > 0, False);
  XmToggleButtonSetState(W(gui->show_preproc_toggle), xf->ShowPreProc != 0, False);
  std::string parents = "TS Parents:";
  for (int i = 0; i < xf->N_parents && i < 10; ++i) {
    PLIV_DSET *d = nullptr;
    const char *label = PLIV_is_ID_4_DSET(xf->parents[i], &d) && d ? NI_get_attribute(d->ngr, "label") : nullptr;
    parents += (i ? "\n            " : " ") + std::string(label ? label : xf->parents[i]).substr(0, 899);
  }
  XmString s = XmStringCreateLocalized(const_cast<char *>(parents.c_str()));
  XtVaSetValues(W(gui->parents_label), XmNlabelString, s, nullptr);
  XmStringFree(s);
  NI_element *opts = PLIV_DotXform_Options(xf);
  if (opts == nullptr) return;
  auto num = [&](const char *k) {
    const char *v = NI_get_attribute(opts, k);
    return v ? static_cast<float>(std::atof(v)) : 0.0f;
  };
  gui->lf_field->value = num("filter_below");
  gui->hf_field->value = num("filter_above");
  gui->polort_field->value = num("polort");
  show_number(gui->lf_field, "%.3f");
  show_number(gui->hf_field, "%.3f");
  show_number(gui->polort_field, "%d");
}

void PLIV_DestroyXformInterface(PLIV_Xform *xf) {
  if (xf == nullptr || xf->gui == nullptr) return;
  PLIV_FileSelection_Destroy();
  if (xf->gui->shell) XtDestroyWidget(W(xf->gui->shell));
  PLIV_FreeXformInterface(xf->gui);
  xf->gui = nullptr;
}

void PLIV_install_dot_window(void) {
  PLIV_set_xform_window_hooks(PLIV_CreateXformInterface, PLIV_RaiseXformInterface, PLIV_InitializeXformInterface);
}
