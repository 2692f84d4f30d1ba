#include "viewer/colour_bar/option_toggles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_text.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/table_field.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/object_accessors.h"

namespace {

struct Side {
  void *ado = nullptr;
  PLIV_X_SurfCont *K = nullptr;
  PLIV_OVERLAYS *P = nullptr;
};

// The object, its controller and its current plane with options; false
// after "NULL input" / "NULL input 2".
bool current(void *ado, Side *s, const char *FuncName) {
  s->ado = ado;
  s->K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (s->K == nullptr) {
    PLIV_S_Warn("NULL input");
    return false;
  }
  s->P = PLIV_ADO_CurColPlane(ado);
  if (s->P == nullptr || s->P->OptScl == nullptr) {
    PLIV_S_Warn("NULL input 2");
    return false;
  }
  return true;
}

// The twin's matching plane of a surface's plane, or an empty side.
Side twin(const Side &s) {
  Side t;
  if (!PLIV_ADO_isSO(s.ado) || s.P->dset_link == nullptr) return t;
  PLIV_SurfaceObject *S2 = nullptr;
  PLIV_OVERLAYS *P2 = PLIV_Contralateral_overlay(s.P, static_cast<PLIV_SurfaceObject *>(s.ado), &S2);
  if (P2 == nullptr || S2 == nullptr || P2->OptScl == nullptr) return t;
  t.ado = S2;
  t.K = PLIV_ADO_Cont(S2);
  t.P = P2;
  return t;
}

bool recolour(const Side &s, const char *FuncName) {
  PLIV_CB_FlushPickBuffer(s.ado);
  if (!PLIV_ColorizePlane(s.P)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return false;
  }
  PLIV_Remixedisplay(s.ado);
  PLIV_CB_UpdateValueField(s.ado);
  PLIV_CB_UpdateLabelField(s.ado);
  return true;
}

// The threshold text of the options' mode, as the threshold table shows it.
std::string threshold_text(const PLIV_HUEMARK_OPT *O) {
  const std::string a = format_float_compact_static(static_cast<float>(O->ThreshRange[0]));
  const std::string b = format_float_compact_static(static_cast<float>(O->ThreshRange[1]));
  char text[128] = "";
  switch (O->ThrMode) {
    case PLIV_LESS_THAN: std::snprintf(text, sizeof text, "%5s", a.c_str()); break;
    case PLIV_ABS_LESS_THAN: {
      const std::string m = format_float_compact_static(static_cast<float>(std::fabs(O->ThreshRange[0])));
      std::snprintf(text, sizeof text, "%5s", m.c_str());
      break;
    }
    case PLIV_THRESH_INSIDE_RANGE: std::snprintf(text, sizeof text, ">%5s..%5s<", a.c_str(), b.c_str()); break;
    case PLIV_THRESH_OUTSIDE_RANGE: std::snprintf(text, sizeof text, "<%5s..%5s>", a.c_str(), b.c_str()); break;
    default:
      if (O->ThrMode > PLIV_THRESH_OUTSIDE_RANGE) std::snprintf(text, sizeof text, "?%5s??%5s?<", a.c_str(), b.c_str());
      break;
  }
  return text;
}

bool abs_worker(const Side &s, bool on, int set_widget, const char *FuncName) {
  PLIV_HUEMARK_OPT *O = s.P->OptScl;
  // Every call turns the mode over: the toggle calls it once per change.
  switch (O->ThrMode) {
    case PLIV_LESS_THAN: O->ThrMode = PLIV_ABS_LESS_THAN; break;
    case PLIV_ABS_LESS_THAN: O->ThrMode = PLIV_LESS_THAN; break;
    case PLIV_THRESH_INSIDE_RANGE: O->ThrMode = PLIV_THRESH_OUTSIDE_RANGE; break;
    case PLIV_THRESH_OUTSIDE_RANGE: O->ThrMode = PLIV_THRESH_INSIDE_RANGE; break;
    default: PLIV_S_Err("Not ready for this situation %d...", O->ThrMode); break;
  }
  if (set_widget) PLIV_CB_SetToggle(s.K != nullptr ? s.K->AbsThreshToggle : nullptr, on, false);
  const std::string text = threshold_text(O);
  if (PLIV_TABLE_FIELD *TF = s.K != nullptr ? PLIV_SurfCont_Table(s.K, "SetThrScaleTable") : nullptr) {
    if (TF->TextValues != nullptr) {
      std::free(TF->TextValues[0]);
      TF->TextValues[0] = strdup(text.c_str());
    }
    if (TF->Cells != nullptr) PLIV_CB_SetText(TF->Cells[0], text.c_str());
  }
  double range[2];
  int loc[2];
  if (!PLIV_GetDsetColRange(s.P->dset_link, O->tind, range, loc)) {
    PLIV_SLP_Err("Failed to get range");
    return false;
  }
  PLIV_CB_SetScaleRange(s.ado, range);
  if (!O->UseThr) return false;
  return recolour(s, FuncName);
}

// The controller is needed; its toggles are not, for without a window
// the driver's commands set these options through the same workers.
bool have_controller(const Side &s, const char *FuncName) {
  if (s.K != nullptr) return true;
  PLIV_S_Warn("NULL control panel pointer");
  return false;
}

bool sym_worker(const Side &s, bool on, int set_widget, const char *FuncName) {
  if (!have_controller(s, FuncName)) return false;
  PLIV_HUEMARK_OPT *O = s.P->OptScl;
  s.P->SymIrange = on ? 1 : 0;
  if (on) {
    const double m = std::max(std::fabs(O->IntRange[0]), std::fabs(O->IntRange[1]));
    O->IntRange[0] = -m;
    O->IntRange[1] = m;
  }
  if (set_widget) PLIV_CB_SetToggle(s.K != nullptr ? s.K->SymIrangeToggle : nullptr, on, false);
  PLIV_CB_InitRangeTable(s.ado, -1);
  return recolour(s, FuncName);
}

bool zero_worker(const Side &s, bool on, int set_widget, const char *FuncName) {
  if (!have_controller(s, FuncName)) return false;
  s.P->OptScl->MaskZero = !on;
  if (set_widget) PLIV_CB_SetToggle(s.K != nullptr ? s.K->ShowZeroToggle : nullptr, on, false);
  return recolour(s, FuncName);
}

bool falloff_worker(const Side &s, bool on, int, const char *FuncName) {
  if (!have_controller(s, FuncName)) return false;
  s.P->AlphaOpacityFalloff = on;
  s.P->AlphaOpacityMode = 2;
  PLIV_CB_SetToggle(s.K != nullptr ? s.K->AlphaOpacityFalloffToggle : nullptr, on, false);
  PLIV_CB_FlushPickBuffer(s.ado);
  if (!PLIV_ColorizePlane(s.P)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return false;
  }
  auto *SO = static_cast<PLIV_SurfaceObject *>(s.ado);
  if (on)
    for (int i = 0; i < SO->N_Overlays; ++i)
      if (SO->Overlays[i] != nullptr && SO->Overlays[i] != s.P) SO->Overlays[i]->AlphaOpacityFalloff = 0;
  PLIV_Remixedisplay(s.ado);
  PLIV_CB_UpdateValueField(s.ado);
  PLIV_CB_UpdateLabelField(s.ado);
  return true;
}

int outline_off(int mode) { return mode == 2 ? 4 : 1; }

void outline_one(const Side &s, bool on, bool twin_side) {
  PLIV_OVERLAYS *P = s.P;
  P->BoxOutlineThresh = on;
  P->BoxOutlineRecompute = 1;
  PLIV_CB_SetToggle(s.K != nullptr ? s.K->BoxOutlineThreshToggle : nullptr, on, false);
  if (on)
    P->ShowMode = twin_side ? (P->ShowMode == 4 ? 2 : 3) : (P->ShowMode == 1 ? 3 : 2);
  else
    P->ShowMode = outline_off(P->ShowMode);
  // One plane of a surface has its outline: the others lose theirs.  On the
  // toggled surface they and their twins with an outline also go through the
  // off-mapping; on the twin's surface the outline is only cleared.
  auto *SO = static_cast<PLIV_SurfaceObject *>(s.ado);
  if (on)
    for (int i = 0; i < SO->N_Overlays; ++i) {
      PLIV_OVERLAYS *Q = SO->Overlays[i];
      if (Q == nullptr || Q == P) continue;
      if (twin_side) {
        Q->BoxOutlineThresh = 0;
        continue;
      }
      if (Q->BoxOutlineThresh) Q->ShowMode = outline_off(Q->ShowMode);
      Q->BoxOutlineThresh = 0;
      PLIV_SurfaceObject *S = nullptr;
      PLIV_OVERLAYS *R = Q->dset_link != nullptr ? PLIV_Contralateral_overlay(Q, SO, &S) : nullptr;
      if (R != nullptr && S != nullptr && R->BoxOutlineThresh) R->ShowMode = outline_off(R->ShowMode);
    }
  if (s.K != nullptr)
    PLIV_CB_SetMenu(s.K->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], PLIV_ShowMode2ShowModeMenuItem(P->ShowMode));
  // Through the plane recolouring, which maps every mapped plane as the
  // interactive colouring does and keeps an explicit-colour plane's colours.
  PLIV_ColorizePlane(P);
  PLIV_Remixedisplay(s.ado);
  PLIV_CB_UpdateLabelField(s.ado);
}

