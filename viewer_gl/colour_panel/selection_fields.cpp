// Refreshing the cross-hair fields from the viewers and the selection.
// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/colour_panel/viewer_xhair_fields.h"
#include "viewer_gl/controllers/controller_windows.h"
// X after the viewer records.
#include <Xm/TextF.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/number_text.h"
#include "surface/colour/plane_node_rows.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "viewer/colour_panel/crosshair_label.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/common_fields.h"
#include "viewer/keys/node_graph.h"
#include "viewer/wiring/selection_callback_hooks.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/registered_objects.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controls/table_widget.h"
#include "viewer_gl/surfaces/crosshair_markers.h"

namespace {

int kind_of(void *ado) { return ado ? *static_cast<int *>(ado) : -1; }

// The colour of the selection in the plane, or why there is none.
std::string colour_text(void *ado, PLIV_OVERLAYS *plane, PLIV_X_SurfCont *c) {
  if (plane->ShowMode == 0) return "hidden color overlay";
  const int row = PLIV_GetNodeOverInd(plane, PLIV_ADO_ColPlane_SelectedDatum(ado, plane));
  if (row >= 0 && plane->ColVec) {
    std::string t = format_float_compact_width(5, plane->ColVec[3 * row]);
    t += std::string(", ") + format_float_compact_width(5, plane->ColVec[3 * row + 1]);
    t += std::string(", ") + format_float_compact_width(5, plane->ColVec[3 * row + 2]);
    return t.substr(0, 100);
  }
  PLIV_TABLE_FIELD *DT = PLIV_ContTable(c, "DataTable");
  if (DT && DT->Cells && DT->Cells[1 * DT->N_Rows + 1]) {
    char *t = XmTextFieldGetString(DT->Cells[1 * DT->N_Rows + 1]);
    const bool nodata = t && std::strcmp(t, "NoData") == 0;
    XtFree(t);
    if (nodata) return "no data for this node";
    if (plane->OptScl && plane->OptScl->MaskZero && DT->NumValues && DT->NumValues[1 * DT->N_Rows + 1] == 0)
      return "masked by zero value";
  }
  return "masked";
}

}  // namespace

int PLIV_UpdateNodeLblField_ADO(void *ado) {
  static const char FuncName[] = "PLIV_UpdateNodeLblField_ADO";
  if (ado == nullptr) return 0;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  const bool whereami = PLIVg_CF != nullptr && PLIVg_CF->X != nullptr && PLIVg_CF->X->WhereamiWindow != nullptr;
  if (c == nullptr && !whereami) return 0;
  // The labels also bring an open where-am-I window up to date.
  std::string labels;
  switch (kind_of(ado)) {
    case 1:
    case 15:
    case 23:
    case 24:
    case 25:
    case 29:
      labels = PLIV_GetLabelsAtSelection_ADO(ado, PLIV_ADO_SelectedDatum(ado, nullptr, nullptr),
                                             PLIV_ADO_SelectedSecondary(ado));
      break;
    case 21: PLIV_S_Warn("Should be using GRAPH_LINK_type instead"); break;
    default: break;
  }
  PLIV_TABLE_FIELD *LT = c != nullptr ? PLIV_ContTable(c, "LabelTable") : nullptr;
  if (LT == nullptr || LT->Cells == nullptr) return 1;
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (plane == nullptr) return 0;
  const std::string colour = colour_text(ado, plane, c);
  const std::string text = labels.empty() ? colour : labels + "; col=" + colour;
  PLIV_TableF_SetText(LT, 1, text.c_str());
  return 1;
}

int PLIV_UpdateNodeLblField(void *ado) {
  static const char FuncName[] = "PLIV_UpdateNodeLblField";
  switch (kind_of(ado)) {
    case -1: return 0;
    case 1:
    case 15:
    case 23:
    case 24:
    case 25:
    case 29: return PLIV_UpdateNodeLblField_ADO(ado);
    case 21: PLIV_S_Warn("Should I be updating this guy and not it GLDO?"); return 1;
    default: PLIV_S_Err("Bad type %s for this function\n", PLIV_ObjectTypeCode2ObjectTypeName(kind_of(ado))); return 0;
  }
}

namespace {

// What follows a new selection besides the fields: the pending click
// callbacks (surfaces only; the others say theirs are disabled) and the
// open graph windows of the object's planes.
void selection_followers(void *ado) {
  (void)PLIV_RunPendingClickCallbacks(ado);
  PLIV_RedrawNodeGraphs(ado);
}

// Two surfaces whose fields one controller shows: related at level 1, or
// on one side under one top local domain parent.  Departs from level 1
// alone: in a chain (sphere, inflated, pial) a plane switched on the pial
// surface's behalf with the sphere shown left the Val field at the value
// of the dataset shown before, under the chosen dataset's name.
bool surfaces_related(const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b) {
  if (PLIV_isRelated_SO(a, b, 1)) return true;
  const PLIV_SurfaceObject *ra = PLIV_RootDomainParent(a, PLIVg_DOv, PLIVg_N_DOv);
  return a->Side == b->Side && ra != nullptr && ra == PLIV_RootDomainParent(b, PLIVg_DOv, PLIVg_N_DOv);
}

}  // namespace

