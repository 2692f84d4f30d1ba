/*
 * Builds, fills and takes down the Motif window of the global mask controller, and ties it to mask
 * code that works without widgets. That code reaches the window through the small functions handed
 * over by the install function at the end, which also registers the engine commands and the
 * window's builder. A press on "Load Masks" or "Save Masks" runs from its callback to an engine
 * command, from there to a handler that opens the file dialog, and from the chosen name to the
 * load or save routine. Settings live in the controller record and its three named tables, which
 * outlast the window: the builder reads them back, and the destroyer clears the widget pointers,
 * so the window can be built again.
 */
#include "viewer_gl/masks/mask_controller.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "runtime/string_fields.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/engine/engine.h"
#include "viewer/masks/mask_delete_press.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_switches.h"
#include "viewer/masks/mask_table_values.h"
#include "viewer/masks/mask_window_hooks.h"
#include "viewer/masks/multi_mask_file.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controls/table_widget.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controls/window_placement.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/masks/mask_table_events.h"
#include "widgets/widget_helpers.h"

namespace {

// The controller's table of that name (made by the controller's allocator).
PLIV_TABLE_FIELD *table(PLIV_X_SurfCont *sc, const char *name) {
  // The lookup goes by name alone, so sc is compared with the global mask controller first. A null
  // sc or any other controller gives null, as does a name without a table.
  return sc != nullptr && sc == PLIV_MaskCont() ? PLIV_MaskContTable(name) : nullptr;
}

// Both tests are needed: taking the window down nulls the entries of Cells but leaves the array,
// so a non-null array does not mean that there are widgets.
bool has_cells(const PLIV_TABLE_FIELD *TF) { return TF->Cells != nullptr && TF->Cells[0] != nullptr; }

// The cell index is flat and runs down the columns: column * N_Rows + row. In a table of 3 rows,
// row 1 of column 2 is cell 7. Without a widget for the cell nothing is shown.
void show_cell(PLIV_TABLE_FIELD *TF, int cell, const char *text) {
  if (TF->Cells == nullptr || TF->Cells[cell] == nullptr) return;
  // Set as the table sets its cells: a value set as a resource is copied by
  // the text field and the copy never freed.
  XmTextFieldSetString(static_cast<Widget>(TF->Cells[cell]), const_cast<char *>(text));
}

// With the window down, Container is null and just the record changes size; with the window up,
// the rows of widgets must change together with the record. A change made while there is no window
// is thus still kept.
bool resize_rows(PLIV_TABLE_FIELD *TF, int n) {
  if (TF->Cells == nullptr || TF->Container == nullptr) return PLIV_ResizeTableRecord(TF, n);
  return PLIV_ModifyTable(TF, n);
}

// Starts the wait of the two-press delete. The first cell is used merely to find the application
// context, so without a window no timer starts and the result is 0. The row number itself travels
// in the pointer-sized client data, not an address; PLIV_cb_Mask_Delete casts it back to an int
// when the timer fires.
unsigned long add_timeout(unsigned long ms, int row) {
  PLIV_TABLE_FIELD *TF = table(PLIV_MaskCont(), "MaskTable");
  if (TF == nullptr || TF->Cells == nullptr || TF->Cells[0] == nullptr) return 0;
  XtAppContext app = XtWidgetToApplicationContext(static_cast<Widget>(TF->Cells[0]));
  return XtAppAddTimeOut(app, ms, PLIV_delete_mask_timeout_CB, reinterpret_cast<XtPointer>(static_cast<intptr_t>(row)));
}

void remove_timeout(unsigned long id) { XtRemoveTimeOut(static_cast<XtIntervalId>(id)); }

// The 50 is a percentage relative to the keyboard's base volume, not an absolute loudness. Without
// a window there is no display to ring on, and the call does nothing.
void bell() {
  if (PLIV_X_SurfCont *sc = PLIV_MaskCont(); sc && sc->TLS) XBell(XtDisplay(static_cast<Widget>(sc->TLS)), 50);
}

// Shows the state on a "v" toggle of the mask controller without calling
// its callback.
void show_toggle(PLIV_Widget PLIV_X_SurfCont::*which, int on) {
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  Widget t = sc != nullptr ? static_cast<Widget>(sc->*which) : nullptr;
  // Both sides are reduced to true or false first, since on may be any non-zero number. The last
  // False turns notification off: otherwise the toggle's callback would set the same switch again
  // from inside the code that is showing it.
  if (t && (XmToggleButtonGetState(t) != False) != (on != 0)) XmToggleButtonSetState(t, on ? True : False, False);
}
void show_eval_toggle(int on) { show_toggle(&PLIV_X_SurfCont::MaskEvalToggle, on); }
void show_len_toggle(int on) { show_toggle(&PLIV_X_SurfCont::MaskLenToggle, on); }

// The mask that stands for the controller when a control is used: its
// current mask, else any mask that links it.  The window is built for one
// mask but outlives it (masks are deleted from the window itself), so the
// controls look the mask up when used instead of keeping it.
void *live_mask() {
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  if (sc == nullptr) return nullptr;
  // The current object comes first; the list is searched only when there is none. Null means that
  // no mask links the controller, a case each caller has to allow for.
  if (void *cur = PLIV_SurfCont_GetcurDOp(sc)) return cur;
  for (PLIV_MaskDO *m : PLIV_MasksInVector(nullptr, 0, true))
    if (PLIV_ADO_Cont(m) == sc) return m;
  return nullptr;
}

// "Close" and the window manager's delete: the close of every controller;
// with no mask left, the same done on the controller record.
void close_CB(Widget w, XtPointer, XtPointer call) {
  if (void *ado = live_mask()) {
    PLIV_cb_closeSurfaceCont(w, ado, call);
    return;
  }
  // With no mask left there is no object to give to the common close routine, so the window is
  // closed from the record alone.
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  const PLIV_X_Shared *X = PLIVg_CF != nullptr ? PLIVg_CF->X : nullptr;
  if (sc == nullptr || sc->TLS == nullptr || !sc->IsOpen || X == nullptr) return;
  // In shared-window mode the shell belongs to all controllers, and its open flag may already have
  // been cleared through another one. IsOpen alone would not tell that.
  if (X->UseSameSurfCont && !X->SameSurfContOpen) return;
  // Unrealizing takes the window off the screen but keeps the widget tree, so TLS and the cell
  // widgets stay valid, unlike in PLIV_DestroyMaskController.
  XtUnrealizeWidget(static_cast<Widget>(sc->TLS));
  PLIV_MarkSurfContOpen(0, nullptr);
  sc->IsOpen = 0;
}

// Redraws the form after a resize (the X redraw workaround).
void resize_EV(Widget w, XtPointer client, XEvent *ev, Boolean *go_on) {
  PLIV_expose_EV(w, client, ev, go_on);
}

// Does nothing when no mask is left, because the page switch works from an object.
void switch_page_CB(void *) {
  if (void *ado = live_mask()) PLIV_cb_SurfCont_SwitchPage(ado);
}
// Unlike the page switch, the load and save callbacks pass the mask on untested, so it may be null
// here.
void load_CB(Widget w, XtPointer, XtPointer call) { PLIV_cb_Masks_Load(w, live_mask(), call); }
void save_CB(Widget w, XtPointer, XtPointer call) { PLIV_cb_Masks_Save(w, live_mask(), call); }

// The widget name "v" is also the visible label, since Motif shows the name when no label string
// is given. The starting state is set at creation and does not run cb.
Widget toggle(Widget parent, unsigned char on, XtCallbackProc cb, const char *help_name, const char *help) {
  Widget t = XtVaCreateManagedWidget("v", xmToggleButtonWidgetClass, parent, XmNset, on ? True : False, nullptr);
  XtAddCallback(t, XmNvalueChangedCallback, cb, nullptr);
  PLIV_Register_Widget_Help(t, 1, help_name, help, help);
  // The foreground is read back from the finished widget because it may come from resources or
  // defaults. Using it as the select colour makes the indicator fill with the text colour when the
  // toggle is on.
  Pixel fg = 0;
  XtVaGetValues(t, XmNforeground, &fg, nullptr);
  XtVaSetValues(t, XmNselectColor, fg, nullptr);
  return t;
}

// The name doubles as the button's label, so changing it changes what the user reads. The hint is
// the short text and help the long one.
Widget button(Widget parent, const char *name, XtCallbackProc cb, XtPointer data, const char *help_name,
              const char *hint, const char *help) {
  Widget b = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, nullptr);
  XtAddCallback(b, XmNactivateCallback, cb, data);
  PLIV_Register_Widget_Help(b, 1, help_name, hint, help);
  return b;
}

