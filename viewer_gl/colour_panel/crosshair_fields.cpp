// The cross-hair information block.
#include "viewer_gl/colour_panel/crosshair_fields.h"

#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_text.h"
#include "surface/log/report.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/objects/datum_coordinates.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/table_widget.h"

namespace {

void select_and_refresh(void *ado, int datum) {
  PLIV_ADO_Set_SelectedDatum(ado, datum, nullptr, nullptr);
  PLIV_UpdateXhairFields(ado);
}

void set_text(PLIV_TABLE_FIELD *TF, int k, const std::string &text) {
  if (TF->TextValues) {
    std::free(TF->TextValues[k]);
    TF->TextValues[k] = strdup(text.c_str());
  }
  if (TF->Cells[k]) XmTextFieldSetString(TF->Cells[k], const_cast<char *>(text.c_str()));
}

bool built(const PLIV_TABLE_FIELD *TF) { return TF && TF->Cells; }

}  // namespace

void (*PLIV_xhair_jump_index)(void *ado, int datum) = select_and_refresh;

bool PLIV_CreateXhairWidgets(Widget parent, void *ado) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr || parent == nullptr) return false;
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(c, "NodeTable"), *DT = PLIV_ContTable(c, "DataTable"),
                   *LT = PLIV_ContTable(c, "LabelTable");
  if (NT && NT->Cells == nullptr) {
    const char *rows[] = {"Node"};
    const int widths[] = {6, 6, 19};
    PLIV_CreateTable(parent, 1, 3, "SurfCont->Xhair_Info->Node", rows, nullptr, nullptr, nullptr, nullptr, nullptr,
                     widths, True, PLIV_VT_INT, PLIV_NodeInput, ado, nullptr, nullptr, nullptr, nullptr, NT);
    PLIV_SetCellEditMode(NT, 0, 2, 0);
  }
  if (DT && DT->Cells == nullptr) {
    const char *rows[] = {" ", "Val"};
    const char *cols[] = {" ", "I", "T", "B"};
    const int widths[] = {6, 6, 6, 6};
    PLIV_CreateTable(parent, 2, 4, "SurfCont->Xhair_Info->Val", rows, cols, nullptr, nullptr, nullptr, nullptr, widths,
                     False, PLIV_VT_FLOAT, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, DT);
  }
  if (LT && LT->Cells == nullptr) {
    const char *rows[] = {"Lbl"};
    const int widths[] = {6, 27};
    PLIV_CreateTable(parent, 1, 2, "SurfCont->Xhair_Info->Lbl", rows, nullptr, nullptr, nullptr, nullptr, nullptr,
                     widths, False, PLIV_VT_TEXT, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LT);
  }
  return true;
}

int PLIV_UpdateNodeNodeField(void *ado) {
  static const char FuncName[] = "PLIV_UpdateNodeNodeField";
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return 0;
  }
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(PLIV_ADO_Cont(ado), "NodeTable");
  const int d = PLIV_ADO_SelectedDatum(ado, nullptr, nullptr);
  if (!built(NT) || NT->NumValues == nullptr || d < 0 || d > PLIV_ADO_Max_Datum_Index_Lev(ado, 0)) return 0;
  NT->NumValues[1] = static_cast<float>(d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", d);
  XmTextFieldSetString(NT->Cells[1], buf);
  if (*static_cast<int *>(ado) == 1 && NT->N_Cols > 2) {
    const float *xyz = PLIV_ADO_DatumXYZ(ado, d, nullptr);
    if (xyz) {
      std::string t = format_float_compact_width(7, xyz[0]);
      t += std::string(", ") + format_float_compact_width(7, xyz[1]);
      t += std::string(", ") + format_float_compact_width(7, xyz[2]);
      XmTextFieldSetString(NT->Cells[2], const_cast<char *>(t.substr(0, 100).c_str()));
    }
  }
  return 1;
}

int PLIV_UpdateNodeValField(void *ado) {
  static const char FuncName[] = "PLIV_UpdateNodeValField";
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  PLIV_TABLE_FIELD *DT = PLIV_ContTable(PLIV_ADO_Cont(ado), "DataTable");
  if (plane == nullptr || plane->OptScl == nullptr || !built(DT)) return 0;
  const int d = PLIV_ADO_ColPlane_SelectedDatum(ado, plane);
  const PLIV_HUEMARK_OPT *O = plane->OptScl;
  const PLIV_SelectionValues S = PLIV_FormNodeValFieldStrings(ado, plane->dset_link, d, O->find, O->tind, O->bind, 0);
  for (int j = 1; j <= 3; ++j) {
    const int k = j * DT->N_Rows + 1;
    set_text(DT, k, S.ok ? S.text[static_cast<size_t>(j - 1)] : "Err");
    if (DT->ValueType == PLIV_VT_FLOAT)
      DT->NumValues[k] = static_cast<float>(S.value[static_cast<size_t>(j - 1)]);
    else if (DT->ValueType == PLIV_VT_INT)
      DT->NumValues[k] = static_cast<float>(static_cast<int>(S.value[static_cast<size_t>(j - 1)]));
    else
      PLIV_SL_Err("Macro for numerical tables only");
  }
  return 1;
}

int PLIV_UpdateNodeLblField(void *ado) {
  PLIV_TABLE_FIELD *LT = PLIV_ContTable(PLIV_ADO_Cont(ado), "LabelTable");
  if (!built(LT)) return 0;
  const int d = PLIV_ADO_SelectedDatum(ado, nullptr, nullptr);
  const std::string L = PLIV_GetLabelsAtSelection(ado, d, PLIV_ADO_SelectedSecondary(ado));
  set_text(LT, 1, L);
  return 1;
}

void PLIV_UpdateXhairFields(void *ado) {
  PLIV_UpdateNodeNodeField(ado);
  PLIV_UpdateNodeValField(ado);
  PLIV_UpdateNodeLblField(ado);
}

void PLIV_NodeInput(void *ado) {
  static const char FuncName[] = "PLIV_NodeInput";
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(PLIV_ADO_Cont(ado), "NodeTable");
  if (!built(NT) || NT->CurrentCell < 0) return;
  const int cell = NT->CurrentCell;
  const float v = NT->NumValues[cell];
  if (!(v >= 0) || v > PLIV_ADO_Max_Datum_Index_Lev(ado, 0)) {
    PLIV_SLP_Err("Node/Voxel/etc index must be positive and \nless than the number of nodes \nforming the surface.\n");
    NT->CurrentCell = -1;
    PLIV_UpdateNodeNodeField(ado);
    return;
  }
  if (cell != 1) return;  // only the index column selects
  PLIV_xhair_jump_index(ado, static_cast<int>(v));
}
