/*
 * Builds and runs the Motif window of the "Dot" transform: an Active toggle, the parent datasets,
 * and options for band pass, polort and ort file. PLIV_install_dot_window gives the viewer library
 * hooks to create, raise and initialize the window and to show a field. A number is held both in
 * the transform's PLIV_ARROW_TEXT_FIELD record and in the widgets' PLIV_ARROW_FIELD, joined by a
 * map: user edits go from widget to record to the options' setters, and option values come back
 * through show_number. Creation must precede initializing and raising. Closing only withdraws the
 * window; PLIV_DestroyXformInterface frees it.
 */
#include "viewer_gl/masks/dot_window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "runtime/parsed_names.h"
#include "runtime/pliv_env.h"
#include "runtime/trace.h"
#include "surface/datasets/markup_dataset_files.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/plain_report.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/masks/dot_options.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/transform_options_file.h"
#include "viewer/view/transforms.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/masks/window_display.h"
// X after the viewer records.
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer/callbacks.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controls/menu_builder.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controls/window_placement.h"

namespace {

// The match is exact and case-sensitive, and name must not be null.
bool is_dot(const PLIV_Xform *xf) { return std::strcmp(xf->name, "Dot") == 0; }

// The arrow fields of the windows, by the transform's record of each (the
// viewer library writes the values of those).  A field lives as long as its
// widgets.
std::map<const PLIV_ARROW_TEXT_FIELD *, PLIV_ARROW_FIELD *> &arrow_fields() {
  static std::map<const PLIV_ARROW_TEXT_FIELD *, PLIV_ARROW_FIELD *> fields;
  return fields;
}

// Null for a record that has no live widgets, so callers must test the result.
PLIV_ARROW_FIELD *arrow_of(const PLIV_ARROW_TEXT_FIELD *f) {
  const auto it = arrow_fields().find(f);
  return it != arrow_fields().end() ? it->second : nullptr;
}

// The arrow field takes the value of the transform's record.
void to_arrow(const PLIV_ARROW_TEXT_FIELD *f) {
  if (PLIV_ARROW_FIELD *af = f != nullptr ? arrow_of(f) : nullptr) af->value = f->value;
}

// Destroy callback of an arrow field's container. The client data is the field and not the map's
// key, so the entry is found by its value; the record behind the key is not read, and may already
// be freed. The entry goes before the delete so that arrow_of cannot return a dangling pointer.
void release_arrow_field(Widget, XtPointer client, XtPointer) {
  auto *af = static_cast<PLIV_ARROW_FIELD *>(client);
  for (auto it = arrow_fields().begin(); it != arrow_fields().end(); ++it)
    if (it->second == af) {
      arrow_fields().erase(it);
      break;
    }
  delete af;
}

// Shows a field's value in its text; also the options' setters' hook.
void show_number(PLIV_ARROW_TEXT_FIELD *f, bool integer) {
  // A record without a text widget is left alone, so this may be called for a field whose section
  // was not built.
  if (f == nullptr || f->textfield == nullptr) return;
  // The arrow field gets the value as well as the text; otherwise the next arrow click would start
  // from the old number.
  to_arrow(f);
  char buf[32];
  // A value of 0.01 shows as "0.010"; as an integer, 2.0 shows as "2".
  if (integer)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(f->value));
  else
    std::snprintf(buf, sizeof buf, "%.3f", f->value);
  XmTextFieldSetString(f->textfield, buf);
}

// An arrow field of the options (PLIV_CreateArrowField) in row, its widgets
// and value kept in the transform's record f.
void options_field(Widget row, const char *label, float value, float vmin, float vmax, float step, int columns,
                   int type, void (*changed)(void *), PLIV_Xform *xf, const char *help_name, const char *hint,
                   const char *help, PLIV_ARROW_TEXT_FIELD *f) {
  // The field is owned by its container widget from here on: the destroy callback below frees it.
  // The record f must not be null, and it is the key under which later calls find the field.
  auto *af = new PLIV_ARROW_FIELD{};
  PLIV_CreateArrowField(row, label, value, vmin, vmax, step, columns, type, false, changed, xf, help_name, hint,
                        help, af);
  XtAddCallback(af->container, XmNdestroyCallback, release_arrow_field, af);
  arrow_fields()[f] = af;
  f->rc = af->container;
  f->textfield = af->text_field;
  f->up = af->up;
  f->down = af->down;
  // The starting value is read back from the created field, so record and widget begin equal.
  f->value = af->value;
}