using Worker = bool (*)(const Side &, bool, int, const char *);
using ObjectWorker = bool (*)(void *, int, int);

// The worker on the object's current plane, then on the matching plane of
// a surface's twin; both toggles are brought to the state.
bool toggled(void *ado, bool on, ObjectWorker worker, Worker twin_worker, const char *what, const char *FuncName) {
  Side s;
  if (!current(ado, &s, FuncName)) return false;
  if (!worker(ado, on, 1)) {
    PLIV_S_Warn("Error toggling %s for current surface", what);
    return false;
  }
  // On the twin's matching plane, not its current one: that may be another plane, recoloured without the option.
  const Side t = twin(s);
  if (t.P != nullptr && !twin_worker(t, on, 1, FuncName))
    PLIV_S_Warn("Error toggling %s for contralateral surface", what);
  return true;
}

// A worker on the object's current plane.  The absolute-threshold worker
// asks for the controller first ("NULL input"); the others for the plane
// first and then for the controller ("NULL control panel pointer").
bool on_current(void *ado, int value, int set_widget, Worker worker, const char *FuncName,
                bool controller_first = false) {
  Side s;
  if (controller_first) {
    if (!current(ado, &s, FuncName)) return false;
  } else {
    s.ado = ado;
    s.P = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
    if (s.P == nullptr || s.P->OptScl == nullptr) {
      PLIV_S_Warn("NULL input 2");
      return false;
    }
    s.K = PLIV_ADO_Cont(ado);
  }
  return worker(s, value != 0, set_widget, FuncName);
}

}  // namespace

