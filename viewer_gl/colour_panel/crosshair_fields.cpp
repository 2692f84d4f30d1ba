// The cross-hair information block.
#include "viewer_gl/colour_panel/crosshair_fields.h"

#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "runtime/number_text.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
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

bool built(const PLIV_TABLE_FIELD *TF) { return TF && TF->Cells; }

void select_face(void *ado, int face) {
  if (ado && *static_cast<int *>(ado) == 1) static_cast<PLIV_SurfaceObject *>(ado)->SelectedFaceSet = face;
  PLIV_UpdateTriField(ado);
}
void no_jump_xyz(void *, const float *) {}
void no_jump_text(void *, const char *) {}

}  // namespace

void (*PLIV_xhair_jump_index)(void *ado, int datum) = select_and_refresh;
void (*PLIV_xhair_jump_face)(void *ado, int face) = select_face;
void (*PLIV_xhair_jump_xyz)(void *ado, const float xyz[3]) = no_jump_xyz;
void (*PLIV_xhair_jump_text)(void *ado, const char *text) = no_jump_text;

namespace {

// One field of the block: where it goes and how it is built.
struct XhairField {
  const char *slot;   // table name of the controller
  const char *help;   // help name after "<Cont>->Xhair_Info->"
  const char *title;  // row title (the Val field has two rows)
  int rows, cols;
  int widths[4];
  bool editable, col2_read_only;
  int type;
  PLIV_TableNewValueCallback on_value;
};

const char *kValRows[] = {"    ", "Val "};
const char *kValCols[] = {"    ", "Intens", "Thresh", "Bright"};

const XhairField kXhr = {"XhairTable", "Xhr", "Xhr ", 1, 2, {4, 27}, true, false, PLIV_VT_TEXT, PLIV_XhairInput};
const XhairField kVal = {"DataTable", "Val", nullptr, 2, 4, {4, 7, 7, 7}, false, false, PLIV_VT_FLOAT, nullptr};
const XhairField kLbl = {"LabelTable", "Lbl", "Lbl ", 1, 2, {4, 26}, false, false, PLIV_VT_TEXT, nullptr};

void build_field(Widget parent, const char *cont, void *ado, const XhairField &f) {
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), f.slot);
  if (TF == nullptr || TF->Cells != nullptr) return;
  const std::string help = std::string(cont) + "->Xhair_Info->" + f.help;
  const char *rows[] = {f.title};
  PLIV_CreateTable(parent, f.rows, f.cols, help.c_str(), f.title ? rows : kValRows, f.title ? nullptr : kValCols,
                   nullptr, nullptr, nullptr, nullptr, f.widths, f.editable ? True : False, f.type, f.on_value, ado,
                   nullptr, nullptr, nullptr, nullptr, TF);
  if (f.col2_read_only) PLIV_SetCellEditMode(TF, 0, 2, 0);
}

Widget container(Widget parent, unsigned char orientation) {
  return XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT, XmNleftAttachment,
                          XmATTACH_FORM, XmNorientation, orientation, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
}

}  // namespace

bool PLIV_CreateXhairWidgets(Widget parent, void *ado) {
  static const char FuncName[] = "PLIV_CreateXhairWidgets";
  if (ado == nullptr) return false;
  const int kind = *static_cast<int *>(ado);
  if (kind == 25 || kind == 29) return false;  // masks and CIFTI domains have no fields of their own
  if (kind == 21) {
    PLIV_S_Err("Should not create widgets for a DO that can't be displayed without variant");
    return false;
  }
  if (kind != 1 && kind != 15 && kind != 23 && kind != 24) {
    PLIV_S_Err("Not ready for this beast %d (%s)\n", kind, PLIV_ObjectTypeCode2ObjectTypeName(kind));
    return false;
  }
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr || parent == nullptr) return false;
  const char *cont = kind == 1 ? "SurfCont" : kind == 15 ? "VolCont" : kind == 23 ? "TractCont" : "GraphCont";
  Widget rc = container(parent, XmVERTICAL);
  build_field(rc, cont, ado, kXhr);
  if (kind == 1 || kind == 24) {
    const XhairField first = {"NodeTable",
                              kind == 1 ? "Node" : "Edge",
                              kind == 1 ? "Node" : "Edge",
                              1,
                              3,
                              {4, 6, 19},
                              true,
                              true,
                              PLIV_VT_INT,
                              PLIV_NodeInput};
    const XhairField second = {"FaceTable",
                               kind == 1 ? "Tri" : "Node",
                               kind == 1 ? "Tri " : "Node",
                               1,
                               3,
                               {4, 6, 19},
                               true,
                               true,
                               PLIV_VT_INT,
                               kind == 1 ? PLIV_TriInput : PLIV_GNodeInput};
    build_field(rc, cont, ado, first);
    build_field(rc, cont, ado, second);
  } else {
    Widget row = container(rc, XmHORIZONTAL);
    const XhairField ind = {"NodeTable", "Ind",       "Ind ",        1, 2, {3, kind == 23 ? 5 : 6}, true,
                            false,       PLIV_VT_INT, PLIV_NodeInput};
    const XhairField sub = {"FaceTable",
                            kind == 23 ? "BTP" : "IJK",
                            kind == 23 ? "BTP" : "IJK",
                            1,
                            2,
                            {4, 15},
                            true,
                            false,
                            PLIV_VT_TEXT,
                            PLIV_TpointInput};
    build_field(row, cont, ado, ind);
    build_field(row, cont, ado, sub);
    XtManageChild(row);
  }
  build_field(rc, cont, ado, kVal);
  build_field(rc, cont, ado, kLbl);
  XtManageChild(rc);
  return true;
}

