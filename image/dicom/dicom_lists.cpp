// The doubly linked lists of the DICOM toolkit (declared in dicom_objects.h).
#include <cstdlib>

#include "image/dicom/dicom_objects.h"

namespace {
DCM_ListNode *node(void *m) { return static_cast<DCM_ListNode *>(m); }
// Decides membership from the neighbours' links rather than by walking the list: a node without a
// previous link must be the head, one without a next link the tail, and otherwise the previous
// node must point back at it. It reads m's own links, so m must be a readable node even when it is
// in no list.
bool belongs(DCM_ListHead *l, void *m) {
  DCM_ListNode *n = node(m);
  if (n->previous == nullptr) return l->first == m;
  if (n->next == nullptr) return l->last == m;
  return node(n->previous)->next == m;
}
}  // namespace

DCM_ListHead *DCM_ListCreate(void) { return static_cast<DCM_ListHead *>(calloc(1, sizeof(DCM_ListHead))); }

DCM_CONDITION DCM_ListDestroy(DCM_ListHead **list) {
  // Members are not freed here, so the owner has to drain the list first.
  if ((*list)->count != 0 || (*list)->first != nullptr) return DCM_LIST_NOT_EMPTY;
  free(*list);
  *list = nullptr;
  return DCM_LIST_OK;
}

DCM_CONDITION DCM_ListPush(DCM_ListHead **list, void *member) {
  DCM_ListHead *l = *list;
  node(member)->previous = nullptr;
  node(member)->next = l->first;
  if (l->first != nullptr)
    node(l->first)->previous = member;
  else
    l->last = member;
  // The list's current member stays where it was, so a walk in progress keeps its place.
  l->first = member;
  l->count++;
  return DCM_LIST_OK;
}

DCM_CONDITION DCM_ListEnqueue(DCM_ListHead **list, void *member) {
  DCM_ListHead *l = *list;
  node(member)->next = nullptr;
  node(member)->previous = l->last;
  if (l->last != nullptr)
    node(l->last)->next = member;
  else
    l->first = member;
  l->last = member;
  l->count++;
  return DCM_LIST_OK;
}

void *DCM_ListDequeue(DCM_ListHead **list) {
  DCM_ListHead *l = *list;
  if (l->first == nullptr) {
    l->count = 0;
    return nullptr;
  }
  void *m = l->first;
  l->first = node(m)->next;
  if (l->first != nullptr)
    node(l->first)->previous = nullptr;
  else
    l->last = nullptr;
  // A removed current member leaves no current rather than passing it on, so DCM_ListNext then
  // returns null until another call sets one.
  if (l->current == m) l->current = nullptr;
  // The previous link is already null, because m was the head.
  node(m)->next = nullptr;
  l->count--;
  return m;
}

void *DCM_ListPop(DCM_ListHead **list) { return DCM_ListDequeue(list); }
uint64_t DCM_ListCount(DCM_ListHead **list) { return (*list)->count; }
void *DCM_ListCurrent(DCM_ListHead **list) { return (*list)->current; }
void *DCM_ListTail(DCM_ListHead **list) { return (*list)->last; }
void *DCM_ListFirst(DCM_ListHead **list) { return (*list)->first; }

DCM_CONDITION DCM_ListInsert(DCM_ListHead **list, void *member, unsigned long position) {
  DCM_ListHead *l = *list;
  if (position != 0 && position != 0xFFFFFFFFUL) return DCM_LIST_BAD_POSITION;
  // An empty list needs no current member, and either position gives the same one-member list.
  if (l->first == nullptr) {
    node(member)->next = node(member)->previous = nullptr;
    l->first = l->last = l->current = member;
    l->count = 1;
    return DCM_LIST_OK;
  }
  if (l->current == nullptr) return DCM_LIST_NO_CURRENT;
  void *c = l->current;
  if (position == 0) {
    node(member)->next = c;
    node(member)->previous = node(c)->previous;
    if (node(c)->previous != nullptr)
      node(node(c)->previous)->next = member;
    else
      l->first = member;
    node(c)->previous = member;
  } else {
    node(member)->previous = c;
    node(member)->next = node(c)->next;
    if (node(c)->next != nullptr)
      node(node(c)->next)->previous = member;
    else
      l->last = member;
    node(c)->next = member;
  }
  // The new member becomes current, so repeated inserts after current keep the order of the calls,
  // while repeated inserts before it reverse that order.
  l->current = member;
  l->count++;
  return DCM_LIST_OK;
}

