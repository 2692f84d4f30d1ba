// Values and labels at the selection.
#include "viewer/colour_panel/selection_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "markup/ni_element.h"
#include "runtime/number_text.h"
#include "surface/colour/dataset_relations.h"
#include "surface/colour/label_colour_maps.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/dataset_content_tests.h"
#include "surface/datasets/graph_labels.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/log/command_lists.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/node_cluster.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/records/pick_result.h"

// Turns the datum into a row of dset and reads the three columns there, each as text and as
// number. The result's ok says that a row was found, not that the columns could be read: a column
// that fails is reported and keeps its initial text and value. A negative datum, or one without a
// row in dset, returns with ok unset. With width above 0 the text is formatted anew from the
// number; otherwise the dataset's own text is kept.
PLIV_SelectionValues PLIV_FormNodeValFieldStrings(void *ado, PLIV_DSET *dset, int datum, int find, int tind, int bind,
                                                  int width) {
  static const char FuncName[] = "PLIV_FormNodeValFieldStrings";
  PLIV_SelectionValues S;
  if (ado == nullptr || dset == nullptr) return S;
  const int level = PLIV_Datum_Level_attr(dset);
  if (level < 0 || level > 2) PLIV_S_Err("You're not on the level %d", level);  // and go on
  if (datum < 0) return S;
  const int max_index = PLIV_ADO_Max_Datum_Index_Lev(ado, 0);
  const int row = PLIV_GetNodeRow_FromNodeIndex_s(dset, datum, max_index);
  if (row < 0) return S;
  S.ok = true;
  const int cols[3] = {find, tind, bind};
  const char *what[3] = {"str_int", "str_thr", "str_brt"};
  for (int k = 0; k < 3; ++k) {
    double v = -1;
    char *t = PLIV_GetDsetValInCol(dset, cols[k], row, &v);
    if (t == nullptr) {
      PLIV_SL_Err("Failed to get %s", what[k]);
      continue;
    }
    S.text[static_cast<size_t>(k)] = width > 0 ? format_float_compact_width(width, static_cast<float>(v)) : t;
    S.value[static_cast<size_t>(k)] = v;
    // The text was allocated for this call, so it is freed once S holds what it needs.
    std::free(t);
  }
  return S;
}

// Uses the same reading for the numbers alone; the width of 1 affects just the texts, which are
// dropped here. Null outputs are skipped, and without a row the others get -1.
bool PLIV_GetNodeValsAtSelection(void *ado, PLIV_DSET *dset, int datum, int find, int tind, int bind, double *I,
                                 double *T, double *B) {
  const PLIV_SelectionValues S = PLIV_FormNodeValFieldStrings(ado, dset, datum, find, tind, bind, 1);
  double *out[3] = {I, T, B};
  for (size_t k = 0; k < 3; ++k)
    if (out[k] != nullptr) *out[k] = S.ok ? S.value[k] : -1;
  return S.ok;
}

