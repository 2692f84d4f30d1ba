// Presses on the data-range, clipping and cluster tables.
#include <Xm/Xm.h>

#include <cstdlib>

#include "surface/colour/interactive_colouring.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_bar/range_cell_jump.h"
#include "viewer_gl/colour_panel/cluster_table_events.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "widgets/widget_helpers.h"

namespace {

// The middle button releases any grab; true when the press is for the
// handlers (buttons 1 and 3).
bool handled_button(XEvent *ev) {
  // The type is tested first because xbutton is the valid member of the event union only for
  // button events.
  if (ev == nullptr || ev->type != ButtonPress) return false;
  if (ev->xbutton.button == Button2) {
    XUngrabPointer(ev->xbutton.display, CurrentTime);
    return false;
  }
  return ev->xbutton.button == Button1 || ev->xbutton.button == Button3;
}

// The object a table's owner handed it: the first member of its
// new-value data (the object itself for the panel's tables).
void *owner_of(const PLIV_TABLE_FIELD *TF) { return TF ? TF->NewValueCallbackData : nullptr; }

// The title of a range row: flips between automatic and locked on a left
// press; a right press recomputes the automatic range once.
void range_title(void *ado, PLIV_OVERLAYS *plane, PLIV_TABLE_FIELD *TF, int row, int button, Widget w) {
  // A pointer to the flag lets both branches below work on whichever range the row stands for; the
  // caller lets only rows 1 and 2 through.
  int *automatic = row == 1 ? &plane->OptScl->AutoIntRange : &plane->OptScl->AutoBrtRange;
  if (button == Button1) {
    *automatic = *automatic == 0 ? 1 : 0;
    PLIV_CmapPanel_ShowLocks(ado);
  } else {
    // The range is recomputed with the flag forced to 1, then the old value is put back. A locked
    // row thus goes 0, 1, 0 and stays locked with fresh numbers, and its title needs no redraw.
    const int kept = *automatic;
    *automatic = 1;
    // The title rows count from 1 and this argument from 0, so row 1 passes 0 and row 2 passes 1.
    PLIV_InitRangeTable(ado, row == 1 ? 0 : 1);
    PLIV_ColorizePlane(plane);
    PLIV_Remixedisplay(ado);
    *automatic = kept;
  }
  (void)TF;
  (void)w;
}

}  // namespace

// Returns the cell's position in column-major order, which callers split into row k % N_Rows and
// column k / N_Rows. With 3 rows, k = 7 is row 1 of column 2. A null table, a table without cells
// and an unknown widget all give -1.
int PLIV_CmapPanel_CellOf(const PLIV_TABLE_FIELD *TF, Widget w) {
  if (TF == nullptr || TF->Cells == nullptr) return -1;
  for (int k = 0; k < TF->N_Rows * TF->N_Cols; ++k)
    if (TF->Cells[k] == w) return k;
  return -1;
}

void PLIV_RangeTableCell_EV(Widget w, XtPointer ado, XEvent *ev, Boolean *continue_to_dispatch) {
  static const char FuncName[] = "PLIV_RangeTableCell_EV";
  // Set before any early return, so Xt goes on to the widget's remaining handlers even when this
  // press is ignored.
  if (continue_to_dispatch) *continue_to_dispatch = True;
  if (!handled_button(ev)) return;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  void *cur = PLIV_SurfCont_GetcurDOp(c);
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(c, "RangeTable");
  const int k = PLIV_CmapPanel_CellOf(TF, w);
  // A null table also ends here, so TF is dereferenced only past this check.
  if (k < 0) {
    PLIV_SL_Err("Widget not found ????");
    return;
  }
  const int j = k / TF->N_Rows;
  if (j > 4) {
    PLIV_SL_Err("Did not know you had so many");
    return;
  }
  // Only columns 2 and 4 hold text to jump to; a press on another column up to 4 is silently
  // ignored.
  if ((j != 2 && j != 4) || cur == nullptr) return;
  const char *text = TF->TextValues ? TF->TextValues[k] : nullptr;
  // Every viewer showing the object jumps to the cell's text (one that is no node rings the bell).
  if (text != nullptr) PLIV_RangeCellJump(cur, text);
}

