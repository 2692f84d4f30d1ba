// The cross-hair information block.
// The viewer records come before the X headers (their macros clash).
#include "viewer/objects/graph_links.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result.h"
#include "viewer/view/standard_views.h"
#include "viewer/common_fields.h"
#include "viewer/objects/registered_objects.h"
#include "viewer_gl/colour_panel/viewer_xhair_fields.h"
// X after the viewer records.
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
#include "surface/datasets/graph_edge_indices.h"
#include "viewer/colour_panel/crosshair_jumps.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/datum_coordinates.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/surface_relations.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controls/table_widget.h"

namespace {

// Builds the cross-hair block of a controller and writes the current selection into it.
// PLIV_CreateXhairWidgets picks a builder by the object's type code, and build_field fills table
// records that the controller already holds, found by slot name. The update functions look up the
// same records and leave a table alone until its Cells exist. Cells are stored column by column,
// so row r of column c is cell c * rows + r. A numeric field keeps its value twice, as cell text
// and in NumValues, and both must be changed together.
bool built(const PLIV_TABLE_FIELD *TF) { return TF && TF->Cells; }

// One field of the block: where it goes and how it is built.
struct XhairField {
  // The slot name ties building to updating: the update functions ask for the same names, so a
  // name changed here must change there too.
  const char *slot;   // table name of the controller
  const char *help;   // help name after "<Cont>->Xhair_Info->"
  const char *title;  // row title (the Val field has two rows)
  int rows, cols;
  // Widths by column; a field with fewer than four columns leaves the rest at zero.
  int widths[4];
  // col2_read_only locks the third column of an otherwise editable field, where the text is worked
  // out from the index beside it.
  bool editable, col2_read_only;
  int type;
  // Called when the user enters a value; null for the fields that only display.
  PLIV_TableNewValueCallback on_value;
};

// Row 0 holds the column titles and row 1 the values, so the first title is blank.
const char *kValRows[] = {"    ", "Val "};
const char *kValCols[] = {"    ", "Intens", "Thresh", "Bright"};

const XhairField kXhr = {"XhairTable", "Xhr", "Xhr ", 1, 2, {4, 27}, true, false, PLIV_VT_TEXT, PLIV_XhairInput};
// The null title is what marks this field as the one with column titles; build_field tests for it.
const XhairField kVal = {"DataTable", "Val", nullptr, 2, 4, {4, 7, 7, 7}, false, false, PLIV_VT_FLOAT, nullptr};
const XhairField kLbl = {"LabelTable", "Lbl", "Lbl ", 1, 2, {4, 26}, false, false, PLIV_VT_TEXT, nullptr};

// The hint and help of a field (for Val: of its rows; its first column
// has hint0 and help0).
struct FieldTexts {
  const char *hint, *help, *hint0, *help0;
};

const char kXhrHelp[] =
    "Set/Get crosshair location in mm :term:`RAI` on\nthis controller's selected object.\n"
    "Entering new coordinates makes the crosshair jump to that location (like 'ctrl+j').\n"
    "Use 'alt+l' to center the cross hair in your viewer.";
const char kValColHints[] = "Intensity (I) value";
const char kThrColHint[] = "Threshold (T) value";
const char kBrtColHint[] = "Brightness modulation (B) value";
const char kLblHelpAny[] = "Labels available at the selected datum.\nIf nothing is available, datum color\nis displayed.";

// Chooses texts by type code and field name. The coordinate field is answered first because its
// texts are the same for each kind. Within a kind, the last return serves whatever name was not
// matched, which is the label field, and the default case serves volumes. The pointers refer to
// literals and static arrays, so they stay valid after the return.
FieldTexts field_texts(int kind, const char *field) {
  // A std::string makes the comparisons below compare characters, not addresses.
  const std::string f = field;
  if (f == "Xhr") return {"Crosshair coordinates.", kXhrHelp, nullptr, nullptr};
  switch (kind) {
    case 1:
      if (f == "Node")
        return {"Node index",
                "Index of node in focus (1) and :term:`RAI` coordinates of that node (2).\n"
                "1- The index of the node in focus can be changed; the cross hair jumps to the new node "
                "(like 'ctrl+n').\n2- The coordinates are those of the node after the surface's spatial "
                "transformations.",
                nullptr, nullptr};
      if (f == "Tri")
        return {"1- Triangle index, 2- Nodes forming tiangle",
                "1- Triangle (faceset) index of triangle in focus on this  on this controller's surface.\n"
                "The triangle index can be changed; the new triangle is put in focus.\n"
                "2- Indices of the nodes forming the triangle.",
                nullptr, nullptr};
      if (f == "Val")
        return {"Data Values at node in focus", "Data values at node in focus", "Data Values at node in focus",
                "Data values at node in focus.\nThe three values are those of the intensity (I), threshold (T) "
                "and brightness (B) column choices of the current colour plane."};
      return {"Color at node in focus", kLblHelpAny, nullptr, nullptr};
    case 24:
      if (f == "Edge")
        return {"1- Edge index, 2- Nodes forming (directed) edge",
                "1- Edge/Cell Index:  Get/Set index of :term:`edge`/:term:`cell` in focus on this controller's "
                "graph.\nThe index is the 1D index of the edge, or of the cell in the matrix representation.\n"
                "2- Nodes forming the directed edge, or the row and column of the cell.",
                nullptr, nullptr};
      if (f == "Node")
        return {"Closest Node index",
                "Index of the node closest to the selection location on the edge's representation.\n"
                "Typing a node index puts that node in focus.",
                nullptr, nullptr};
      if (f == "Val")
        return {"Data Values at Edge in Focus", "Data values at edge in focus.", "Data Values at Edge in Focus",
                "Data values at edge in focus.\nThe three values are those of the intensity (I), threshold (T) "
                "and brightness (B) column choices of the current colour plane."};
      return {"Label of edge in focus",
              "Labels from the selected graph dataset\nat the edge in focus.\nIf no labels are available, edge "
              "color\nis displayed.",
              nullptr, nullptr};
    case 23:
      if (f == "Ind")
        return {"Point index in whole network",
                "Set/Get the :term:`1D index` of the selected elementary tract datum: the infinitesimal point.\n",
                nullptr, nullptr};
      if (f == "BTP")
        return {"Bundle index in network, Tract index in bundle, Point index in tract",
                "Set/Get the triplet of indices for the selection on the displayed tracts.\n"
                "The first is the index of the bundle in the network, the second the index of the tract in the "
                "bundle, and the third the index of the point along the tract.",
                nullptr, nullptr};
      if (f == "Val")
        return {"Data Values at point in focus", "Data values at node in focus", "Data values at tract point in focus",
                "Data values at point in focus.\nFor now, the three cells show the RGB values of the selected "
                "point."};
      // The reference ends "BTP.r0", not "BTP.r00": the table registers its row titles as ".r<row>", and a
      // reference to "BTP.r00" would name no help entry.
      return {"Label at selected point",
              "Labels at selected point. For now, nothing more than a regurgitation of "
              ":ref:`BTP<TractCont->Xhair_Info->BTP.r0>`",
              nullptr, nullptr};
    default:
      if (f == "Ind")
        return {"Voxel 1D index in volume",
                "Set/Get the :term:`1D index` of the selected elementary surface datum: the voxel.\n", nullptr,
                nullptr};
      if (f == "IJK")
        return {"Voxel 3D indices in volume",
                "Triplet of indices (I) of selected voxel.\nThe mm RAI coordinate X = M I with M being the matrix "
                "transforming\nvoxel indices to voxel coordinates.\n",
                nullptr, nullptr};
      if (f == "Val")
        return {"Data values at voxel in focus", "Data values at node in focus", "Data Values at voxel in focus",
                "Data values at voxel in focus.\nThe three values are those of the intensity (I), threshold (T) "
                "and brightness (B) column choices of the current colour plane."};
      return {"Label at voxel in focus", kLblHelpAny, nullptr, nullptr};
  }
}

void build_field(Widget parent, const char *cont, void *ado, const XhairField &f) {
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), f.slot);
  // A table that already has cells is left alone, so a repeated call does not build it twice.
  if (TF == nullptr || TF->Cells != nullptr) return;
  const std::string help = std::string(cont) + "->Xhair_Info->" + f.help;
  // Objects begin with their integer type code, so it can be read before the object's real type is
  // known.
  const FieldTexts t = field_texts(*static_cast<int *>(ado), f.help);
  const char *rows[] = {f.title};
  // Two equal entries serve both rows of the Val table; a field with one row uses the first.
  const char *row_hints[] = {t.hint, t.hint};
  const char *row_helps[] = {t.help, t.help};
  // Column 0 takes the field's own hint, and the other three explain the I, T and B values below
  // their titles.
  const char *col_hints[] = {t.hint0, kValColHints, kThrColHint, kBrtColHint};
  const char *col_helps[] = {t.help0, kValColHints, kThrColHint, kBrtColHint};
  const bool val = f.title == nullptr;
  // Only the Val table has column titles, hints and help; the others pass null for them.
  PLIV_CreateTable(parent, f.rows, f.cols, help.c_str(), val ? kValRows : rows, val ? kValCols : nullptr, row_hints,
                   val ? col_hints : nullptr, row_helps, val ? col_helps : nullptr, f.widths,
                   f.editable ? True : False, f.type, f.on_value, ado, nullptr, nullptr, nullptr, nullptr, TF);
  // Row 0, column 2 holds derived text such as a triangle's nodes. It is locked after creation
  // because the table was made editable as a whole.
  if (f.col2_read_only) PLIV_SetCellEditMode(TF, 0, 2, 0);
}