namespace {

// The controller's value fields when they hold numbers for row 1 of
// columns 1 to 3, else null.
PLIV_TABLE_FIELD *value_fields(PLIV_X_SurfCont *c) {
  PLIV_TABLE_FIELD *DT = PLIV_SurfCont_Table(c, "DataTable");
  if (DT == nullptr || DT->NumValues == nullptr || DT->N_Rows < 2 || DT->N_Cols < 4) return nullptr;
  return DT;
}

// The datum the node field shows (row 0, column 1); NaN without a field.
float shown_node(PLIV_X_SurfCont *c) {
  const PLIV_TABLE_FIELD *NT = PLIV_SurfCont_Table(c, "NodeTable");
  if (NT == nullptr || NT->NumValues == nullptr || NT->N_Rows < 1 || NT->N_Cols < 2) return std::nanf("");
  // Values are stored column after column, so row 0 of column 1 lies at index N_Rows.
  return NT->NumValues[NT->N_Rows];
}

// The values of the value fields, refreshed first when the node field
// shows another datum; false when the fields are missing or could not be
// refreshed, so that the caller reads the dataset.
bool values_from_table(void *ado, int d, float *out[3]) {
  static const char FuncName[] = "PLIV_GetValuesAtSelection";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (value_fields(c) == nullptr) return false;
  const float shown = shown_node(c);
  // NaN differs from any number, so a missing node field leads to the refresh as well.
  if (shown != static_cast<float>(d)) {  // NaN shows nothing
    PLIV_S_Note("Forced update of value fields (%d) (%f)to be safe", d, static_cast<double>(shown));
    // Stale fields are never read: without a refresh the dataset answers.
    if (!PLIV_colour_plane_controls().refresh_node_val_field(ado)) return false;
  }
  // The fields are looked up again because the refresh has run since the first check, which
  // therefore no longer vouches for the table.
  PLIV_TABLE_FIELD *DT = value_fields(c);
  if (DT == nullptr) return false;
  const bool numeric = DT->ValueType == PLIV_VT_INT || DT->ValueType == PLIV_VT_FLOAT;
  for (int k = 0; k < 3; ++k) {
    if (out[k] == nullptr) continue;
    // Row 1 of column k + 1 lies at (k + 1) * N_Rows + 1. In a table of 2 rows and 4 columns I, T
    // and B are at 3, 5 and 7, and 7 is the last index, hence the minimum size that value_fields
    // demands.
    if (numeric) {
      *out[k] = DT->NumValues[(k + 1) * DT->N_Rows + 1];
    } else {
      *out[k] = 0;
      PLIV_SL_Err("Macro for numerical tables only");
    }
  }
  return true;
}

}  // namespace

// With from_table the controller's fields are tried first, and the dataset answers when they
// cannot. The object needs a current colour plane and a controller on both paths. When the result
// is false, I, T and B have not been written, so the caller's earlier values stand.
bool PLIV_GetValuesAtSelection(void *ado, bool from_table, float *I, float *T, float *B) {
  static const char FuncName[] = "PLIV_GetValuesAtSelection";
  if (ado == nullptr) return false;
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (plane == nullptr || PLIV_ADO_Cont(ado) == nullptr) return false;
  const int d = PLIV_ADO_ColPlane_SelectedDatum(ado, plane);
  float *out[3] = {I, T, B};
  if (from_table && values_from_table(ado, d, out)) return true;
  const PLIV_HUEMARK_OPT *O = plane->OptScl;
  double v[3] = {-1, -1, -1};
  if (O == nullptr ||
      !PLIV_GetNodeValsAtSelection(ado, plane->dset_link, d, O->find, O->tind, O->bind, &v[0], &v[1], &v[2])) {
    PLIV_S_Err("Failed to get sel values");
    return false;
  }
  for (int k = 0; k < 3; ++k)
    if (out[k] != nullptr) *out[k] = static_cast<float>(v[k]);
  return true;
}

