/*
 * Builds and runs the draw-ROI window and connects it to the engine, the pointer's strokes and the
 * ROI actions. One static record holds its widgets, and a null shell there means that no window
 * exists. Edits go to the ROI actions, after which the fields are filled again from what the
 * current ROI kept. Other code reaches the window through the hooks and command handlers installed
 * at the end of the file, so these must be in place before the commands run. Closing withdraws the
 * shell, while destroying it also empties the record so that the window can be built again.
 */
#include "viewer_gl/masks/draw_roi_window.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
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

#include "runtime/environ.h"
#include "runtime/pliv_env.h"
#include "surface/datasets/object_type_names.h"
#include "surface/formats/drawn_roi_files.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/masks/roi_actions.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/rois/drawn_roi_opening.h"
#include "viewer/rois/drawn_roi_saving.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controls/text_field.h"
#include "viewer_gl/controllers/web_help.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/masks/draw_roi_help.h"
#include "viewer_gl/masks/draw_roi_toggles.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/masks/roi_switch_list.h"
#include "viewer_gl/masks/file_dialog_commands.h"
#include "viewer/controllers/wildcard_choice.h"
#include "viewer/objects/registered_objects.h"
#include "viewer_gl/masks/window_display.h"
#include "viewer_gl/controllers/controller_menus.h"
#include "viewer_gl/controls/menu_builder.h"
#include "viewer_gl/controls/window_placement.h"
#include "widgets/context_help.h"
#include "widgets/widget_helpers.h"