// The container comes back unmanaged, so the caller can fill it first and have it laid out once
// when it is managed.
Widget container(Widget parent, unsigned char orientation) {
  return XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT, XmNleftAttachment,
                          XmATTACH_FORM, XmNorientation, orientation, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
}

}  // namespace

namespace {

// The fields of the four kinds that have them.
bool build_xhair_fields(Widget parent, void *ado, int kind) {
  if (ado == nullptr || *static_cast<int *>(ado) != kind) return false;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr || parent == nullptr) return false;
  // This name heads the help names, for example "SurfCont->Xhair_Info->Node", so it must agree
  // with the help entries and references.
  const char *cont = kind == 1 ? "SurfCont" : kind == 15 ? "VolCont" : kind == 23 ? "TractCont" : "GraphCont";
  Widget rc = container(parent, XmVERTICAL);
  build_field(rc, cont, ado, kXhr);
  // Surfaces and graphs stack two fields of three columns: an index that can be typed and the text
  // derived from it. The other kinds set two narrower fields side by side.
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
    // The same slot holds a surface's triangle or a graph's node, which is why PLIV_UpdateTriField
    // and PLIV_UpdatePointField both write to "FaceTable".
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
    // For a volume or tract the 1D index sits here and its three-part form in the next field; the
    // triplet is one text cell, so it is typed as a whole.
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
                            kind == 23 ? PLIV_TpointInput : PLIV_VoxelIJKInput};
    build_field(row, cont, ado, ind);
    build_field(row, cont, ado, sub);
    // The inner row is managed before the outer container, which can then take its size into
    // account.
    XtManageChild(row);
  }
  build_field(rc, cont, ado, kVal);
  build_field(rc, cont, ado, kLbl);
  XtManageChild(rc);
  return true;
}

}  // namespace

