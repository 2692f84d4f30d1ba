// The input routines of the cross-hair fields: what a committed cell asks
// the viewers that show the controller's current object to do.
// The viewer records come before the X headers (their macros clash).
#include "viewer/common_fields.h"
#include "viewer/objects/graph_links.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result.h"
#include "viewer/surface_viewer.h"
// X after the viewer records.
#include "viewer_gl/colour_panel/crosshair_fields.h"

#include <Xm/TextF.h>

#include <cmath>
#include <string>

#include "runtime/number_strings.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_panel/crosshair_jumps.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controls/table_widget.h"

namespace {

int kind_of(const void *ado) { return ado != nullptr ? *static_cast<const int *>(ado) : 0; }

// The object ado's controller shows; null after "Failed to get curDOp".
void *current_object(void *ado, const char *FuncName) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  void *cur = c != nullptr ? PLIV_SurfCont_GetcurDOp(c) : nullptr;
  if (cur == nullptr) PLIV_S_Err("Failed to get curDOp");
  return cur;
}

// The field in the controller's slot when one of its cells is committed.
PLIV_TABLE_FIELD *committed_table(void *ado, const char *slot) {
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), slot);
  if (TF == nullptr || TF->Cells == nullptr || TF->CurrentCell < 0) return nullptr;
  if (TF->CurrentCell >= TF->N_Rows * TF->N_Cols) return nullptr;
  return TF;
}

std::string cell_text(const PLIV_TABLE_FIELD *TF, int k) {
  if (k < 0 || k >= TF->N_Rows * TF->N_Cols || TF->Cells[k] == nullptr) return "";
  char *t = XmTextFieldGetString(static_cast<Widget>(TF->Cells[k]));
  std::string s = t != nullptr ? t : "";
  XtFree(t);
  return s;
}

// The committed number truncated to an integer (NaN stays NaN and fails
// every bound).
double committed_value(const PLIV_TABLE_FIELD *TF) {
  return TF->NumValues != nullptr ? std::trunc(static_cast<double>(TF->NumValues[TF->CurrentCell])) : NAN;
}

// Shows v in the committed cell again; the cell is no longer being edited.
void restore(PLIV_TABLE_FIELD *TF, double v) {
  PLIV_TableF_SetNumber(TF, TF->CurrentCell, static_cast<float>(v));
  TF->CurrentCell = -1;
}

// On the first viewer's display; on the cell's when that viewer has no
// window.
void bell(Widget cell) {
  Display *dpy = nullptr;
  if (PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 && PLIVg_SVv[0].X != nullptr && PLIVg_SVv[0].X->TOPLEVEL != nullptr)
    dpy = XtDisplay(static_cast<Widget>(PLIVg_SVv[0].X->TOPLEVEL));
  else if (cell != nullptr)
    dpy = XtDisplay(cell);
  if (dpy != nullptr) XBell(dpy, 50);
}

}  // namespace

void PLIV_XhairInput(void *ado) {
  static const char FuncName[] = "PLIV_XhairInput";
  void *cur = current_object(ado, FuncName);
  if (cur == nullptr) return;
  PLIV_TABLE_FIELD *TF = committed_table(ado, "XhairTable");
  if (TF == nullptr) return;
  const int k = TF->CurrentCell;
  std::string text = cell_text(TF, k);
  float xyz[3] = {0, 0, 0};
  // A coordinate beyond the float range reads as an infinity: refused like
  // a wrong count, so the cell never shows a position nothing moved to.
  if (PLIV_StringToNum(text.data(), xyz, 3, 1) != 3 || !PLIV_finite_numbers(xyz, 3)) {
    bell(static_cast<Widget>(TF->Cells[k]));
    PLIV_TableF_SetText(TF, k, "");
    return;
  }
  PLIV_TableF_SetText(TF, k, PLIV_CompactTriplet(xyz).c_str());
  PLIV_XhairJumpXYZ(cur, xyz);
}

