#include "viewer_gl/masks/mask_table_events.h"

#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cstdint>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/mask_object_parameters.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/masks/mask_delete_press.h"
#include "viewer/masks/mask_digits.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_switches.h"
#include "viewer/masks/mask_table_values.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/object_lookups.h"

namespace {

PLIV_TABLE_FIELD *table(const char *name) { return PLIV_MaskCont() ? PLIV_MaskContTable(name) : nullptr; }

// The cell widget w of TF (first in index order), or -1.
int cell_of(PLIV_TABLE_FIELD *TF, Widget w) {
  if (TF == nullptr || TF->Cells == nullptr) return -1;
  for (int k = 0; k < TF->N_Rows * TF->N_Cols; ++k)
    if (TF->Cells[k] == w) return k;
  return -1;
}

// The common first steps: button 2 releases the grab; false to stop.
bool pressed(Widget w, XEvent *ev, unsigned *button) {
  if (ev == nullptr || ev->type != ButtonPress) return false;
  *button = ev->xbutton.button;
  if (*button == Button2) {
    XUngrabPointer(ev->xbutton.display, CurrentTime);
    return false;
  }
  return w != nullptr;
}

// The mask controller is there; false after a message when it is gone.
bool controller_there(const char *FuncName) {
  if (PLIV_MaskCont() != nullptr) return true;
  PLIV_SL_Err("No  SurfCont !");
  return false;
}

// Buttons 1 and 3 are presses (step 0), 4 and 6 step down, 5 and 7 up;
// false for any other button.
bool wheel_step(unsigned button, int *step) {
  switch (button) {
    case 1:
    case 3: *step = 0; return true;
    case 4:
    case 6: *step = -1; return true;
    case 5:
    case 7: *step = 1; return true;
    default: return false;
  }
}

// A press on a data cell: the button, its wheel step, the table and the
// cell with its row and column.
struct CellPress {
  unsigned button = 0;
  int step = 0;
  PLIV_TABLE_FIELD *TF = nullptr;
  int cell = -1, row = 0, col = 0;
};

// The steps every data-cell handler starts with: the press (see pressed)
// and its wheel step, then the table named name, the pressed cell and its
// row and column.  False to stop, after a message for a widget that is no
// cell of the table or a column past last_col.
bool cell_press(const char *FuncName, Widget w, XEvent *ev, const char *name, int last_col, CellPress *p) {
  if (!pressed(w, ev, &p->button) || !wheel_step(p->button, &p->step)) return false;
  p->TF = table(name);
  if (p->TF == nullptr) return false;
  p->cell = cell_of(p->TF, w);
  if (p->cell < 0) {
    PLIV_SL_Err("Widget not found ????");
    return false;
  }
  p->row = p->cell % p->TF->N_Rows;
  p->col = p->cell / p->TF->N_Rows;
  if (p->col > last_col) {
    PLIV_SL_Err("Did not know you had so many");
    return false;
  }
  return true;
}

// Redraws every visible viewer; a failure is reported under the handler's name.
void redisplay(const char *FuncName) {
  if (!PLIV_MaskRedisplayAll()) PLIV_SLP_Err("Failed to redisplay.");
}

// The text typed into the edited cell of TF, and its row and column.
bool edited(PLIV_TABLE_FIELD *TF, int *row, int *col, std::string *text) {
  if (TF == nullptr || TF->CurrentCell < 0 || TF->N_Rows < 1) return false;
  const int cell = TF->CurrentCell;
  *row = cell % TF->N_Rows;
  *col = cell / TF->N_Rows;
  if (text != nullptr && TF->Cells && TF->Cells[cell]) {
    char *typed = XmTextFieldGetString(TF->Cells[cell]);
    *text = typed ? typed : "";
    XtFree(typed);
  }
  TF->CurrentCell = -1;
  return true;
}

void add_mask() {
  static const char FuncName[] = {"PLIV_MaskTableLabel_EV"};
  if (PLIV_NewSymMaskDO(nullptr) < 0) {
    PLIV_S_Err("Failed create new mask");
    return;
  }
  if (!PLIV_InitMasksTable(PLIV_MaskCont())) {
    PLIV_S_Err("Failed to add row");
    return;
  }
  PLIV_MaskChanged();
  redisplay(FuncName);
}

// A parameter change of one mask: only what is given.
void new_params(PLIV_MaskDO *m, const float *cen, const float *hdim, float alpha, float dim) {
  PLIV_MDO_New_Params(m, cen, hdim, nullptr, nullptr, nullptr, alpha, dim, 18);
}

}  // namespace