const char kEvalHelp[] =
    "Mask expression: evaluated for each tract, it decides whether the tract is shown.\n"
    "Each mask has a variable letter 'a' to 'z'; use '|' or '+' for OR, '&' or '*' for AND.\n"
    "A blank expression ('-') means the OR of all masks. Tracts through masks take the\n"
    "alpha-weighted average of the masks' colours. The 'v' button must be on.";
const char kDeleteHelp[] =
    "Delete the mask of this row: press its 'x' twice. The first press turns it into 'X';\n"
    "any other press or waiting cancels.";

void file_chosen_load(const char *fname, void *) { PLIV_LoadMultiMasks(fname); }
void file_chosen_save(const char *fname, void *) { PLIV_SaveMultiMasks(fname); }

// The parent of a dialog asked for by the engine: the command's widget
// (the pressed button), else its viewer, else the first viewer, else the
// mask controller.
Widget dialog_parent(const EngineData *ED, PLIV_SurfaceViewer *sv) {
  // The ip field is a general pointer of the command. It is taken for a widget only when its
  // destination is this very command; otherwise it may belong to something else or be unset.
  if (ED != nullptr && ED->ip_destination == ED->CommandCode && ED->ip != nullptr)
    return reinterpret_cast<Widget>(ED->ip);
  if (sv == nullptr && PLIVg_N_SVv > 0) sv = &PLIVg_SVv[0];
  if (sv && sv->X && sv->X->TOPLEVEL) return static_cast<Widget>(sv->X->TOPLEVEL);
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  // Reached when no viewer has a shell. The result is null when the controller has no window
  // either.
  return sc ? static_cast<Widget>(sc->TLS) : nullptr;
}