void PLIV_NodeInput(void *ado) {
  static const char FuncName[] = "PLIV_NodeInput";
  void *cur = current_object(ado, FuncName);
  if (cur == nullptr) return;
  PLIV_TABLE_FIELD *TF = committed_table(ado, "NodeTable");
  if (TF == nullptr) return;
  const double v = committed_value(TF);
  if (!(v >= 0) || v > PLIV_ADO_Max_Datum_Index_Lev(ado, 0)) {
    PLIV_SLP_Err("Node/Voxel/etc index must be positive and \nless than the number of nodes \nforming the surface.\n");
    restore(TF, PLIV_ADO_SelectedDatum(ado, nullptr, nullptr));
    return;
  }
  if (kind_of(ado) == MASK_type) {
    PLIV_S_Warn("Have not dealt with masks yet");
    return;
  }
  switch (TF->CurrentCell) {
    case 1: PLIV_XhairJumpText(cur, cell_text(TF, 1).c_str()); return;
    case 2:
      if (kind_of(ado) == TRACT_type) PLIV_XhairJumpText(cur, cell_text(TF, 2).c_str());
      return;
    default: PLIV_SL_Err("Should not get this input");
  }
}

void PLIV_TriInput(void *ado) {
  static const char FuncName[] = "PLIV_TriInput";
  void *cur = current_object(ado, FuncName);
  if (cur == nullptr) return;
  if (kind_of(ado) != SO_type || kind_of(cur) != SO_type) {
    PLIV_S_Err("Should not call this");
    return;
  }
  PLIV_TABLE_FIELD *TF = committed_table(ado, "FaceTable");
  if (TF == nullptr) return;
  const double t = committed_value(TF);
  if (!(t >= 0) || t >= static_cast<PLIV_SurfaceObject *>(cur)->N_FaceSet) {
    PLIV_SLP_Err("Triangle index n must be positive\nand less than the number of nodes \nforming the surface.\n");
    restore(TF, static_cast<PLIV_SurfaceObject *>(ado)->SelectedFaceSet);
    return;
  }
  if (TF->CurrentCell == 1)
    PLIV_XhairJumpFace(cur, cell_text(TF, 1).c_str());
  else
    PLIV_SL_Err("Should not get this input");
}

void PLIV_GNodeInput(void *ado) {
  static const char FuncName[] = "PLIV_GNodeInput";
  if (kind_of(ado) != GRAPH_LINK_type) {
    PLIV_S_Err("NULL/bad input");
    return;
  }
  PLIV_DSET *dset = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
  if (dset == nullptr || dset->Aux == nullptr || dset->Aux->Saux == nullptr || !PLIV_isGraphDset(dset)) return;
  void *cur = current_object(ado, FuncName);
  if (cur == nullptr) return;
  PLIV_TABLE_FIELD *TF = committed_table(ado, "FaceTable");
  if (TF == nullptr) return;
  const double g = committed_value(TF);
  const int64_t *range = dset->Aux->range_node_index;
  if (!(g >= 0) || g < static_cast<double>(range[0]) || g > static_cast<double>(range[1])) {
    PLIV_SLP_Err("Node index must be positive and \nless than the number of nodes \nforming the surface.\n");
    const PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(dset);
    restore(TF, G != nullptr && G->PR != nullptr ? static_cast<double>(G->PR->iAltSel[0]) : -1.0);
    return;
  }
  if (TF->CurrentCell == 1)
    PLIV_XhairJumpFace(cur, cell_text(TF, 1).c_str());
  else
    PLIV_SL_Err("Should not get this input");
}

void PLIV_TpointInput(void *ado) {
  static const char FuncName[] = "PLIV_TpointInput";
  void *cur = current_object(ado, FuncName);
  if (cur == nullptr) return;
  PLIV_TABLE_FIELD *TF = committed_table(ado, "FaceTable");
  if (TF == nullptr) return;
  if (TF->CurrentCell == 1)
    PLIV_XhairJumpText(cur, cell_text(TF, 1).c_str());
  else
    PLIV_SL_Err("Should not get this input");
}

void PLIV_VoxelIJKInput(void *ado) { PLIV_TpointInput(ado); }
