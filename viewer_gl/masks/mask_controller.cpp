#include "viewer_gl/masks/mask_controller.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/upcalls.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/engine/engine.h"
#include "viewer/masks/mask_delete_press.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_table_values.h"
#include "viewer/masks/multi_mask_file.h"
#include "viewer_gl/controllers/table_widget.h"
#include "viewer_gl/masks/file_dialogs.h"

namespace {

// The controller's table of that name (made by the controller's allocator).
PLIV_TABLE_FIELD *table(PLIV_X_SurfCont *sc, const char *name) {
  return sc != nullptr && sc == PLIV_MaskCont() ? PLIV_MaskContTable(name) : nullptr;
}

Widget g_eval_toggle = nullptr, g_len_toggle = nullptr;

void show_cell(PLIV_TABLE_FIELD *TF, int cell, const char *text) {
  if (TF->Cells == nullptr || TF->Cells[cell] == nullptr) return;
  XtVaSetValues(static_cast<Widget>(TF->Cells[cell]), XmNvalue, text, nullptr);
}

bool resize_rows(PLIV_TABLE_FIELD *TF, int n) {
  if (TF->Cells == nullptr || TF->Container == nullptr) return PLIV_ResizeTableRecord(TF, n);
  return PLIV_ModifyTable(TF, n);
}

void timeout_fired(XtPointer data, XtIntervalId *) {
  PLIV_MaskDeleteTimeout(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

unsigned long add_timeout(unsigned long ms, int row) {
  PLIV_TABLE_FIELD *TF = table(PLIV_MaskCont(), "MaskTable");
  if (TF == nullptr || TF->Cells == nullptr || TF->Cells[0] == nullptr) return 0;
  XtAppContext app = XtWidgetToApplicationContext(static_cast<Widget>(TF->Cells[0]));
  return XtAppAddTimeOut(app, ms, timeout_fired, reinterpret_cast<XtPointer>(static_cast<intptr_t>(row)));
}

void remove_timeout(unsigned long id) { XtRemoveTimeOut(static_cast<XtIntervalId>(id)); }

// A press on a title of the masks table: the corner adds a mask, a mask
// row's "x" deletes it in two presses.
void masks_title_press(PLIV_TableWidget w, void *data, XEvent *ev, char *) {
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(data);
  if (TF == nullptr || ev == nullptr || ev->type != ButtonPress || ev->xbutton.button != Button1) return;
  for (int r = 0; r < TF->N_Rows; ++r) {
    if (TF->Cells[r] != w) continue;
    if (r == 0) {
      if (PLIV_NewSymMaskDO(nullptr) >= 0) {
        PLIV_MaskChanged();
        PLIV_InitMasksTable(PLIV_MaskCont());
        PLIV_MaskRedisplayAll();
      }
    } else if (TF->RowObjectIds && TF->RowObjectIds[r]) {
      PLIV_MaskDeletePress(TF->RowObjectIds[r]);
    }
    return;
  }
}

// A text committed in a cell of one of the three tables: handed to its
// setter with the cell's row and column.
void committed(PLIV_TABLE_FIELD *TF, int *row, int *col, std::string *text) {
  *row = TF->CurrentCell % TF->N_Rows;
  *col = TF->CurrentCell / TF->N_Rows;
  char *typed = XmTextFieldGetString(static_cast<Widget>(TF->Cells[TF->CurrentCell]));
  *text = typed ? typed : "";
  XtFree(typed);
  TF->CurrentCell = -1;
}

void eval_value(void *data) {
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(data);
  if (TF == nullptr || TF->CurrentCell < 0) return;
  int row = 0, col = 0;
  std::string text;
  const int units = TF->ValueUnits;
  Widget w = static_cast<Widget>(TF->Cells[TF->CurrentCell]);
  committed(TF, &row, &col, &text);
  if (!PLIV_SetMaskEvalTableValueNew(row, col, text.c_str(), 1, 1, units)) XBell(XtDisplay(w), 0);
}

void masks_value(void *data) {
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(data);
  if (TF == nullptr || TF->CurrentCell < 0) return;
  int row = 0, col = 0;
  std::string text;
  const int units = TF->ValueUnits;
  committed(TF, &row, &col, &text);
  PLIV_SetMaskTableValueNew(row, col, text.c_str(), 0, 1, units);
}

void length_value(void *data) {
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(data);
  if (TF == nullptr || TF->CurrentCell < 0) return;
  const int cell = TF->CurrentCell;
  TF->CurrentCell = -1;
  PLIV_SetMaskLenTableValueNew(cell % TF->N_Rows, cell / TF->N_Rows, 1, 1, TF->ValueUnits, TF->NumValues[cell]);
}

void bell() {
  if (PLIV_X_SurfCont *sc = PLIV_MaskCont(); sc && sc->TLS) XBell(XtDisplay(static_cast<Widget>(sc->TLS)), 50);
}

void toggle_eval(Widget w, XtPointer, XtPointer) {
  if (PLIV_X_SurfCont *sc = PLIV_MaskCont()) sc->UseMaskEval = XmToggleButtonGetState(w) ? 1 : 0;
  PLIV_MaskChanged();
  PLIV_MaskRedisplayAll();
}
void toggle_len(Widget w, XtPointer, XtPointer) {
  if (PLIV_X_SurfCont *sc = PLIV_MaskCont()) sc->UseMaskLen = XmToggleButtonGetState(w) ? 1 : 0;
  PLIV_MaskChanged();
  PLIV_MaskRedisplayAll();
}

void close_window(Widget, XtPointer, XtPointer) {
  if (PLIV_X_SurfCont *sc = PLIV_MaskCont(); sc && sc->TLS) {
    XtUnrealizeWidget(static_cast<Widget>(sc->TLS));
    sc->IsOpen = 0;
  }
}

Widget toggle(Widget parent, unsigned char on, XtCallbackProc cb) {
  Widget t = XtVaCreateManagedWidget("v", xmToggleButtonWidgetClass, parent, XmNset, on ? True : False, nullptr);
  XtAddCallback(t, XmNvalueChangedCallback, cb, nullptr);
  return t;
}

void file_chosen_load(const char *fname, void *) { PLIV_LoadMultiMasks(fname); }
void file_chosen_save(const char *fname, void *) { PLIV_SaveMultiMasks(fname); }

// The parent of a dialog asked for by the engine: the command's viewer,
// else the first viewer, else the mask controller.
Widget dialog_parent(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr && PLIVg_N_SVv > 0) sv = &PLIVg_SVv[0];
  if (sv && sv->X && sv->X->TOPLEVEL) return static_cast<Widget>(sv->X->TOPLEVEL);
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  return sc ? static_cast<Widget>(sc->TLS) : nullptr;
}

PLIV_EngineStep open_mask_file_dialog(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  PLIV_OpenFileSelection(dialog_parent(sv), PLIV_FILE_OPEN, "Select Masks File", "*.*.mo", file_chosen_load, nullptr);
  return PLIV_ENGINE_NEXT;
}
PLIV_EngineStep save_mask_file_dialog(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  PLIV_OpenFileSelection(dialog_parent(sv), PLIV_FILE_SAVE, "Enter Masks Filename", "*.*.mo", file_chosen_save,
                         nullptr);
  return PLIV_ENGINE_NEXT;
}
PLIV_EngineStep open_mask_file(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  PLIV_LoadMultiMasks(ED->cp);
  return PLIV_ENGINE_NEXT;
}

}  // namespace

void PLIV_cb_Masks_Load(Widget w, XtPointer, XtPointer) {
  PLIV_OpenFileSelection(w, PLIV_FILE_OPEN, "Select Masks File", "*.*.mo", file_chosen_load, nullptr);
}

void PLIV_cb_Masks_Save(Widget w, XtPointer, XtPointer) {
  PLIV_OpenFileSelection(w, PLIV_FILE_SAVE, "Enter Masks Filename", "*.*.mo", file_chosen_save, nullptr);
}

void PLIV_cb_createSurfaceCont_MDO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_MDO"};
  if (ado == nullptr || PLIV_ADO_type(ado) != MASK_type) {
    PLIV_S_Err("Calling me with (%s) other than MASK_type type,\nI don't like that, call me with MDO",
               ado ? PLIV_ObjectTypeCode2ObjectTypeName(PLIV_ADO_type(ado)) : "NULL");
    return;
  }
  if (PLIVg_CF == nullptr || PLIVg_CF->X == nullptr || w == nullptr) {
    PLIV_S_Err("Failed to get Controller for ado %s\n", PLIV_ADO_sLabel(ado));
    return;
  }
  if (PLIVg_CF->X->AllMaskCont == nullptr) PLIV_FreeSurfContStruct(PLIV_GlobalMaskContStruct(PLIV_ADO_idcode(ado)));
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  if (sc == nullptr) return;
  if (!PLIV_SurfCont_SetcurDOp(sc, ado)) {
    PLIV_S_Err("Failed to Set curDOp for %s\n", PLIV_ADO_sLabel(ado));
    return;
  }
  if (sc->TLS != nullptr) {
    std::fprintf(stderr, "Error %s: SurfCont->TopLevelShell!=NULL.\nShould not be here.\n", FuncName);
    return;
  }
  if (!table(sc, "MaskTable") || !table(sc, "MaskEvalTable") || !table(sc, "MaskLenTable")) {
    PLIV_S_Err("The mask controller has no tables");
    return;
  }
  std::string label = PLIV_ADO_sLabel(ado);
  if (label.size() > 40) label = label.substr(0, 37) + "...";
  const std::string title = "[" + label + "] Mask Controller";
  const char *big = std::getenv("PLIV_SurfContFontSize");
  Widget shell =
      XtVaAppCreateShell(big && std::strcmp(big, "BIG") == 0 ? "font9" : "font8", "Ornu", topLevelShellWidgetClass,
                         XtDisplay(w), XmNtitle, title.c_str(), XmNdeleteResponse, XmUNMAP, nullptr);
  sc->TLS = shell;
  Widget form = XtVaCreateManagedWidget("MaskCont", xmRowColumnWidgetClass, shell, XmNorientation, XmVERTICAL, nullptr);
  sc->MainForm = form;
  Widget close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, form, nullptr);
  XtAddCallback(close, XmNactivateCallback, close_window, nullptr);
  Widget frame = XtVaCreateManagedWidget("Masks", xmFrameWidgetClass, form, nullptr);
  XtVaCreateManagedWidget("Masks", xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD, nullptr);
  Widget box = XtVaCreateManagedWidget("MasksBox", xmRowColumnWidgetClass, frame, XmNorientation, XmVERTICAL, nullptr);

  Widget row = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, box, XmNorientation, XmHORIZONTAL, nullptr);
  g_eval_toggle = toggle(row, sc->UseMaskEval, toggle_eval);
  {
    static const char *rt[] = {"Mask Eval"};
    static const int widths[] = {3, 24};
    PLIV_TABLE_FIELD *TF = table(sc, "MaskEvalTable");
    PLIV_CreateTable(row, 1, 2, "MaskCont->Masks->Mask_Eval", rt, nullptr, nullptr, nullptr, nullptr, nullptr, widths,
                     True, PLIV_VT_TEXT, eval_value, TF, nullptr, nullptr, nullptr, nullptr, TF);
  }
  row = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, box, XmNorientation, XmHORIZONTAL, nullptr);
  g_len_toggle = toggle(row, sc->UseMaskLen, toggle_len);
  {
    static const char *rt[] = {" Tract Length"};
    static const int widths[] = {3, 4, 4};
    PLIV_TABLE_FIELD *TF = table(sc, "MaskLenTable");
    PLIV_CreateTable(row, 1, 3, "MaskCont->Masks->Tract_Length", rt, nullptr, nullptr, nullptr, nullptr, nullptr,
                     widths, True, PLIV_VT_FLOAT, length_value, TF, nullptr, nullptr, nullptr, nullptr, TF);
    if (TF->NumValues && TF->N_Rows == 1) {
      TF->NumValues[1] = sc->MaskLenMin;
      TF->NumValues[2] = sc->MaskLenMax;
      for (int k = 1; k <= 2; ++k) {
        TF->CurrentCell = k;
        PLIV_TableF_SetString(TF);
      }
      TF->CurrentCell = -1;
    }
  }
  {
    static const char *rt[] = {"+", "x"};
    static const char *ct[] = {" ", "Var", "Label", "Type", "Center", "Size", "RGB", "A", "T", "D"};
    static const int widths[] = {1, 3, 6, 6, 11, 11, 9, 1, 1, 1};
    PLIV_TABLE_FIELD *TF = table(sc, "MaskTable");
    PLIV_CreateTable(box, 2, 10, "MaskCont->Masks->Table", rt, ct, nullptr, nullptr, nullptr, nullptr, widths, True,
                     PLIV_VT_TEXT, masks_value, TF, masks_title_press, TF, nullptr, nullptr, TF);
  }
  row = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, box, XmNorientation, XmHORIZONTAL, nullptr);
  Widget load = XtVaCreateManagedWidget("Load Masks", xmPushButtonWidgetClass, row, nullptr);
  XtAddCallback(load, XmNactivateCallback, PLIV_cb_Masks_Load, ado);
  Widget save = XtVaCreateManagedWidget("Save Masks", xmPushButtonWidgetClass, row, nullptr);
  XtAddCallback(save, XmNactivateCallback, PLIV_cb_Masks_Save, ado);
  PLIV_InitMasksTable(sc);
  if (PLIV_TABLE_FIELD *TF = table(sc, "MaskEvalTable"); TF->TextValues && TF->TextValues[1])
    show_cell(TF, 1, TF->TextValues[1]);
  XtRealizeWidget(shell);
  sc->IsOpen = 1;
}