PLIV_EngineStep open_mask_file_dialog(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv,
                                      const char *name) {
  // A vp field not destined for this command makes the handler skip the dialog, yet the engine
  // still goes on to its next command: a refusal here does not stop the queue.
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name)) return PLIV_ENGINE_NEXT;
  PLIV_OpenFileSelection(dialog_parent(ED, sv), PLIV_FILE_OPEN, "Select Masks File", "*.*.mo", file_chosen_load,
                         nullptr);
  return PLIV_ENGINE_NEXT;
}
PLIV_EngineStep save_mask_file_dialog(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv,
                                      const char *name) {
  // The twin of the open handler: the same destination test and parent, but the dialog is in save
  // mode and the chosen name goes to file_chosen_save.
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name)) return PLIV_ENGINE_NEXT;
  PLIV_OpenFileSelection(dialog_parent(ED, sv), PLIV_FILE_SAVE, "Enter Masks Filename", "*.*.mo", file_chosen_save,
                         nullptr);
  return PLIV_ENGINE_NEXT;
}
// Loads directly from the path in cp, with no dialog and no destination test. The result of the
// load is not looked at, so the queue continues whether or not it worked.
PLIV_EngineStep open_mask_file(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  PLIV_LoadMultiMasks(ED->cp);
  return PLIV_ENGINE_NEXT;
}

}  // namespace

// The buttons ask the engine for the dialogs, with the mask object and
// the pressed button in one command.
void PLIV_cb_Masks_Load(Widget w, XtPointer ado, XtPointer) {
  // The command code selects the handler, so this press reaches open_mask_file_dialog only after
  // PLIV_install_mask_controller_services has registered it.
  PLIV_QueueFileDialogCommand(w, ado, SE_OpenMaskFileSelection, "PLIV_cb_Masks_Load");
}

void PLIV_cb_Masks_Save(Widget w, XtPointer ado, XtPointer) {
  PLIV_QueueFileDialogCommand(w, ado, SE_SaveMaskFileSelection, "PLIV_cb_Masks_Save");
}

