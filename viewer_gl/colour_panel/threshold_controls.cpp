// The threshold scale, the threshold cell and the p-value label.
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/number_text.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/colour_panel/threshold_pvalues.h"
#include "viewer/colour_panel/threshold_scale.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controls/table_widget.h"
#include "widgets/widget_helpers.h"

namespace {

constexpr const char *kModule = "PLIV_xColBar";

// May return null; its callers test for that before they touch the scale.
PLIV_CmapPanel *panel_of(void *ado) { return PLIV_ContCmapPanel(PLIV_ADO_Cont(ado), false); }

// The user data holds the decimal count itself, cast into the pointer by PLIV_SetScaleRange, not
// an address to follow. A scale that was never given one reads as 0 decimals, so its positions are
// taken as whole units.
int scale_decimals(Widget scale) {
  XtPointer ud = nullptr;
  XtVaGetValues(scale, XmNuserData, &ud, nullptr);
  return static_cast<int>(reinterpret_cast<intptr_t>(ud));
}

}  // namespace

// Fits the threshold scale to a data range and shows the resulting threshold in the cell and the
// p-value label. range is both input and output: it is multiplied in place, then overwritten with
// the limits laid out. Passing the same array twice therefore applies the multiplier twice, and
// even the return for a missing widget leaves it multiplied.
void PLIV_SetScaleRange(void *ado, double range[2]) {
  static const char FuncName[] = "PLIV_SetScaleRange";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (c == nullptr || range == nullptr) return;
  const double F = PLIV_ThrRangeMultiplier();
  range[0] *= F;
  range[1] *= F;
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  if (P == nullptr || P->ThrScale == nullptr) {
    PLIV_SL_Err("NULL widget");
    return;
  }
  // Without a plane or its options the layout falls back on mode 1 and threshold 0, so the scale
  // still gets valid limits.
  const int mode = plane && plane->OptScl ? plane->OptScl->ThrMode : 1;
  const double T = plane && plane->OptScl ? plane->OptScl->ThreshRange[0] : 0.0;
  const PLIV_ThrScaleLayout L = PLIV_ThrScaleFromRange(range[0], range[1], mode, PLIV_ThrScalePower(), T);
  range[0] = L.lo, range[1] = L.hi;
  if (!L.mode_known) PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Not ready for ThrModeR == %d", mode);
  // Counts over the whole run and for all objects together: once one range has been trimmed, later
  // trims are silent.
  static int warned = 0;
  if (L.trimmed) {
    if (warned == 0)
      PLIV_report_printed(MLK_Warning, FuncName, kModule, __LINE__, "%s",
                          L.trimmed == 1 ? "Data range too big for threshold scale.\nRange will be trimmed.\n"
                                           "Similar messages will be muted"
                                         : "Data range too big for threshold scale.\nRange will be trimmed\n"
                                           "Similar messages will be muted");
    ++warned;
  }
  if (L.defaults) PLIV_SLP_Note("Bad auto scaling \nparameters for threshold bar.\nUsing defaults");
  // The layout moved the threshold to fit the scale. Storing it back keeps the plane in step with
  // the slider, and the p-value below is then worked out from the moved value.
  if (L.clamped && plane && plane->OptScl) plane->OptScl->ThreshRange[0] = L.threshold;
  // A scale multiple of 0 is refused by the toolkit; one position is the
  // smallest page step.
  XtVaSetValues(P->ThrScale, XmNmaximum, L.pmax, XmNminimum, L.pmin, XmNvalue, L.value, XmNscaleMultiple,
                L.step > 0 ? L.step : 1, XmNdecimalPoints, L.decimals, XmNuserData,
                reinterpret_cast<XtPointer>(static_cast<intptr_t>(L.decimals)), nullptr);
  // A Motif scale holds only integers, so its value is the threshold times a power of ten:
  // position 250 with 2 decimals stands for 2.5.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%5s",
                format_float_compact_static(static_cast<float>(L.value / std::pow(10.0, L.decimals))));
  PLIV_TableF_SetText(PLIV_ContTable(c, "SetThrScaleTable"), 0, buf);
  PLIV_UpdatePvalueField(ado, static_cast<float>(plane && plane->OptScl ? plane->OptScl->ThreshRange[0] : T));
}