void set_label(PLIV_Widget w, const std::string &text) {
  // This Motif call turns newlines in the text into line breaks, which the multi-line parents
  // label relies on. The label widget keeps its own copy, so the string is freed here.
  XmString s = XmStringCreateLtoR(const_cast<char *>(text.c_str()), XmFONTLIST_DEFAULT_TAG);
  XtVaSetValues(w, XmNlabelString, s, nullptr);
  XmStringFree(s);
}

Widget row(Widget parent) {
  Widget r = PLIV_ControllerRow(parent, 0);
  XtManageChild(r);
  return r;
}

// The transform itself is the client data of the activate callback, so it must outlive the button.
Widget push(Widget parent, const char *name, XtCallbackProc cb, PLIV_Xform *xf, const char *help_name,
            const char *hint, const char *help) {
  Widget b = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, nullptr);
  XtAddCallback(b, XmNactivateCallback, cb, xf);
  PLIV_Register_Widget_Help(b, 1, help_name, hint, help);
  return b;
}

// The new-value callbacks of the three arrow fields take the transform,
// whose record of the field first takes the value the user gave.
void from_arrow(PLIV_Xform *xf, PLIV_ARROW_TEXT_FIELD *PLIV_XformInterface::*field) {
  // The window can be gone while a callback still names the transform; then there is no record to
  // fill.
  if (xf == nullptr || xf->gui == nullptr) return;
  // The member pointer picks AF0, AF1 or AF2, so one routine serves the three callbacks. The copy
  // must come before the PLIV_Xform_NewAF call, which reads the record and not the widget.
  PLIV_ARROW_TEXT_FIELD *f = xf->gui->*field;
  if (const PLIV_ARROW_FIELD *af = arrow_of(f)) f->value = af->value;
}
void new_af0(void *xf) {
  from_arrow(static_cast<PLIV_Xform *>(xf), &PLIV_XformInterface::AF0);
  PLIV_Xform_NewAF0(static_cast<PLIV_Xform *>(xf));
}
void new_af1(void *xf) {
  from_arrow(static_cast<PLIV_Xform *>(xf), &PLIV_XformInterface::AF1);
  PLIV_Xform_NewAF1(static_cast<PLIV_Xform *>(xf));
}
void new_af2(void *xf) {
  from_arrow(static_cast<PLIV_Xform *>(xf), &PLIV_XformInterface::AF2);
  PLIV_Xform_NewAF2(static_cast<PLIV_Xform *>(xf));
}

// A field's transform is one of the dot-product window; another kind is
// reported under the field's routine.
bool field_of_dot_window(PLIV_Xform *xf, const char *FuncName) {
  // No window is a quiet refusal; a transform of another kind is an error with a message.
  if (xf == nullptr || xf->gui == nullptr) return false;
  if (!is_dot(xf)) {
    PLR_Err("Don't know how to process xform %s\n", xf->name);
    return false;
  }
  return true;
}

// A new band-pass limit: a low limit above the high one is refused, the
// field that moved showing the other limit again; the options keep their
// range.
void new_band_limit(PLIV_Xform *xf, bool low_moved) {
  // Both limits are read from the records, so the record of the field that moved must already hold
  // its new value.
  PLIV_XformInterface *gui = xf->gui;
  const float low = gui->AF0->value, high = gui->AF1->value;
  // With high at 0.1, moving low to 0.2 puts low back to 0.1, shows "0.100" and returns before the
  // options are touched. Equal limits are accepted.
  if (low > high) {
    PLIV_ARROW_TEXT_FIELD *moved = low_moved ? gui->AF0 : gui->AF1;
    moved->value = low_moved ? high : low;
    show_number(moved, false);
    return;
  }
  // The text is rewritten even for an accepted value, so that what the user typed appears with
  // three decimals.
  show_number(low_moved ? gui->AF0 : gui->AF1, false);
  PLIV_DotXform_NewBandPass(xf, 1, low, high);
}

