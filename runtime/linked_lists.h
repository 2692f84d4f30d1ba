#pragma once
// Generic linked lists of untyped data pointers used by the surface and
// viewer libraries.  Callers walk the lists through head/tail/next/prev
// directly.  The optional destroy callback is called on an element's data
// whenever the list itself discards the element (destroy, empty, clear);
// the remove operations hand the data back instead.  Operations return 0,
// or -1 with the list unchanged.

typedef struct TwoWayNode {
  void* data;
  struct TwoWayNode* prev;
  struct TwoWayNode* next;
} TwoWayNode;

typedef struct {
  int size;
  void* spare;                  // never used by the list operations
  void (*destroy)(void* data);  // may be null
  TwoWayNode* head;
  TwoWayNode* tail;
} TwoWayList;

void twl_init(TwoWayList* list, void (*destroy)(void* data));
// Discards every element (tail first), then clears the whole record.
void twl_destroy(TwoWayList* list);
// Discards every element; the settings stay.
void twl_empty(TwoWayList* list);
// Discards every element; with keep 0 the record is cleared as well.
void twl_clear(TwoWayList* list, int keep);
// A null element is only allowed on an empty list.
int twl_insert_after(TwoWayList* list, TwoWayNode* element, void* data);
int twl_insert_before(TwoWayList* list, TwoWayNode* element, void* data);
int twl_remove(TwoWayList* list, TwoWayNode* element, void** data);
// Data at 0-based position n, or null.
void* twl_data_at(TwoWayList* list, int n);

typedef struct OneWayNode {
  void* data;
  struct OneWayNode* next;
} OneWayNode;

typedef struct {
  int size;
  void* spare;
  void (*destroy)(void* data);
  OneWayNode* head;
  OneWayNode* tail;
} OneWayList;

void owl_init(OneWayList* list, void (*destroy)(void* data));
void owl_destroy(OneWayList* list);
// A null element inserts (removes) at the head.
int owl_insert_after(OneWayList* list, OneWayNode* element, void* data);
int owl_remove_after(OneWayList* list, OneWayNode* element, void** data);

typedef struct RingNode {
  void* data;
  struct RingNode* next;
} RingNode;

typedef struct {
  int size;
  void* spare;
  void (*destroy)(void* data);
  RingNode* head;
} RingList;

void ring_init(RingList* list, void (*destroy)(void* data));
void ring_destroy(RingList* list);
int ring_insert_after(RingList* list, RingNode* element, void* data);
int ring_remove_after(RingList* list, RingNode* element, void** data);