bool PLIV_CreateXhairWidgets_SO(Widget parent, void *ado) { return build_xhair_fields(parent, ado, SO_type); }
bool PLIV_CreateXhairWidgets_VO(Widget parent, void *ado) { return build_xhair_fields(parent, ado, VO_type); }
bool PLIV_CreateXhairWidgets_TDO(Widget parent, void *ado) { return build_xhair_fields(parent, ado, TRACT_type); }
bool PLIV_CreateXhairWidgets_GLDO(Widget parent, void *ado) {
  static const char FuncName[] = "PLIV_CreateXhairWidgets_GLDO";
  // The shared builder refuses a wrong type without a word, so the mismatch is reported here
  // first; a null object is reported as type 0.
  if (ado == nullptr || *static_cast<int *>(ado) != GRAPH_LINK_type) {
    const int kind = ado != nullptr ? *static_cast<int *>(ado) : 0;
    PLIV_S_Err("Something's amiss %p, type %d (%s) (must be GRAPH_LINK)\n", ado, kind,
               ado != nullptr ? PLIV_ObjectTypeCode2ObjectTypeName(kind) : "NULL ADO!");
    return false;
  }
  return build_xhair_fields(parent, ado, GRAPH_LINK_type);
}
// A mask gets no fields. The result is false in each case, and the warning appears only for a mask
// that has a controller.
bool PLIV_CreateXhairWidgets_MDO(Widget, void *ado) {
  static const char FuncName[] = "PLIV_CreateXhairWidgets_MDO";
  if (ado != nullptr && *static_cast<int *>(ado) == MASK_type && PLIV_ADO_Cont(ado) != nullptr)
    PLIV_S_Warn("Nothing done below");
  return false;
}
bool PLIV_CreateXhairWidgets_CO(Widget, void *ado) {
  static const char FuncName[] = "PLIV_CreateXhairWidgets_CO";
  if (ado != nullptr && *static_cast<int *>(ado) == CDOM_type && PLIV_ADO_Cont(ado) != nullptr)
    PLIV_S_Err("Fill me up scotty, premium dude, premium");
  return false;
}

