/*
 * Each change to a drawn ROI is a routine that takes a direction, and a stack of records lets it
 * be taken back and repeated. Pushing runs the routine first and records it only if it succeeds;
 * undo and redo call the same routine again with the recorded data. The stack functions return the
 * new position and never store it, so the caller has to. Stroke changes are undone by dropping the
 * tail of the ROI's stroke list, so undo must run in exactly the reverse order of the pushes.
 */
#include "viewer/rois/roi_actions.h"

#include <cstdio>
#include <cstdlib>

#include "surface/geometry/roi_fill.h"
#include "surface/log/report.h"
#include "viewer/graphs/roi_nodes.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"

namespace {

PLIV_ROI_ACTION_DATA *as_roi_action(void *data) { return static_cast<PLIV_ROI_ACTION_DATA *>(data); }

// The list element holds the same pointer as the action data, not a copy, so a datum must not be
// freed while its action is done and the list is still in use.
void append_datum(PLIV_DrawnROI *ROI, PLIV_ROI_DATUM *d) {
  dlist_ins_next(ROI->ROIstrokelist, ROI->ROIstrokelist->tail, d);
}

// Unlinks the last datum of the stroke list; the action keeps it.
void unlink_last(PLIV_DrawnROI *ROI) {
  if (ROI->ROIstrokelist->tail == nullptr) return;
  void *d = nullptr;
  dlist_remove(ROI->ROIstrokelist, ROI->ROIstrokelist->tail, &d);
}

// Reports a result other than success of an action run by the stack.
void report_result(const char *FuncName, int result) {
  if (result == SAR_Fail)
    PLIV_SLP_Err("Action failed.");
  else
    PLIV_SLP_Err("Action result not understood.");
}

}  // namespace

PLIV_ROI_ACTION_DATA *PLIV_NewROIActionData(PLIV_ROI_DATUM *ROId, PLIV_DrawnROI *DrawnROI) {
  auto *ad = static_cast<PLIV_ROI_ACTION_DATA *>(std::calloc(1, sizeof(PLIV_ROI_ACTION_DATA)));
  if (ad == nullptr) return nullptr;
  ad->ROId = ROId;
  ad->DrawnROI = DrawnROI;
  return ad;
}

// Has the void pointer signature that the stack wants for its release routine. A finish action
// carries no datum, hence the test before freeing it; the ROI itself is left alone.
void PLIV_DestroyROIActionData(void *data) {
  auto *ad = as_roi_action(data);
  if (ad == nullptr) return;
  if (ad->ROId) PLIV_FreeROIDatum(ad->ROId);
  std::free(ad);
}

DListElmt *PLIV_PushActionStack(DList *stack, DListElmt *pos, PLIV_ActionRoutine ActionRoutine, void *ActionData,
                                void (*ActionDataRelease)(void *)) {
  static const char FuncName[] = "PLIV_PushActionStack";
  if (stack == nullptr || ActionRoutine == nullptr) {
    PLIV_SL_Err("NULL stack or action");
    return nullptr;
  }
  // Run before the stack is touched, so a refused action leaves the elements that can still be
  // redone in place.
  const int result = ActionRoutine(ActionData, SAP_Do);
  if (result != SAR_Succeed) {
    report_result(FuncName, result);
    return nullptr;
  }
  auto *rec = static_cast<PLIV_ActionStackData *>(std::calloc(1, sizeof(PLIV_ActionStackData)));
  if (rec == nullptr) {
    // The action is done but cannot be kept: take it back.
    ActionRoutine(ActionData, SAP_Undo);
    PLIV_SLP_Crit("Failed to allocate.");
    return nullptr;
  }
  // Drops the undone elements from the tail down to the position. With three elements and the
  // position at the first, the third and then the second go, and the new one becomes the second. A
  // null position empties the stack. The datums released here were unlinked from the stroke list
  // when their actions were undone.
  while (stack->tail != nullptr && stack->tail != pos) {
    void *old = nullptr;
    dlist_remove(stack, stack->tail, &old);
    PLIV_FreeActionStackData(old);
  }
  rec->ActionRoutine = ActionRoutine;
  rec->ActionData = ActionData;
  rec->ActionDataRelease = ActionDataRelease;
  dlist_ins_next(stack, stack->tail, rec);
  return stack->tail;
}

DListElmt *PLIV_UndoAction(DList *stack, DListElmt *pos) {
  static const char FuncName[] = "PLIV_UndoAction";
  if (pos == nullptr) {
    PLIV_SLP_Err("At bottom of stack.");
    return nullptr;
  }
  auto *rec = static_cast<PLIV_ActionStackData *>(pos->data);
  const int result = rec->ActionRoutine(rec->ActionData, SAP_Undo);
  if (result != SAR_Succeed) {
    report_result(FuncName, result);
    return nullptr;
  }
  // The first element has no predecessor, and null is already the sign of failure, so the position
  // itself comes back in that case.
  return pos->prev != nullptr ? pos->prev : pos;
}

