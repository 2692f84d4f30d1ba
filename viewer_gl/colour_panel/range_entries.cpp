// Values typed into the clipping and cluster tables.
#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>

#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/geometry/surface_clusters.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cluster_table_events.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controls/table_widget.h"

namespace {

constexpr const char *kModule = "PLIV_xColBar";
// The largest minimum node count (a negative area) of the cluster table.
constexpr int kClustMaxNodeCount = 2147483647;

// Why the last refusal (-1 or -2) of the range setter happened, so that the
// table's callback names the real cause.  Values are set and read on the
// toolkit's one event thread.
enum class Refusal { Order, NotFinite, NegativeFactor };
// Meaningful only straight after a result of -1 or -2, since accepted entries for column 1 or 2
// may write it too.
Refusal g_refusal = Refusal::Order;

// Cells are numbered down the columns, so in the five-row range table row 2, column 1 is cell 2 +
// 1 * 5 = 7. The value is narrowed to float, the type the table holds.
void show(PLIV_TABLE_FIELD *TF, int r, int c, double x) {
  static const char FuncName[] = "PLIV_SetRangeValueNew_one";
  if (!PLIV_TableF_SetNumber(TF, r + c * TF->N_Rows, static_cast<float>(x)))
    PLIV_SL_Err("Macro also for numerical tables only");
}

// Recolouring and the cross-hair fields after a change (steps shared by
// the range and cluster setters).
void after_change(void *ado, bool visible, int redisplay) {
  // With redisplay 0 nothing is recoloured, with 1 only a visible change is, and from 2 on the
  // current plane is recoloured regardless. The label field is refreshed in each case.
  PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
  if (cur && (redisplay > 1 || (redisplay != 0 && visible))) {
    PLIV_ColorizePlane(cur);
    PLIV_Remixedisplay(ado);
  }
  if (cur && cur->OptScl && cur->OptScl->BiasMode != 1) PLIV_UpdateNodeNodeField(ado);
  PLIV_UpdateNodeLblField(ado);
}

// One bounds pair: min (column 1), max (column 2) or both (-1).
int set_pair(PLIV_TABLE_FIELD *TF, int row, int col, double x, double y, double lo_floor, double *mn, double *mx,
             bool show_cells, float *reset) {
  static const char FuncName[] = "PLIV_SetRangeValueNew_one";
  // Ranges take finite values only: an infinite bound (a typed number beyond
  // the float range) would make every colour position NaN.
  if (col == 1) {
    // The cause is noted before the test that refuses. Finiteness comes first because NaN compares
    // false with everything and would slip past the order and floor checks.
    g_refusal = !std::isfinite(x) ? Refusal::NotFinite : x < lo_floor ? Refusal::NegativeFactor : Refusal::Order;
    // Refusal leaves the pair untouched and hands back the bound in force. With a range of 0 to 5,
    // a minimum of 7 sets *reset to 0 and returns -1; a minimum of 5 is accepted, as equal bounds
    // are allowed.
    if (!std::isfinite(x) || x > *mx || x < lo_floor) return *reset = static_cast<float>(*mn), -1;
    *mn = x;
    if (show_cells) show(TF, row, 1, *mn);
  } else if (col == 2) {
    // No floor test is needed for the maximum, because it may not go below a minimum that was
    // itself held to the floor.
    g_refusal = !std::isfinite(x) ? Refusal::NotFinite : Refusal::Order;
    if (!std::isfinite(x) || x < *mn) return *reset = static_cast<float>(*mx), -2;
    *mx = x;
    if (show_cells) show(TF, row, 2, *mx);
  } else if (col == -1) {
    // Both values are checked before either is stored, so a bad pair changes nothing. Unlike the
    // single columns, this refusal leaves *reset alone.
    if (!std::isfinite(x) || !std::isfinite(y) || x > y || x < lo_floor) {
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Bad range %f %f\n", x, y);
      return -3;
    }
    *mn = x, *mx = y;
    if (show_cells) show(TF, row, 1, *mn), show(TF, row, 2, *mx);
  } else {
    PLIV_SL_Err("No column %d in row %d of the clipping table", col, row);
  }
  return 1;
}

}  // namespace

