// The viewer records come before the X headers, which define one of their
// field names as a macro.
#include <cstdio>

#include "surface/colour/interactive_colouring.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/cluster_wheel.h"
#include "viewer/controllers/remix.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/object_accessors.h"

// The drawing library's and the toolkit's headers.
#include "viewer_gl/colour_panel/cluster_table_events.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controls/table_widget.h"
#include "widgets/widget_helpers.h"

namespace {

// Looked up by name on each call, so the result depends on the controller having a table at that
// moment. A null object gives null, and callers test for that.
PLIV_TABLE_FIELD *clust_table(void *ado) {
  return ado != nullptr ? PLIV_ContTable(PLIV_ADO_Cont(ado), "SetClustTable") : nullptr;
}

// The object a table's owner handed it.
void *owner_of(const PLIV_TABLE_FIELD *TF) { return TF != nullptr ? TF->NewValueCallbackData : nullptr; }

// Builds a command list holding one redisplay command and hands it to the engine, which takes the
// list by address.
void redisplay_all_visible() {
  static const char FuncName[] = {"PLIV_SetClustTableCell_EV"};
  DList *list = PLIV_CreateList();
  EngineData *ed = list != nullptr ? PLIV_InitializeEngineListData(SE_Redisplay_AllVisible) : nullptr;
  if (ed == nullptr || PLIV_RegisterEngineListCommand(list, ed, SEF_Empty, nullptr, SES_Pliv, nullptr, false,
                                                      SEI_AtTail, nullptr) == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    if (ed != nullptr) PLIV_FreeEngineListData(ed);
  }
  if (!PLIV_Engine(&list)) PLIV_SLP_Err("Failed to redisplay.");
}

}  // namespace

// Applies a title press to one object only. A null plane means the current one; any other plane is
// refused before anything changes.
bool PLIV_SetClustTableTit_one(void *ado, PLIV_OVERLAYS *plane, int i, int j, int button) {
  if (ado == nullptr) return false;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_TABLE_FIELD *T = clust_table(ado);
  PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
  if (plane != nullptr && plane != cur) return false;
  plane = cur;
  if (c == nullptr || T == nullptr || plane == nullptr || plane->OptScl == nullptr) return false;
  if (i == 1 && j == 0 && button == 1) {
    // The title sits in cell 1, row 1 of column 0, so a table with a single row has no such cell.
    if (T->CellFlags == nullptr || T->N_Rows < 2) return false;
    // The title's flag decides the new state and the plane copies it. With flag 0 and Clusterize
    // already 1, a press gives flag 1 and leaves Clusterize at 1.
    T->CellFlags[1] = T->CellFlags[1] == 0 ? 1 : 0;
    if (T->Cells != nullptr && T->Cells[1] != nullptr) KDX_invert_widget(T->Cells[1]);
    PLIV_HUEMARK_OPT *O = plane->OptScl;
    O->Clusterize = T->CellFlags[1];
    // Set before the colouring below, which is to work from fresh clusters.
    O->RecomputeClust = 1;
    PLIV_ColorizePlane(plane);
    PLIV_Remixedisplay(ado);
  }
  // Reached by accepted presses that toggle nothing too, such as another button.
  PLIV_UpdateNodeLblField(ado);
  return true;
}

// Toggles the object first, then sends the same press to its twin. Each side inverts its own flag,
// so left 0 and right 1 end as 1 and 0.
bool PLIV_SetClustTableTit(void *ado, PLIV_OVERLAYS *plane, int i, int j, int button) {
  PLIV_OVERLAYS *cur = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (cur == nullptr || (plane != nullptr && plane != cur)) return false;
  if (!PLIV_SetClustTableTit_one(ado, cur, i, j, button)) return false;
  void *twin = nullptr;
  PLIV_OVERLAYS *tp = PLIV_ColPlane_Contralateral(ado, cur, &twin);
  // Having no matching plane on a twin still counts as success.
  if (tp == nullptr || twin == nullptr || tp->OptScl == nullptr) return true;
  return PLIV_SetClustTableTit_one(twin, tp, i, j, button);
}

// Returns the first object's result; a value refused there never goes on to the twin.
int PLIV_SetClustValue(void *ado, PLIV_OVERLAYS *plane, int row, int col, float x, float y, int update_cells,
                       int redisplay, float *reset) {
  if (ado == nullptr) return 0;
  if (plane == nullptr) plane = PLIV_ADO_CurColPlane(ado);
  const int r = PLIV_SetClustValue_one(ado, plane, row, col, x, y, update_cells, redisplay, reset);
  if (r <= 0) return r;
  void *twin = nullptr;
  PLIV_OVERLAYS *tp = PLIV_ColPlane_Contralateral(ado, plane, &twin);
  // The twin's reset value stays local, so the caller's holds the first object's. The twin's cells
  // are always rewritten, whatever update_cells says.
  float twin_reset = 0;
  if (tp != nullptr && twin != nullptr) PLIV_SetClustValue_one(twin, tp, row, col, x, y, 1, redisplay, &twin_reset);
  return r;
}

void PLIV_SetClustTableCell_EV(Widget w, XtPointer table, XEvent *ev, Boolean *continue_to_dispatch) {
  static const char FuncName[] = {"PLIV_SetClustTableCell_EV"};
  if (continue_to_dispatch != nullptr) *continue_to_dispatch = True;
  if (ev == nullptr || ev->type != ButtonPress) return;
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(table);
  void *ado = owner_of(TF);
  if (TF == nullptr || ado == nullptr || TF->Cells == nullptr || TF->NumValues == nullptr) return;
  int direction = 0;
  switch (ev->xbutton.button) {
    // A button press starts an automatic pointer grab in X; it is released here and the press goes
    // no further.
    case Button2: XUngrabPointer(ev->xbutton.display, CurrentTime); return;
    case Button4:
    case 6: direction = -1; break;
    case Button5:
    case 7: direction = 1; break;
    case Button1:
    case Button3: break;
    default: return;
  }
  const int k = PLIV_CmapPanel_CellOf(TF, w);
  if (k < 0) {
    PLIV_SL_Err("Widget not found ????");
    return;
  }
  // Cells are numbered down the columns: with 2 rows, cell 5 is row 1, column 2.
  const int i = k % TF->N_Rows, j = k / TF->N_Rows;
  if (j == 0) return;
  if (j >= 3) {
    PLIV_SL_Err("Did not know you had so many");
    return;
  }
  if (direction == 0) return;
  const float v = PLIV_ClustWheelValue(TF->NumValues[k], direction);
  // PLIV_TableF_SetString gets no cell argument, so CurrentCell names the cell for the call and
  // returns to -1 afterwards.
  TF->CurrentCell = k;
  TF->NumValues[k] = v;
  PLIV_TableF_SetString(TF);
  TF->CurrentCell = -1;
  float reset = 0;
  // update_cells is 0 because this cell's text was just written above.
  PLIV_SetClustValue(ado, PLIV_ADO_CurColPlane(ado), i, j, v, 0, 0, 1, &reset);
  redisplay_all_visible();
}