namespace {

struct RoiWindow {
  // label and value are the text widgets inside the two field records below, kept here for direct
  // reading and writing; they are not separate controls.
  Widget shell = nullptr, parent_label = nullptr, label = nullptr, value = nullptr, del = nullptr;
  // Allocated by option_menu and released in PLIV_DestroyDrawROIWindow; each may be null when its
  // allocation failed.
  PLIV_MENU_WIDGET *dist = nullptr, *format = nullptr, *scope = nullptr;
  PLIV_ARROW_FIELD value_field{};  // "Value:", whole numbers 0 to 999
  PLIV_ARROW_FIELD label_field{};  // "Label:", text
};
RoiWindow g;

// Null until the common fields and their X part exist; callers then fall back on default menu
// settings.
PLIV_X_DrawROI *record() { return (PLIVg_CF && PLIVg_CF->X) ? PLIVg_CF->X->DrawROI : nullptr; }

void set_label(Widget w, const char *text) {
  XmString s = XmStringCreateLocalized(const_cast<char *>(text));
  XtVaSetValues(w, XmNlabelString, s, nullptr);
  // The label widget keeps its own copy of the string, so this one is released at once.
  XmStringFree(s);
}

std::string field_text(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  // Motif hands over an allocated string that the caller must free; XtFree accepts null.
  XtFree(t);
  return s;
}

// Shows roi; with none the fields read "-" and "0" while the value kept
// for the next ROI stays.
void show(PLIV_DrawnROI *roi) {
  if (g.shell == nullptr) return;
  if (roi == nullptr) {
    set_label(g.parent_label, "Parent: -");
    PLIV_TextField_Show(&g.label_field, "-");
    // Just the text changes, not value_field.value. After an ROI of value 12 the field reads 0,
    // yet value_for_new_roi still gives 12.
    XmTextFieldSetString(g.value, const_cast<char *>("0"));
    g.value_field.modified = 0;
    return;
  }
  // The ROI knows its parent by id string, so the surface is looked up each time; one that is not
  // loaded reads "Not Found".
  void *so = PLIV_findSOp_inDOv(roi->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  const std::string parent = std::string("Parent: ") + (so ? PLIV_ADO_sLabel(so) : "Not Found");
  set_label(g.parent_label, parent.c_str());
  PLIV_TextField_Show(&g.label_field, roi->Label ? roi->Label : "");
  PLIV_ArrowField_SetValue(&g.value_field, static_cast<float>(roi->iLabel));
  g.value_field.modified = 0;
}
void show_current() { show(PLIV_DrawROI_Current()); }

// A label or value typed with no current ROI stays in its field for the
// next ROI drawn; with one, the field shows what the ROI kept.
void on_label(void *) {
  if (PLIV_DrawROI_Current() == nullptr) return;
  // The chooser lists ROIs by label, so it is refreshed when the new label was taken.
  if (PLIV_DrawROI_NewLabel(field_text(g.label).c_str())) PLIV_DrawROI_RefreshSwitchList();
  // Runs after a refusal too, which puts the ROI's own label back over the rejected text.
  show_current();
}
// The value field (kept within 0 and 999 by its arrows and checks) gives
// the current ROI its value; with no current ROI it waits for the next.
void on_value(void *) {
  if (PLIV_DrawROI_Current() == nullptr) return;
  PLIV_DrawROI_NewValue(g.value_field.value);
  show_current();
}
}  // namespace

// These four drop the widget and call data, so they can be called with nulls; the work is done by
// the action functions.
void PLIV_cb_DrawROI_Undo(Widget, XtPointer, XtPointer) { PLIV_DrawROI_Undo(); }
void PLIV_cb_DrawROI_Redo(Widget, XtPointer, XtPointer) { PLIV_DrawROI_Redo(); }
void PLIV_cb_DrawROI_Join(Widget, XtPointer, XtPointer) { PLIV_DrawROI_Join(); }
void PLIV_cb_DrawROI_Finish(Widget, XtPointer, XtPointer) { PLIV_DrawROI_Finish(); }

// A press arms or deletes; the time-out (null widget) disarms.
void PLIV_cb_DrawROI_Delete(Widget w, XtPointer, XtPointer) {
  if (w == nullptr) {
    PLIV_DrawROI_DeleteTimeout();
    return;
  }
  PLIV_DrawROI_DeletePress();
  // The press may have removed the current ROI, so the fields are filled again from whatever is
  // current now.
  show_current();
}

// Xt timers have another signature than widget callbacks; the null widget passed on marks the call
// as the time-out.
void PLIV_delete_timeout_CB(XtPointer, XtIntervalId *) { PLIV_cb_DrawROI_Delete(nullptr, nullptr, nullptr); }

// Closing hides the window (its settings stay for the next opening), the
// chooser with it, and ends drawing mode.

void PLIV_cb_CloseDrawROIWindow(Widget, XtPointer, XtPointer) {
  if (g.shell == nullptr) return;
  PLIV_DrawROI_CloseSwitchList();
  // Goes through the "Draw" toggle, so its callback also greys "Pen" and updates the cursors.
  PLIV_DrawROI_EndDrawMode();
  // An unrealized shell has no X window to withdraw.
  if (XtIsRealized(g.shell))
    XWithdrawWindow(XtDisplay(g.shell), XtWindow(g.shell), XScreenNumberOfScreen(XtScreen(g.shell)));
}

namespace {

// Reads the chosen ROI file for the viewer given (null: the first) with
// the duplicate and adoption rules of display reading.
void load_chosen(const char *fname, void *sv) { PLIV_OpenDrawnROI(fname, static_cast<PLIV_SurfaceViewer *>(sv)); }

}  // namespace

// The engine opens the dialogs, placed by the pressed button; the name chosen for saving goes with the
// current ROI.
void PLIV_cb_DrawROI_Save(Widget w, XtPointer, XtPointer) {
  if (PLIV_DrawROI_Current() == nullptr) return;
  PLIV_QueueFileDialogCommand(w, nullptr, SE_SaveDrawnROIFileSelection, "PLIV_cb_DrawROI_Save");
}
void PLIV_cb_DrawROI_Load(Widget w, XtPointer, XtPointer) {
  PLIV_QueueFileDialogCommand(w, nullptr, SE_OpenDrawnROIFileSelection, "PLIV_cb_DrawROI_Load");
}

namespace {

// No label is given, so Motif shows the widget name as the button's text. The help table searches
// by the same name, so changing one changes the other.
Widget button(Widget parent, const char *name, XtCallbackProc cb) {
  Widget b = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, nullptr);
  XtAddCallback(b, XmNactivateCallback, cb, nullptr);
  return b;
}

Widget row_of(Widget box, int margin) {
  return XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, box, XmNorientation, XmHORIZONTAL, XmNpacking,
                                 XmPACK_TIGHT, XmNmarginHeight, margin, XmNmarginWidth, margin, nullptr);
}
void separator(Widget parent, unsigned char orientation) {
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, parent, XmNorientation, orientation, nullptr);
}