// The first viewer whose controller has a window or whose window is shown.
Widget placement_reference() {
  for (int i = 0; i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    // A viewer without its X record has no shell to place a window against.
    if (sv->X == nullptr) continue;
    if ((sv->X->ViewCont && sv->X->ViewCont->TopLevelShell) || !sv->isShaded) return sv->X->TOPLEVEL;
  }
  return nullptr;
}

}  // namespace

// Works from the value in the AF0 record; a caller other than new_af0 must store the new limit
// there first.
void PLIV_Xform_NewAF0(PLIV_Xform *xf) {
  if (field_of_dot_window(xf, "PLIV_Xform_NewAF0")) new_band_limit(xf, true);
}

void PLIV_Xform_NewAF1(PLIV_Xform *xf) {
  if (field_of_dot_window(xf, "PLIV_Xform_NewAF1")) new_band_limit(xf, false);
}

void PLIV_Xform_NewAF2(PLIV_Xform *xf) {
  if (!field_of_dot_window(xf, "PLIV_Xform_NewAF2")) return;
  // The record's float is cut to an integer degree, so 2.9 would become 2.
  PLIV_DotXform_NewPolort(xf, static_cast<int>(xf->gui->AF2->value), 1);
  // The arrow field then follows whatever the record holds after the setter has run.
  to_arrow(xf->gui->AF2);
}

// Sets the transform's ort file and shows its name without the path. A null fname is passed on to
// the options too, and the label then reads "--".
void PLIV_OpenXformOrtFile(const char *fname, PLIV_Xform *xf) {
  static const char FuncName[] = {"PLIV_OpenXformOrtFile"};
  if (xf == nullptr) {
    PLIV_S_Err("NULL input");
    return;
  }
  if (!is_dot(xf)) {
    PLIV_S_Err("Dunno what to do");
    return;
  }
  (void)PLIV_DotXform_NewOrtName(xf, fname);
  // The name is shown once the options hold it, also when its regressors
  // could not be made.
  if (PLIV_DotXform_Options(xf) == nullptr || xf->gui == nullptr || xf->gui->OrtFileLabel_lb == nullptr) return;
  if (fname == nullptr) {
    set_label(xf->gui->OrtFileLabel_lb, "--");
    return;
  }
  PLIV_PARSED_NAME *pn = PLIV_ParseFname(fname, PLIVg_CF != nullptr ? PLIVg_CF->cwd : nullptr);
  // The file name belongs to the parsed record, so the label must be set before that record is
  // freed. A name that cannot be parsed gives an empty label.
  set_label(xf->gui->OrtFileLabel_lb, pn != nullptr && pn->FileName != nullptr ? pn->FileName : "");
  PLIV_Free_Parsed_Name(pn);
}

void PLIV_cb_XformOpts_Apply(Widget, XtPointer xf, XtPointer) { PLIV_DotXform_Apply(static_cast<PLIV_Xform *>(xf)); }

// The file dialogs go through the engine's commands, which open them over
// the button.
void PLIV_cb_XformOpts_Save(Widget w, XtPointer xf, XtPointer) {
  PLIV_QueueFileDialogCommand(w, xf, SE_SaveXformOptsFileSelection, "PLIV_cb_XformOpts_Save");
}

void PLIV_cb_XformOrtFile_Load(Widget w, XtPointer xf, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_XformOrtFile_Load"};
  if (xf == nullptr) {
    PLIV_S_Err("what gives?");
    return;
  }
  // The command only queues the dialog; the chosen file is not known when this returns.
  PLIV_QueueFileDialogCommand(w, xf, SE_OpenXformOrtFileFileSelection, FuncName);
}

void PLIV_cb_XformPreProc_Save(Widget, XtPointer xf, XtPointer) {
  PLIV_SaveXformPreProcDsets(static_cast<PLIV_Xform *>(xf), "pp");
}

void PLIV_cb_XformActive_toggled(Widget, XtPointer client, XtPointer) {
  auto *xf = static_cast<PLIV_Xform *>(client);
  // The new state comes from the transform's own flag, not from the toggle widget: 0 becomes 1 and
  // anything else becomes 0.
  if (xf) PLIV_SetXformActive(xf, xf->active == 0 ? 1 : 0, 1);
}