// Turns a threshold into a slider position within the scale's present limits, so
// PLIV_SetScaleRange has to have set limits and decimals first. Failure gives 0, which can also be
// a real position: callers cannot tell the two apart and must check the widget themselves.
int PLIV_ThreshVal2ScalePos(void *ado, float *thr) {
  static const char FuncName[] = "PLIV_ThreshVal2ScalePos";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr || thr == nullptr) {
    PLIV_SL_Err("Null ado or no SurfCont");
    return 0;
  }
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  if (P == nullptr || P->ThrScale == nullptr) {
    PLIV_SL_Err("Null widget");
    return 0;
  }
  if (!XtIsRealized(P->ThrScale)) {
    PLIV_report_printed(MLK_Notice, FuncName, kModule, __LINE__, "Slider widget not realized");
    return 0;
  }
  int mn = 0, mx = 0;
  XtVaGetValues(P->ThrScale, XmNmaximum, &mx, XmNminimum, &mn, nullptr);
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  const int mode = plane && plane->OptScl ? plane->OptScl->ThrMode : 1;
  return PLIV_ThrToScalePos(thr, scale_decimals(P->ThrScale), mn, mx, mode);
}

// Shows the p and q values for T, which need not be the plane's stored threshold: during a drag it
// is the value under the slider. The stored threshold is only read elsewhere and stays unchanged
// here.
void PLIV_UpdatePvalueField(void *ado, float T) {
  static const char FuncName[] = "PLIV_UpdatePvalueField";
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return;
  }
  PLIV_CmapPanel *P = panel_of(ado);
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (P == nullptr || P->ThrScale == nullptr || plane == nullptr || plane->dset_link == nullptr ||
      plane->OptScl == nullptr) {
    PLIV_SL_Err("NULL SurfCont");
    return;
  }
  // The results go straight into the plane's own record, so ThreshStats always describes the T of
  // the last call.
  float *st = plane->OptScl->ThreshStats;
  PLIV_ThresholdStats(plane->dset_link, plane->OptScl->tind, T, st);
  std::string text = PLIV_PvalueText(st[0]);
  const std::string q = PLIV_PvalueText(st[1]);
  // The second line uses the same formatter as the first and swaps its first character for q: a
  // text like "p: 0.01" would become "q: 0.01". The formatter must return at least one character,
  // since substr(1) throws on an empty string.
  text += "\nq" + q.substr(1);
  if (P->ThrStatLabel) KDX_set_widget_label(P->ThrStatLabel, text.c_str());
}

// Finds the threshold that matches p on the object's plane. The early returns leave *thr
// untouched, so a caller should give it a starting value.
bool PLIV_Pval2ThreshVal(void *ado, double p, double *thr) {
  static const char FuncName[] = "PLIV_Pval2ThreshVal";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr) {
    PLIV_SL_Err("Null ado or no SurfCont");
    return false;
  }
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  if (P == nullptr || P->ThrScale == nullptr) {
    PLIV_SL_Err("NULL SurfCont or other things");
    return false;
  }
  return PLIV_PlanePvalToThreshold(ado, p, thr, FuncName);
}

// Writes the cell and the p-value label for a, without storing a in the plane. This lets a moving
// slider preview a threshold before it takes effect.
bool PLIV_set_threshold_label(void *ado, float a, float b) {
  static const char FuncName[] = "PLIV_set_threshold_label";
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return false;
  }
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (c == nullptr || plane == nullptr || plane->OptScl == nullptr) {
    PLIV_SL_Err("NULL SurfCont");
    return false;
  }
  const std::string text = PLIV_ThresholdText(plane->OptScl->ThrMode, a, b);
  // A controller without a threshold toggle has nothing to threshold; the cell is left alone.
  if (c->ThrToggle == nullptr) {
    std::fprintf(stderr, "%s:\nNo thresholding available for this data\n", FuncName);
    return false;
  }
  PLIV_TableF_SetText(PLIV_ContTable(c, "SetThrScaleTable"), 0, text.c_str());
  PLIV_UpdatePvalueField(ado, a);
  return true;
}

