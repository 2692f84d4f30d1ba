/*
 * Keeps one current drawn ROI in file-wide state and carries out the drawing window's operations
 * on it. Strokes, joins and finishing are wrapped in action data and pushed on the ROI's own
 * ActionStack, after which StackPos moves to the new element, the place undo and redo start from.
 * Label and value are written straight into the ROI and leave the stack alone. Undo, redo and
 * finish then repaint the parent's ROI planes and ask the engine for a redisplay, and a failure
 * there does not take the edit back. Deletion takes two presses, linked by an armed flag and a
 * timer that the installed hooks provide.
 */
#include "viewer/masks/roi_actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour/colour_plane_lists.h"
#include "viewer/engine/engine.h"
#include "viewer/graphs/roi_planes.h"
#include "viewer/masks/mask_list.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/rois/drawn_roi_saving.h"
#include "viewer/rois/roi_actions.h"

namespace {

PLIV_DrawnROI *g_current = nullptr;
// Each counts refusals since its last reset. Only the step from 0 to 1 prints a message, so
// repeated tries stay quiet until a success sets the count back to 0.
int g_refused_label = 0, g_refused_value = 0, g_delete_without = 0;
bool g_armed = false;
// Id of the pending time-out, 0 when there is none.
unsigned long g_timer = 0;
// Without a window: no label, no time-out (id 0: none to remove).
void no_label(const char *) {}
unsigned long no_timeout(unsigned long) { return 0; }
void no_removal(unsigned long) {}
constexpr PLIV_DrawROIButtonHooks kHeadless = {no_label, no_timeout, no_removal};
PLIV_DrawROIButtonHooks g_hooks = kHeadless;

// Looked up by id code at each use rather than kept as a pointer, so a parent that is no longer
// loaded gives null.
PLIV_SurfaceObject *parent_of(const PLIV_DrawnROI *roi) {
  if (roi == nullptr || roi->Parent_idcode_str == nullptr) return nullptr;
  return static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(roi->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv));
}

// Repaints the ROI planes of the parent surface; false after the report when that fails.  An ROI whose
// parent is not loaded has nothing to repaint.
bool repaint(const PLIV_DrawnROI *roi, const char *FuncName) {
  PLIV_SurfaceObject *SO = parent_of(roi);
  if (SO == nullptr || PLIV_Paint_SO_ROIplanes_w(SO, PLIVg_DOv, PLIVg_N_DOv)) return true;
  PLIV_SLP_Err("Failed in PLIV_Paint_SO_ROIplanes_w.");
  return false;
}

void cancel_timer() {
  if (g_timer != 0) g_hooks.remove_timeout(g_timer);
  g_timer = 0;
}

// Can be called in any state: the label is touched only when a delete was armed, and a pending
// time-out goes in either case.
void disarm() {
  cancel_timer();
  if (g_armed) g_hooks.set_delete_label("delete ROI");
  g_armed = false;
}

// Runs one redisplay of every visible viewer (SE_Redisplay_AllVisible or
// SE_RedisplayNow_AllVisible) from source, at the head or the tail of a new
// list.  False only when the engine failed; a failed registration is
// reported and nothing runs.
bool redisplay_all(int code, int source, int position, const char *FuncName) {
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(code);
  if (list == nullptr || ED == nullptr ||
      PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, source, nullptr, false, position, nullptr) ==
          nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    if (ED != nullptr) PLIV_FreeEngineListData(ED);
    if (list != nullptr) PLIV_EmptyDestroyList(list);
    return true;
  }
  return PLIV_Engine(&list);
}

PLIV_DrawnROI *hook_current() { return g_current; }
void hook_show(PLIV_DrawnROI *next) { g_current = next; }

// The first node of the first stroke and the last node of the last one,
// -1 for a stroke without nodes.
void end_nodes(const PLIV_DrawnROI *roi, int *first, int *last) {
  *first = *last = -1;
  // Strokes between the first and the last are not looked at. Strokes 4-7-9 and 9-12 give first 4
  // and last 12; a single stroke 4-7-9 gives 4 and 9.
  if (roi->ROIstrokelist == nullptr || roi->ROIstrokelist->size == 0) return;
  const auto *a = static_cast<const PLIV_ROI_DATUM *>(roi->ROIstrokelist->head->data);
  const auto *b = static_cast<const PLIV_ROI_DATUM *>(roi->ROIstrokelist->tail->data);
  if (a && a->nPath && a->N_n > 0) *first = a->nPath[0];
  if (b && b->nPath && b->N_n > 0) *last = b->nPath[b->N_n - 1];
}

}  // namespace