// Returns 1 when done, 0 when the controller, table or plane is lacking, -1 or -2 for a refused
// minimum or maximum with the value to restore in *reset, and -3 for a bad pair.
int PLIV_SetRangeValueNew_one(void *ado, PLIV_OVERLAYS *plane, int row, int col, float x, float y, int update_cells,
                              int redisplay, float *reset, int typed_units) {
  static const char FuncName[] = "PLIV_SetRangeValueNew_one";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(c, "SetRangeTable");
  if (c == nullptr || reset == nullptr || TF == nullptr || TF->Cells == nullptr) return 0;
  PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
  if (plane == nullptr) plane = cur;
  if (plane == nullptr || plane->OptScl == nullptr) return 0;
  PLIV_HUEMARK_OPT *O = plane->OptScl;
  // With a symmetric range one entry moves both bounds, so the other cell has to be rewritten even
  // if the caller asked for no cell updates.
  if (plane->SymIrange && update_cells == 0) update_cells = 1;
  if (typed_units == PLIV_PERC_UNITS) {
    // Percentages are those of the intensity column, whichever row they are typed into.
    if (!PLIV_SetOverlay_Vecs(plane, 'V', O->find, "reset", 1)) {
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to set overlay vecs");
      return 0;
    }
    // A first value beyond 100 % is taken as 100 %: the percentile table ends there, and asking it for
    // more would store 0.
    x = std::fmin(100.0f, std::fmax(0.0f, x));
    // The second percentage is held between the first and 100, so 30 and 10 become 30 and 30. A
    // NaN has already turned into 0 for x, because fmax and fmin return the operand that is a
    // number.
    y = std::fmin(100.0f, std::fmax(x, y));
    x = PLIV_OverlayPercentile(plane, 'V', x);
    y = PLIV_OverlayPercentile(plane, 'V', y);
    // The cell still holds the typed percentage, so the update level goes up by one to get the
    // converted value written over it: a level of 0 becomes 1, which is enough for the current
    // plane.
    ++update_cells;
    // From here the cells hold plain values. typed_units was passed by value, so a twin handled
    // afterwards still converts the same percentages with its own data.
    TF->ValueUnits = PLIV_NO_UNITS;
  }
  const bool is_cur = plane == cur;
  // Level 2 writes the cells for whichever plane was changed; level 1 does so only if that plane
  // is the one the table shows.
  const bool show_cells = update_cells >= 2 || (update_cells >= 1 && is_cur);
  bool visible = false;
  int r = 1;
  switch (row) {
    case 1:
      // The symmetric case bypasses set_pair and needs its own finiteness check. Returning -col
      // keeps the same codes, -1 for the minimum and -2 for the maximum.
      if (plane->SymIrange && (col == 1 || col == 2) && !std::isfinite(x)) {
        g_refusal = Refusal::NotFinite;
        *reset = static_cast<float>(O->IntRange[col - 1]);
        return -col;
      } else if (plane->SymIrange && (col == 1 || col == 2)) {
        // Sign and column do not matter: -3 or 3 typed into either cell gives the range -3 to 3,
        // so the bounds cannot end up in the wrong order.
        const double m = std::fabs(static_cast<double>(x));
        O->IntRange[0] = -m, O->IntRange[1] = m;
        if (show_cells) show(TF, 1, 1, O->IntRange[0]), show(TF, 1, 2, O->IntRange[1]);
      } else {
        // A floor of -HUGE_VAL means no lower limit, as no finite number lies below it.
        r = set_pair(TF, 1, col, x, y, -HUGE_VAL, &O->IntRange[0], &O->IntRange[1], show_cells, reset);
      }
      visible = is_cur && plane->ShowMode > 0;
      break;
    case 2:
      r = set_pair(TF, 2, col, x, y, -HUGE_VAL, &O->BrightRange[0], &O->BrightRange[1], show_cells, reset);
      visible = is_cur && O->UseBrt;
      break;
    case 3: {
      // The brightness factors are stored as floats while set_pair works on doubles, hence the
      // local copies. After a refusal they still hold the old values, so writing them back changes
      // nothing. This is the one row with a floor of 0.
      double lo = O->BrightMap[0], hi = O->BrightMap[1];
      r = set_pair(TF, 3, col, x, y, 0.0, &lo, &hi, show_cells, reset);
      O->BrightMap[0] = static_cast<float>(lo), O->BrightMap[1] = static_cast<float>(hi);
      visible = is_cur && O->UseBrt;
      break;
    }
    case 4:
      r = set_pair(TF, 4, col, x, y, -HUGE_VAL, &O->CoordBiasRange[0], &O->CoordBiasRange[1], show_cells, reset);
      visible = is_cur;
      break;
    default: PLIV_SL_Err("You make me sick");
  }
  // A refused entry leaves before any recolouring or field update.
  if (r < 0) return r;
  after_change(ado, visible, redisplay);
  return 1;
}

