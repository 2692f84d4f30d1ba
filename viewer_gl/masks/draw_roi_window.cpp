#include "viewer_gl/masks/draw_roi_window.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/formats/drawn_roi_files.h"
#include "surface/log/message_log.h"
#include "surface/log/report.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/rois/drawn_roi_opening.h"
#include "viewer/rois/drawn_roi_saving.h"
#include "viewer/engine/engine.h"
#include "viewer/engine/registered_objects.h"
#include "viewer/masks/roi_actions.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/upcalls.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/masks/draw_roi_help.h"
#include "viewer_gl/masks/draw_roi_toggles.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/masks/roi_switch_list.h"
#include "viewer_gl/masks/window_display.h"
#include "viewer_gl/windows/controller_menus.h"
#include "viewer_gl/windows/menu_builder.h"
#include "widgets/context_help.h"
#include "widgets/widget_helpers.h"

namespace {

struct RoiWindow {
  Widget shell = nullptr, parent_label = nullptr, label = nullptr, value = nullptr, del = nullptr;
  PLIV_MENU_WIDGET *dist = nullptr, *format = nullptr, *scope = nullptr;
  PLIV_ARROW_FIELD value_field{};  // "Value:", whole numbers 0 to 999
};
RoiWindow g;

PLIV_X_DrawROI *record() { return (PLIVg_CF && PLIVg_CF->X) ? PLIVg_CF->X->DrawROI : nullptr; }

void set_label(Widget w, const char *text) {
  XmString s = XmStringCreateLocalized(const_cast<char *>(text));
  XtVaSetValues(w, XmNlabelString, s, nullptr);
  XmStringFree(s);
}

std::string field_text(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

void show_current() {
  if (g.shell == nullptr) return;
  PLIV_DrawnROI *roi = PLIV_DrawROI_Current();
  if (roi == nullptr) {
    set_label(g.parent_label, "Parent: -");
    XmTextFieldSetString(g.label, const_cast<char *>("-"));
    PLIV_ArrowField_SetValue(&g.value_field, 0.0f);
    return;
  }
  void *so = PLIV_findSOp_inDOv(roi->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  const std::string parent = std::string("Parent: ") + (so ? PLIV_ADO_sLabel(so) : "Not Found");
  set_label(g.parent_label, parent.c_str());
  XmTextFieldSetString(g.label, const_cast<char *>(roi->Label ? roi->Label : ""));
  PLIV_ArrowField_SetValue(&g.value_field, static_cast<float>(roi->iLabel));
}

// A label or value typed with no current ROI stays in its field for the
// next ROI drawn; with one, the field shows what the ROI kept.
void on_label(Widget, XtPointer, XtPointer) {
  if (PLIV_DrawROI_Current() == nullptr) return;
  if (PLIV_DrawROI_NewLabel(field_text(g.label).c_str())) PLIV_DrawROI_RefreshSwitchList();
  show_current();
}
// The value field (kept within 0 and 999 by its arrows and checks) gives
// the current ROI its value; with no current ROI it waits for the next.
void on_value(void *) {
  if (PLIV_DrawROI_Current() == nullptr) return;
  PLIV_DrawROI_NewValue(g.value_field.value);
  show_current();
}
void on_undo(Widget, XtPointer, XtPointer) { PLIV_DrawROI_Undo(); }
void on_redo(Widget, XtPointer, XtPointer) { PLIV_DrawROI_Redo(); }
void on_join(Widget, XtPointer, XtPointer) { PLIV_DrawROI_Join(); }
void on_finish(Widget, XtPointer, XtPointer) { PLIV_DrawROI_Finish(); }
void on_delete(Widget, XtPointer, XtPointer) {
  PLIV_DrawROI_DeletePress();
  show_current();
}
// Closing hides the window (its settings stay for the next opening), the
// chooser with it, and ends drawing mode.
void on_close(Widget, XtPointer, XtPointer) {
  if (g.shell == nullptr) return;
  PLIV_DrawROI_CloseSwitchList();
  PLIV_DrawROI_EndDrawMode();
  if (XtIsRealized(g.shell))
    XWithdrawWindow(XtDisplay(g.shell), XtWindow(g.shell), XScreenNumberOfScreen(XtScreen(g.shell)));
}

void save_chosen(const char *fname, void *) { PLIV_DrawROI_Save(fname); }

// Reads the chosen ROI file for the viewer given (null: the first) with
// the duplicate and adoption rules of display reading.
void load_chosen(const char *fname, void *sv) { PLIV_OpenDrawnROI(fname, static_cast<PLIV_SurfaceViewer *>(sv)); }

void on_save(Widget w, XtPointer, XtPointer) {
  if (PLIV_DrawROI_Current() == nullptr) return;
  PLIV_OpenFileSelection(w, PLIV_FILE_SAVE, "Select ROI Filename", "*.roi", save_chosen, nullptr);
}
void on_load(Widget w, XtPointer, XtPointer) {
  PLIV_OpenFileSelection(w, PLIV_FILE_OPEN, "Select ROI File to Open", "*.roi", load_chosen, nullptr);
}

Widget button(Widget parent, const char *name, XtCallbackProc cb) {
  Widget b = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, nullptr);
  XtAddCallback(b, XmNactivateCallback, cb, nullptr);
  return b;
}

Widget row_of(Widget box) {
  return XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, box, XmNorientation, XmHORIZONTAL, XmNpacking,
                                 XmPACK_TIGHT, nullptr);
}
void separator(Widget parent, unsigned char orientation) {
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, parent, XmNorientation, orientation, nullptr);
}

