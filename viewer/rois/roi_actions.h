// The undo and redo history of a drawn ROI: pushing an action (which
// performs it), undoing and redoing, and the four ROI changes that are kept
// as actions (append a path, close the path, fill, finish).  A stack is a
// DList of PLIV_ActionStackData, oldest first (surface/log/action_stack.h);
// its position is the element of the last action that is done, null when
// none is.  Elements after the position are undone and can be redone.
//
//   auto *ad = PLIV_NewROIActionData(datum, roi);
//   DListElmt *pos = PLIV_PushActionStack(roi->ActionStack, roi->StackPos,
//                                         PLIV_AddToTailROIDatum, ad, PLIV_DestroyROIActionData);
//   if (pos) roi->StackPos = pos; else PLIV_DestroyROIActionData(ad);
#pragma once

#include "surface/log/action_stack.h"
#include "surface/log/lists.h"
#include "surface/objects/drawn_rois.h"

// The data of every ROI action: the datum it adds (null for the finish
// action) and the ROI it belongs to (not owned).  While the action is done
// the datum is also an element of the ROI's stroke list.
typedef struct {
  PLIV_ROI_DATUM *ROId;
  PLIV_DrawnROI *DrawnROI;
} PLIV_ROI_ACTION_DATA;

typedef int (*PLIV_ActionRoutine)(void *ActionData, int polarity);

// A new pair (datum, ROI), or null when memory runs out.
PLIV_ROI_ACTION_DATA *PLIV_NewROIActionData(PLIV_ROI_DATUM *ROId, PLIV_DrawnROI *DrawnROI);
// Frees the pair's datum (when set) and the pair; null is ignored.
void PLIV_DestroyROIActionData(void *data);

// Performs the action (direction SAP_Do).  When it succeeds, every element
// after the position is released with its data, the action is appended and
// its element returned.  Null after "Action failed." or "Action result not
// understood." (logged with pop-up): stack, position and data unchanged,
// the caller keeps the data.
DListElmt *PLIV_PushActionStack(DList *stack, DListElmt *pos, PLIV_ActionRoutine ActionRoutine, void *ActionData,
                                void (*ActionDataRelease)(void *));
// Undoes the action at the position.  Returns the element before it, or
// the position itself when it is the first element (the caller then keeps
// no position).  Null after "At bottom of stack." (no position) or a
// failed action.
DListElmt *PLIV_UndoAction(DList *stack, DListElmt *pos);
// Redoes the element after the position (the first one when there is no
// position) and returns it.  At the top: "At top of stack, nothing to do."
// and the position unchanged; nothing to redo from no position on an empty
// stack gives null; a failed action gives null.
DListElmt *PLIV_RedoAction(DList *stack, DListElmt *pos);

// The ROI actions: (PLIV_ROI_ACTION_DATA *, direction) -> SAR_Succeed or
// SAR_Fail.
// Appends the datum at the tail of the stroke list (undo unlinks the last
// datum, which stays with the action).
int PLIV_AddToTailROIDatum(void *data, int polarity);
// Appends the closing datum and marks the path closed (Type 1); undo opens
// it again (Type 0).  Refuses to close a closed path or open an open one.
int PLIV_AddToTailJunctionROIDatum(void *data, int polarity);
// Appends the fill datum and marks the area filled (Type 2); undo unlinks
// it and goes back to a closed path when the datum now last is a path.
int PLIV_AddFillROIDatum(void *data, int polarity);
// Marks the ROI finished and computes its contour on the parent surface
// (found in PLIVg_DOv; without it only a warning, no contour); undo puts the
// ROI back in creation without contour.  Fails when a contour is already
// there.
int PLIV_FinishedROI(void *data, int polarity);