bool PLIV_DrawROI_AddStroke(PLIV_DrawnROI *roi, PLIV_ROI_DATUM *ROId) {
  if (roi == nullptr || ROId == nullptr) return false;
  // From here on the datum no longer belongs to the caller: when no action data can be made it is
  // freed here. The null check above returns before that and leaves the datum untouched.
  PLIV_ROI_ACTION_DATA *a = PLIV_NewROIActionData(ROId, roi);
  if (a == nullptr) {
    PLIV_FreeROIDatum(ROId);
    return false;
  }
  DListElmt *e =
      PLIV_PushActionStack(roi->ActionStack, roi->StackPos, PLIV_AddToTailROIDatum, a, PLIV_DestroyROIActionData);
  if (e == nullptr) {
    PLIV_DestroyROIActionData(a);
    return false;
  }
  // Undo starts from StackPos, so it has to follow every push; left behind, the next undo would
  // miss this stroke.
  roi->StackPos = e;
  return true;
}

PLIV_DrawnROI *PLIV_DrawROI_Current(void) { return g_current; }

void PLIV_DrawROI_SetCurrent(PLIV_DrawnROI *roi) {
  g_current = roi;
  // Without a window, the window's current ROI is this one.
  if (PLIV_draw_roi_window_headless()) {
    // The record in force is read, two members are changed and the whole is put back, so its other
    // hooks survive.
    PLIV_DrawROIWindowHooks h = PLIV_draw_roi_window_hooks();
    h.current_roi = hook_current;
    h.show_roi = hook_show;
    PLIV_install_draw_roi_window_hooks(h);
  }
}

bool PLIV_DrawROI_NewLabel(const char *label) {
  static const char FuncName[] = {"PLIV_DrawROI_NewLabel"};
  PLIV_DrawnROI *roi = g_current;
  // A label equal to the present one returns false without counting as a refusal, even on a
  // finished ROI.
  if (roi == nullptr || label == nullptr || (roi->Label && std::strcmp(roi->Label, label) == 0)) return false;
  if (roi->DrawStatus == 1) {
    if (g_refused_label++ == 0) PLIV_SLP_Err("ROI maked as finished.\nNew label cannot be applied.");
    return false;
  }
  // Copied before the old label is freed: a failed copy keeps the old label, and the argument may
  // even point into it.
  char *copy = ::strdup(label);
  if (copy == nullptr) return false;
  std::free(roi->Label);
  roi->Label = copy;
  g_refused_label = 0;
  return true;
}

bool PLIV_DrawROI_NewValue(float value) {
  static const char FuncName[] = {"PLIV_DrawROI_NewValue"};
  PLIV_DrawnROI *roi = g_current;
  if (roi == nullptr || value == static_cast<float>(roi->iLabel)) return false;
  bool applied = false;
  if (roi->DrawStatus == 1) {
    if (g_refused_value++ == 0) PLIV_SLP_Err("ROI is marked as finished.\nNew value will not be applied.\n");
  } else {
    // The fraction is dropped toward zero: 3.7 is stored as 3.
    roi->iLabel = static_cast<int>(value);
    g_refused_value = 0;
    applied = true;
  }
  // Reached after a refusal too; the result still tells only whether the value was stored. Without
  // ColorByLabel the value does not affect the colours, so nothing is repainted.
  if (roi->ColorByLabel) {
    // Tested here because repaint() counts a missing parent as success and would say nothing.
    if (parent_of(roi) == nullptr) {
      PLIV_SLP_Err("Failed to find parent surface\nNo color for you!");
      return applied;
    }
    if (!repaint(roi, FuncName)) return applied;
    if (!redisplay_all(SE_Redisplay_AllVisible, SES_PlivWidget, SEI_AtHead, FuncName))
      std::fprintf(stderr, "Error %s: Failed in PLIV_Engine.\n", FuncName);
  }
  return applied;
}

bool PLIV_DrawROI_Undo(void) {
  static const char FuncName[] = {"PLIV_DrawROI_Undo"};
  PLIV_DrawnROI *roi = g_current;
  if (roi == nullptr) return false;
  // A null position means that no action is left to undo, either because none was pushed or
  // because all were undone.
  if (roi->StackPos == nullptr) {
    PLIV_SLP_Err("Nothing to Undo.");
    return false;
  }
  DListElmt *e = PLIV_UndoAction(roi->ActionStack, roi->StackPos);
  if (e == nullptr) {
    std::fprintf(stderr, "Failed to Undo.\n");
    return false;
  }
  // Getting the same element back marks the oldest action as undone, and null records that. With
  // actions A and B, the position goes from B to A to null, and a third undo is refused above.
  roi->StackPos = e == roi->StackPos ? nullptr : e;
  // The action is already undone at this point, so a failed repaint still returns true.
  if (!repaint(roi, FuncName)) return true;
  if (!redisplay_all(SE_Redisplay_AllVisible, SES_Pliv, SEI_AtTail, FuncName))
    PLIV_SL_Err("Failed calling PLIV_Engine.");
  return true;
}