int PLIV_SetRangeValueNew(void *ado, PLIV_OVERLAYS *plane, int row, int col, float x, float y, int update_cells,
                          int redisplay, float *reset, int typed_units) {
  // Resolved here and not only in the callee, because the twin's matching plane is looked up from
  // it below.
  if (plane == nullptr) plane = PLIV_ADO_CurColPlane(ado);
  int r = PLIV_SetRangeValueNew_one(ado, plane, row, col, x, y, update_cells, redisplay, reset, typed_units);
  void *twin = nullptr;
  PLIV_OVERLAYS *tp = r > 0 ? PLIV_ColPlane_Contralateral(ado, plane, &twin) : nullptr;
  // The twin is touched only after this object accepted the value. Level 1 shows the new bounds in
  // the twin's table if the matching plane is its current one. The result returned is then the
  // twin's.
  if (tp && twin) r = PLIV_SetRangeValueNew_one(twin, tp, row, col, x, y, 1, redisplay, reset, typed_units);
  return r;
}

void PLIV_cb_SetRangeValue(void *ado) {
  static const char FuncName[] = "PLIV_cb_SetRangeValue";
  if (ado == nullptr) return;
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), "SetRangeTable");
  if (TF == nullptr || TF->CurrentCell < 0) return;
  // Undoes the column-wise numbering: cell 7 of five rows is row 7 % 5 = 2, column 7 / 5 = 1.
  const int cell = TF->CurrentCell, row = cell % TF->N_Rows, col = cell / TF->N_Rows;
  float reset = 0;
  // Update level 0 is enough for a plain entry because the typed number already stands in its
  // cell; the setter raises the level itself for symmetric ranges and percentages.
  const int r = PLIV_SetRangeValueNew(ado, nullptr, row, col, TF->NumValues[cell], 0, 0, 1, &reset, TF->ValueUnits);
  if (r >= 0) return;
  if (r == -1 || r == -2) {
    PLIV_CB_Bell();
    // Puts the bound in force back into the cell, so the table does not go on showing a number
    // that was refused.
    PLIV_TableF_SetNumber(TF, cell, reset);
    if (g_refusal == Refusal::NotFinite)
      PLIV_SLP_Err("Range bounds must be finite numbers!");
    else if (g_refusal == Refusal::NegativeFactor)
      PLIV_SLP_Err("Brightness factor minimum must not be below 0!");
    else
      PLIV_SLP_Err("%s", r == -1 ? "Lower bound > Upper bound!" : "Upper bound < Lower bound!");
  } else {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Erriosity");
  }
}