// An option menu from a table into a new record, showing the entry whose
// number is value.
PLIV_MENU_WIDGET *option_menu(Widget row, const char *title, const char *context, const PLIV_MENU_ITEM *items,
                              int value) {
  // The table ends at the entry with a null label, which is not counted.
  int n = 0;
  while (items[n].label != nullptr) ++n;
  // Slot 0 is for the menu itself and slots 1 to n for its entries, hence n + 1.
  PLIV_MENU_WIDGET *mw = PLIV_Alloc_MenuWidget(n + 1);
  if (mw == nullptr) return nullptr;
  PLIV_BuildMenuReset(0);
  PLIV_BuildMenu(row, PLIV_MENU_OPTION, title, '\0', true, items, const_cast<char *>(context), nullptr, nullptr,
                 nullptr, mw);
  // Entry k sits in slot k + 1. If the entry at index 1 has callback_data 2 and value is 2, mw[2]
  // becomes the choice shown; if no entry matches, the menu keeps its own first choice.
  for (int k = 0; k < n; ++k)
    if (items[k].callback_data == value && mw->mw[k + 1] != nullptr)
      XtVaSetValues(static_cast<Widget>(mw->mw[0]), XmNmenuHistory, static_cast<Widget>(mw->mw[k + 1]), nullptr);
  if (mw->mw[0] != nullptr) XtManageChild(static_cast<Widget>(mw->mw[0]));
  return mw;
}

// The first viewer whose controller is open or which is not shaded: the
// window opens to its right.
Widget placement_reference() {
  // Viewers without a top-level widget are skipped. The result is null when none qualifies, and
  // the new window is then not positioned relative to anything.
  for (int i = 0; i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    if (sv->X == nullptr || sv->X->TOPLEVEL == nullptr) continue;
    if ((sv->X->ViewCont && sv->X->ViewCont->TopLevelShell) || !sv->isShaded)
      return static_cast<Widget>(sv->X->TOPLEVEL);
  }
  return nullptr;
}

// Redraws the form after a resize (the X redraw workaround).
void resize_EV(Widget w, XtPointer client, XEvent *ev, Boolean *go_on) {
  PLIV_expose_EV(w, client, ev, go_on);
}