void PLIV_XhairInput(void *ado) {
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), "XhairTable");
  if (!built(TF) || TF->CurrentCell < 0) return;
  Widget w = TF->Cells[TF->CurrentCell];
  char *text = XmTextFieldGetString(w);
  float xyz[3] = {0, 0, 0};
  const int n = text ? PLIV_StringToNum(text, xyz, 3, 1) : 0;
  XtFree(text);
  if (n != 3) {
    // The typed text stays for the user to correct.
    XBell(XtDisplay(w), 50);
    return;
  }
  const std::string t = PLIV_CompactTriplet(xyz);
  PLIV_TableF_SetText(TF, TF->CurrentCell, t.c_str());
  PLIV_xhair_jump_xyz(ado, xyz);
}

void PLIV_TriInput(void *ado) {
  static const char FuncName[] = "PLIV_TriInput";
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), "FaceTable");
  if (!built(TF) || TF->CurrentCell < 0 || ado == nullptr || *static_cast<int *>(ado) != 1) return;
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  const float v = TF->NumValues[TF->CurrentCell];
  if (!(v >= 0) || v >= SO->N_FaceSet) {
    PLIV_SLP_Err("Triangle index must be positive and \nless than the number of triangles \nforming the surface.\n");
    TF->CurrentCell = -1;
    PLIV_UpdateTriField(ado);
    return;
  }
  if (TF->CurrentCell == 1) PLIV_xhair_jump_face(ado, static_cast<int>(v));
}

void PLIV_GNodeInput(void *ado) {
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), "FaceTable");
  if (!built(TF) || TF->CurrentCell != 1) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(TF->NumValues[1]));
  PLIV_xhair_jump_text(ado, buf);
}

void PLIV_TpointInput(void *ado) {
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), "FaceTable");
  if (!built(TF) || TF->CurrentCell != 1) return;
  char *text = XmTextFieldGetString(TF->Cells[1]);
  PLIV_xhair_jump_text(ado, text ? text : "");
  XtFree(text);
}

int PLIV_UpdateTriField(void *ado) {
  static const char FuncName[] = "PLIV_UpdateTriField";
  if (ado == nullptr || *static_cast<int *>(ado) != 1) return 0;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr) return 1;
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(c, "FaceTable");
  if (!built(TF) || TF->NumValues == nullptr) return 0;
  void *cur = PLIV_SurfCont_GetcurDOp(c);
  if (cur == nullptr) {
    PLIV_S_Err("Failed to get curDOp");
    return 0;
  }
  if (cur != ado) return 1;
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  const int f = SO->SelectedFaceSet;
  char buf[64];
  if (f < 0 || f >= SO->N_FaceSet || SO->FaceSetList == nullptr) {
    TF->NumValues[1] = -1;
    XmTextFieldSetString(TF->Cells[1], const_cast<char *>("-1"));
    XmTextFieldSetString(TF->Cells[2], const_cast<char *>("x, x, x"));
    return 1;
  }
  TF->NumValues[1] = static_cast<float>(f);
  std::snprintf(buf, sizeof buf, "%d", f);
  XmTextFieldSetString(TF->Cells[1], buf);
  std::snprintf(buf, sizeof buf, "%d, %d, %d", SO->FaceSetList[3 * f], SO->FaceSetList[3 * f + 1],
                SO->FaceSetList[3 * f + 2]);
  XmTextFieldSetString(TF->Cells[2], buf);
  return 1;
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
      const std::string t = PLIV_CompactTriplet(xyz);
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
    PLIV_TableF_SetText(DT, k, S.ok ? S.text[static_cast<size_t>(j - 1)].c_str() : "Err");
    if (DT->ValueType == PLIV_VT_FLOAT)
      DT->NumValues[k] = static_cast<float>(S.value[static_cast<size_t>(j - 1)]);
    else if (DT->ValueType == PLIV_VT_INT)
      DT->NumValues[k] = static_cast<float>(static_cast<int>(S.value[static_cast<size_t>(j - 1)]));
    else
      PLIV_SL_Err("Macro for numerical tables only");
  }
  return 1;
}

void PLIV_UpdateXhairFields(void *ado) {
  PLIV_UpdateNodeNodeField(ado);
  PLIV_UpdateTriField(ado);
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