bool PLIV_DrawROI_Redo(void) {
  static const char FuncName[] = {"PLIV_DrawROI_Redo"};
  PLIV_DrawnROI *roi = g_current;
  if (roi == nullptr) return false;
  // At the tail no later action exists. After everything was undone the position is null while the
  // tail is not, so redo goes on from the first action.
  if (roi->StackPos == roi->ActionStack->tail) {
    PLIV_SLP_Err("Nothing to Redo.");
    return false;
  }
  DListElmt *e = PLIV_RedoAction(roi->ActionStack, roi->StackPos);
  if (e == nullptr) {
    std::fprintf(stderr, "Failed to Redo.\n");
    return false;
  }
  roi->StackPos = e;
  if (!repaint(roi, FuncName)) return true;
  if (!redisplay_all(SE_Redisplay_AllVisible, SES_Pliv, SEI_AtTail, FuncName))
    PLIV_SL_Err("Failed calling PLIV_Engine.");
  return true;
}

bool PLIV_DrawROI_Join(void) {
  static const char FuncName[] = {"PLIV_DrawROI_Join"};
  PLIV_DrawnROI *roi = g_current;
  if (roi == nullptr) {
    PLIV_SLP_Err("NO ROI to close.");
    return false;
  }
  if (roi->DrawStatus == 1) {
    PLIV_SLP_Err("Cannot edit Finished ROI.");
    return false;
  }
  if (roi->Type != 0) {
    PLIV_SLP_Err("You can only close an open path.");
    return false;
  }
  int first = -1, last = -1;
  end_nodes(roi, &first, &last);
  PLIV_SurfaceObject *SO = parent_of(roi);
  // The order matters: SO is tested before its node count is read, and both nodes must lie in 0 to
  // N_Node - 1 before they index the coordinates and normals below.
  if (first < 0 || last < 0 || SO == nullptr || first >= SO->N_Node || last >= SO->N_Node ||
      SO->NodeNormList == nullptr) {
    PLIV_SLP_Err("Failed to close path.\nTry closing with mouse.");
    return false;
  }
  float P[3];
  // A point 20 normal lengths off the last node, which with the two nodes fixes the cutting plane,
  // so the plane holds the normal there. A node at (0, 0, 50) with normal (0, 0, 1) gives (0, 0,
  // 70). Coordinates step by NodeDim, normals by 3.
  for (int k = 0; k < 3; ++k) P[k] = SO->NodeList[SO->NodeDim * last + k] + 20.0f * SO->NodeNormList[3 * last + k];
  PLIV_ROI_DATUM *d = PLIV_Surf_Plane_Intersect_ROI(SO, last, first, P);
  // A path that stops short of the first node would leave the outline open, so it is dropped
  // before anything reaches the stack.
  if (d == nullptr || d->N_n < 1 || d->nPath[d->N_n - 1] != first) {
    PLIV_FreeROIDatum(d);
    PLIV_SLP_Err("Failed to close path.\nTry closing with mouse.");
    return false;
  }
  d->Type = 3;
  PLIV_ROI_ACTION_DATA *a = PLIV_NewROIActionData(d, roi);
  if (a == nullptr) {
    PLIV_FreeROIDatum(d);
    return false;
  }
  // Pushed with the junction routine, not the plain stroke routine of PLIV_DrawROI_AddStroke.
  DListElmt *e = PLIV_PushActionStack(roi->ActionStack, roi->StackPos, PLIV_AddToTailJunctionROIDatum, a,
                                      PLIV_DestroyROIActionData);
  if (e == nullptr) {
    PLIV_DestroyROIActionData(a);
    std::fprintf(stderr, "Error %s: Failed in PLIV_PushActionStack.\n", FuncName);
    return false;
  }
  roi->StackPos = e;
  (void)redisplay_all(SE_RedisplayNow_AllVisible, SES_PlivWidget, SEI_AtTail, FuncName);
  return true;
}

