/*
 * Implements a doubly linked list, a singly linked list and a ring, all holding untyped data
 * pointers. The lists own their nodes, which are allocated on insertion and freed on removal,
 * while the data goes back to the caller or to the destroy callback. Discarding is built on the
 * remove operations and runs until size reaches 0, so size must match the links at all times. Each
 * list must be initialized before its first use.
 */
#include "runtime/linked_lists.h"

#include <cstdlib>
#include <cstring>

namespace {

// Discards from the tail; the callback runs after the element has left.
void discard_all_twl(TwoWayList* list) {
  while (list->size > 0) {
    void* data = nullptr;
    if (twl_remove(list, list->tail, &data) != 0) break;
    if (list->destroy != nullptr) list->destroy(data);
  }
}

}  // namespace

// Existing nodes are not freed, so a list still in use must be emptied first.
void twl_init(TwoWayList* list, void (*destroy)(void* data)) {
  if (list == nullptr) return;
  list->size = 0;
  list->destroy = destroy;
  list->head = nullptr;
  list->tail = nullptr;
}

void twl_destroy(TwoWayList* list) {
  if (list == nullptr) return;
  discard_all_twl(list);
  // Clears the callback as well, so a list used again without a new init no longer destroys its
  // data.
  std::memset(list, 0, sizeof *list);
}

void twl_empty(TwoWayList* list) {
  if (list == nullptr) return;
  discard_all_twl(list);
}

void twl_clear(TwoWayList* list, int keep) {
  if (list == nullptr) return;
  discard_all_twl(list);
  if (!keep) std::memset(list, 0, sizeof *list);
}

// On an empty list the element is ignored and the new node becomes both head and tail. Otherwise
// it must belong to this list, which is not checked.
int twl_insert_after(TwoWayList* list, TwoWayNode* element, void* data) {
  if (list == nullptr) return -1;
  if (element == nullptr && list->size != 0) return -1;
  TwoWayNode* n = static_cast<TwoWayNode*>(std::malloc(sizeof(TwoWayNode)));
  if (n == nullptr) return -1;
  n->data = data;
  if (list->size == 0) {
    n->prev = n->next = nullptr;
    list->head = list->tail = n;
  } else {
    n->next = element->next;
    n->prev = element;
    if (element->next == nullptr)
      list->tail = n;
    else
      element->next->prev = n;
    // Comes last, because the lines above still need the element's old successor.
    element->next = n;
  }
  list->size++;
  return 0;
}

int twl_insert_before(TwoWayList* list, TwoWayNode* element, void* data) {
  if (list == nullptr) return -1;
  if (element == nullptr && list->size != 0) return -1;
  TwoWayNode* n = static_cast<TwoWayNode*>(std::malloc(sizeof(TwoWayNode)));
  if (n == nullptr) return -1;
  n->data = data;
  if (list->size == 0) {
    n->prev = n->next = nullptr;
    list->head = list->tail = n;
  } else {
    n->next = element;
    n->prev = element->prev;
    if (element->prev == nullptr)
      list->head = n;
    else
      element->prev->next = n;
    element->prev = n;
  }
  list->size++;
  return 0;
}

// The node is freed, so a caller that removes while walking must read its next pointer beforehand.
int twl_remove(TwoWayList* list, TwoWayNode* element, void** data) {
  if (list == nullptr || element == nullptr || list->size == 0) return -1;
  if (data != nullptr) *data = element->data;
  if (element == list->head) {
    list->head = element->next;
    if (list->head == nullptr)
      list->tail = nullptr;
    else
      list->head->prev = nullptr;
  } else {
    // Only the head has no predecessor, so prev is not null here.
    element->prev->next = element->next;
    if (element->next == nullptr)
      list->tail = element->prev;
    else
      element->next->prev = element->prev;
  }
  std::free(element);
  list->size--;
  return 0;
}

