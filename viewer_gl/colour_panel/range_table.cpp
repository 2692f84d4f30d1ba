// Filling the data-range and clipping tables from the current plane.
#include <Xm/TextF.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/colour/interactive_colouring.h"
#include "surface/log/report.h"
#include "viewer/colour_panel/range_tables.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controls/table_widget.h"

namespace {

constexpr const char *FuncName = "PLIV_InitRangeTable";

// Fills columns 1 to 4 of one row and leaves column 0 alone. With the four rows of the data-range
// table, the maximum of row 2 goes to cell 3 * 4 + 2 = 14.
void write_row(PLIV_TABLE_FIELD *TF, int row, const PLIV_DataRangeRow &R) {
  PLIV_TableF_SetText(TF, 1 * TF->N_Rows + row, R.min.c_str());
  PLIV_TableF_SetText(TF, 2 * TF->N_Rows + row, R.min_node.c_str());
  PLIV_TableF_SetText(TF, 3 * TF->N_Rows + row, R.max.c_str());
  PLIV_TableF_SetText(TF, 4 * TF->N_Rows + row, R.max_node.c_str());
}

void set_num(PLIV_TABLE_FIELD *TF, int row, int col, double v) {
  if (!PLIV_TableF_SetNumber(TF, col * TF->N_Rows + row, static_cast<float>(v)))
    PLIV_SL_Err("Macro also for numerical tables only");
}

float num(const PLIV_TABLE_FIELD *TF, int row, int col) { return TF->NumValues[col * TF->N_Rows + row]; }

// The writers compute cell numbers from fixed rows and columns, so the exact size is checked
// before any cell is touched.
bool built(const PLIV_TABLE_FIELD *TF, int rows, int cols) {
  return TF && TF->Cells && TF->N_Rows == rows && TF->N_Cols == cols;
}

}  // namespace

// what selects which automatic ranges may be recomputed: 0 the intensity range, 1 the brightness
// range, 2 both and -1 neither. The tables are brought up to date in each case.
int PLIV_InitRangeTable(void *ado, int what) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (c == nullptr || plane == nullptr || plane->OptScl == nullptr) return 0;
  PLIV_TABLE_FIELD *RT = PLIV_ContTable(c, "RangeTable"), *SRT = PLIV_ContTable(c, "SetRangeTable");
  if (!built(RT, 4, 5) || !built(SRT, 5, 3)) return 0;
  if (what < -1 || what > 2) {
    PLIV_SL_Err("Nonsense request: what = %d (one of -1, 0, 1, 2)", what);
    return 0;
  }
  PLIV_HUEMARK_OPT *O = plane->OptScl;
  PLIV_DSET *dset = plane->dset_link;
  bool changed = false;

  const PLIV_DataRangeRow I = PLIV_DsetColumnRangeRow(dset, O->find);
  write_row(RT, 1, I);
  // The ranges not recomputed are still shown as they are in force (the
  // symmetric range, for one, changes them without the table).
  const bool int_auto = (what == 0 || what == 2) && O->AutoIntRange != 0;
  // A column without a usable range passes null. Only a true result here or for brightness leads
  // to recolouring at the end.
  if ((what == 0 || what == 2) && PLIV_ApplyAutoIntRange(plane, I.ok ? I.range : nullptr)) changed = true;
  // The bounds are doubles but the cells hold floats, so they are narrowed before comparing.
  // Otherwise a bound such as 0.1 would never equal its own cell and would be rewritten on each
  // call.
  if (int_auto || num(SRT, 1, 1) != static_cast<float>(O->IntRange[0]) ||
      num(SRT, 1, 2) != static_cast<float>(O->IntRange[1])) {
    set_num(SRT, 1, 1, O->IntRange[0]);
    set_num(SRT, 1, 2, O->IntRange[1]);
  }
  // This column has a row of data limits only; no clipping range is derived from it.
  write_row(RT, 2, PLIV_DsetColumnRangeRow(dset, O->tind));
  const PLIV_DataRangeRow B = PLIV_DsetColumnRangeRow(dset, O->bind);
  write_row(RT, 3, B);
  const bool brt_auto = (what == 1 || what == 2) && O->AutoBrtRange != 0;
  if ((what == 1 || what == 2) && PLIV_ApplyAutoBrtRange(plane, B.ok ? B.range : nullptr)) changed = true;
  // Rows 2 and 3 are refreshed together: a difference in one of their four cells rewrites all
  // four. The factors are floats already and need no narrowing.
  if (brt_auto || num(SRT, 2, 1) != static_cast<float>(O->BrightRange[0]) ||
      num(SRT, 2, 2) != static_cast<float>(O->BrightRange[1]) || num(SRT, 3, 1) != O->BrightMap[0] ||
      num(SRT, 3, 2) != O->BrightMap[1]) {
    set_num(SRT, 2, 1, O->BrightRange[0]);
    set_num(SRT, 2, 2, O->BrightRange[1]);
    set_num(SRT, 3, 1, O->BrightMap[0]);
    set_num(SRT, 3, 2, O->BrightMap[1]);
  }
  // Written without a comparison, as no automatic step exists for this row.
  set_num(SRT, 4, 1, O->CoordBiasRange[0]);
  set_num(SRT, 4, 2, O->CoordBiasRange[1]);
  // Recolouring waits until both ranges are settled, so it runs at most once per call. If it fails
  // the result is 0, but the tables have already been filled.
  if (changed && !PLIV_ColorizePlane(plane)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return 0;
  }
  return 1;
}