bool PLIV_ADO_isSO(const void *ado) { return ado != nullptr && PLIV_ADO_type(ado) == SO_type; }

bool PLIV_cb_AbsThresh_tb_toggledForSurfaceObject(void *ado, int value, int set_widget) {
  return on_current(ado, value, set_widget, abs_worker, "PLIV_cb_AbsThresh_tb_toggledForSurfaceObject", true);
}
bool PLIV_cb_SymIrange_tb_toggledForSurfaceObject(void *ado, int value, int set_widget) {
  return on_current(ado, value, set_widget, sym_worker, "PLIV_cb_SymIrange_tb_toggledForSurfaceObject");
}
bool PLIV_cb_ShowZero_tb_toggledForSurfaceObject(void *ado, int value, int set_widget) {
  return on_current(ado, value, set_widget, zero_worker, "PLIV_cb_ShowZero_tb_toggledForSurfaceObject");
}
bool PLIV_cb_AlphaOpacityFalloff_tb_toggledForSurfaceObject(void *ado, int value, int set_widget) {
  static const char FuncName[] = {"PLIV_cb_AlphaOpacityFalloff_tb_toggledForSurfaceObject"};
  if (!PLIV_ADO_isSO(ado)) {
    PLIV_S_Warn("Variable opacity does not work for this object type.");
    return false;
  }
  return on_current(ado, value, set_widget, falloff_worker, FuncName);
}

bool PLIV_AbsThreshToggled(void *ado, bool on) {
  return toggled(ado, on, PLIV_cb_AbsThresh_tb_toggledForSurfaceObject, abs_worker, "|T|",
                 "PLIV_cb_AbsThresh_tb_toggled");
}
bool PLIV_SymIrangeToggled(void *ado, bool on) {
  return toggled(ado, on, PLIV_cb_SymIrange_tb_toggledForSurfaceObject, sym_worker, "sym I",
                 "PLIV_cb_SymIrange_tb_toggled");
}
bool PLIV_ShowZeroToggled(void *ado, bool on) {
  return toggled(ado, on, PLIV_cb_ShowZero_tb_toggledForSurfaceObject, zero_worker, "show zero",
                 "PLIV_cb_ShowZero_tb_toggled");
}

bool PLIV_AlphaOpacityFalloffToggled(void *ado, bool on) {
  static const char FuncName[] = {"PLIV_cb_AlphaOpacityFalloff_tb_toggled"};
  if (!PLIV_ADO_isSO(ado)) {
    PLIV_S_Warn("Variable opacity does not work for this object type.");
    return false;
  }
  if (PLIV_ADO_Cont(ado) == nullptr) {
    PLIV_S_Warn("cb_AOFTT: no container");
    return false;
  }
  if (PLIV_ADO_CurColPlane(ado) == nullptr) {
    PLIV_S_Warn("cb_AOFTT: no ColPlane");
    return false;
  }
  return toggled(ado, on, PLIV_cb_AlphaOpacityFalloff_tb_toggledForSurfaceObject, falloff_worker, "variable opacity",
                 FuncName);
}

bool PLIV_BoxOutlineThreshToggled(void *ado, bool on) {
  static const char FuncName[] = {"PLIV_cb_BoxOutlineThresh_tb_toggled"};
  if (ado == nullptr || PLIV_ADO_Cont(ado) == nullptr) return false;
  if (!PLIV_ADO_isSO(ado)) {
    PLIV_S_Warn("Threshold outline does not work for this object type.");
    return false;
  }
  Side s;
  // The current plane, not the last one listed: the toggle stands on the
  // current plane's page, and the last plane may be another one.
  if (!current(ado, &s, FuncName)) return false;
  outline_one(s, on, false);
  const Side t = twin(s);
  if (t.P != nullptr) outline_one(t, on, true);
  return true;
}