// An option menu from a table into a new record, showing the entry whose
// number is value.
PLIV_MENU_WIDGET *option_menu(Widget row, const char *title, const char *context, const PLIV_MENU_ITEM *items,
                              int value) {
  int n = 0;
  while (items[n].label != nullptr) ++n;
  PLIV_MENU_WIDGET *mw = PLIV_Alloc_MenuWidget(n + 1);
  if (mw == nullptr) return nullptr;
  PLIV_BuildMenuReset(0);
  PLIV_BuildMenu(row, PLIV_MENU_OPTION, title, '\0', false, items, const_cast<char *>(context), nullptr, nullptr,
                 nullptr, mw);
  for (int k = 0; k < n; ++k)
    if (items[k].callback_data == value && mw->mw[k + 1] != nullptr)
      XtVaSetValues(static_cast<Widget>(mw->mw[0]), XmNmenuHistory, static_cast<Widget>(mw->mw[k + 1]), nullptr);
  if (mw->mw[0] != nullptr) XtManageChild(static_cast<Widget>(mw->mw[0]));
  return mw;
}

void build(Display *dpy) {
  g.shell = XtVaAppCreateShell("font8", "Ornu", topLevelShellWidgetClass, dpy, XmNtitle, "Draw ROI", XmNdeleteResponse,
                               XmDO_NOTHING, nullptr);
  XmAddWMProtocolCallback(g.shell, XmInternAtom(dpy, const_cast<char *>("WM_DELETE_WINDOW"), False), on_close, nullptr);
  PLIV_X_DrawROI *r = record();
  Widget box = XtVaCreateManagedWidget("DrawROI", xmRowColumnWidgetClass, g.shell, XmNorientation, XmVERTICAL, nullptr);
  g.parent_label = XtVaCreateManagedWidget("Parent: N/A", xmLabelWidgetClass, box, nullptr);
  Widget row = row_of(box);
  PLIV_DrawROI_CreateToggles(row);
  g.dist = option_menu(row, "Dist", "DoDist", PLIV_DrawROI_WhatDist_Menu, r ? r->WhatDist : 1);
  row = row_of(box);
  XtVaCreateManagedWidget("Label:", xmLabelWidgetClass, row, nullptr);
  g.label = XtVaCreateManagedWidget("Label", xmTextFieldWidgetClass, row, XmNcolumns, 6, XmNvalue, "0", nullptr);
  XtAddCallback(g.label, XmNactivateCallback, on_label, nullptr);
  PLIV_CreateArrowField(row, "Value:", 1.0f, 0.0f, 999.0f, 1.0f, 3, 2, false, on_value, nullptr, nullptr, nullptr,
                        nullptr, &g.value_field);
  g.value = g.value_field.text_field;
  separator(box, XmHORIZONTAL);
  row = row_of(box);
  button(row, "Undo", on_undo);
  button(row, "Redo", on_redo);
  separator(row, XmVERTICAL);
  button(row, "Join", on_join);
  button(row, "Finish", on_finish);
  separator(box, XmHORIZONTAL);
  row = row_of(box);
  button(row, "Switch ROI", PLIV_cb_DrawROI_SwitchROI);
  button(row, "Load", on_load);
  separator(row, XmVERTICAL);
  g.del = button(row, "delete ROI", on_delete);
  separator(box, XmHORIZONTAL);
  row = row_of(box);
  button(row, "Save", on_save);
  g.format = option_menu(row, "", "Frm.", PLIV_DrawROI_SaveMode_Menu, r ? r->SaveMode : 2);
  g.scope = option_menu(row, "", "What", PLIV_DrawROI_SaveWhat_Menu, r ? r->SaveWhat : 2);
  separator(row, XmVERTICAL);
  button(row, "BHelp", KDX_click_help_CB);
  button(row, "Close", on_close);
  KDX_set_widget_bg(g.del, KDX_hotcolor(g.del), 0);
  PLIV_DrawROI_RegisterHelp(g.shell);
  if (g.format) PLIV_DrawROI_RegisterHelpFor(static_cast<Widget>(g.format->mw[0]), "ROICont->ROI->Save->ZARL");
  if (g.scope) PLIV_DrawROI_RegisterHelpFor(static_cast<Widget>(g.scope->mw[0]), "ROICont->ROI->Save->All");
  if (r) r->AppShell = g.shell;
  XtRealizeWidget(g.shell);
}