void PLIV_cb_SetMaskTableValue(void *) {
  PLIV_TABLE_FIELD *TF = table("MaskTable");
  int row = 0, col = 0;
  std::string text;
  if (!edited(TF, &row, &col, &text)) return;
  // Written back: the cell (and the text the table compares the next entry
  // with) shows the value in force, not a refused or clamped entry.
  PLIV_SetMaskTableValueNew(row, col, text.c_str(), 1, 1, TF->ValueUnits);
}

void PLIV_cb_SetMaskEvalTableValue(void *) {
  PLIV_TABLE_FIELD *TF = table("MaskEvalTable");
  int row = 0, col = 0;
  std::string text;
  if (!edited(TF, &row, &col, &text)) return;
  PLIV_SetMaskEvalTableValueNew(row, col, text.c_str(), 0, 1, TF->ValueUnits);
}

void PLIV_cb_SetMaskLenTableValue(void *) {
  PLIV_TABLE_FIELD *TF = table("MaskLenTable");
  if (TF == nullptr || TF->CurrentCell < 0 || TF->NumValues == nullptr) return;
  const float v = TF->NumValues[TF->CurrentCell];
  int row = 0, col = 0;
  edited(TF, &row, &col, nullptr);
  // Written back: a limit clamped to the other one or lifted to the largest length would else show one not in force.
  PLIV_SetMaskLenTableValueNew(row, col, 1, 1, TF->ValueUnits, v);
}

void PLIV_MaskTableLabel_EV(Widget w, XtPointer data, XEvent *ev, Boolean *) {
  static const char FuncName[] = {"PLIV_MaskTableLabel_EV"};
  unsigned button = 0;
  if (!pressed(w, ev, &button) || data == nullptr) return;
  if (button != Button1 && button != Button3) return;
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(data);
  for (int j = 0; j < TF->N_Cols; ++j) {
    if (TF->Cells[j * TF->N_Rows] != w) continue;
    if (!controller_there(FuncName)) return;
    if (j == 0 && button == Button1) add_mask();
    return;
  }
  for (int i = 0; i < TF->N_Rows; ++i) {
    if (TF->Cells[i] != w) continue;
    if (!controller_there(FuncName)) return;
    if (button != Button1) return;
    if (i == 0)
      add_mask();
    else
      PLIV_cb_Mask_Delete(w, TF->RowObjectIds ? TF->RowObjectIds[i] : nullptr);
    return;
  }
}

