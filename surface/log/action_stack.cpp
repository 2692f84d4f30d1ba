/*
 * Creates and frees lists of actions; the destructor installed at creation lets destroying a list
 * free each remaining record and its data block without calling the record's own release routine.
 */
#include "surface/log/action_stack.h"

#include <cstdio>
#include <cstdlib>

DList *PLIV_CreateActionStack(void) {
  static const char FuncName[] = "PLIV_CreateActionStack";
  auto *stack = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (stack == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for list.\n", FuncName);
    return nullptr;
  }
  dlist_init(stack, PLIV_ReleaseActionStackData);
  return stack;
}

DList *PLIV_DestroyActionStack(DList *stack) {
  if (stack == nullptr) return nullptr;
  dlist_destroy(stack);
  std::free(stack);
  return nullptr;
}

void PLIV_FreeActionStackData(void *record) {
  auto *a = static_cast<PLIV_ActionStackData *>(record);
  if (a == nullptr) return;
  // The release routine must run before the record is freed, since the record holds both the
  // routine and its argument.
  if (a->ActionData != nullptr && a->ActionDataRelease != nullptr) a->ActionDataRelease(a->ActionData);
  std::free(a);
}

void PLIV_ReleaseActionStackData(void *record) {
  auto *a = static_cast<PLIV_ActionStackData *>(record);
  if (a == nullptr) return;
  std::free(a->ActionData);
  std::free(a);
}