// Applies one threshold to one object's current plane: converts units, then updates cell, plane,
// slider and p-value, and redraws if asked. *thr comes in as typed and goes out as a plain
// threshold. True means that colours were redrawn; false may still mean that the threshold was
// stored, just without a redraw.
bool PLIV_SetScaleThr_one(void *ado, PLIV_OVERLAYS *plane, float *thr, int update_cells, int redisplay) {
  static const char FuncName[] = "PLIV_SetScaleThr_one";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(c, "SetThrScaleTable");
  if (c == nullptr || TF == nullptr || TF->Cells == nullptr || thr == nullptr) return false;
  PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
  // The controller's widgets show the current plane only, so any other plane is refused. A null
  // plane stands for the current one.
  if (plane && plane != cur) return false;
  if (PLIV_SurfCont_GetcurDOp(c) == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to get curDOp");
    return false;
  }
  if (cur == nullptr || cur->OptScl == nullptr) return false;
  if (TF->ValueUnits == PLIV_PERC_UNITS) {
    // The unit holds for a single entry. It is cleared before the conversion, so that a failed one
    // does not make the next plain number a percentile.
    TF->ValueUnits = PLIV_NO_UNITS;
    // The percentile table of the threshold column, made when first needed.
    if (cur->OptScl->tind < 0 || !PLIV_SetOverlay_Vecs(cur, 'T', cur->OptScl->tind, "update", 1)) {
      PLIV_SLP_Err("No threshold column to take a percentile of; the threshold is kept");
      *thr = static_cast<float>(cur->OptScl->ThreshRange[0]);
      // Puts the threshold still in force over the percentage that was typed.
      PLIV_TableF_SetNumber(TF, 0, *thr);
      return false;
    }
    *thr = PLIV_OverlayPercentile(cur, 'T', std::fmin(100.0f, std::fmax(0.0f, *thr)));
  } else if (TF->ValueUnits == PLIV_P_VAL_UNITS) {
    TF->ValueUnits = PLIV_NO_UNITS;
    // Starts at 0 because the conversion can return without writing to it.
    double t = 0;
    (void)PLIV_Pval2ThreshVal(ado, *thr, &t);  // 0 when the column gives none
    // A NaN threshold fails no row when colouring, so every statistic would pass: the plane's threshold stays.
    *thr = std::isnan(t) ? static_cast<float>(cur->OptScl->ThreshRange[0]) : static_cast<float>(t);
  }
  const int P = PLIV_ThreshVal2ScalePos(ado, thr);
  // A converted entry no longer matches its cell: if 95 was typed as a percentile and gives 3.2,
  // the cell still holds 95 and must be rewritten even when the caller asked for no update.
  if (TF->NumValues[0] != *thr) update_cells = 1;
  if (update_cells && !PLIV_TableF_SetNumber(TF, 0, *thr)) PLIV_SL_Err("Macro also for numerical tables only");
  cur->OptScl->ThreshRange[0] = *thr;
  PLIV_CmapPanel *Pn = PLIV_ContCmapPanel(c, false);
  // The position is 0 for an unrealized scale, so it may only be applied to a realized one.
  if (Pn && Pn->ThrScale && XtIsRealized(Pn->ThrScale)) XtVaSetValues(Pn->ThrScale, XmNvalue, P, nullptr);
  // Before the early return: left to the end, the p-value beside a new threshold would be the old one's.
  PLIV_UpdatePvalueField(ado, *thr);
  // redisplay 0 only stores the value, 1 redraws if thresholding is on, and other values redraw
  // regardless.
  if (redisplay == 0 || (redisplay == 1 && !cur->OptScl->UseThr)) return false;  // nothing was redrawn
  PLIV_CB_FlushPickBuffer(ado);
  // The plane's own colours must be renewed before the planes are mixed. On failure the new
  // threshold stays stored while the old picture remains.
  if (!PLIV_ColorizePlane(cur)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return false;
  }
  PLIV_Remixedisplay(ado);
  PLIV_UpdateNodeLblField(ado);
  return true;
}

// Carries a threshold over to the matching plane on the other hemisphere. The first call has
// already converted *thr, so the twin gets a plain threshold and not the typed percentile or
// p-value. The twin is reached only if the first call redrew.
bool PLIV_SetScaleThr(void *ado, PLIV_OVERLAYS *plane, float *thr, int update_cells, int redisplay) {
  PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
  if (PLIV_ADO_Cont(ado) == nullptr || cur == nullptr || (plane && plane != cur)) return false;
  if (!PLIV_SetScaleThr_one(ado, cur, thr, update_cells, redisplay)) return false;
  void *twin = nullptr;
  PLIV_OVERLAYS *tp = PLIV_ColPlane_Contralateral(ado, cur, &twin);
  if (tp && twin && !PLIV_SetScaleThr_one(twin, tp, thr, 1, redisplay)) return false;
  return true;
}

void PLIV_cb_SetScaleThr(void *ado) {
  static const char FuncName[] = "PLIV_cb_SetScaleThr";
  if (ado == nullptr) return;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (PLIV_SurfCont_GetcurDOp(c) == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to get curDOp");
    return;
  }
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(c, "SetThrScaleTable");
  // A negative CurrentCell means that no cell is being edited, so there is no value to read.
  if (TF == nullptr || TF->CurrentCell < 0) return;
  float thr = TF->NumValues[TF->CurrentCell];
  // The cell already shows what the user typed, hence no forced cell update.
  PLIV_SetScaleThr(ado, nullptr, &thr, 0, 1);
}