// Dispatches on the type code and passes on the builder's answer. False covers a null object, a
// type without fields and a failed precondition alike, so a caller can't tell them apart from the
// result.
bool PLIV_CreateXhairWidgets(Widget parent, void *ado) {
  static const char FuncName[] = "PLIV_CreateXhairWidgets";
  if (ado == nullptr) return false;
  const int kind = *static_cast<int *>(ado);
  switch (kind) {
    case SO_type: return PLIV_CreateXhairWidgets_SO(parent, ado);
    case VO_type: return PLIV_CreateXhairWidgets_VO(parent, ado);
    case TRACT_type: return PLIV_CreateXhairWidgets_TDO(parent, ado);
    case GRAPH_LINK_type: return PLIV_CreateXhairWidgets_GLDO(parent, ado);
    case MASK_type: return PLIV_CreateXhairWidgets_MDO(parent, ado);
    case CDOM_type: return PLIV_CreateXhairWidgets_CO(parent, ado);
    // A graph dataset is displayed through its graph-link objects, which carry a variant, so the
    // bare dataset gets no block.
    case GDSET_type:
      PLIV_S_Err("Should not create widgets for a DO that can't be displayed without variant");
      return false;
    default:
      PLIV_S_Err("Not ready for this beast %d (%s)\n", kind, PLIV_ObjectTypeCode2ObjectTypeName(kind));
      return false;
  }
}

// Shows the selected triangle and its three nodes. The result is 0 for an object that is not a
// surface, a table not yet built or a missing current object, and 1 otherwise, even when there was
// nothing to write.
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
  // The controller may be showing another object at the moment; its fields must not be overwritten
  // with this one's triangle.
  if (cur != ado) return 1;
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  const int f = SO->SelectedFaceSet;
  char buf[64];
  // Checked before the index is used, so no selection, a selection out of range and a surface
  // without triangles all show "-1" and "x, x, x".
  if (f < 0 || f >= SO->N_FaceSet || SO->FaceSetList == nullptr) {
    TF->NumValues[1] = -1;
    XmTextFieldSetString(TF->Cells[1], const_cast<char *>("-1"));
    XmTextFieldSetString(TF->Cells[2], const_cast<char *>("x, x, x"));
    return 1;
  }
  TF->NumValues[1] = static_cast<float>(f);
  std::snprintf(buf, sizeof buf, "%d", f);
  XmTextFieldSetString(TF->Cells[1], buf);
  // Each triangle takes three entries in a row: triangle 2 has its nodes at 6, 7 and 8.
  std::snprintf(buf, sizeof buf, "%d, %d, %d", SO->FaceSetList[3 * f], SO->FaceSetList[3 * f + 1],
                SO->FaceSetList[3 * f + 2]);
  XmTextFieldSetString(TF->Cells[2], buf);
  return 1;
}

