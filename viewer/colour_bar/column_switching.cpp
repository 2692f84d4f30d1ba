#include "viewer/colour_bar/column_switching.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/pliv_env.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/object_accessors.h"

namespace {

// Which of the three columns a switch or toggle acts on.
enum class Column { I, T, B };

struct Twin {
  PLIV_SurfaceObject *so = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
};

Twin twin_of(void *ado, PLIV_OVERLAYS *P) {
  Twin t;
  if (ado == nullptr || P == nullptr || P->dset_link == nullptr || PLIV_ADO_type(ado) != SO_type) return t;
  t.plane = PLIV_Contralateral_overlay(P, static_cast<PLIV_SurfaceObject *>(ado), &t.so);
  if (t.so == nullptr) t.plane = nullptr;
  return t;
}

// The show mode the intensity toggle gives: off draws nothing (4); on
// shows a hidden plane again in its own mode, and leaves a plane at 4 until
// the show-mode menu changes it.
int view_mode(int mode, bool on) { return on ? std::abs(mode) : 4; }

bool recolour(void *ado, PLIV_OVERLAYS *P, const char *FuncName) {
  if (!PLIV_ColorizePlane(P)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return false;
  }
  PLIV_Remixedisplay(ado);
  return true;
}

bool is_node_rgb(const PLIV_DSET *dset) {
  const char *tp = dset->ngr != nullptr ? NI_get_attribute(dset->ngr, "dset_type") : nullptr;
  return tp != nullptr && PLIV_Dset_Type(tp) == PLIV_NODE_RGB;
}

// Suffix pairs of the statistic link, tried in order.
const char *const kStatSuffixes[][2] = {
    {"_Coef", "_Tstat"},  {"_mean", "_Tstat"}, {":Mean", ":t-stat"}, {":Contr", ":t-stat"},  {":Inten", ":F-stat"},
    {":Diff", ":t-stat"}, {":b", ":t"},        {"_mean", "_Zscr"},   {"_meanNC", "_ZscrNC"}, {"", " t"},
};

// The column whose label is column c's label with its suffix replaced by
// the matching statistic suffix, or -1.
int stat_partner(PLIV_DSET *dset, int c) {
  char *lbl = PLIV_DsetColLabelCopy(dset, c, 0);
  if (lbl == nullptr) return -1;
  const std::string label = lbl;
  std::free(lbl);
  for (const auto &pair : kStatSuffixes) {
    const size_t n = std::strlen(pair[0]);
    if (label.size() < n || label.compare(label.size() - n, n, pair[0]) != 0) continue;
    const std::string wanted = label.substr(0, label.size() - n) + pair[1];
    const int j = PLIV_FindDsetColLabeled(dset, wanted.c_str());
    if (j >= 0) return j;
  }
  return -1;
}

bool pval_step(void *ado, PLIV_OVERLAYS *P, const char *FuncName);

// The panel refresh after T changed: selector, threshold scale, tables,
// then the threshold of the p-value in PLIV_pval_at_switch when that is
// set.  False when that threshold could not be applied.
bool threshold_follow_up(void *ado, PLIV_X_SurfCont *K, PLIV_OVERLAYS *P, const char *FuncName) {
  PLIV_CB_SetMenu(K->SwitchThrMenu, P->OptScl->tind + 1);
  double range[2];
  int loc[2];
  if (!PLIV_GetDsetColRange(P->dset_link, P->OptScl->tind, range, loc)) {
    PLIV_S_Err("Failed to get range");
  } else {
    PLIV_CB_SetScaleRange(ado, range);
    PLIV_CB_InitRangeTable(ado, -1);
    PLIV_CB_UpdateValueField(ado);
  }
  return pval_step(ado, P, FuncName);
}

// The threshold of the p-value in PLIV_pval_at_switch, when that is set and
// gives a threshold other than 0.  False when it could not be applied.
bool pval_step(void *ado, PLIV_OVERLAYS *P, const char *FuncName) {
  const float pval = PLIV_floatEnv("PLIV_pval_at_switch", -1.0f);
  if (pval < 0.0f) return true;
  const PLIV_ColourBarWidgetOps &ops = PLIV_colour_bar_widget_ops();
  double thr = 0.0;
  if (!ops.pval_to_threshold(ado, pval, &thr)) thr = 0.0;
  float t = static_cast<float>(thr);
  if (t == 0.0f) return true;
  if (!ops.set_threshold_one(ado, P, &t)) {
    PLIV_SL_Err("Error in PLIV_set_threshold_one");
    return false;
  }
  return true;
}

PLIV_Widget toggle_of(PLIV_X_SurfCont *K, Column col) {
  return col == Column::I ? K->IntToggle : col == Column::T ? K->ThrToggle : K->BrtToggle;
}

// Applies a T or B toggle state to one plane: false (and the toggle put
// back off with the notice) when the plane has no such column.
bool apply_use(void *ado, PLIV_X_SurfCont *K, PLIV_OVERLAYS *Q, Column col, bool on, const char *FuncName) {
  const int index = col == Column::T ? Q->OptScl->tind : Q->OptScl->bind;
  if (index < 0) {
    PLIV_CB_Bell();
    if (col == Column::T)
      PLIV_SLP_Note("no threshold column set");
    else
      PLIV_SLP_Note("no brightness column set");
    if (K != nullptr) PLIV_CB_SetToggle(toggle_of(K, col), false, false);
    return false;
  }
  if (col == Column::T)
    Q->OptScl->UseThr = on;
  else
    Q->OptScl->UseBrt = on;
  if (K != nullptr) PLIV_CB_SetToggle(toggle_of(K, col), on, false);
  recolour(ado, Q, FuncName);
  PLIV_CB_UpdateLabelField(ado);
  return true;
}

void use_toggled(void *ado, Column col, bool on, const char *FuncName) {
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr) {
    PLIV_S_Warn("NULL input");
    return;
  }
  PLIV_OVERLAYS *Q = PLIV_ADO_CurColPlane(ado);
  if (Q == nullptr || Q->OptScl == nullptr) {
    PLIV_S_Warn("NULL input 2");
    return;
  }
  if (!apply_use(ado, K, Q, col, on, FuncName)) return;
  const Twin t = twin_of(ado, Q);
  if (t.plane == nullptr || t.plane->OptScl == nullptr) return;
  // The twin takes the state first, also when it has no such column (its
  // colouring then has nothing to apply it to) and its toggle goes back off.
  if (col == Column::T)
    t.plane->OptScl->UseThr = on;
  else
    t.plane->OptScl->UseBrt = on;
  apply_use(t.so, PLIV_ADO_Cont(t.so), t.plane, col, on, FuncName);
}

}  // namespace