void PLIV_MaskTableCell_EV(Widget w, XtPointer, XEvent *ev, Boolean *) {
  static const char FuncName[] = {"PLIV_MaskTableCell_EV"};
  CellPress p;
  if (!cell_press(FuncName, w, ev, "MaskTable", 9, &p)) return;
  PLIV_TABLE_FIELD *TF = p.TF;
  const unsigned button = p.button;
  const int s = p.step, row = p.row, col = p.col;
  void *ado = TF->RowObjectIds && TF->RowObjectIds[row]
                  ? PLIV_whichADOg(TF->RowObjectIds[row], PLIVg_DOv, PLIVg_N_DOv)
                  : nullptr;
  if (ado == nullptr) {
    PLIV_S_Err("Failed to find mask object from row %d!", row);
    return;
  }
  if (PLIV_ADO_type(ado) != MASK_type) {
    PLIV_S_Err("Need masks only here");
    return;
  }
  auto *m = static_cast<PLIV_MaskDO *>(ado);
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  auto refill = [&] { PLIV_InitMasksTable_row(sc, m, row); };
  switch (col) {
    case 4:
    case 5:
      if (s == 0) {
        if (button == Button3) new_params(m, col == 4 ? m->init_cen : nullptr, col == 5 ? m->init_hdim : nullptr, -1, -1);
      } else if (col == 5) {
        float sizes[3];
        for (int k = 0; k < 3; ++k)
          sizes[k] = static_cast<float>(static_cast<double>(m->hdim[k]) + s * 0.2 * static_cast<double>(m->init_hdim[k]));
        new_params(m, nullptr, sizes, -1, -1);
      } else {
        return;
      }
      refill();
      PLIV_MaskChanged();
      redisplay(FuncName);
      return;
    case 7:
    case 9: {
      if (s == 0) return;
      const float old = col == 7 ? (m->init_col ? m->init_col[3] : 0.0f) : m->dim;
      const float v = PLIV_DigitToUnit(PLIV_UnitToDigit(old) + s);
      if (v == old) {
        refill();
        return;
      }
      if (col == 7)
        new_params(m, nullptr, nullptr, v, -1);
      else
        new_params(m, nullptr, nullptr, -1, v);
      refill();
      if (sc && sc->UseMaskEval) PLIV_MaskChanged();
      redisplay(FuncName);
      return;
    }
    case 8: {
      if (s == 0) return;
      const int d = PLIV_TransModeToDigit(m->SO ? m->SO->TransMode : m->trans) + s;
      if (d < 0 || d > 9) {
        refill();
        return;
      }
      PLIV_Set_MaskDO_Trans(m, PLIV_DigitToTransMode(d));
      refill();
      redisplay(FuncName);
      return;
    }
    default: return;  // typed only
  }
}

void PLIV_MaskEvalTableLabel_EV(Widget w, XtPointer data, XEvent *ev, Boolean *) {
  static const char FuncName[] = {"PLIV_MaskEvalTableLabel_EV"};
  unsigned button = 0;
  if (!pressed(w, ev, &button) || data == nullptr) return;
  if (button == Button1 || button == Button3) controller_there(FuncName);
}

void PLIV_MaskLenTableLabel_EV(Widget w, XtPointer data, XEvent *ev, Boolean *go_on) {
  PLIV_MaskEvalTableLabel_EV(w, data, ev, go_on);
}

void PLIV_MaskEvalTableCell_EV(Widget w, XtPointer, XEvent *ev, Boolean *) {
  static const char FuncName[] = {"PLIV_MaskEvalTableCell_EV"};
  CellPress p;
  cell_press(FuncName, w, ev, "MaskEvalTable", 5, &p);
}

void PLIV_MaskLenTableCell_EV(Widget w, XtPointer, XEvent *ev, Boolean *) {
  static const char FuncName[] = {"PLIV_MaskLenTableCell_EV"};
  CellPress p;
  if (!cell_press(FuncName, w, ev, "MaskLenTable", 5, &p)) return;
  PLIV_TABLE_FIELD *TF = p.TF;
  if ((p.col != 1 && p.col != 2) || p.step == 0 || TF->NumValues == nullptr) return;
  const float v = TF->NumValues[p.cell];
  const float inc = v > 1000 ? 100.0f : v > 100 ? 10.0f : v > 50 ? 5.0f : v > 10 ? 2.0f : 1.0f;
  PLIV_SetMaskLenTableValueNew(p.row, p.col, 1, 1, TF->ValueUnits, v + inc * static_cast<float>(p.step));
}

void PLIV_cb_UseMaskEval_toggled(Widget w, XtPointer, XtPointer) {
  PLIV_Set_UseMaskEval(XmToggleButtonGetState(w) ? 1 : 0, 1, 0);
}

void PLIV_cb_UseMaskLen_toggled(Widget w, XtPointer, XtPointer) {
  PLIV_Set_UseMaskLen(XmToggleButtonGetState(w) ? 1 : 0, 1, 0);
}

void PLIV_cb_Mask_Delete(Widget w, XtPointer data) {
  if (w == nullptr) {
    PLIV_MaskDeleteTimeout(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    return;
  }
  PLIV_MaskDeletePress(static_cast<const char *>(data));
}

void PLIV_delete_mask_timeout_CB(XtPointer data, XtIntervalId *) { PLIV_cb_Mask_Delete(nullptr, data); }