DListElmt *PLIV_RedoAction(DList *stack, DListElmt *pos) {
  static const char FuncName[] = "PLIV_RedoAction";
  if (stack == nullptr) return nullptr;
  DListElmt *redo;
  if (pos != nullptr) {
    if (pos == stack->tail) {
      PLIV_SLP_Err("At top of stack, nothing to do.");
      return pos;
    }
    redo = pos->next;
  } else {
    // No position means that nothing is done, so the oldest element is the next to redo.
    redo = stack->head;
  }
  if (redo == nullptr) return nullptr;
  auto *rec = static_cast<PLIV_ActionStackData *>(redo->data);
  const int result = rec->ActionRoutine(rec->ActionData, SAP_Redo);
  if (result != SAR_Succeed) {
    report_result(FuncName, result);
    return nullptr;
  }
  return redo;
}

int PLIV_AddToTailROIDatum(void *data, int polarity) {
  static const char FuncName[] = "PLIV_AddToTailROIDatum";
  PLIV_ROI_ACTION_DATA *ad = as_roi_action(data);
  switch (polarity) {
    case SAP_Do:
    case SAP_Redo:
      append_datum(ad->DrawnROI, ad->ROId);
      break;
    case SAP_Undo:
      // The tail is taken without comparing it with the action's own datum; it is the right one
      // only because later strokes have been undone before.
      unlink_last(ad->DrawnROI);
      break;
    default:
      std::fprintf(stderr, "Error %s: Should not be here.\n", FuncName);
      break;
  }
  return SAR_Succeed;
}

int PLIV_AddToTailJunctionROIDatum(void *data, int polarity) {
  static const char FuncName[] = "PLIV_AddToTailJunctionROIDatum";
  PLIV_ROI_ACTION_DATA *ad = as_roi_action(data);
  PLIV_DrawnROI *ROI = ad->DrawnROI;
  switch (polarity) {
    case SAP_Do:
    case SAP_Redo:
      // Checked before anything is appended, so a refusal leaves both the stroke list and Type as
      // they were.
      if (ROI->Type == 1) {
        PLIV_SLP_Err("Trying to close a closed path!");
        return SAR_Fail;
      }
      append_datum(ROI, ad->ROId);
      ROI->Type = 1;
      break;
    case SAP_Undo:
      if (ROI->Type == 0) {
        PLIV_SLP_Err("Trying to open an open path!");
        return SAR_Fail;
      }
      unlink_last(ROI);
      ROI->Type = 0;
      break;
    default:
      std::fprintf(stderr, "Error %s: Should not be here.\n", FuncName);
      break;
  }
  return SAR_Succeed;
}

int PLIV_AddFillROIDatum(void *data, int polarity) {
  static const char FuncName[] = "PLIV_AddFillROIDatum";
  PLIV_ROI_ACTION_DATA *ad = as_roi_action(data);
  PLIV_DrawnROI *ROI = ad->DrawnROI;
  switch (polarity) {
    case SAP_Do:
    case SAP_Redo:
      append_datum(ROI, ad->ROId);
      ROI->Type = 2;
      break;
    case SAP_Undo: {
      unlink_last(ROI);
      const DListElmt *tail = ROI->ROIstrokelist->tail;
      // Looks at the datum that has become last. After a Type 4 path and a fill, undoing the fill
      // leaves the path at the tail, and the ROI goes from Type 2 back to 1.
      if (tail && static_cast<const PLIV_ROI_DATUM *>(tail->data)->Type == 4) ROI->Type = 1;
      break;
    }
    default:
      std::fprintf(stderr, "Error %s: Should not be here.\n", FuncName);
      break;
  }
  return SAR_Succeed;
}

int PLIV_FinishedROI(void *data, int polarity) {
  static const char FuncName[] = "PLIV_FinishedROI";
  PLIV_ROI_ACTION_DATA *ad = as_roi_action(data);
  PLIV_DrawnROI *ROI = ad->DrawnROI;
  switch (polarity) {
    case SAP_Do:
    case SAP_Redo: {
      ROI->DrawStatus = 1;
      const auto *SO = static_cast<const PLIV_SurfaceObject *>(
          PLIV_findSOp_inDOv(ROI->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv));
      if (SO == nullptr) {
        PLIV_SLP_Warn("Parent surface\nnot found for ROI\nNo contour will\nbe determined.");
        return SAR_Succeed;
      }
      // Undo frees the contour and sets it to null, which is what lets a later redo get past this
      // test.
      if (ROI->CE != nullptr) {
        PLIV_SLP_Err("Unexpected Contour");
        return SAR_Fail;
      }
      int N = 0;
      int *nodes = PLIV_NodesInROI(ROI, &N, true);
      // An ROI without nodes still counts as finished; it just gets no contour.
      if (nodes != nullptr && N > 0) {
        int n = -1;
        ROI->CE = PLIV_DrawnROI_Contour(SO, nodes, N, &n);
        ROI->N_CE = n;
      }
      std::free(nodes);
      break;
    }
    case SAP_Undo:
      ROI->DrawStatus = 0;
      std::free(ROI->CE);
      ROI->CE = nullptr;
      ROI->N_CE = -1;
      break;
    default:
      std::fprintf(stderr, "Error %s: Should not be here.\n", FuncName);
      break;
  }
  return SAR_Succeed;
}