bool PLIV_UpdateNodeField(void *ado) {
  static const char FuncName[] = "PLIV_UpdateNodeField";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (ado == nullptr || c == nullptr) return false;
  const int kind = kind_of(ado);
  const bool shown_kind = kind == 1 || kind == 15 || kind == 23 || kind == 24 || kind == 29;
  if (!PLIV_Cont_has_Shell(c)) {
    // The callbacks and graph windows of a selection run before the
    // controller window exists too: a graph opened from the viewer would
    // otherwise keep showing the old node.
    if (shown_kind) selection_followers(ado);
    return true;
  }
  if (kind == 21) {
    PLIV_S_Err("Should not call with this type DO because without\na variant it cannot be displayed");
    return false;
  }
  if (kind == 25) {
    PLIV_S_Warn("Anything to be done here for masks?");
    return true;
  }
  if (!shown_kind) {
    PLIV_S_Err("Nothing to do with %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind));
    return false;
  }
  void *cur = PLIV_SurfCont_GetcurDOp(c);
  if (cur == nullptr) {
    PLIV_S_Err("Failed to get curDOp");
    return false;
  }
  (void)PLIV_RunPendingClickCallbacks(ado);
  const bool related = kind == 1 && kind_of(cur) == 1 ? surfaces_related(static_cast<PLIV_SurfaceObject *>(ado),
                                                                         static_cast<PLIV_SurfaceObject *>(cur))
                                                      : PLIV_isRelated(ado, cur, 1);
  if (related || ado == cur) {
    // Departs from filling the fields from the related object: they show the
    // object the controller shows (a plane switched on the pial surface's
    // behalf wrote the pial surface's node and coordinates under the
    // inflated one's name).
    void *shown = related && kind == kind_of(cur) ? cur : ado;
    PLIV_UpdateNodeNodeField(shown);
    PLIV_UpdateNodeValField(shown);
    PLIV_UpdateNodeLblField(shown);
  } else if (PLIVg_CF != nullptr && PLIVg_CF->X != nullptr && PLIVg_CF->X->WhereamiWindow != nullptr) {
    // An object the controller does not show: only the where-am-I window
    // learns of its selection.
    if (kind == 1)
      (void)PLIV_GetLabelsAtSelection(ado, static_cast<PLIV_SurfaceObject *>(ado)->SelectedNode, -1);
    else
      (void)PLIV_GetLabelsAtSelection(ado, PLIV_ADO_SelectedDatum(ado, nullptr, nullptr),
                                      PLIV_ADO_SelectedSecondary(ado));
  }
  PLIV_RedrawNodeGraphs(ado);
  return true;
}

bool PLIV_UpdateCrossHairNodeLabelField(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr || sv->Ch == nullptr || sv->Ch->ObjectIndex < 0 || sv->Ch->ObjectIndex >= PLIVg_N_DOv) return false;
  void *ado = PLIVg_DOv[sv->Ch->ObjectIndex].OP;
  if (ado == nullptr) return false;
  const std::string L =
      sv->ShowLabelAtXhair ? PLIV_GetLabelsAtSelection(ado, sv->Ch->DatumIndex, sv->Ch->SecondDatumIndex) : "";
  PLIV_NodeLabelToTextNIDO(L.c_str(), sv);
  return true;
}

bool PLIV_UpdateXhairField(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr) return false;
  std::vector<int> idx(1000);
  const int n = PLIV_Selectable_ADOs(sv, PLIVg_DOv, PLIVg_N_DOv, idx.data());
  for (int i = 0; i < n; ++i) {
    void *ado = PLIVg_DOv[idx[static_cast<size_t>(i)]].OP;
    if (kind_of(ado) == 25) return true;
    PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
    if (c == nullptr || PLIV_SurfCont_GetcurDOp(c) != ado) continue;
    PLIV_TABLE_FIELD *XT = PLIV_ContTable(c, "XhairTable");
    if (XT && XT->Cells && sv->Ch) {
      const std::string t = PLIV_CompactTriplet(sv->Ch->Position);
      XmTextFieldSetString(XT->Cells[1], const_cast<char *>(t.c_str()));
    }
    PLIV_UpdateCrossHairNodeLabelField(sv);
  }
  return true;
}

bool PLIV_Init_SurfCont_CrossHair(void *ado) {
  static const char FuncName[] = "PLIV_Init_SurfCont_CrossHair";
  if (ado == nullptr) return true;
  switch (kind_of(ado)) {
    case 1:
      PLIV_UpdateTriField(ado);
      PLIV_UpdateNodeField(ado);
      break;
    case 15:
    case 23: PLIV_UpdateNodeField(ado); break;
    case 24:
      if (PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
        const char *label = PLIV_ADO_Label(ado);
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", label ? label : "(null)");
        return false;
      }
      PLIV_UpdatePointField(ado);
      PLIV_UpdateNodeField(ado);
      break;
    case 25: break;
    case 21: PLIV_S_Err("No init for a DO that cannot be displayed\nwithout variant"); return false;
    case 29: PLIV_S_Err("So much to do, so little timeProbably something like PLIV_UpdateNodeField"); return false;
    default: PLIV_S_Err("Nothing to do with %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind_of(ado))); return false;
  }
  for (int i = 0; i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    if (sv->Open && PLIV_isVisibleDO(sv, PLIVg_DOv, ado) && PLIV_SV_Focus_ADO(sv) == ado) PLIV_UpdateXhairField(sv);
  }
  return true;
}