// The graph counterpart of PLIV_UpdateTriField: writes the selected graph point's index and
// coordinates into the same slot. Other object types are reported and left.
bool PLIV_UpdatePointField(void *ado) {
  static const char FuncName[] = "PLIV_UpdatePointField";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (ado == nullptr || c == nullptr) return false;
  if (c->TLS == nullptr) return true;  // no window yet
  const int kind = *static_cast<int *>(ado);
  if (kind == GDSET_type) {
    PLIV_S_Err("Should not call with this type DO because without\na variant it cannot be displayed");
    return false;
  }
  if (kind == SO_type) {
    PLIV_S_Err("Not for SOs this!");
    return true;
  }
  if (kind != GRAPH_LINK_type) {
    PLIV_S_Err("Nothing to do with %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind));
    return false;
  }
  // The graph-link object is only a way of displaying a dataset; the selection is kept with the
  // dataset, so that must be found first.
  PLIV_DSET *dset = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
  if (dset == nullptr) {
    const char *label = PLIV_ADO_Label(ado);
    PLIV_S_Err("Failed to find dset for gldo %s!!!\n", label ? label : "(null)");
    return false;
  }
  void *cur = PLIV_SurfCont_GetcurDOp(c);
  if (cur == nullptr) {
    PLIV_S_Err("Failed to get curDOp");
    return true;
  }
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(c, "FaceTable");
  if (!built(TF) || TF->NumValues == nullptr) return false;
  if (cur != ado || !PLIV_isRelated(ado, cur, 1)) return true;
  const PLIV_GRAPH_AUX *GSaux = PLIV_ADO_GSaux(dset);
  if (GSaux == nullptr) return true;
  // The selected graph point, at its full width; none without a pick.
  const int64_t node = GSaux->PR != nullptr ? GSaux->PR->iAltSel[0] : -1;
  char buf[128];
  // Without a pick the index reads -1 and the coordinates are blanked, so values from an earlier
  // selection do not linger.
  if (node < 0) {
    TF->NumValues[1] = -1;
    XmTextFieldSetString(TF->Cells[1], const_cast<char *>("-1"));
    XmTextFieldSetString(TF->Cells[2], const_cast<char *>("x, x, x"));
    return true;
  }
  TF->NumValues[1] = static_cast<float>(node);
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(node));
  XmTextFieldSetString(TF->Cells[1], buf);
  float xyz[3] = {0, 0, 0};
  // The object's variant goes along because a node's position depends on which display of the
  // graph is meant.
  PLIV_GDSET_NodeXYZ(dset, static_cast<int>(node), PLIV_ADO_variant(ado), xyz);
  std::snprintf(buf, sizeof buf, "%f, %f, %f", static_cast<double>(xyz[0]), static_cast<double>(xyz[1]),
                static_cast<double>(xyz[2]));
  XmTextFieldSetString(TF->Cells[2], buf);
  return true;
}

// Writes the selected datum's index into the first field, then the text that goes with it for this
// type: coordinates, a triplet of indices or an edge's two nodes. It returns 0 without touching
// the table when there is no valid selection.
int PLIV_UpdateNodeNodeField(void *ado) {
  static const char FuncName[] = "PLIV_UpdateNodeNodeField";
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return 0;
  }
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(PLIV_ADO_Cont(ado), "NodeTable");
  const int d = PLIV_ADO_SelectedDatum(ado, nullptr, nullptr);
  // The upper bound is the highest valid index, not a count, so a datum equal to it is accepted.
  if (!built(NT) || NT->NumValues == nullptr || d < 0 || d > PLIV_ADO_Max_Datum_Index_Lev(ado, 0)) return 0;
  NT->NumValues[1] = static_cast<float>(d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", d);
  XmTextFieldSetString(NT->Cells[1], buf);
  switch (const int kind = *static_cast<int *>(ado)) {
    case SO_type:
      // The coordinates need a third column, so a narrower table shows the index alone.
      if (NT->N_Cols > 2) {
        const float *xyz = PLIV_ADO_DatumXYZ(ado, d, nullptr);
        if (xyz) {
          const std::string t = PLIV_CompactTriplet(xyz);
          // At most 100 characters are shown. The temporary string lasts until the call ends, and
          // the text field keeps its own copy.
          XmTextFieldSetString(NT->Cells[2], const_cast<char *>(t.substr(0, 100).c_str()));
        }
      }
      break;
    case VO_type:
    case TRACT_type: {
      // A volume's voxel i, j, k; a tract's bundle, tract and point.
      PLIV_TABLE_FIELD *FT = PLIV_ContTable(PLIV_ADO_Cont(ado), "FaceTable");
      if (!built(FT) || FT->N_Cols < 2) return 0;
      int iv[6] = {-1, -1, -1, -1, -1, -1};
      // Asked a second time, now with room for the index parts. Entries that are not filled stay
      // at -1 and are shown that way.
      PLIV_ADO_SelectedDatum(ado, iv, nullptr);
      std::snprintf(buf, sizeof buf, "%d, %d, %d", iv[0], iv[1], iv[2]);
      // Cell N_Rows is row 0 of column 1: cell 1 in the one-row table built here.
      XmTextFieldSetString(FT->Cells[FT->N_Rows], buf);
      break;
    }
    case GRAPH_LINK_type: {
      PLIV_DSET *dset = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
      int i1 = -1, i2 = -1;
      // If the dataset is missing or the edge has no known nodes, "-,-" takes the place of the
      // pair.
      if (dset != nullptr && PLIV_GDSET_EdgeIndex_To_Nodes(dset, d, &i1, &i2, nullptr))
        std::snprintf(buf, sizeof buf, "%d, %d", i1, i2);
      else
        std::snprintf(buf, sizeof buf, "-,-");
      // Cell 2 * N_Rows is row 0 of column 2, the locked cell beside the edge index.
      if (NT->N_Cols > 2) XmTextFieldSetString(NT->Cells[2 * NT->N_Rows], buf);
      break;
    }
    case MASK_type:
      PLIV_S_Warn("Anything for this?");
      break;
    default:
      PLIV_S_Err("No love for %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind));
  }
  return 1;
}

// Refreshes the label in the open viewers that hold the object and returns how many there were.
int PLIV_UpdateCrossHairNodeLabelFieldForDO(void *ado) {
  if (ado == nullptr) return 0;
  int n = 0;
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    // A shaded viewer, or one whose window does not exist, is skipped and not counted.
    if (sv->isShaded || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) continue;
    if (PLIV_isRegisteredDO(sv, PLIVg_DOv, ado)) {
      PLIV_UpdateCrossHairNodeLabelField(sv);
      ++n;
    }
  }
  return n;
}