// Creates the whole window on dpy and fills g. It must run just once per window, since it
// overwrites g without releasing anything; callers test g.shell first. The form, frame and box are
// created unmanaged and managed from the inside out once their children exist, so the layout is
// worked out with the contents in place.
void build(Display *dpy) {
  // The string becomes the shell's resource name, so X resources written for font8 or font9 apply
  // to the window.
  const char *app = PLIV_isEnv("PLIV_SurfContFontSize", "BIG") ? "font9" : "font8";
  // XmDO_NOTHING leaves the shell alive when the window manager closes it. Motif would otherwise
  // destroy it by default and leave g with dead widgets; the protocol callback below withdraws the
  // window instead.
  g.shell = XtVaAppCreateShell(app, "Pliv", topLevelShellWidgetClass, dpy, XmNtitle, "Draw ROI", XmNdeleteResponse,
                               XmDO_NOTHING, nullptr);
  XmAddWMProtocolCallback(g.shell, XmInternAtom(dpy, const_cast<char *>("WM_DELETE_WINDOW"), False),
                          PLIV_cb_CloseDrawROIWindow, nullptr);
  // May be null; the three menus then start at 1, 2 and 2.
  PLIV_X_DrawROI *r = record();
  Widget form = XtVaCreateWidget("dialog", xmFormWidgetClass, g.shell, XmNborderWidth, 0, XmNmarginHeight, 1,
                                 XmNmarginWidth, 1, XmNshadowThickness, 2, XmNshadowType, XmSHADOW_ETCHED_IN, nullptr);
  Widget frame = XtVaCreateWidget("dialog", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                                  XmNtopAttachment, XmATTACH_FORM, XmNshadowType, XmSHADOW_ETCHED_IN,
                                  XmNshadowThickness, 5, XmNtraversalOn, False, nullptr);
  Widget title = XtVaCreateManagedWidget("ROI", xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                                         XmNchildHorizontalAlignment, XmALIGNMENT_BEGINNING, nullptr);
  PLIV_Register_Widget_Help(title, 0, "ROICont->ROI", "ROI", nullptr);
  Widget box = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, frame, XmNorientation, XmVERTICAL, XmNmarginHeight,
                                0, XmNmarginWidth, 0, nullptr);
  Widget row = row_of(box, 0);
  // The creation name is what the help table searches for, so it stays "Parent: N/A" whatever
  // show() writes in the label.
  g.parent_label = XtVaCreateManagedWidget("Parent: N/A", xmLabelWidgetClass, row, nullptr);
  row = row_of(box, 0);
  // This also switches drawing mode on, so building the window already changes how the viewers
  // respond.
  PLIV_DrawROI_CreateToggles(row);
  g.dist = option_menu(row, "Dist", "DoDist", PLIV_DrawROI_WhatDist_Menu, r ? r->WhatDist : 1);
  row = row_of(box, 0);
  PLIV_CreateTextField(row, "Label:", 6, on_label, "ROICont->ROI->Label", "Label of ROI being drawn", nullptr,
                       &g.label_field);
  g.label = g.label_field.text_field;
  PLIV_CreateArrowField(row, "Value:", 1.0f, 0.0f, 999.0f, 1.0f, 3, 2, false, on_value, nullptr, nullptr, nullptr,
                        nullptr, &g.value_field);
  g.value = g.value_field.text_field;
  separator(box, XmHORIZONTAL);
  row = row_of(box, 1);
  button(row, "Undo", PLIV_cb_DrawROI_Undo);
  button(row, "Redo", PLIV_cb_DrawROI_Redo);
  separator(row, XmVERTICAL);
  button(row, "Join", PLIV_cb_DrawROI_Join);
  button(row, "Finish", PLIV_cb_DrawROI_Finish);
  separator(box, XmHORIZONTAL);
  row = row_of(box, 1);
  button(row, "Switch ROI", PLIV_cb_DrawROI_SwitchROI);
  button(row, "Load", PLIV_cb_DrawROI_Load);
  separator(row, XmVERTICAL);
  g.del = button(row, "delete ROI", PLIV_cb_DrawROI_Delete);
  separator(box, XmHORIZONTAL);
  row = row_of(box, 1);
  button(row, "Save", PLIV_cb_DrawROI_Save);
  g.format = option_menu(row, "", "Frm.", PLIV_DrawROI_SaveMode_Menu, r ? r->SaveMode : 2);
  g.scope = option_menu(row, "", "What", PLIV_DrawROI_SaveWhat_Menu, r ? r->SaveWhat : 2);
  separator(row, XmVERTICAL);
  button(row, "BHelp", KDX_click_help_CB);
  // Xt keeps only the pointer given as client data and uses it at a later click, so the name must
  // outlive this function.
  static char whelp_name[] = "ROICont->ROI->WHelp";
  Widget whelp = XtVaCreateManagedWidget("WHelp", xmPushButtonWidgetClass, row, nullptr);
  XtAddCallback(whelp, XmNactivateCallback, PLIV_click_webhelp_CB, whelp_name);
  KDX_set_widget_bg(whelp, KDX_buthighlight(whelp), 0);
  button(row, "Close", PLIV_cb_CloseDrawROIWindow);
  KDX_set_widget_bg(g.del, KDX_hotcolor(g.del), 0);
  XtManageChild(box);
  XtManageChild(frame);
  // The handler goes at the head of the form's list so that it runs before those already there,
  // and is added only when a redraw mode is set.
  if (KDX_x11_redraw_mode() != 0) {
    XtInsertEventHandler(form, StructureNotifyMask, False, resize_EV, form, XtListHead);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB")) std::printf("-- Added event handler for Draw ROI resize\n");
  }
  XtManageChild(form);
  // Looks the controls up by name, so it has to follow the creation of all of them. The shell and
  // the two untitled menus are then registered by hand.
  PLIV_DrawROI_RegisterHelp(g.shell);
  PLIV_DrawROI_RegisterHelpFor(g.shell, "ROICont", 0);
  if (g.format) PLIV_DrawROI_RegisterHelpFor(static_cast<Widget>(g.format->mw[0]), "ROICont->ROI->Save->ZARL");
  if (g.scope) PLIV_DrawROI_RegisterHelpFor(static_cast<Widget>(g.scope->mw[0]), "ROICont->ROI->Save->All");
  if (r) r->AppShell = g.shell;
  // Placement comes before realizing, so the window can first appear where it belongs.
  if (Widget ref = placement_reference()) PLIV_PositionWindowRelative_current(g.shell, ref, 1);
  XtRealizeWidget(g.shell);
}