bool PLIV_DrawROI_Finish(void) {
  static const char FuncName[] = {"PLIV_DrawROI_Finish"};
  PLIV_DrawnROI *roi = g_current;
  if (roi == nullptr) {
    PLIV_SLP_Err("NO ROI to finish.");
    return false;
  }
  // Returns quietly, so that a finished ROI does not get a second finish action on its stack.
  if (roi->DrawStatus == 1) return false;
  PLIV_ROI_ACTION_DATA *a = PLIV_NewROIActionData(nullptr, roi);  // no datum of its own
  if (a == nullptr) return false;
  DListElmt *e = PLIV_PushActionStack(roi->ActionStack, roi->StackPos, PLIV_FinishedROI, a, PLIV_DestroyROIActionData);
  if (e == nullptr) {
    PLIV_DestroyROIActionData(a);
    std::fprintf(stderr, "Error %s: Failed in PLIV_PushActionStack.\n", FuncName);
    return false;
  }
  roi->StackPos = e;
  if (repaint(roi, FuncName)) (void)redisplay_all(SE_Redisplay_AllVisible, SES_PlivWidget, SEI_AtTail, FuncName);
  return true;
}

void PLIV_DrawROI_Save(const char *fname) {
  if (g_current == nullptr || fname == nullptr) return;
  PLIV_SaveDrawnROI(fname, g_current);
}

void PLIV_install_draw_roi_button_hooks(const PLIV_DrawROIButtonHooks &hooks) {
  // Null members are filled from the headless set, which is why the calls through g_hooks need no
  // null test.
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_DrawROIButtonHooks &PLIV_draw_roi_button_hooks(void) { return g_hooks; }

bool PLIV_DrawROI_DeleteArmed(void) { return g_armed; }

void PLIV_DrawROI_DeleteTimeout(void) {
  // This time-out has already fired, so its id is cleared first; otherwise disarm() would ask the
  // window to remove it.
  g_timer = 0;
  disarm();
}

bool PLIV_DrawROI_DeletePress(void) {
  static const char FuncName[] = {"PLIV_DrawROI_DeletePress"};
  PLIV_DrawnROI *roi = g_current;
  if (roi == nullptr) {
    if (g_delete_without++ == 0) PLIV_SLP_Note("No ROI to delete");
    // An arming made for an earlier ROI must not carry over to the next one that becomes current.
    disarm();
    return false;
  }
  if (!g_armed) {
    g_hooks.set_delete_label("DELETE ROI");
    g_armed = true;
    // Only one id is remembered, so an older time-out has to go before a new one is stored.
    cancel_timer();
    g_timer = g_hooks.add_timeout(5000);
    return false;
  }
  g_delete_without = 0;
  // The parent and the plane name are taken before the deletion, because roi must not be read
  // after it.
  PLIV_SurfaceObject *SO = parent_of(roi);
  const std::string plane = roi->ColPlaneName ? roi->ColPlaneName : "";
  if (!PLIV_DeleteROI(roi)) {
    PLIV_SLP_Err("Failed to delete ROI");
    return false;  // still armed, "DELETE ROI", until the time-out
  }
  // Disarmed: armed under "delete ROI", the next press would delete the ROI now current unasked.
  disarm();
  // Only the pointer is compared. hook_show can change the current ROI while the deletion runs,
  // and a new one set that way is kept.
  if (g_current == roi) g_current = nullptr;
  if (SO) {
    PLIV_FlushPlaneNotInUse(plane.c_str(), SO, PLIVg_DOv, PLIVg_N_DOv);
    if (!PLIV_Paint_SO_ROIplanes_w(SO, PLIVg_DOv, PLIVg_N_DOv)) {
      PLIV_SLP_Err("Failed in PLIV_Paint_SO_ROIplanes_w.");
      // Still true: the ROI is gone even though the planes could not be repainted.
      return true;
    }
  }
  if (!redisplay_all(SE_Redisplay_AllVisible, SES_Pliv, SEI_AtTail, FuncName)) PLIV_SLP_Err("Failed to redisplay.");
  return true;
}

bool PLIV_OpenDrawROIController(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_OpenDrawROIController"};
  // With no viewer open, sv stays null and the command is registered with a null source pointer.
  if (sv == nullptr) sv = PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 ? &PLIVg_SVv[0] : nullptr;
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_OpenDrawROI);
  if (list == nullptr || ED == nullptr ||
      PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, sv, false, SEI_AtTail, nullptr) ==
          nullptr) {
    if (ED != nullptr) PLIV_FreeEngineListData(ED);
    if (list != nullptr) PLIV_EmptyDestroyList(list);
    PLIV_SLP_Err("Failed to open DrawROI");
    return false;
  }
  if (!PLIV_Engine(&list)) {
    PLIV_SLP_Err("Failed to open DrawROI");
    return false;
  }
  return true;
}