// Works in a fixed order: check the object and its tables, make the shell, create the containers
// from the outside in, fill them, manage them from the inside out, load the values, then show. The
// later steps use widgets and record fields set by the earlier ones.
void PLIV_cb_createSurfaceCont_MDO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_MDO"};
  if (ado == nullptr || PLIV_ADO_type(ado) != MASK_type) {
    PLIV_S_Err("Calling me with (%s) other than MASK_type type,\nI don't like that, call me with MDO",
               ado ? PLIV_ObjectTypeCode2ObjectTypeName(PLIV_ADO_type(ado)) : "NULL");
    return;
  }
  PLIV_X_SurfCont *sc = PLIV_ADO_Cont(ado);
  if (sc == nullptr) {
    PLIV_S_Err("Failed to get Controller for ado %s\n", PLIV_ADO_sLabel(ado));
    return;
  }
  // The window's callbacks find their mask through this current object, so it is set before any
  // control exists. It also precedes the test for an existing window: a call refused there has
  // still made ado current.
  if (!PLIV_SurfCont_SetcurDOp(sc, ado)) {
    PLIV_S_Err("Failed to Set curDOp for %s\n", PLIV_ADO_sLabel(ado));
    return;
  }
  if (sc->TLS != nullptr) {
    std::fprintf(stderr, "Error %s: SurfCont->TopLevelShell!=NULL.\nShould not be here.\n", FuncName);
    return;
  }
  // The lookup gives null for any controller but the global mask one, so this refuses those too.
  // The code below relies on it and uses the three tables without testing them again.
  if (!table(sc, "MaskTable") || !table(sc, "MaskEvalTable") || !table(sc, "MaskLenTable")) {
    PLIV_S_Err("The mask controller has no tables");
    return;
  }
  // The shortened label, asked for with a limit of 40, is an allocated string owned by this
  // function. It is copied into a std::string so that it can be freed at once; a null result gives
  // an empty label.
  char *cut = PLIV_truncate_string(PLIV_ADO_sLabel(ado), 40);
  const std::string label = cut != nullptr ? cut : "";
  std::free(cut);
  const std::string title = "[" + label + "] Mask Controller";
  // TLS was null at the test above, so finding it set afterwards shows that the shell was really
  // made. The close callback gets no client data because it looks the mask up when it runs.
  Widget holder = PLIV_ControllerWindow(w, ado, sc, title.c_str(), close_CB, nullptr);
  if (holder == nullptr || sc->TLS == nullptr) {
    PLIV_S_Err("Bad logic");
    return;
  }
  // The containers are created unmanaged and managed near the end. Managing them now would make
  // Motif work out the layout again for each child added.
  Widget form = XtVaCreateWidget("dialog", xmFormWidgetClass, holder, XmNborderWidth, 0, XmNmarginHeight, 1,
                                 XmNmarginWidth, 1, XmNshadowThickness, 2, XmNshadowType, XmSHADOW_ETCHED_IN, nullptr);
  sc->MainForm = form;
  Widget outer = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, form, XmNorientation, XmVERTICAL, XmNpacking,
                                  XmPACK_TIGHT, XmNmarginHeight, 1, XmNmarginWidth, 1, XmNtopAttachment, XmATTACH_FORM,
                                  XmNbottomAttachment, XmATTACH_FORM, nullptr);
  Widget control = PLIV_CloseBhelp_Frame(outer, close_CB, nullptr, "MaskCont", "Close Surface controller",
                                         "Close Surface controller window.\nCurrent settings are preserved\nwhen "
                                         "controller is reopened.\n",
                                         nullptr, nullptr, nullptr, nullptr);
  sc->DispFrame = control;
  PLIV_ControllerSharedControls(sc, ado, "MaskCont", "dingel-7", switch_page_CB, nullptr);
  PLIV_Register_Widget_Help(control, 0, "MaskCont", "Network tracts mask controller",
                            "The mask controller sets the masks that select tracts. It opens from the tract "
                            "controller: press its \"Masks\" button twice.");
  // Registered with a null widget: the text describes a mode used in the viewer, and no control in
  // this window stands for it.
  PLIV_Register_Widget_Help(nullptr, 0, "Mask_Manipulation_Mode", "Mask Manipulation Mode",
                            "A double click of button 3 on a mask enters mask manipulation mode (the mask is drawn "
                            "as a mesh); selecting a place moves the mask there; a double click of button 3 in empty "
                            "space or on the mask leaves the mode.");
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, outer, nullptr);
  Widget across = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, outer, XmNorientation, XmHORIZONTAL, XmNpacking,
                                   XmPACK_TIGHT, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  Widget left = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, across, XmNorientation, XmVERTICAL, XmNpacking,
                                 XmPACK_TIGHT, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  Widget right = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, across, XmNorientation, XmVERTICAL, XmNpacking,
                                  XmPACK_TIGHT, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  Widget frame = XtVaCreateWidget("dialog", xmFrameWidgetClass, left, XmNshadowType, XmSHADOW_ETCHED_IN,
                                  XmNshadowThickness, 5, nullptr);
  sc->MasksFrame = frame;
  Widget frame_title = XtVaCreateManagedWidget("Masks", xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                                               XmNchildHorizontalAlignment, XmALIGNMENT_BEGINNING, nullptr);
  PLIV_Register_Widget_Help(frame_title, 0, "MaskCont->Masks", "Create/delete masks and setup masking expression",
                            "Create and delete masks, and set the expression that combines them.");
  Widget column = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, frame, XmNorientation, XmVERTICAL, XmNpacking,
                                   XmPACK_TIGHT, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  // A box still held by the record is used again. PLIV_DestroyMaskController nulls the pointer, so
  // a window built after that gets a new box.
  if (sc->MasksBox == nullptr)
    sc->MasksBox = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, column, XmNorientation, XmVERTICAL,
                                           XmNpacking, XmPACK_TIGHT, nullptr);
  Widget box = static_cast<Widget>(sc->MasksBox);

  // This one row holds the expression table, its toggle, the length table and its toggle. A
  // RowColumn places its children in the order of creation, so moving a creation call moves the
  // control on screen.
  Widget row = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, box, XmNorientation, XmHORIZONTAL,
                                       XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
  // A table whose cell widgets still stand is kept as it is; the widgets of
  // a window taken down are cleared from the record, so those are made anew.
  if (!has_cells(table(sc, "MaskEvalTable"))) {
    static const char *rt[] = {"Mask Eval"};
    static const char *rhint[] = {"Evaluate mask expression"};
    static const char *rhelp[] = {kEvalHelp};
    static const int widths[] = {3, 24};
    PLIV_TABLE_FIELD *TF = table(sc, "MaskEvalTable");
    // One row of two columns: column 0 is the row title and column 1 the expression, so the
    // editable text is cell 1. The table record is passed as client data too, which is where the
    // label handler gets it from.
    PLIV_CreateTable(row, 1, 2, "MaskCont->Masks->Mask_Eval", rt, nullptr, rhint, nullptr, rhelp, nullptr, widths, True,
                     PLIV_VT_TEXT, PLIV_cb_SetMaskEvalTableValue, TF, PLIV_MaskEvalTableLabel_EV, TF,
                     PLIV_MaskEvalTableCell_EV, TF, TF);
  }
  // The state comes from the record, so a rebuilt window shows the switch as it was last set.
  sc->MaskEvalToggle = toggle(row, sc->UseMaskEval, PLIV_cb_UseMaskEval_toggled, "MaskCont->Masks->Mask_Eval->v",
                              "Enable (ON)/Disable Mask expression evaluation");
  if (!has_cells(table(sc, "MaskLenTable"))) {
    XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, row, XmNorientation, XmVERTICAL, nullptr);
    static const char *rt[] = {" Tract Length"};
    static const char *rhint[] = {"Mask based on tract length"};
    static const char *rhelp[] = {
        "Set Min Max length for tract masking. Use can scroll (mouse wheel) in Min and Max cells to change the "
        "value. The 'v' button must be selected for masking to take effect."};
    static const int widths[] = {3, 4, 4};
    PLIV_TABLE_FIELD *TF = table(sc, "MaskLenTable");
    // The float type matters: the callback for typed limits reads the number from NumValues
    // instead of reading the text of the cell.
    PLIV_CreateTable(row, 1, 3, "MaskCont->Masks->Tract_Length", rt, nullptr, rhint, nullptr, rhelp, nullptr, widths,
                     True, PLIV_VT_FLOAT, PLIV_cb_SetMaskLenTableValue, TF, PLIV_MaskLenTableLabel_EV, TF,
                     PLIV_MaskLenTableCell_EV, TF, TF);
    // Puts the limits kept in the record into the new cells. With one row, N_Rows * col gives cell
    // 1 for the minimum and cell 2 for the maximum. A table without a number array skips the loop.
    for (int col = 1; col <= 2 && TF->NumValues != nullptr; ++col)
      if (!PLIV_TableF_SetNumber(TF, TF->N_Rows * col, col == 1 ? sc->MaskLenMin : sc->MaskLenMax))
        PLIV_SL_Err("Macro also for numerical tables only");
  }
  sc->MaskLenToggle = toggle(row, sc->UseMaskLen, PLIV_cb_UseMaskLen_toggled, "MaskCont->Masks->Tract_Length->v",
                             "Enable (ON)/Disable Tract Length masking");
  if (!has_cells(table(sc, "MaskTable"))) {
    // Row 0 is the header, so its title "+" and the first column title are the same corner cell. A
    // press there adds a mask, while the "x" title of a later row deletes that row's mask.
    static const char *rt[] = {"+", "x"};
    static const char *rhint[] = {"Add new mask", "Mask Properties"};
    static const char *rhelp[] = {"Add one more row for a mask ROI", kDeleteHelp};
    static const char *ct[] = {"+", " ", "Label", "Type", "Center", "Size", "RGB", "A", "T", "D"};
    static const char *chint[] = {"Add new mask",
                                  "Variable",
                                  "Label",
                                  "Type ('box' or 'sphere')",
                                  "Center X,Y,Z",
                                  "Size Sx,Sy,Sz",
                                  "Color R G B (A)",
                                  "A",
                                  "T",
                                  "D"};
    static const char *chelp[] = {
        "Add one more row for a mask ROI",
        "Variable symbol. Choose from 'a' to 'z'",
        "String label of ROI",
        "Type of mask. For the moment, this string can only be one of 'box' or 'sphere'.",
        "Center of the mask in mm (RAI). A button-3 press restores the initial centre. In mask manipulation mode "
        "the mask moves where you select in the viewer.",
        "Size along the three dimensions; one value sets all three. A button-3 press restores the initial size; "
        "the mouse wheel changes it.",
        "Colour as an RGB triplet 0 to 1, or 'b'/'blue', 'g'/'green', 'p'/'pink', 'r'/'red', 'w'/'white', "
        "'y'/'yellow'. The final colour also depends on D.",
        "Alpha of the colour: the weight of the mask's colour in the colour of the tracts through it, used only "
        "with 'Mask Eval' on and A > 0. The mouse wheel changes it.",
        "Transparency; 0 renders the mask opaque. The mouse wheel changes it.",
        "Dimming: the colour is scaled by D/9 (6 turns red 1 0 0 into 0.67 0 0). The mouse wheel changes it."};
    // One width per column, in the same order as ct, chint and chelp. A new column needs an entry
    // in all four, a new column count in the call below, and a higher last column in
    // PLIV_MaskTableCell_EV, which accepts columns up to 9.
    static const int widths[] = {1, 1, 6, 6, 11, 11, 11, 1, 1, 1};
    PLIV_TABLE_FIELD *TF = table(sc, "MaskTable");
    // Starts with the header and one mask row; PLIV_InitMasksTable below then brings the table in
    // line with the masks.
    PLIV_CreateTable(box, 2, 10, "MaskCont->Masks->Table", rt, ct, rhint, chint, rhelp, chelp, widths, True,
                     PLIV_VT_TEXT, PLIV_cb_SetMaskTableValue, TF, PLIV_MaskTableLabel_EV, TF, PLIV_MaskTableCell_EV, TF,
                     TF);
  }
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, box, nullptr);
  row = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, box, XmNorientation, XmHORIZONTAL, XmNpacking,
                                XmPACK_TIGHT, nullptr);
  button(row, "Load Masks", load_CB, nullptr, "MaskCont->Masks->Load_Masks",
         "Load the masks (much more with BHelp)",
         "Load a set of masks saved with 'Save Masks'. The set also keeps the 'Mask Eval' expression; loading "
         "replaces the current masks.");
  button(row, "Save Masks", save_CB, nullptr, "MaskCont->Masks->Save_Masks",
         "Save the masks (much more with BHelp)", "Save the current masks for loading with 'Load Masks'.");
  // Managed from the inside out, the form last, so each container already knows the size of its
  // children when its own parent lays it out.
  XtManageChild(column);
  XtManageChild(frame);
  XtManageChild(right);
  XtManageChild(left);
  XtManageChild(across);
  XtManageChild(outer);
  XtManageChild(form);
  // Must follow the creation of the tables, whose cells it fills. A failure returns before
  // PLIV_ControllerShow is reached.
  if (!PLIV_InitMasksTable(sc)) {
    PLIV_S_Err("Failed to initialize table");
    return;
  }
  // The expression is kept as text in the record and outlives the window, so it has to be put into
  // the newly made cell. Cell 1 is row 0, column 1 of the one-row table.
  if (PLIV_TABLE_FIELD *TF = table(sc, "MaskEvalTable"); TF->TextValues && TF->TextValues[1])
    show_cell(TF, 1, TF->TextValues[1]);
  if (KDX_x11_redraw_mode() != 0) {
    // StructureNotifyMask brings the form's resize events. XtListHead puts the handler ahead of
    // those already on the form, so the redraw runs before them.
    XtInsertEventHandler(form, StructureNotifyMask, False, resize_EV, form, XtListHead);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB")) std::printf("-- Added event handler for Mask ctrl tractography resize\n");
  }
  PLIV_ControllerShow(sc, ado);
}

