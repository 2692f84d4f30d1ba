// Selection lists of pick results: one click can hit several objects; the
// pointer code files a pick result per object hit in the viewer's
// SelAdoList, then the list is ordered by depth from the eye and the first
// result is applied.  Entries name their object by identifier code, so an
// entry whose object has left PLIVg_DOv is recognised as stale.  The pick
// result record, its application, its picked point and the projection of
// a point into window depth belong to the pointer and render code and are
// reached through hooks; with the headless ones nothing is applied and no
// point is known (every entry counts as stale for ordering).
#pragma once

#include <cstdio>

#include "runtime/upcall_scope.h"
#include "surface/log/lists.h"
#include "viewer/surface_viewer.h"

// Hooks of the pointer and render code.
typedef struct {
  // Applies a pick result to the viewer; its result is ignored here.
  bool (*apply)(struct PLIV_PICK_RESULT *PR, PLIV_SurfaceViewer *sv);
  // The picked point of a result (false when it has none).
  bool (*picked_point)(const struct PLIV_PICK_RESULT *PR, float xyz[3]);
  // Window depth (0 near plane, 1 far plane) of a world point with the
  // viewer's current rotation and translation applied.
  bool (*window_depth)(PLIV_SurfaceViewer *sv, const float xyz[3], float *depth);
} PLIV_PickResultHooks;
// Installs the hooks (copied); a null hook puts back
// the headless one (nothing is applied, no result has a point).
void PLIV_install_pick_result_hooks(const PLIV_PickResultHooks &hooks);
const PLIV_PickResultHooks &PLIV_pick_result_hooks(void);  // the record in force
using PLIV_PickResultHooksScope =
    ORNU_UpcallScope<PLIV_PickResultHooks, PLIV_pick_result_hooks, PLIV_install_pick_result_hooks>;

// Files a pick result for an object (the result moves into the list and
// *PRp becomes null); variant null means "none".  Without an object the
// variant "TERSUM" empties the list; another variant prints the notice
// "Whodunnit?" and the routine stack and changes nothing.  False when the
// viewer or its list is null.
bool PLIV_Add_To_PickResult_List(PLIV_SurfaceViewer *sv, void *ado, const char *variant,
                                 struct PLIV_PICK_RESULT **PRp);
// Takes back the first result filed for the object and variant (null
// means "none"): the entry leaves the list and the caller owns the result.
// Null when nothing matches or an argument is null.
struct PLIV_PICK_RESULT *PLIV_Get_From_PickResult_List(PLIV_SurfaceViewer *sv, void *ado, const char *variant);
// Orders the list by window depth of the picked points (nearest first, or
// deepest first), drops stale entries and applies the first result.  A
// single entry is applied only when its object is still in PLIVg_DOv.
// True; false for a null viewer or list, or an element without entry
// ("NULL data!!!", list unchanged).
bool PLIV_Process_Selected_ADO(PLIV_SurfaceViewer *sv, int deepest);
// "SelAdo list of %d entries\n" and a line per entry (new text, caller
// frees); "NULL SelAdo" for null.
char *PLIV_Show_PickList_Info(DList *list);
// The header (when given) and the report on the stream (standard error
// when null).
void PLIV_Show_PickList(DList *list, int detail, const char *headstring, FILE *out);