void delete_label(const char *text) {
  if (g.del) set_label(g.del, text);
}
void delete_timeout_fired(XtPointer, XtIntervalId *) { PLIV_DrawROI_DeleteTimeout(); }
unsigned long delete_timeout(unsigned long ms) {
  if (g.del == nullptr) return 0;
  return XtAppAddTimeOut(XtWidgetToApplicationContext(g.del), ms, delete_timeout_fired, nullptr);
}
void delete_timeout_remove(unsigned long id) { XtRemoveTimeOut(static_cast<XtIntervalId>(id)); }

PLIV_DrawnROI *current_roi() { return PLIV_DrawROI_Current(); }
// Others (the pointer's strokes, the ROI deleter, the ROI reader) show an
// ROI; a new one joins a shown chooser.
void show_roi(PLIV_DrawnROI *next) {
  PLIV_InitializeDrawROIWindow(next);
  if (next != nullptr && !PLIV_DrawROI_SwitchListHolds(next)) PLIV_DrawROI_RefreshSwitchList();
}

// What a new ROI drawn with the pointer takes from the window: the label
// field's text and the value field's number; without a window an
// automatic label and value 0.
const char *label_for_new_roi() {
  static std::string text;
  if (g.label == nullptr) return nullptr;
  text = field_text(g.label);
  return text.c_str();
}
float value_for_new_roi() { return g.value == nullptr ? 0.0f : g.value_field.value; }
int distance_report() {
  const PLIV_X_DrawROI *r = record();
  return r ? r->WhatDist : 1;
}

Widget dialog_parent(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr && PLIVg_N_SVv > 0) sv = &PLIVg_SVv[0];
  if (sv && sv->X && sv->X->TOPLEVEL) return static_cast<Widget>(sv->X->TOPLEVEL);
  return g.shell;
}