int PLIV_SetClustValue_one(void *ado, PLIV_OVERLAYS *plane, int row, int col, float x, float y, int update_cells,
                           int redisplay, float *reset) {
  static const char FuncName[] = "PLIV_SetClustValue_one";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(c, "SetClustTable");
  if (c == nullptr || reset == nullptr || TF == nullptr) return 0;
  PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
  if (plane == nullptr) plane = cur;
  if (plane == nullptr || plane->OptScl == nullptr) return 0;
  PLIV_HUEMARK_OPT *O = plane->OptScl;
  // The cluster options are created on the first entry for a plane; until then the pointer is null
  // and readers have to allow for that.
  if (O->ClustOpt == nullptr) O->ClustOpt = PLIV_create_Brenlow_Opt("InteractiveClust");
  if (O->ClustOpt == nullptr) return 0;
  // A distance or area that is no number would make every clustering
  // meaningless: refused, with the value in force to show again.
  // A negative area is a node count, an int: one beyond is refused too.
  const float area_in = col == 2 ? x : y;
  // Column 1 carries no area and skips the area test. The limit rounds to 2147483648 as a float,
  // so an area of -2147483648 is refused while -2147483520, the next float towards zero, passes.
  if (row == 1 && (col == 1 || col == 2 || col == -1) &&
      (!std::isfinite(x) || (col == -1 && !std::isfinite(y)) ||
       (col != 1 && area_in <= -static_cast<float>(kClustMaxNodeCount)))) {
    *reset = col == 2 ? O->ClustOpt->MinArea : O->ClustOpt->MinDistance;
    // Nothing has been stored at this point. For a pair (column -1) the value handed back is the
    // distance.
    return -1;
  }
  // The cells of a table not built yet are left alone.
  const bool built = TF->Cells != nullptr && TF->NumValues != nullptr;
  // An entry is stored in the options even when the table has no cells yet; only the display is
  // skipped.
  const bool show_cells = built && (update_cells >= 2 || (update_cells >= 1 && plane == cur));
  bool visible = false;
  auto differs = [](float a, float b) { return !(a == b); };
  if (row != 1) {
    PLIV_SL_Err("You make me sick. What's that you're eating?");
  } else if (col == 1 || col == 2 || col == -1) {
    float &dist = O->ClustOpt->MinDistance, &area = O->ClustOpt->MinArea;
    // Has to be worked out before the assignments below, since dist and area refer to the stored
    // options and would otherwise compare equal to the new values.
    const bool change =
        (col != 2 && differs(dist, x)) || (col == 2 && differs(area, x)) || (col == -1 && differs(area, y));
    // Typing the same value again does not force a new clustering, and neither does a change made
    // while clustering is off.
    if (O->Clusterize && change) O->RecomputeClust = 1;
    if (col == 1 || col == -1) dist = x;
    if (col == 2) area = x;
    if (col == -1) area = y;
    if (show_cells) {
      if (col != 2) show(TF, 1, 1, dist);
      if (col != 1) show(TF, 1, 2, area);
    }
    // Cluster values affect the picture only while clustering is on and the current plane is
    // displayed in one of the modes 1 to 3.
    visible = plane == cur && plane->ShowMode >= 1 && plane->ShowMode <= 3 && O->Clusterize;
  } else {
    PLIV_SL_Err("No column %d in the cluster table", col);
  }
  after_change(ado, visible, redisplay);
  return 1;
}

void PLIV_cb_SetClustValue(void *ado) {
  static const char FuncName[] = "PLIV_cb_SetClustValue";
  if (ado == nullptr) return;
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(PLIV_ADO_Cont(ado), "SetClustTable");
  if (TF == nullptr || TF->CurrentCell < 0 || TF->NumValues == nullptr) return;
  const int cell = TF->CurrentCell;
  float reset = 0;
  // The same column-wise cell numbering as in the range table; results of 0 and above need no
  // reaction.
  if (PLIV_SetClustValue(ado, nullptr, cell % TF->N_Rows, cell / TF->N_Rows, TF->NumValues[cell], 0, 0, 1, &reset) >= 0)
    return;
  PLIV_CB_Bell();
  // Saved before the cell is reset, because the choice of message depends on what was typed.
  const float typed = TF->NumValues[cell];
  PLIV_TableF_SetNumber(TF, cell, reset);
  if (std::isfinite(typed))
    PLIV_SLP_Err("A cluster node count (a negative area) must be at most %d nodes", kClustMaxNodeCount);
  else
    PLIV_SLP_Err("Cluster values must be finite numbers");
}

bool PLIV_InitClustTable(void *ado) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr) return false;
  // Relies on the object starting with an int. For the value 15 there is nothing to fill in, which
  // counts as success, though only after the controller test above.
  if (ado && *static_cast<int *>(ado) == 15) return true;
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(c, "SetClustTable");
  PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
  if (TF == nullptr || TF->Cells == nullptr || cur == nullptr || cur->OptScl == nullptr) return false;
  // The options may not exist yet. Showing the table does not create them and displays zeros
  // instead.
  const PLIV_Brenlow_Opt *C = cur->OptScl->ClustOpt;
  show(TF, 1, 1, C ? C->MinDistance : 0);
  show(TF, 1, 2, C ? C->MinArea : 0);
  // "Clst" looks pressed exactly while the plane shown clusters.
  PLIV_SetTableTitleButton1(TF, 1, 0, cur->OptScl->Clusterize);
  return true;
}