void PLIV_cb_XformShowPreProc_toggled(Widget, XtPointer client, XtPointer) {
  auto *xf = static_cast<PLIV_Xform *>(client);
  if (xf) PLIV_SetXformShowPreProc(xf, xf->ShowPreProc == 0 ? 1 : 0, 1);
}

// Serves both the Close button and the window manager's close request. The widgets and xf->gui
// stay alive, so PLIV_RaiseXformInterface can bring the same window back with its settings.
void PLIV_cb_CloseXformInterface(Widget, XtPointer client, XtPointer) {
  auto *xf = static_cast<PLIV_Xform *>(client);
  if (xf == nullptr || xf->gui == nullptr || xf->gui->AppShell == nullptr) return;
  Widget shell = xf->gui->AppShell;
  // A shell that is not realized has no X window to withdraw.
  if (XtWindow(shell) == 0) return;
  XWithdrawWindow(XtDisplay(shell), XtWindow(shell), XScreenNumberOfScreen(XtScreen(shell)));
}

void PLIV_cb_helpXformInterface(Widget, XtPointer xf, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_helpXformInterface"};
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_Help_Xform);
  // If either allocation or the registration fails, whatever was made is freed here. After a
  // successful registration this routine frees neither: the command is in the list, and the list
  // goes to PLIV_Engine by address.
  if (list == nullptr || ED == nullptr ||
      PLIV_RegisterEngineListCommand(list, ED, SEF_vp, xf, SES_Pliv, nullptr, false, SEI_AtTail, nullptr) ==
          nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    if (ED != nullptr) PLIV_FreeEngineListData(ED);
    if (list != nullptr) PLIV_EmptyDestroyList(list);
    return;
  }
  if (!PLIV_Engine(&list)) std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
}

// The highest frequency the first parent's sampling can carry, half the sampling rate: a time step
// of 2 gives 0.25. Returns -1 when there is no parent, it is not a dataset, or it has no usable
// time step.
float PLIV_DotXform_Nyquist(PLIV_Xform *xf) {
  PLIV_DSET *d = nullptr;
  if (xf == nullptr || xf->N_parents < 1 || !PLIV_is_ID_4_DSET(xf->parents[0], &d) || d == nullptr) return -1.0f;
  double TR = 0.0;
  // Written as !(TR > 0.0) so that a NaN is refused along with zero and negative steps; isfinite
  // then catches infinity, which would give a limit of 0.
  if (!PLIV_is_TimeSeries_dset(d, &TR) || !(TR > 0.0) || !std::isfinite(TR)) return -1.0f;
  return static_cast<float>(0.5 / TR);
}

// Builder of the "xform" section. xf->gui must already be set, as the toggle is stored in it.
void PLIV_CreateXformXformInterface(PLIV_Xform *xf, Widget parent) {
  Widget rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNorientation, XmVERTICAL,
                               XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  Widget r = row(rc);
  Widget t = XtVaCreateManagedWidget("Active", xmToggleButtonWidgetClass, r, nullptr);
  xf->gui->Active_tb = t;
  // The last argument, False, sets the state without running the value-changed callbacks, which
  // would flip the transform's flag.
  XmToggleButtonSetState(t, xf->active > 0, False);
  XtAddCallback(t, XmNvalueChangedCallback, PLIV_cb_XformActive_toggled, xf);
  PLIV_Register_Widget_Help(t, 1, "Xform->Active", "Activate/Suspend xform", "Activate/Suspend xform");
  Pixel fg = 0;
  XtVaGetValues(t, XmNforeground, &fg, nullptr);
  XtVaSetValues(t, XmNselectColor, fg, nullptr);
  // The column is managed after its children exist, so its layout is worked out once rather than
  // for each child.
  XtManageChild(rc);
}

