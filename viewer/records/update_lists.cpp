/*
 * Keeps queues of command texts in doubly linked lists that own heap copies of their strings.
 * Adding goes to the tail and removal hands the text back to be freed here, so a caller keeps
 * ownership of what it passes in. The graph entry point only finds the right list and then follows
 * the same path as a direct add.
 */
#include "viewer/records/update_lists.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "surface/log/printed_reports.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"

void PLIV_free_simple2(void *data) { std::free(data); }

DList *PLIV_DrawDO_UL_New(void) {
  auto *dl = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (dl != nullptr) dlist_init(dl, PLIV_free_simple2);
  return dl;
}

void PLIV_DrawDO_UL_Destroy(DList *dl) {
  if (dl == nullptr) return;
  dlist_destroy(dl);
  std::free(dl);
}

DListElmt *PLIV_DrawDO_UL_Find(DList *dl, const char *com) {
  if (dl == nullptr || com == nullptr) return nullptr;
  for (DListElmt *el = dl->head; el != nullptr; el = el->next)
    if (el->data != nullptr && std::strcmp(static_cast<const char *>(el->data), com) == 0) return el;
  return nullptr;
}

bool PLIV_DrawDO_UL_EmptyList(DList *dl, DListElmt *el) {
  static const char FuncName[] = "PLIV_DrawDO_UL_EmptyList";
  if (dl == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  // Given an element, the loop runs once; given null, it takes the head until the size is 0. A
  // failed removal ends it, as the size would otherwise never fall.
  while (dl->size > 0) {
    DListElmt *victim = el ? el : dl->head;
    void *data = nullptr;
    if (dlist_remove(dl, victim, &data) != 0) break;
    PLIV_free_simple2(data);
    if (el != nullptr) break;
  }
  return true;
}

bool PLIV_DrawDO_UL_Add(DList *dl, const char *com, int replace) {
  static const char FuncName[] = "PLIV_DrawDO_UL_Add";
  if (dl == nullptr || com == nullptr || com[0] == '\0') {
    PLIV_S_Err("NULL input");
    return false;
  }
  // Replacing also moves the command to the end: A, B plus A gives B, A. Without replace the
  // result is A, B, A, since duplicates are allowed.
  if (replace) {
    if (DListElmt *el = PLIV_DrawDO_UL_Find(dl, com)) PLIV_DrawDO_UL_EmptyList(dl, el);
  }
  char *copy = strdup(com);
  // The list owns the copy only once the insertion succeeds; until then it must be freed here.
  if (copy == nullptr || dlist_ins_next(dl, dl->tail, copy) != 0) {
    std::free(copy);
    return false;
  }
  return true;
}

bool PLIV_DrawDO_UL_FullMonty(DList *dl) {
  static const char FuncName[] = "PLIV_DrawDO_UL_FullMonty";
  if (dl == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  if (dl->size > 0) {
    PLIV_S_Warn("Update List not empty, emptying it now");
    PLIV_DrawDO_UL_EmptyList(dl, nullptr);
  }
  for (const char *c : {"SDO_NodeList", "SDO_MapColors", "SDO_SetStippling", "nido_MapColors"})
    PLIV_DrawDO_UL_Add(dl, c, 0);
  return true;
}

bool PLIV_ADO_UL_Add(void *ado, const char *com, int replace) {
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(ado);
  if (G == nullptr) return false;
  return PLIV_DrawDO_UL_Add(G->DisplayUpdates, com, replace);
}