void delete_label(const char *text) {
  if (g.del) set_label(g.del, text);
}
// Returns the timer's id for delete_timeout_remove, or 0 when there is no button and no timer was
// started.
unsigned long delete_timeout(unsigned long ms) {
  if (g.del == nullptr) return 0;
  return XtAppAddTimeOut(XtWidgetToApplicationContext(g.del), ms, PLIV_delete_timeout_CB, nullptr);
}
void delete_timeout_remove(unsigned long id) { XtRemoveTimeOut(static_cast<XtIntervalId>(id)); }

PLIV_DrawnROI *current_roi() { return PLIV_DrawROI_Current(); }
// Others (the pointer's strokes, the ROI deleter, the ROI reader) make an
// ROI current and show it; null when they removed the current one, which
// must not be kept.  A new one joins a shown chooser.
void show_roi(PLIV_DrawnROI *next) {
  // PLIV_InitializeDrawROIWindow keeps the current ROI when given null, so it must be cleared here
  // first, or a removed ROI would stay current.
  if (next == nullptr) PLIV_DrawROI_SetCurrent(nullptr);
  PLIV_InitializeDrawROIWindow(next);
  // An ROI the chooser already holds does not make it refresh.
  if (next != nullptr && !PLIV_DrawROI_SwitchListHolds(next)) PLIV_DrawROI_RefreshSwitchList();
}

// What a new ROI drawn with the pointer takes from the window: the label
// field's text and the value field's number; without a window an
// automatic label and value 0.
const char *label_for_new_roi() {
  // Static because the caller gets a pointer into it; the text is valid until the next call.
  static std::string text;
  if (g.label == nullptr) return nullptr;
  text = field_text(g.label);
  return text.c_str();
}
// Takes the number kept in the field record, not the text, which may read "0" while no ROI is
// current.
float value_for_new_roi() { return g.value == nullptr ? 0.0f : g.value_field.value; }
int distance_report() {
  const PLIV_X_DrawROI *r = record();
  return r ? r->WhatDist : 1;
}


