// The undo and redo history of one drawn region: a list of actions, oldest
// at the head, each knowing how to do, undo and redo itself.  Pushing,
// undoing and redoing belong to the region-drawing code; the position in
// the stack is kept by the region that owns it.
#pragma once

#include "surface/log/lists.h"

// Directions given to an action routine, and what it answers.
typedef enum { SAP_Do = 0, SAP_Undo = 1, SAP_Redo = 2 } PLIV_ACTION_POLARITY;
typedef enum { SAR_Fail = 1, SAR_Succeed = 2 } PLIV_ACTION_RESULT;

// One action.  While the action is on a stack the record owns ActionData.
typedef struct {
  int (*ActionRoutine)(void *ActionData, int polarity);  // returns a PLIV_ACTION_RESULT
  void *ActionData;
  void (*ActionDataRelease)(void *ActionData);  // frees ActionData and all it owns
} PLIV_ActionStackData;

// A new empty stack (destructor PLIV_ReleaseActionStackData), or null with
// a message.
DList *PLIV_CreateActionStack(void);
// Frees every record with PLIV_ReleaseActionStackData (never running
// ActionDataRelease: what the data refers to stays with the region), then
// the stack; returns null.  Null does nothing.
DList *PLIV_DestroyActionStack(DList *stack);
// For an action dropped from a stack that lives on: runs ActionDataRelease
// on ActionData (when both are set), then frees the record.  Null does
// nothing.
void PLIV_FreeActionStackData(void *record);
// Frees the ActionData block itself with a plain free, then the record;
// the stacks' element destructor.  Null does nothing.
void PLIV_ReleaseActionStackData(void *record);