void PLIV_SetRangeTableTit_EV(Widget w, XtPointer table, XEvent *ev, Boolean *continue_to_dispatch) {
  static const char FuncName[] = "PLIV_SetRangeTableTit_EV";
  if (continue_to_dispatch) *continue_to_dispatch = True;
  if (!handled_button(ev)) return;
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(table);
  void *ado = owner_of(TF);
  const int k = PLIV_CmapPanel_CellOf(TF, w);
  if (k < 0) return;
  const int i = k % TF->N_Rows, j = k / TF->N_Rows;
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (ado == nullptr || PLIV_ADO_Cont(ado) == nullptr || plane == nullptr || plane->OptScl == nullptr) {
    PLIV_SL_Err("No curColPlane!");
    return;
  }
  // Other cells change no range but still reach the field updates below.
  if (j == 0 && (i == 1 || i == 2)) range_title(ado, plane, TF, i, static_cast<int>(ev->xbutton.button), w);
  if (plane->OptScl->BiasMode != 1) PLIV_UpdateNodeNodeField(ado);
  // Comes after range_title because the label text includes the selected node's colour, which a
  // right press may have just recomputed.
  PLIV_UpdateNodeLblField(ado);
}

// Brings a cell's flag and its inverted look to the wanted state. Returns true even when nothing
// had to change, and false only for a missing table or an index outside it.
bool PLIV_SetTableTitleButton1(PLIV_TABLE_FIELD *TF, int i, int j, int state) {
  if (TF == nullptr || TF->CellFlags == nullptr || TF->Cells == nullptr) return false;
  const int k = i + j * TF->N_Rows;
  if (k < 0 || k >= TF->N_Rows * TF->N_Cols) return false;
  // Both sides are reduced to zero or nonzero, so a flag of 1 matches a state of 5. Inverting is a
  // toggle, so a repeated request must not reach it.
  if ((TF->CellFlags[k] != 0) != (state != 0)) {
    TF->CellFlags[k] = TF->CellFlags[k] == 0 ? 1 : 0;
    if (TF->Cells[k]) KDX_invert_widget(TF->Cells[k]);
  }
  return true;
}

void PLIV_SetClustTableTit_EV(Widget w, XtPointer table, XEvent *ev, Boolean *continue_to_dispatch) {
  static const char FuncName[] = "PLIV_SetClustTableTit_EV";
  if (continue_to_dispatch) *continue_to_dispatch = True;
  if (!handled_button(ev)) return;
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(table);
  void *ado = owner_of(TF);
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  const int k = PLIV_CmapPanel_CellOf(TF, w);
  if (k < 0) return;
  if (plane == nullptr || plane->OptScl == nullptr) {
    PLIV_SL_Err("No curColPlane!");
    return;
  }
  if (!PLIV_SetClustTableTit(ado, plane, k % TF->N_Rows, k / TF->N_Rows, static_cast<int>(ev->xbutton.button)))
    PLIV_S_Err("Failed, weird");
}

// Compares the lock states recorded in the panel with the plane's automatic flags and inverts just
// the titles that differ. The record has to match what is drawn, since the inversion itself only
// toggles.
void PLIV_CmapPanel_ShowLocks(void *ado) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  PLIV_TABLE_FIELD *SRT = PLIV_ContTable(c, "SetRangeTable");
  // Leaves before the record is touched, so a later call with everything in place still sees the
  // difference and draws it.
  if (P == nullptr || plane == nullptr || plane->OptScl == nullptr || SRT == nullptr || SRT->Cells == nullptr) return;
  const struct {
    int *locked;
    int automatic, cell;
  } rows[] = {{&P->IntRangeLocked, plane->OptScl->AutoIntRange, 1},
              {&P->BrtRangeLocked, plane->OptScl->AutoBrtRange, 2}};
  for (const auto &r : rows) {
    const int locked = r.automatic == 0 ? 1 : 0;  // undecided counts as automatic
    // When AutoIntRange drops from 1 to 0, locked becomes 1 against a recorded 0 and cell 1 is
    // inverted once; a second call finds 1 and 1 and skips it.
    if (*r.locked == locked) continue;
    *r.locked = locked;
    if (SRT->Cells[r.cell]) KDX_invert_widget_sync(SRT->Cells[r.cell], 0);
  }
}