// Opens the window for the viewer sv with an ROI still being drawn, if there is one. The focus
// surface is tried first, then the surfaces registered with the viewer, stopping at the first that
// has one. With none found the window opens all the same and roi stays null.
PLIV_EngineStep open_draw_roi(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  static const char FuncName[] = {"PLIV_Engine"};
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
  // A failure is reported as a pop-up message and the engine still goes on to its next command.
  if (!PLIV_OpenDrawROIWindowOn(sv->X ? static_cast<Widget>(sv->X->TOPLEVEL) : nullptr, roi) && PLIVg_CF)
    PLIV_RegisterMessage(PLIVg_CF->MessageList, "Failed to open Draw ROI window", FuncName, MLK_Error, MLA_PopUp);
  return PLIV_ENGINE_NEXT;
}

void save_roi_chosen(const char *fname, void *roi) { PLIV_SaveDrawnROI(fname, static_cast<PLIV_DrawnROI *>(roi)); }

// The dialog's parent as for every dialog command; without a widget or a
// viewer window, this window's shell.
Widget engine_dialog_parent(const EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  return static_cast<Widget>(PLIV_EngineDialogParent(ED, sv, true, name, g.shell));
}

PLIV_EngineStep save_roi_dialog(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  // A command whose pointer is meant for another handler is passed over without opening a dialog.
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name)) return PLIV_ENGINE_NEXT;
  Widget parent = engine_dialog_parent(ED, sv, name);
  // ED->vp carries the ROI to save; the dialog hands it back to save_roi_chosen with the chosen
  // name.
  if (parent != nullptr)
    PLIV_OpenFileSelection(parent, PLIV_FILE_SAVE, "Select ROI Filename", "*.roi", save_roi_chosen, ED->vp);
  return PLIV_ENGINE_NEXT;
}

// The viewer whose focus surface decides the filter and title: the
// command's, else the one the pointer was last in (two viewers or more),
// else the first.
PLIV_SurfaceViewer *roi_dialog_viewer(PLIV_SurfaceViewer *sv) {
  if (sv != nullptr) return sv;
  const int last = PLIVg_CF != nullptr ? PLIVg_CF->PointerLastInViewer : -1;
  // With three viewers and last 2 this gives the third; last -1 or 3 falls through to the first.
  // With one viewer the pointer's position is not considered.
  if (PLIVg_N_SVv >= 2 && last >= 0 && last < PLIVg_N_SVv) return &PLIVg_SVv[last];
  return PLIVg_N_SVv > 0 ? &PLIVg_SVv[0] : nullptr;
}

PLIV_EngineStep open_roi_dialog(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name)) return PLIV_ENGINE_NEXT;
  sv = roi_dialog_viewer(sv);
  // A viewer given with the command is kept for the reading, while sv decides the filter and
  // title; without one, the same viewer serves for both.
  if (ED->vp == nullptr) ED->vp = sv;
  const char *title = "Select ROI File to Open";
  char filter[64] = "*.roi";
  if (PLIV_SurfaceObject *SO = sv ? PLIV_SV_Focus_SO(sv) : nullptr) {
    // The side of the focus surface picks the title; a surface that is neither left nor right
    // keeps the general one.
    title = SO->Side == PLIV_LEFT    ? "Select LH ROI File to Open"
            : SO->Side == PLIV_RIGHT ? "Select RH ROI File to Open"
                                     : title;
    // When the choice fails or leaves nothing, the general filter is written again over whatever
    // is in the buffer.
    if (!PLIV_WildcardChoice(PLIV_WILDCARD_ROI, SO, filter) || filter[0] == '\0')
      std::snprintf(filter, sizeof filter, "*.roi");
  }
  Widget parent = engine_dialog_parent(ED, sv, name);
  if (parent != nullptr) PLIV_OpenFileSelection(parent, PLIV_FILE_OPEN, title, filter, load_chosen, ED->vp);
  return PLIV_ENGINE_NEXT;
}

}  // namespace

Widget PLIV_DrawROIWindowShell(void) { return g.shell; }