void PLIV_CreateXformParentsInterface(PLIV_Xform *xf, Widget parent) {
  if (!is_dot(xf)) {
    std::fprintf(stderr, "Error PLIV_CreateXformParentsInterface: Don't know how to build xform parent interface for %s\n",
                 xf->name);
    return;
  }
  Widget rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNorientation, XmVERTICAL,
                               XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  Widget r = row(rc);
  Widget lab = XtVaCreateManagedWidget("label", xmLabelWidgetClass, r, nullptr);
  xf->gui->ParentLabel_lb = lab;
  // Placeholder text until PLIV_InitializeXformInterface writes the real parent labels.
  set_label(lab, "TS Parents:      N/A \n                 N/A \n");
  PLIV_Register_Widget_Help(lab, 1, "Dot->Xform->datasets->TS_Parents", "Label of time series dsets transformed",
                            "Label of time series dsets transformed.");
  r = row(rc);
  XtVaCreateManagedWidget("Preprocessed Dsets:", xmLabelWidgetClass, r, nullptr);
  xf->gui->SavePreProc_pb = push(r, "Save", PLIV_cb_XformPreProc_Save, xf, "Dot->Xform->datasets->Save",
                                 "Save the preprocessed dsets to disk.", "Save preprocessed dsets to disk");
  XtManageChild(rc);
}

// Builder of the "options" section. The first parent must be a known dataset, because the
// frequency range and arrow step are derived from its time series. The numbers set here are
// starting values; PLIV_InitializeXformInterface replaces them with those in the options.
void PLIV_CreateXformOptionsInterface(PLIV_Xform *xf, Widget parent) {
  static const char FuncName[] = {"PLIV_CreateXformOptionsInterface"};
  if (!is_dot(xf)) {
    PLIV_S_Err("Don't know how to build options for xform %s", xf->name);
    return;
  }
  Widget rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNorientation, XmVERTICAL,
                               XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  Widget r = row(rc);
  XtVaCreateManagedWidget("Band Pass Range (Hz.)", xmLabelWidgetClass, r, nullptr);
  PLIV_DSET *d = nullptr;
  if (xf->N_parents < 1 || !PLIV_is_ID_4_DSET(xf->parents[0], &d) || d == nullptr) {
    PLIV_S_Err("Could not find parent dset");
    return;  // the section shows only its title
  }
  double TR = 0.0;
  if (!PLIV_is_TimeSeries_dset(d, &TR) || !std::isfinite(TR)) TR = 0.0;
  const int N = d->dnel ? d->dnel->vec_num : 0;
  // Without a time step the frequencies are in cycles per sample: the
  // limits stay finite (Nyquist 0.5, step 1/N).
  const float fs = TR > 0.0 ? static_cast<float>(1.0 / TR) : 1.0f;
  const float nyq = 0.5f * fs;
  // One arrow click moves a limit by one frequency bin. For a time step of 2 and 100 samples, fs
  // is 0.5, nyq 0.25 and step 0.005. With no samples the step is 0.01, which avoids dividing by
  // zero.
  const float step = N > 0 ? fs / static_cast<float>(N) : 0.01f;
  PLIV_XformInterface *gui = xf->gui;
  r = row(rc);
  options_field(r, "LF", 0.01f, 0.0f, nyq, step, 6, 3, new_af0, xf, "Dot->options->LF", "Bottom pass frequency in Hz.",
                "Bottom pass frequency in Hz.", gui->AF0);
  // High cut-off starts at 0.1, or at Nyquist if that is lower: a time step of 10 gives nyq 0.05
  // and a start of 0.05.
  options_field(r, "HF", nyq > 0.1f ? 0.1f : nyq, 0.0f, 1.0f, step, 6, 3, new_af1, xf, "Dot->options->HF",
                "Top pass frequency in Hz.", "Top pass frequency in Hz.", gui->AF1);
  r = row(rc);
  // Start, minimum and maximum are all 2 and the row is made insensitive below, so the user cannot
  // edit polort here. The field still displays the degree found in the options.
  options_field(r, "polort", 2.0f, 2.0f, 2.0f, 1.0f, 3, 2, new_af2, xf, "Dot->options->polort",
                "Baseline model polynomial degree.", "Baseline model polynomial degree\n-1 for no baseline model.\n",
                gui->AF2);
  XtSetSensitive(r, False);
  r = row(rc);
  gui->OrtFile_pb = push(r, "OrtFile", PLIV_cb_XformOrtFile_Load, xf, "Dot->options->OrtFile", "Load an ort file",
                         "Load an ort file");
  Widget orti = XtVaCreateManagedWidget("orti", xmLabelWidgetClass, r, nullptr);
  gui->OrtFileLabel_lb = orti;
  set_label(orti, "no ort file loaded");
  r = row(rc);
  XtVaCreateManagedWidget("Options:", xmLabelWidgetClass, r, nullptr);
  gui->SaveOpts_pb = push(r, "Save", PLIV_cb_XformOpts_Save, xf, "Dot->options->Options->Save",
                          "Save the options to disk.", "Save options structure to disk");
  gui->Apply_pb = push(r, "Apply", PLIV_cb_XformOpts_Apply, xf, "Dot->options->Options->Apply",
                       "Apply the options immediately", "Apply changes to transform options now");
  XtManageChild(rc);
}

