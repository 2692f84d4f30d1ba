// The list names the surface library's code uses for the runtime's generic
// doubly linked list (runtime/linked_lists.h): a DList is a TwoWayList and
// its element a DListElmt.  The dlist_ routines are the twl_ ones.
#pragma once

#include <cstdlib>

#include "runtime/linked_lists.h"

typedef TwoWayList DList;
typedef TwoWayNode DListElmt;

inline void dlist_init(DList *list, void (*destroy)(void *data)) { twl_init(list, destroy); }
inline void dlist_destroy(DList *list) { twl_destroy(list); }
inline int dlist_ins_next(DList *list, DListElmt *element, void *data) { return twl_insert_after(list, element, data); }
inline int dlist_ins_prev(DList *list, DListElmt *element, void *data) {
  return twl_insert_before(list, element, data);
}
inline int dlist_remove(DList *list, DListElmt *element, void **data) { return twl_remove(list, element, data); }

// Releases ptr with free: the destructor handed to lists.
inline void PLIV_free_dlist_datum(void *ptr) { std::free(ptr); }