bool PLIV_OpenDrawROIWindowOn(Widget w, PLIV_DrawnROI *roi) {
  if (g.shell == nullptr) {
    // w serves just to find the display, and only for the first opening; an existing window stays
    // on the display it was built on.
    Display *dpy = w ? XtDisplay(w) : PLIV_ControllersDisplay();
    if (dpy == nullptr) return false;
    build(dpy);
  } else {
    // Closing withdrew the window, so it must be mapped again before raising has an effect. The
    // toggles keep the state they were left in.
    XtMapWidget(g.shell);
    XRaiseWindow(XtDisplay(g.shell), XtWindow(g.shell));
  }
  // Without an ROI the fields keep what they showed.
  if (roi != nullptr) PLIV_InitializeDrawROIWindow(roi);
  return true;
}

bool PLIV_OpenDrawROIWindow(PLIV_DrawnROI *roi) { return PLIV_OpenDrawROIWindowOn(nullptr, roi); }

// With no ROI the current ROI stays (those that remove it clear it
// themselves); the fields read "-" and "0".
bool PLIV_InitializeDrawROIWindow(PLIV_DrawnROI *roi) {
  // A null ROI changes the fields alone.
  if (roi != nullptr) PLIV_DrawROI_SetCurrent(roi);
  show(roi);
  return true;
}

// Both pointers lead into the static record, so they must not be used after the window is
// destroyed.
PLIV_ARROW_FIELD *PLIV_DrawROILabelField(void) { return g.shell ? &g.label_field : nullptr; }
PLIV_ARROW_FIELD *PLIV_DrawROIValueField(void) { return g.shell ? &g.value_field : nullptr; }

void PLIV_CreateDrawROIWindow(void) {
  static const char FuncName[] = {"PLIV_CreateDrawROIWindow"};
  if (g.shell != nullptr) {
    PLIV_S_Err("PLIVg_CF->X->DrawROI->AppShell!=NULL. Should not be here.");
    return;
  }
  // Without a display nothing is built and g.shell stays null, so a later call can try again.
  if (Display *dpy = PLIV_ControllersDisplay()) build(dpy);
}

// Takes down the file dialog and the chooser before the shell, because the dialog may have been
// opened with this shell as its parent. The records around the widgets are cleared afterwards, so
// later calls find no window instead of destroyed widgets.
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
  // Comes after the loop, which still needs the menu pointers; from here on g.shell is null and
  // the window can be built anew.
  g = RoiWindow{};
  if (PLIV_X_DrawROI *r = record()) r->AppShell = nullptr;
}

void PLIV_install_draw_roi_window(void) {
  // The present hooks are copied, changed and installed again, so entries set by others survive.
  // The stroke hooks and engine handlers below are treated the same way.
  PLIV_DrawROIWindowHooks h = PLIV_draw_roi_window_hooks();
  h.current_roi = current_roi;
  h.show_roi = show_roi;
  h.close_switch_list = PLIV_DrawROI_CloseSwitchList;
  h.show_link_toggle = PLIV_DrawROI_ShowLinkToggle;
  PLIV_install_draw_roi_window_hooks(h);
  PLIV_BrushStrokeHooks strokes = PLIV_brush_stroke_hooks();
  strokes.roi_label = label_for_new_roi;
  strokes.roi_value = value_for_new_roi;
  strokes.what_dist = distance_report;
  PLIV_install_brush_strokes(strokes);
  // Starts from an empty record, unlike the others: these three functions replace whatever button
  // hooks were installed.
  PLIV_DrawROIButtonHooks b{};
  b.set_delete_label = delete_label;
  b.add_timeout = delete_timeout;
  b.remove_timeout = delete_timeout_remove;
  PLIV_install_draw_roi_button_hooks(b);
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_OpenDrawROI] = open_draw_roi;
  commands.by_code[SE_SaveDrawnROIFileSelection] = save_roi_dialog;
  commands.by_code[SE_OpenDrawnROIFileSelection] = open_roi_dialog;
  PLIV_install_engine_handlers(commands);
}