int PLIV_PlaneColumnCount(const PLIV_OVERLAYS *plane) {
  if (plane == nullptr || plane->dset_link == nullptr || plane->dset_link->dnel == nullptr) return 0;
  return plane->dset_link->dnel->vec_num;
}

int PLIV_SwitchColPlaneIntensity_one(void *ado, PLIV_OVERLAYS *P, int c, int set_menu) {
  static const char FuncName[] = {"PLIV_SwitchColPlaneIntensity_one"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  PLIV_OVERLAYS *Q = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (P == nullptr || K == nullptr || Q == nullptr || P->dset_link == nullptr || P->OptScl == nullptr) return 0;
  PLIV_HUEMARK_OPT *O = P->OptScl;
  const int N = PLIV_PlaneColumnCount(P);
  if (c == PLIV_PREVIOUS_COLUMN) {
    if (O->find < 1 || O->find > N) {
      PLIV_CB_Bell();
      return 1;
    }
    c = O->find - 1;
  } else if (c == PLIV_NEXT_COLUMN) {
    if (O->find < -1 || O->find + 1 >= N) {
      PLIV_CB_Bell();
      return 1;
    }
    c = O->find + 1;
  } else if (c < 0) {
    return 0;
  }
  if (is_node_rgb(P->dset_link)) {
    PLIV_S_Err("This is a NODE_RGB dataset, cannot switch columns.\n");
    return 0;
  }
  if (c >= N) {
    PLIV_S_Err("Col. Index of %d exceeds maximum of %d for this dset.\n", c, N - 1);
    return 0;
  }
  if (c != O->find && O->Clusterize) O->RecomputeClust = 1;
  O->find = c;
  if (set_menu && P == Q) PLIV_CB_SetMenu(K->SwitchIntMenu, O->find + 1);
  // The current plane's link mode counts, also for another plane.
  int linked = -1;
  switch (Q->LinkMode) {
    case PLIV_LINK_PLUS1:
      if (c + 1 < N) linked = c + 1;
      break;
    case PLIV_LINK_SAME: linked = c; break;
    case PLIV_LINK_STAT: linked = stat_partner(P->dset_link, c); break;
    default: break;
  }
  if (linked >= 0) {
    // Clusters are made on the threshold column: a new one is marked for
    // recomputing, as the threshold switch marks it.
    if (linked != O->tind && O->Clusterize) O->RecomputeClust = 1;
    O->tind = linked;
    // The statistic link refreshes the panel only where there is a
    // threshold selector to show the column.
    const bool follow = P == Q && (Q->LinkMode != PLIV_LINK_STAT || K->SwitchThrMenu != nullptr);
    if (follow && !threshold_follow_up(ado, K, P, FuncName)) return 0;
  }
  PLIV_CB_InitRangeTable(ado, 0);
  PLIV_CB_UpdateCrossHairLabels(ado);
  if (P->ShowMode < 0) return 1;
  PLIV_CB_FlushPickBuffer(ado);
  if (!recolour(ado, P, FuncName)) return 0;
  PLIV_CB_UpdateValueField(ado);
  PLIV_CB_UpdateLabelField(ado);
  return 1;
}

int PLIV_SwitchColPlaneThreshold_one(void *ado, PLIV_OVERLAYS *P, int c, int set_menu) {
  static const char FuncName[] = {"PLIV_SwitchColPlaneThreshold_one"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  PLIV_OVERLAYS *Q = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (c < -1 || P == nullptr || K == nullptr || Q == nullptr || P->dset_link == nullptr || P->OptScl == nullptr)
    return 0;
  PLIV_HUEMARK_OPT *O = P->OptScl;
  if (c == -1) {
    if (P == Q) {
      PLIV_SwitchThrToggled(ado, false);  // the toggle off, with its callback
      return 1;
    }
    // Not through the callback: it acts on the current plane and the twin's, which need not be P's match.
    PLIV_CB_SetToggle(K->ThrToggle, false, false);
    O->UseThr = false;
    recolour(ado, P, FuncName);
    return 1;
  }
  const int N = PLIV_PlaneColumnCount(P);
  if (c >= N) {
    PLIV_S_Err("Col. Index of %d exceeds maximum of %d for this dset.\n", c, N - 1);
    return 0;
  }
  if (c != O->tind && O->Clusterize) O->RecomputeClust = 1;
  O->tind = c;
  if (set_menu) {
    if (!O->UseThr) {
      O->UseThr = true;
      PLIV_CB_SetToggle(K->ThrToggle, true, false);
    }
    if (P == Q) PLIV_CB_SetMenu(K->SwitchThrMenu, O->tind + 1);
  }
  double range[2];
  int loc[2];
  if (!PLIV_GetDsetColRange(P->dset_link, O->tind, range, loc)) {
    PLIV_SLP_Err("Failed to get range");
    return 0;
  }
  PLIV_CB_SetScaleRange(ado, range);
  PLIV_CB_InitRangeTable(ado, -1);
  PLIV_CB_UpdateCrossHairLabels(ado);
  PLIV_CB_UpdateValueField(ado);
  if (!O->UseThr) return 1;
  PLIV_CB_FlushPickBuffer(ado);
  if (!recolour(ado, P, FuncName)) return 0;
  PLIV_CB_UpdateLabelField(ado);
  return pval_step(ado, P, FuncName) ? 1 : 0;
}

int PLIV_SwitchColPlaneBrightness_one(void *ado, PLIV_OVERLAYS *P, int c, int set_menu) {
  static const char FuncName[] = {"PLIV_SwitchColPlaneBrightness_one"};
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return 0;
  }
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(ado);
  PLIV_OVERLAYS *Q = PLIV_ADO_CurColPlane(ado);
  if (c < -1 || P == nullptr || K == nullptr || Q == nullptr || P->dset_link == nullptr || P->OptScl == nullptr) {
    PLIV_S_Err("NULLity");
    return 0;
  }
  PLIV_HUEMARK_OPT *O = P->OptScl;
  if (c == -1) {
    if (P == Q) {
      PLIV_SwitchBrtToggled(ado, false);  // the toggle off, with its callback
      return 1;
    }
    // Not through the callback: it acts on the current plane and the twin's, which need not be P's match.
    PLIV_CB_SetToggle(K->BrtToggle, false, false);
    O->UseBrt = false;
    recolour(ado, P, FuncName);
    return 1;
  }
  const int N = PLIV_PlaneColumnCount(P);
  if (c >= N) {
    PLIV_S_Err("Col. Index of %d exceeds maximum of %d for this dset.\n", c, N - 1);
    return 0;
  }
  O->bind = c;
  if (set_menu) {
    if (!O->UseBrt) {
      O->UseBrt = true;
      PLIV_CB_SetToggle(K->BrtToggle, true, false);
    }
    if (P == Q) PLIV_CB_SetMenu(K->SwitchBrtMenu, O->bind + 1);
  }
  double range[2];
  int loc[2];
  if (!PLIV_GetDsetColRange(P->dset_link, O->bind, range, loc)) {
    PLIV_SLP_Err("Failed to get range");
    return 0;
  }
  // The threshold scale belongs to the threshold column: left alone here.
  PLIV_CB_InitRangeTable(ado, -1);
  PLIV_CB_UpdateCrossHairLabels(ado);
  PLIV_CB_UpdateValueField(ado);
  if (!O->UseBrt) return 1;
  if (!recolour(ado, P, FuncName)) return 0;
  PLIV_CB_UpdateLabelField(ado);
  return 1;
}

namespace {

using OneSwitch = int (*)(void *, PLIV_OVERLAYS *, int, int);

int all_linked(void *ado, PLIV_OVERLAYS *P, int c, int set_menu, OneSwitch one, bool recolour_twin,
               const char *FuncName) {
  if (!one(ado, P, c, set_menu)) {
    PLIV_S_Err("Failed in _one");
    return 0;
  }
  const Twin t = twin_of(ado, P);
  if (t.plane == nullptr) return 1;
  if (!one(t.so, t.plane, c, 1)) PLIV_S_Warn("Failed in contralateral");
  if (recolour_twin) PLIV_ColorizePlane(t.plane);
  return 1;
}

}  // namespace

int PLIV_SwitchColPlaneIntensity(void *ado, PLIV_OVERLAYS *P, int c, int set_menu) {
  static const char FuncName[] = {"PLIV_SwitchColPlaneIntensity"};
  return all_linked(ado, P, c, set_menu, PLIV_SwitchColPlaneIntensity_one, true, FuncName);
}

int PLIV_SwitchColPlaneThreshold(void *ado, PLIV_OVERLAYS *P, int c, int set_menu) {
  static const char FuncName[] = {"PLIV_SwitchColPlaneThreshold"};
  return all_linked(ado, P, c, set_menu, PLIV_SwitchColPlaneThreshold_one, false, FuncName);
}

int PLIV_SwitchColPlaneBrightness(void *ado, PLIV_OVERLAYS *P, int c, int set_menu) {
  static const char FuncName[] = {"PLIV_SwitchColPlaneBrightness"};
  if (P != nullptr && P->OptScl != nullptr && c == P->OptScl->bind) return 0;
  return all_linked(ado, P, c, set_menu, PLIV_SwitchColPlaneBrightness_one, false, FuncName);
}

void PLIV_SelectIntensityItem(void *ado, int item) {
  PLIV_OVERLAYS *Q = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (Q == nullptr || Q->OptScl == nullptr || item - 1 == Q->OptScl->find) return;
  PLIV_SwitchColPlaneIntensity(ado, Q, item - 1, 0);
}

void PLIV_SelectThresholdItem(void *ado, int item) {
  PLIV_OVERLAYS *Q = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (Q == nullptr || Q->OptScl == nullptr || item - 1 == Q->OptScl->tind) return;
  PLIV_SwitchColPlaneThreshold(ado, Q, item - 1, 1);
}

void PLIV_SelectBrightnessItem(void *ado, int item) {
  PLIV_OVERLAYS *Q = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (Q == nullptr || Q->OptScl == nullptr || item - 1 == Q->OptScl->bind) return;
  PLIV_SwitchColPlaneBrightness(ado, Q, item - 1, 0);
}

void PLIV_SwitchIntToggled(void *ado, bool on) {
  static const char FuncName[] = {"PLIV_cb_SwitchInt_toggled"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr) {
    PLIV_S_Warn("NULL input");
    return;
  }
  PLIV_OVERLAYS *Q = PLIV_ADO_CurColPlane(ado);
  if (Q == nullptr) {
    PLIV_S_Warn("NULL input 2");
    return;
  }
  Q->ShowMode = view_mode(Q->ShowMode, on);
  // The object's own menu too: left alone it would name a mode the plane no longer has ("Col" beside "XXX").
  PLIV_CB_SetMenu(K->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], PLIV_ShowMode2ShowModeMenuItem(Q->ShowMode));
  recolour(ado, Q, FuncName);
  PLIV_CB_UpdateLabelField(ado);
  const Twin t = twin_of(ado, Q);
  if (t.plane == nullptr || t.plane->OptScl == nullptr) return;
  PLIV_X_SurfCont *K2 = PLIV_ADO_Cont(t.so);
  if (t.plane->OptScl->find < 0) {
    PLIV_CB_Bell();
    PLIV_SLP_Note("no intensity column set");
    if (K2 != nullptr) PLIV_CB_SetToggle(K2->IntToggle, false, false);
    return;
  }
  if (K2 != nullptr) PLIV_CB_SetToggle(K2->IntToggle, on, false);
  t.plane->ShowMode = view_mode(t.plane->ShowMode, on);
  if (K2 != nullptr)
    PLIV_CB_SetMenu(K2->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], PLIV_ShowMode2ShowModeMenuItem(t.plane->ShowMode));
  recolour(t.so, t.plane, FuncName);
  PLIV_CB_UpdateLabelField(t.so);
}

void PLIV_SwitchThrToggled(void *ado, bool on) { use_toggled(ado, Column::T, on, "PLIV_cb_SwitchThr_toggled"); }

void PLIV_SwitchBrtToggled(void *ado, bool on) { use_toggled(ado, Column::B, on, "PLIV_cb_SwitchBrt_toggled"); }