// Gives the selection at the level of the plane's data: level 0 takes the selected datum itself,
// while levels 1 and 2 take an entry of alt, which PLIV_ADO_SelectedDatum fills in. A null plane
// stands for the object's current one, and -1 comes back when there is none.
int PLIV_ADO_ColPlane_SelectedDatum(void *ado, PLIV_OVERLAYS *plane) {
  static const char FuncName[] = "PLIV_ADO_ColPlane_SelectedDatum";
  if (ado == nullptr) return -1;
  if (plane == nullptr) plane = PLIV_ADO_CurColPlane(ado);
  if (plane == nullptr) return -1;
  int alt[4] = {-1, -1, -1, -1};
  const int d = PLIV_ADO_SelectedDatum(ado, alt, nullptr);
  const int kind = *static_cast<int *>(ado);
  if (plane->dtlvl == 0) return d;
  // For other kinds the higher levels are reported as an error and the plain datum is returned.
  if (kind != 23) {
    PLIV_S_Err("Not ready for non-elementary datum for type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind));
    return d;
  }
  // With alt = {4, 7, 12, 90}, level 1 gives 90 and level 2 gives 4.
  return plane->dtlvl == 1 ? alt[3] : plane->dtlvl == 2 ? alt[0] : d;
}

namespace {

// The colour names of the label datasets on a surface at datum, joined
// by "|".
std::string label_table_names(PLIV_SurfaceObject *SO, int datum) {
  std::string L;
  if (datum < 0 || PLIVg_CF == nullptr || PLIVg_CF->DsetList == nullptr) return L;
  for (DListElmt *el = PLIVg_CF->DsetList->head; el != nullptr; el = el->next) {
    auto *D = static_cast<PLIV_DSET *>(el->data);
    if (D == nullptr || !PLIV_isDsetRelated(D, SO)) continue;
    int over_index = -1;
    PLIV_OVERLAYS *plane = PLIV_Fetch_OverlayPointerByDset(SO, D, &over_index);
    if (plane == nullptr || plane->OptScl == nullptr) continue;
    // Either the whole dataset holds labels or just the column shown as intensity does; one of the
    // two is enough.
    if (!PLIV_is_Label_dset(D, nullptr) && !PLIV_is_Label_dset_col(D, plane->OptScl->find)) continue;
    // The intensity value at the node, cut to an integer, is the key. The plane's colour map turns
    // the key into a row, and the row's cname is the label. A negative key, or one without a named
    // row, is passed over before the separator is added, so no empty names appear between the
    // bars.
    const int key = static_cast<int>(PLIV_GetDsetValInCol_at_node(D, plane->OptScl->find, datum, SO->N_Node - 1));
    if (key < 0) continue;
    const PLIV_COLOR_MAP *cm = PLIV_FindNamedColMap(plane->cmapname);
    if (cm == nullptr || cm->cname == nullptr) continue;
    const int row = PLIV_ColMapKeyIndex(key, cm);
    if (row < 0 || cm->cname[row] == nullptr) continue;
    if (!L.empty()) L += "|";
    L += cm->cname[row];
  }
  return L;
}

// The I, T and B piece of the plane's values at datum; empty when there
// are none.
std::string value_piece(void *ado, PLIV_OVERLAYS *plane, int datum) {
  const PLIV_HUEMARK_OPT *O = plane->OptScl;
  if (plane->dset_link == nullptr || O == nullptr) return "";
  const PLIV_SelectionValues S = PLIV_FormNodeValFieldStrings(ado, plane->dset_link, datum, O->find, O->tind, O->bind, 5);
  if (!S.ok) return "";
  auto lab = [&](int c) -> std::string {
    const char *l = c >= 0 ? PLIV_DsetColLabel_static(plane->dset_link, c) : nullptr;
    return l ? l : "";
  };
  const std::string &I = S.text[0], &T = S.text[1], &B = S.text[2];
  const bool all = O->find >= 0 && O->tind >= 0 && O->bind >= 0;
  if (all && I == T && T == B) return "(I,T,B)" + lab(O->find) + "=" + I;
  if (all && I == T) return "(I,T)" + lab(O->find) + "=" + I + " (B)" + lab(O->bind) + "=" + B;
  if (all && T == B) return "(I)" + lab(O->find) + "=" + I + " (B,T)" + lab(O->bind) + "=" + B;
  if (all && I == B) return "(I,B)" + lab(O->find) + "=" + I + " (T)" + lab(O->tind) + "=" + T;
  std::string piece;
  const int cols[3] = {O->find, O->tind, O->bind};
  // Reached when the three texts all differ or a column is unset. Unset columns (negative index)
  // are left out, so with T unset the piece is "beta=2.5 size=7".
  for (int k = 0; k < 3; ++k) {
    if (cols[k] < 0) continue;
    if (!piece.empty()) piece += " ";
    piece += lab(cols[k]) + "=" + S.text[static_cast<size_t>(k)];
  }
  return piece;
}

// A plane without dataset, group or type attribute counts as not RGB; value_piece copes with the
// missing dataset itself.
bool is_node_rgb(const PLIV_OVERLAYS *plane) {
  if (plane->dset_link == nullptr || plane->dset_link->ngr == nullptr) return false;
  const char *t = NI_get_attribute(plane->dset_link->ngr, "dset_type");
  return t != nullptr && PLIV_Dset_Type(t) == PLIV_NODE_RGB;
}

// Hands the label to the where-am-I window through the engine.
void relay_to_whereami(void *ado, const std::string &L) {
  static const char FuncName[] = "PLIV_GetLabelsAtSelection_ADO";
  DList *list = PLIV_CreateList();
  EngineData *ed = list ? PLIV_InitializeEngineListData(SE_Whereami) : nullptr;
  if (ed == nullptr) {
    if (list != nullptr) {
      dlist_destroy(list);
      std::free(list);
    }
    return;
  }
  // The list carries one SE_Whereami command with two data. This call makes its element at the
  // tail with the object, and the next passes that element with SEI_In so that the text joins the
  // same command. The text pointer belongs to L, which outlives the engine call below.
  DListElmt *el = PLIV_RegisterEngineListCommand(list, ed, SEF_vp, ado, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  if (el == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    // No element took the data, so they are freed here.
    PLIV_FreeEngineListData(ed);
  } else if (PLIV_RegisterEngineListCommand(list, ed, SEF_s, const_cast<char *>(L.c_str()), SES_Pliv, nullptr, false,
                                            SEI_In, el) == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to add data.\n", FuncName);
  }
  if (!PLIV_Engine(&list)) std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
}

// The line break goes just between two pieces, so an empty piece or an empty L leaves no blank
// line.
void append_line(std::string *L, const std::string &piece) {
  if (piece.empty()) return;
  if (!L->empty()) *L += "\n";
  *L += piece;
}

}  // namespace

// Builds the text from the general to the particular: label names for a surface, the values of the
// current colour plane, then a line that depends on the kind of object. For a surface a non-empty
// text also goes to the where-am-I window when that exists, so the call can do more than return a
// string.
std::string PLIV_GetLabelsAtSelection_ADO(void *ado, int datum, int secondary) {
  std::string L;
  if (ado == nullptr) return L;
  const int kind = *static_cast<int *>(ado);
  if (kind == SO_type) L = label_table_names(static_cast<PLIV_SurfaceObject *>(ado), datum);
  // The values and the lines by kind all depend on a current colour plane; without one, just a
  // surface's label names remain.
  if (PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado)) {
    if (!is_node_rgb(plane)) {
      const std::string piece = value_piece(ado, plane, datum);
      if (!piece.empty()) {
        append_line(&L, piece);
        if (kind == SO_type) {
          // The cluster is looked up just when the plane had values at the datum, and 0 means that
          // the node is in none.
          const int clust =
              PLIV_NodeClustNumber(plane, datum, static_cast<const PLIV_SurfaceObject *>(ado), nullptr);
          if (clust != 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "\nIn cluster %d", clust);
            L += buf;
          }
        }
      }
    }
    char buf[512];
    if (kind == GRAPH_LINK_type) {
      PLIV_DSET *dset = PLIV_find_GLDO_Dset(static_cast<const PLIV_GraphLinkDO *>(ado));
      // A selected edge has precedence over a node: secondary is read just when datum is negative.
      // The edge label is allocated and freed here, whereas the node label is not ours to free.
      if (datum >= 0) {
        char *e = PLIV_GDSET_Edge_Label(dset, datum, "\nGpair ", nullptr);
        if (e != nullptr) L += e;
        std::free(e);
      } else if (secondary >= 0) {
        const char *n = PLIV_GDSET_Node_Label(dset, secondary);
        if (n != nullptr) L += std::string("\nGnode ") + n;
      }
    } else if (kind == TRACT_type) {
      const PLIV_TRACT_AUX *TS = PLIV_ADO_TSaux(ado);
      const PLIV_PICK_RESULT *PR = TS ? TS->PR : nullptr;
      // All three indices must be set. With iAltSel = {2, 14, 37} the line reads "Pnt 37, trct 14,
      // bnd 2".
      if (datum >= 0 && PR && PR->iAltSel[0] >= 0 && PR->iAltSel[1] >= 0 && PR->iAltSel[2] >= 0) {
        const VANDREL_NETWORK *net = static_cast<const PLIV_TractDO *>(ado)->net;
        const long b = static_cast<long>(PR->iAltSel[0]);
        // The bundle index is checked against the network before use; without a bundle or its ends
        // text, that line is dropped and the indices are still shown.
        const char *E = net && net->bundles && b < net->N_bundles && net->bundles[b] ? net->bundles[b]->ends : nullptr;
        std::snprintf(buf, 256, "%s%s%sPnt %ld, trct %ld, bnd %ld", L.empty() ? "" : "\n", E ? E : "", E ? "\n" : "",
                      static_cast<long>(PR->iAltSel[2]), static_cast<long>(PR->iAltSel[1]), b);
        L += buf;
      }
    } else if (kind == VO_type) {
      int alt[4] = {-1, -1, -1, -1};
      PLIV_VOL_AUX *VS = PLIV_ADO_VSaux(ado);
      PLIV_ADO_SelectedDatum(ado, alt, nullptr);
      // The indices come from the selection and the position from the pick record, so both must be
      // present. For indices 10, 20, 30 and a pick at (1.5, -2, 3.25) the line is "Voxel
      // [10,20,30] at [1.50,-2.00,3.25]".
      if (datum >= 0 && alt[0] >= 0 && alt[1] >= 0 && alt[2] >= 0 && VS && VS->PR) {
        std::snprintf(buf, 256, "%sVoxel [%d,%d,%d] at [%.2f,%.2f,%.2f]", L.empty() ? "" : "\n", alt[0], alt[1],
                      alt[2], VS->PR->pick_xyz[0], VS->PR->pick_xyz[1], VS->PR->pick_xyz[2]);
        L += buf;
      }
    } else if (kind == MASK_type) {
      L += L.empty() ? "Mask selected" : "\nMask selected";
    }
  }
  const PLIV_X_Shared *X = PLIVg_CF != nullptr ? PLIVg_CF->X : nullptr;
  if (kind == SO_type && !L.empty() && X != nullptr && X->WhereamiWindow != nullptr) relay_to_whereami(ado, L);
  return L;
}

std::string PLIV_GetLabelsAtSelection(void *ado, int datum, int secondary) {
  static const char FuncName[] = "PLIV_GetLabelsAtSelection";
  if (ado == nullptr) return "";
  // The object must begin with its type code as an int, which is how a bare pointer is sorted
  // here. Kinds not listed give an empty text.
  switch (*static_cast<int *>(ado)) {
    case SO_type:
    case VO_type:
    case TRACT_type:
    case GRAPH_LINK_type:
    case MASK_type:
    case CDOM_type: return PLIV_GetLabelsAtSelection_ADO(ado, datum, secondary);
    case GDSET_type:
      PLIV_S_Warn("Not ready to return labels for dsets, and should I be?");
      return "";
    default: return "";
  }
}

// Writes the same form as the text that PLIV_XhairJumpXYZ hands to the jump. The pointer is read
// unchecked, so xyz must not be null.
std::string PLIV_CompactTriplet(const float xyz[3]) {
  std::string t = format_float_compact_width(7, xyz[0]);
  t += std::string(", ") + format_float_compact_width(7, xyz[1]);
  t += std::string(", ") + format_float_compact_width(7, xyz[2]);
  return t;
}