void *DCM_ListPrevious(DCM_ListHead **list) {
  DCM_ListHead *l = *list;
  if (l->first == nullptr) {
    l->count = 0;
    return nullptr;
  }
  if (l->current == nullptr) return nullptr;
  // Stepping back from the first member makes current null, and a following DCM_ListNext does not
  // re-enter the list.
  l->current = node(l->current)->previous;
  return l->current;
}

void *DCM_ListNext(DCM_ListHead **list) { return DCM_ListHead_next(*list); }

void *DCM_ListIndex(DCM_ListHead **list, unsigned long n) {
  DCM_ListHead *l = *list;
  if (l->first == nullptr) return nullptr;
  void *m = l->first;
  // Both 0 and 1 give the first member. In a list of three, n = 4 runs off the end, so the result
  // and current are both null.
  for (unsigned long i = 1; i < n && m != nullptr; i++) m = node(m)->next;
  l->current = m;
  return m;
}

void *DCM_ListPosition(DCM_ListHead **list, void *member) {
  DCM_ListHead *l = *list;
  if (member == nullptr || l->first == nullptr) return nullptr;
  if (!belongs(l, member)) return nullptr;
  l->current = member;
  return member;
}

void *DCM_ListRemove(DCM_ListHead **list, unsigned long direction) {
  DCM_ListHead *l = *list;
  if (direction != 0 && direction != 0xFFFFFFFFUL) return nullptr;
  if (l->first == nullptr) {
    l->first = l->last = l->current = nullptr;
    l->count = 0;
    return nullptr;
  }
  void *c = l->current;
  if (c == nullptr) return nullptr;
  void *prev = node(c)->previous, *next = node(c)->next;
  if (prev != nullptr)
    node(prev)->next = next;
  else
    l->first = next;
  if (next != nullptr)
    node(next)->previous = prev;
  else
    l->last = prev;
  // Removing the first member with direction 0 leaves current null even if other members remain.
  l->current = direction == 0 ? prev : next;
  node(c)->next = node(c)->previous = nullptr;
  l->count--;
  return c;
}

// Moves the members one by one into a local head, each before the first placed member that
// compares greater. Equal members are passed over and so keep their order: 2a, 1, 2b becomes 1,
// 2a, 2b. The time grows with the square of the length.
DCM_CONDITION DCM_ListSort(DCM_ListHead **list, int (*compare)(const void *, const void *)) {
  DCM_ListHead *l = *list;
  if (compare == nullptr) return DCM_LIST_OK;
  DCM_ListHead sorted{};
  DCM_ListHead *sp = &sorted;
  while (void *m = DCM_ListDequeue(list)) {
    void *at = sorted.first;
    while (at != nullptr && compare(m, at) >= 0) at = node(at)->next;
    if (at == nullptr) {
      DCM_ListEnqueue(&sp, m);
    } else {
      // DCM_ListInsert places relative to current, so current has to be set first.
      sorted.current = at;
      DCM_ListInsert(&sp, m, 0);
    }
  }
  // The links live in the members, so copying the head's fields hands the whole chain back.
  l->first = sorted.first;
  l->last = sorted.last;
  l->current = nullptr;
  l->count = sorted.count;
  return DCM_LIST_OK;
}

void *DCM_ListHead_first(DCM_ListHead *list) {
  void *m = list->first;
  // A head whose links disagree with the list gives null, and current is not moved.
  if (m != nullptr && !belongs(list, m)) return nullptr;
  list->current = m;
  return m;
}

void *DCM_ListHead_next(DCM_ListHead *list) {
  if (list->first == nullptr) {
    list->count = 0;
    return nullptr;
  }
  if (list->current == nullptr) return nullptr;
  list->current = node(list->current)->next;
  return list->current;
}