PLIV_EngineStep open_draw_roi(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  static const char FuncName[] = {"PLIV_OpenDrawROI"};
  if (sv == nullptr) {
    std::fprintf(stderr, "Error %s: Null sv.\n", FuncName);
    return PLIV_ENGINE_STOP;
  }
  PLIV_DrawnROI *roi = nullptr;
  if (PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(sv)) roi = PLIV_FetchROI_InCreation(SO, PLIVg_DOv, PLIVg_N_DOv);
  if (roi == nullptr) {
    int ids[1000];
    const int n = PLIV_RegisteredSOs(sv, PLIVg_DOv, ids);
    for (int i = 0; i < n && roi == nullptr; ++i)
      roi = PLIV_FetchROI_InCreation(static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[ids[i]].OP), PLIVg_DOv, PLIVg_N_DOv);
  }
  if (!PLIV_OpenDrawROIWindowOn(sv->X ? static_cast<Widget>(sv->X->TOPLEVEL) : nullptr, roi) && PLIVg_CF)
    PLIV_RegisterMessage(PLIVg_CF->MessageList, "Failed to open Draw ROI window", FuncName, MLK_Error, MLA_PopUp);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep save_roi_dialog(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  PLIV_OpenFileSelection(dialog_parent(sv), PLIV_FILE_SAVE, "Select ROI Filename", "*.roi", save_chosen, nullptr);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep open_roi_dialog(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  const char *title = "Select ROI File to Open";
  if (PLIV_SurfaceObject *SO = sv ? PLIV_SV_Focus_SO(sv) : nullptr)
    title = SO->Side == PLIV_LEFT    ? "Select LH ROI File to Open"
            : SO->Side == PLIV_RIGHT ? "Select RH ROI File to Open"
                                     : title;
  PLIV_OpenFileSelection(dialog_parent(sv), PLIV_FILE_OPEN, title, "*.roi", load_chosen, sv);
  return PLIV_ENGINE_NEXT;
}

}  // namespace

Widget PLIV_DrawROIWindowShell(void) { return g.shell; }

bool PLIV_OpenDrawROIWindowOn(Widget w, PLIV_DrawnROI *roi) {
  if (g.shell == nullptr) {
    Display *dpy = w ? XtDisplay(w) : PLIV_ControllersDisplay();
    if (dpy == nullptr) return false;
    build(dpy);
  } else {
    XtMapWidget(g.shell);
    XRaiseWindow(XtDisplay(g.shell), XtWindow(g.shell));
  }
  // Without an ROI the fields keep what they showed.
  if (roi != nullptr) PLIV_InitializeDrawROIWindow(roi);
  return true;
}

bool PLIV_OpenDrawROIWindow(PLIV_DrawnROI *roi) { return PLIV_OpenDrawROIWindowOn(nullptr, roi); }

bool PLIV_InitializeDrawROIWindow(PLIV_DrawnROI *roi) {
  PLIV_DrawROI_SetCurrent(roi);
  show_current();
  return true;
}

void PLIV_DestroyDrawROIWindow(void) {
  if (g.shell == nullptr) return;
  PLIV_FileSelection_Destroy();
  PLIV_DrawROI_DestroySwitchList();
  XtDestroyWidget(g.shell);
  PLIV_DrawROI_ForgetToggles();
  for (PLIV_MENU_WIDGET *mw : {g.dist, g.format, g.scope}) {
    if (mw == nullptr) continue;
    mw->mw[0] = nullptr;  // destroyed with the shell
    PLIV_Free_MenuWidget(mw);
  }
  g = RoiWindow{};
  if (PLIV_X_DrawROI *r = record()) r->AppShell = nullptr;
}

void PLIV_install_draw_roi_window(void) {
  PLIV_DrawROIWindowHooks h = PLIV_viewer_upcalls().draw_roi_window;
  h.current_roi = current_roi;
  h.show_roi = show_roi;
  h.close_switch_list = PLIV_DrawROI_CloseSwitchList;
  PLIV_set_draw_roi_window_hooks(&h);
  PLIV_ViewerUpcalls u = PLIV_viewer_upcalls();
  u.brush_strokes.roi_label = label_for_new_roi;
  u.brush_strokes.roi_value = value_for_new_roi;
  u.brush_strokes.what_dist = distance_report;
  PLIV_install_viewer_upcalls(u);
  PLIV_DrawROIButtonHooks b{};
  b.set_delete_label = delete_label;
  b.add_timeout = delete_timeout;
  b.remove_timeout = delete_timeout_remove;
  PLIV_set_draw_roi_button_hooks(&b);
  PLIV_SetEngineHandler(SE_OpenDrawROI, open_draw_roi);
  PLIV_SetEngineHandler(SE_SaveDrawnROIFileSelection, save_roi_dialog);
  PLIV_SetEngineHandler(SE_OpenDrawnROIFileSelection, open_roi_dialog);
}