// Builds the window once per transform: a second call finds xf->gui set and does nothing. Without
// a display, gui stays null and a later call can try again.
void PLIV_CreateXformInterface(PLIV_Xform *xf) {
  if (xf == nullptr || xf->gui != nullptr) return;
  Display *dpy = PLIV_ControllersDisplay();
  if (dpy == nullptr) return;
  PLIV_XformInterface *gui = PLIV_NewXformInterface();
  if (gui == nullptr) return;
  // Stored before the sections are built, because their builders write their widgets through
  // xf->gui.
  xf->gui = gui;
  // The name given to the shell is the one its X resources are looked up under, so it selects the
  // set of font resources.
  const char *app = PLIV_isEnv("PLIV_SurfContFontSize", "BIG") ? "font9" : "font8";
  Widget shell = XtVaAppCreateShell(app, "Pliv", topLevelShellWidgetClass, dpy, XmNtitle, xf->name, nullptr);
  gui->AppShell = shell;
  // Motif would otherwise destroy the shell on a window manager close, leaving xf->gui with dead
  // widgets. The protocol callback below withdraws the window instead.
  XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
  XmAddProtocolCallback(shell, XmInternAtom(dpy, const_cast<char *>("WM_PROTOCOLS"), False),
                        XmInternAtom(dpy, const_cast<char *>("WM_DELETE_WINDOW"), False), PLIV_cb_CloseXformInterface,
                        xf);
  Widget form = XtVaCreateWidget("dialog", xmFormWidgetClass, shell, XtNborderWidth, 2, XmNmarginHeight, 1,
                                 XmNmarginWidth, 1, XmNshadowThickness, 2, XmNshadowType, XmSHADOW_ETCHED_IN, nullptr);
  Widget rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, form, XmNorientation, XmVERTICAL,
                               XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  struct Section {
    const char *title;
    void (*build)(PLIV_Xform *, Widget);
  };
  // A section is a titled frame with one builder; the array's order is the order from top to
  // bottom. A builder that gives up leaves a frame with just its title.
  for (const Section &s : {Section{"xform", PLIV_CreateXformXformInterface},
                           Section{"datasets", PLIV_CreateXformParentsInterface},
                           Section{"options", PLIV_CreateXformOptionsInterface}}) {
    Widget frame = XtVaCreateWidget("dialog", xmFrameWidgetClass, rc, XmNshadowType, XmSHADOW_ETCHED_IN,
                                    XmNshadowThickness, 5, XmNtraversalOn, False, nullptr);
    XtVaCreateManagedWidget(s.title, xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                            XmNchildHorizontalAlignment, XmALIGNMENT_BEGINNING, nullptr);
    s.build(xf, frame);
    XtManageChild(frame);
  }
  PLIV_CloseBhelp_Frame(rc, PLIV_cb_CloseXformInterface, xf, "Dot", "Close Xform controller",
                        "Close Xform controller window.\nCurrent settings are preserved\nwhen controller is reopened.\n",
                        PLIV_cb_helpXformInterface, xf, "Help on using this transform's interface",
                        "Open a searchable help window\nabout using this interface.\n");
  XtManageChild(rc);
  XtManageChild(form);
  // With no suitable viewer, no position is requested.
  if (Widget ref = placement_reference()) PLIV_PositionWindowRelative_current(shell, ref, 1);
  XtRealizeWidget(shell);
}

// Maps the shell again after a close and puts it on top. The shell must be realized, which
// PLIV_CreateXformInterface does as its last step.
void PLIV_RaiseXformInterface(PLIV_Xform *xf) {
  if (xf == nullptr || xf->gui == nullptr || xf->gui->AppShell == nullptr) return;
  Widget shell = xf->gui->AppShell;
  XtMapWidget(shell);
  XMapRaised(XtDisplay(shell), XtWindow(shell));
}