// Fills the I, T and B cells from the current plane's three chosen columns at the selected datum.
// Without a plane, its options or a built table it returns 0 and writes nothing.
int PLIV_UpdateNodeValField(void *ado) {
  static const char FuncName[] = "PLIV_UpdateNodeValField";
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  PLIV_TABLE_FIELD *DT = PLIV_ContTable(PLIV_ADO_Cont(ado), "DataTable");
  if (plane == nullptr || plane->OptScl == nullptr || !built(DT)) return 0;
  const int d = PLIV_ADO_ColPlane_SelectedDatum(ado, plane);
  const PLIV_HUEMARK_OPT *O = plane->OptScl;
  const PLIV_SelectionValues S = PLIV_FormNodeValFieldStrings(ado, plane->dset_link, d, O->find, O->tind, O->bind, 0);
  for (int j = 1; j <= 3; ++j) {
    // Steps along row 1 of the column-ordered table: with two rows, j = 1, 2 and 3 give cells 3, 5
    // and 7, below the titles Intens, Thresh and Bright.
    const int k = j * DT->N_Rows + 1;
    // If the values could not be formed, all three cells read "Err", so old numbers are not taken
    // for the new selection's.
    PLIV_TableF_SetText(DT, k, S.ok ? S.text[static_cast<size_t>(j - 1)].c_str() : "Err");
    // NumValues follows the cell text according to the table's type; an integer table drops the
    // fraction, so 2.7 is kept as 2.
    if (DT->ValueType == PLIV_VT_FLOAT)
      DT->NumValues[k] = static_cast<float>(S.value[static_cast<size_t>(j - 1)]);
    else if (DT->ValueType == PLIV_VT_INT)
      DT->NumValues[k] = static_cast<float>(static_cast<int>(S.value[static_cast<size_t>(j - 1)]));
    else
      PLIV_SL_Err("Macro for numerical tables only");
  }
  return 1;
}

// Refreshes the whole block after a change of selection. Each step tests for its own table and
// their results are ignored, so one that does not apply does not stop the rest: for a volume the
// triangle step simply returns.
void PLIV_UpdateXhairFields(void *ado) {
  PLIV_UpdateNodeNodeField(ado);
  PLIV_UpdateTriField(ado);
  PLIV_UpdateNodeValField(ado);
  PLIV_UpdateNodeLblField(ado);
}