void PLIV_DestroyMaskController(void) {
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  if (sc == nullptr || sc->TLS == nullptr) return;
  PLIV_FileSelection_Destroy();
  XtDestroyWidget(static_cast<Widget>(sc->TLS));
  sc->TLS = nullptr;
  sc->MainForm = nullptr;
  sc->IsOpen = 0;
  g_eval_toggle = g_len_toggle = nullptr;
  for (const char *t : {"MaskTable", "MaskEvalTable", "MaskLenTable"}) {
    PLIV_TABLE_FIELD *TF = table(sc, t);
    if (TF == nullptr) continue;
    // The widgets are gone: the cells keep their texts, not their widgets.
    if (TF->Cells)
      for (int k = 0; k < TF->N_Rows * TF->N_Cols; ++k) TF->Cells[k] = nullptr;
    TF->Container = TF->RowsContainer = nullptr;
  }
}

void PLIV_install_mask_controller_services(void) {
  PLIV_set_mask_cell_show(show_cell);
  PLIV_set_mask_table_resize(resize_rows);
  PLIV_set_mask_timeouts(add_timeout, remove_timeout);
  PLIV_set_mask_bell(bell);
  PLIV_SetEngineHandler(SE_OpenMaskFileSelection, open_mask_file_dialog);
  PLIV_SetEngineHandler(SE_SaveMaskFileSelection, save_mask_file_dialog);
  PLIV_SetEngineHandler(SE_OpenMaskFile, open_mask_file);
}