// Refreshes the widgets from the transform and its options. A transform without a window counts as
// success; false means a parent is not a known dataset or the options are missing, and the fields
// after that point keep their old contents.
bool PLIV_InitializeXformInterface(PLIV_Xform *xf) {
  static const char FuncName[] = {"PLIV_InitializeXformInterface"};
  if (xf == nullptr || xf->gui == nullptr) return true;
  PLIV_XformInterface *gui = xf->gui;
  if (gui->Active_tb) XmToggleButtonSetState(gui->Active_tb, xf->active > 0, False);
  if (!is_dot(xf)) {
    std::fprintf(stderr, "Error %s: Don't know how to initialize %s\n", FuncName, xf->name);
    return true;
  }
  std::string parents = "TS Parents:\n";
  for (int i = 0; i < xf->N_parents; ++i) {
    // At most ten parents are listed. With twelve, the last two are each reported and skipped, and
    // the refresh goes on.
    if (i >= 10) {
      PLIV_S_Err("Fatten sbuf");
      continue;
    }
    PLIV_DSET *d = nullptr;
    if (!PLIV_is_ID_4_DSET(xf->parents[i], &d) || d == nullptr) {
      PLIV_S_Err("You've really done it this time!");
      return false;
    }
    if (i > 0) parents += "\n";
    parents += PLIV_Dset_Label_attr(d);
    // The first label is cut so that it cannot crowd out the others: 899 characters including the
    // 12 of the heading line. The whole text is held to 2047 further down.
    if (i == 0 && parents.size() > 899) parents.resize(899);
  }
  if (parents.size() > 2047) parents.resize(2047);
  if (gui->ParentLabel_lb) set_label(gui->ParentLabel_lb, parents);
  NI_element *opts = PLIV_DotXform_Options(xf);
  if (opts == nullptr) {
    PLIV_S_Note("No dotopts");
    DBG_print_stack(stderr);
    PLIV_S_Err("No dotopts!");
    return false;
  }
  // A missing attribute, or one that is not a number, reads as 0.
  auto num = [&](const char *k) {
    const char *v = NI_get_attribute(opts, k);
    return v ? static_cast<float>(std::atof(v)) : 0.0f;
  };
  gui->AF0->value = num("filter_below");
  gui->AF1->value = num("filter_above");
  const char *po = NI_get_attribute(opts, "polort");
  gui->AF2->value = static_cast<float>(po ? std::atoi(po) : 0);
  // The records must hold their new values by now, since show_number copies from them into the
  // arrow fields and the texts.
  show_number(gui->AF0, false);
  show_number(gui->AF1, false);
  show_number(gui->AF2, true);
  if (gui->ShowPreProc_tb) XmToggleButtonSetState(gui->ShowPreProc_tb, xf->ShowPreProc != 0, False);
  return true;
}

void PLIV_DestroyXformInterface(PLIV_Xform *xf) {
  if (xf == nullptr || xf->gui == nullptr) return;
  // The file dialog goes first, since it may have been opened over a button of this window.
  PLIV_FileSelection_Destroy();
  // Destroying the shell also destroys the arrow fields' containers, whose callbacks free the
  // fields and clear their map entries.
  if (xf->gui->AppShell) XtDestroyWidget(xf->gui->AppShell);
  PLIV_FreeXformInterface(xf->gui);
  // Null marks the transform as having no window: the callbacks then return early, and
  // PLIV_CreateXformInterface can build a new one.
  xf->gui = nullptr;
}

namespace {
// Drops the success flag, as the hook returns nothing.
void initialize_hook(PLIV_Xform *xf) { PLIV_InitializeXformInterface(xf); }
}  // namespace

void PLIV_install_dot_window(void) {
  // Starts from the hooks now in place and replaces four of them, so that hooks installed for
  // other purposes are kept.
  PLIV_TransformHooks h = PLIV_transform_hooks();
  h.xform_create_window = PLIV_CreateXformInterface;
  h.xform_raise_window = PLIV_RaiseXformInterface;
  h.xform_initialize_window = initialize_hook;
  h.xform_show_field = show_number;
  PLIV_install_transform_hooks(h);
}