// Stores a threshold in the plane and refreshes all that depends on it. A null thr keeps the
// stored value but still redoes colours and labels, and a null plane means the current one. Unlike
// PLIV_SetScaleThr_one it does not move the slider.
bool PLIV_set_threshold_one(void *ado, PLIV_OVERLAYS *plane, float *thr) {
  static const char FuncName[] = "PLIV_set_threshold_one";
  PLIV_CmapPanel *P = panel_of(ado);
  if (plane == nullptr) plane = PLIV_ADO_CurColPlane(ado);
  if (P == nullptr || plane == nullptr || plane->OptScl == nullptr) return false;
  // Both old and T are floats, so the comparison below does not take a rounding difference for a
  // new threshold.
  const float old = static_cast<float>(plane->OptScl->ThreshRange[0]);
  const float T = thr ? *thr : old;
  plane->OptScl->ThreshRange[0] = T;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  Widget use = c != nullptr ? static_cast<Widget>(c->ThrToggle) : nullptr;
  // The button on screen wins over the stored flag; without a button the flag stays as it was.
  plane->OptScl->UseThr = use != nullptr ? XmToggleButtonGetState(use) : plane->OptScl->UseThr;
  if (plane->OptScl->UseThr && plane->OptScl->tind >= 0) {
    // Clusters depend on the threshold, so a changed one marks them stale. The mark is set before
    // the colouring, which can then act on it.
    if (T != old && plane->OptScl->Clusterize) plane->OptScl->RecomputeClust = 1;
    PLIV_ColorizePlane(plane);
    PLIV_Remixedisplay(ado);
  }
  if (!PLIV_set_threshold_label(ado, T, 0)) {
    PLIV_SL_Err("Error setting threshold label");
    return false;
  }
  XtVaSetValues(P->ThrScale, XmNheight, 260, nullptr);
  // What is masked may have changed: the next pick draws anew.
  PLIV_CB_FlushPickBuffer(ado);
  PLIV_UpdateNodeValField(ado);
  PLIV_UpdateNodeLblField(ado);
  PLIV_UpdatePvalueField(ado, T);
  return true;
}

// Updates cell and p-value from the slider but leaves the plane's threshold and the colours alone;
// PLIV_cb_set_threshold is the callback that stores the value. With 2 decimals, position 137 reads
// as 1.37.
void PLIV_cb_set_threshold_label(Widget w, XtPointer ado, XtPointer call) {
  static const char FuncName[] = "PLIV_cb_set_threshold_label";
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return;
  }
  const auto *cbs = static_cast<XmScaleCallbackStruct *>(call);
  const int d = scale_decimals(w);
  PLIV_set_threshold_label(ado, static_cast<float>(cbs->value / std::pow(10.0, d)), 0);
}

// Sets the threshold on the object, then on its contralateral twin. thr may be null only when
// there is no twin, because the twin's step refuses a null.
bool PLIV_set_threshold(void *ado, PLIV_OVERLAYS *plane, float *thr) {
  static const char FuncName[] = "PLIV_set_threshold";
  if (!PLIV_set_threshold_one(ado, plane, thr)) return false;
  // The call above replaced a null plane only in its own copy of the argument, so it is looked up
  // again here.
  if (plane == nullptr) plane = PLIV_ADO_CurColPlane(ado);
  if (plane == nullptr) return false;
  void *twin = nullptr;
  PLIV_OVERLAYS *tp = PLIV_ColPlane_Contralateral(ado, plane, &twin);
  if (tp && twin && !PLIV_SetScaleThr_one(twin, tp, thr, 1, 1)) {
    PLIV_report_printed(MLK_Warning, FuncName, kModule, __LINE__, "Failed in contralateral");
    return false;
  }
  return true;
}

void PLIV_cb_set_threshold(Widget w, XtPointer ado, XtPointer call) {
  static const char FuncName[] = "PLIV_cb_set_threshold";
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return;
  }
  const auto *cbs = static_cast<XmScaleCallbackStruct *>(call);
  // Must use the decimals stored with this scale: the same position means another threshold once
  // the range is laid out anew.
  float v = static_cast<float>(cbs->value / std::pow(10.0, scale_decimals(w)));
  PLIV_set_threshold(ado, nullptr, &v);
}