// Walks from the head, so the cost grows with n. Null can also be the stored data itself.
void* twl_data_at(TwoWayList* list, int n) {
  if (list == nullptr || n < 0 || n >= list->size) return nullptr;
  TwoWayNode* e = list->head;
  for (int i = 0; i < n && e != nullptr; ++i) e = e->next;
  return e != nullptr ? e->data : nullptr;
}

void owl_init(OneWayList* list, void (*destroy)(void* data)) {
  if (list == nullptr) return;
  list->size = 0;
  list->destroy = destroy;
  list->head = nullptr;
  list->tail = nullptr;
}

// Discards from the head, unlike the two-way list, because a node here cannot reach its
// predecessor.
void owl_destroy(OneWayList* list) {
  if (list == nullptr) return;
  while (list->size > 0) {
    void* data = nullptr;
    if (owl_remove_after(list, nullptr, &data) != 0) break;
    if (list->destroy != nullptr) list->destroy(data);
  }
  std::memset(list, 0, sizeof *list);
}

int owl_insert_after(OneWayList* list, OneWayNode* element, void* data) {
  if (list == nullptr) return -1;
  OneWayNode* n = static_cast<OneWayNode*>(std::malloc(sizeof(OneWayNode)));
  if (n == nullptr) return -1;
  n->data = data;
  if (element == nullptr) {
    // The first node is also the last; later insertions at the head leave the tail alone.
    if (list->size == 0) list->tail = n;
    n->next = list->head;
    list->head = n;
  } else {
    if (element->next == nullptr) list->tail = n;
    n->next = element->next;
    element->next = n;
  }
  list->size++;
  return 0;
}

int owl_remove_after(OneWayList* list, OneWayNode* element, void** data) {
  if (list == nullptr || list->size == 0) return -1;
  OneWayNode* old;
  if (element == nullptr) {
    old = list->head;
    if (data != nullptr) *data = old->data;
    list->head = old->next;
    // size still counts the node being removed, so 1 means the list becomes empty.
    if (list->size == 1) list->tail = nullptr;
  } else {
    // Nothing follows the tail, so there is nothing to remove.
    if (element->next == nullptr) return -1;
    old = element->next;
    if (data != nullptr) *data = old->data;
    element->next = old->next;
    if (element->next == nullptr) list->tail = element;
  }
  std::free(old);
  list->size--;
  return 0;
}

void ring_init(RingList* list, void (*destroy)(void* data)) {
  if (list == nullptr) return;
  list->size = 0;
  list->destroy = destroy;
  list->head = nullptr;
}

// Removing after the head leaves the head until last: a ring A, B, C with head A discards B, C,
// then A.
void ring_destroy(RingList* list) {
  if (list == nullptr) return;
  while (list->size > 0) {
    void* data = nullptr;
    if (ring_remove_after(list, list->head, &data) != 0) break;
    if (list->destroy != nullptr) list->destroy(data);
  }
  std::memset(list, 0, sizeof *list);
}

int ring_insert_after(RingList* list, RingNode* element, void* data) {
  if (list == nullptr) return -1;
  if (list->size != 0 && element == nullptr) return -1;
  RingNode* n = static_cast<RingNode*>(std::malloc(sizeof(RingNode)));
  if (n == nullptr) return -1;
  n->data = data;
  if (list->size == 0) {
    // A single node points to itself, so next is never null in a ring.
    n->next = n;
    list->head = n;
  } else {
    n->next = element->next;
    // The head does not move, so inserting after the head's predecessor adds at the end of the
    // ring.
    element->next = n;
  }
  list->size++;
  return 0;
}

int ring_remove_after(RingList* list, RingNode* element, void** data) {
  if (list == nullptr || element == nullptr || list->size == 0) return -1;
  RingNode* old = element->next;
  if (data != nullptr) *data = old->data;
  // An element that is its own successor is the only node, so the ring becomes empty.
  if (old == element) {
    list->head = nullptr;
  } else {
    element->next = old->next;
    // When the head itself is removed, its successor takes over, so head never points to a freed
    // node.
    if (old == list->head) list->head = old->next;
  }
  std::free(old);
  list->size--;
  return 0;
}
