/*
 * Allocates and releases edge strips, where one release routine serves both finished and
 * half-built strips.
 */
#include "surface/edge_strips.h"

#include <cstdlib>
#include <cstring>

namespace {

DList *new_list(void (*destroy)(void *)) {
  DList *l = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (l != nullptr) dlist_init(l, destroy);
  return l;
}

// Accepts null, which lets PLIV_free_strip handle a strip whose lists were not all created.
void drop_list(DList *l) {
  if (l == nullptr) return;
  dlist_destroy(l);
  std::free(l);
}

}  // namespace

PLIV_EDGE_STRIP *PLIV_alloc_strip(const char *parent) {
  PLIV_EDGE_STRIP *s = static_cast<PLIV_EDGE_STRIP *>(std::calloc(1, sizeof(PLIV_EDGE_STRIP)));
  if (s == nullptr) return nullptr;
  s->Parent_idcode_str = strdup(parent != nullptr ? parent : "");
  // The elements hold row numbers in place of pointers, so this list must have no destructor;
  // freeing them would corrupt the heap.
  s->Edges = new_list(nullptr);
  s->Points = new_list(std::free);
  s->AuxList1 = new_list(nullptr);
  s->AuxList2 = new_list(nullptr);
  // Because calloc zeroed the strip, a member that failed is null and the release skips it.
  if (!s->Parent_idcode_str || !s->Edges || !s->Points || !s->AuxList1 || !s->AuxList2) {
    PLIV_free_strip(s);
    return nullptr;
  }
  return s;
}

void PLIV_free_strip(void *strip) {
  PLIV_EDGE_STRIP *s = static_cast<PLIV_EDGE_STRIP *>(strip);
  if (s == nullptr) return;
  drop_list(s->Edges);
  drop_list(s->Points);
  drop_list(s->AuxList1);
  drop_list(s->AuxList2);
  std::free(s->Parent_idcode_str);
  std::free(s);
}