void PLIV_DestroyMaskController(void) {
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  if (sc == nullptr || sc->TLS == nullptr) return;
  // The file dialog goes first, because its parent may be a button or the shell of this window.
  PLIV_FileSelection_Destroy();
  PLIV_X_Shared *X = PLIVg_CF != nullptr ? PLIVg_CF->X : nullptr;
  // Comparing the shells tells which kind of window this is, whatever the shared-window setting
  // says by now.
  if (X != nullptr && sc->TLS == X->SharedContShell) {
    // The shared window belongs to every controller: only the page goes.
    // A window left without pages is taken off the screen.
    Widget nb = static_cast<Widget>(X->SharedContNotebook);
    // Counted before the removal, so a count of 1 means that the page about to go is the last one.
    const bool last_page = PLIV_Notebook_PageCount(nb) <= 1;
    PLIV_RemoveContPage(nb, static_cast<Widget>(sc->NotebookPage));
    if (last_page && XtIsRealized(static_cast<Widget>(X->SharedContShell))) {
      XtUnrealizeWidget(static_cast<Widget>(X->SharedContShell));
      // The flag must follow the shell off the screen, since close_CB reads it to learn whether
      // the shared window is still up.
      X->SameSurfContOpen = 0;
    }
  } else {
    // Destroying the shell destroys every widget below it, which is why all the pointers to them
    // are cleared next.
    XtDestroyWidget(static_cast<Widget>(sc->TLS));
  }
  // The record keeps its settings, not the widgets that went.
  sc->TLS = sc->NotebookPage = sc->MainForm = sc->DispFrame = sc->SwitchObjLabel = sc->PlaceRef = nullptr;
  // Together with the null TLS this puts the record back to "no window", the state
  // PLIV_cb_createSurfaceCont_MDO requires before it builds one.
  sc->IsOpen = 0;
  // The arrow field record itself stays for the next window; just its four widget pointers are
  // dropped.
  if (PLIV_ARROW_TEXT_FIELD *AF = sc->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE])
    AF->rc = AF->textfield = AF->up = AF->down = nullptr;
  sc->MasksFrame = sc->MasksBox = sc->MaskEvalToggle = sc->MaskLenToggle = nullptr;
  for (const char *t : {"MaskTable", "MaskEvalTable", "MaskLenTable"}) {
    PLIV_TABLE_FIELD *TF = table(sc, t);
    if (TF == nullptr) continue;
    // The widgets are gone: the cells keep their texts, not their widgets.
    if (TF->Cells)
      for (int k = 0; k < TF->N_Rows * TF->N_Cols; ++k) TF->Cells[k] = nullptr;
    // A null Container sends later row changes through resize_rows to the record alone, so masks
    // can still be added or deleted without a window.
    TF->Container = TF->RowsContainer = nullptr;
  }
}

void PLIV_install_mask_controller_services(void) {
  // Designated initialisers must keep the order in which the struct declares its members, and a
  // member left out takes its default value.
  const PLIV_MaskWindowHooks hooks = {.bell = bell,
                                      .resize_table = resize_rows,
                                      .show_cell = show_cell,
                                      .show_number = PLIV_TableF_SetString,
                                      .show_eval_toggle = show_eval_toggle,
                                      .show_len_toggle = show_len_toggle,
                                      .add_timeout = add_timeout,
                                      .remove_timeout = remove_timeout};
  PLIV_install_mask_window_hooks(hooks);
  // Starts from the handlers now in force and replaces three entries. Installing a fresh set
  // instead would drop the commands registered by other code before this call.
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_OpenMaskFileSelection] = open_mask_file_dialog;
  commands.by_code[SE_SaveMaskFileSelection] = save_mask_file_dialog;
  commands.by_code[SE_OpenMaskFile] = open_mask_file;
  PLIV_install_engine_handlers(commands);
  const PLIV_ControllerBuilders builders = {.create_mask_controller = PLIV_cb_createSurfaceCont_MDO};
  PLIV_install_controller_builders(builders);
}
