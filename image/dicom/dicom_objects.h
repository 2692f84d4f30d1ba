// The in-memory form of a DICOM data set inside the DICOM toolkit: object
// records, groups, stored elements, sequences of nested objects, and the
// doubly linked lists that hold them.
//
// Callers hold an object through a handle (pointer to the object pointer);
// every routine checks the handle and the object's key text first.  Object
// routines return DCM_OK or push and return a condition (dicom_conditions.h).
#pragma once
#include <cstdint>

#include "image/dicom/dicom_conditions.h"

#define DCM_OBJECT_KEY "KEY ACR NEMA V3 OBJECT"

// Every list member begins with these links.
typedef struct DCM_ListNode {
  void *next;
  void *previous;
} DCM_ListNode;

typedef struct {
  void *first;
  void *last;
  void *current;
  uint64_t count;
} DCM_ListHead;

typedef enum {
  DCM_KIND_UNKNOWN = 0,
  DCM_KIND_COMMAND = 1,
  DCM_KIND_IMAGE = 2,
  DCM_KIND_ELEMENT_LIST = 3
} DCM_ObjectKind;

// Stream callbacks: read up to n bytes (count read into *got), skip n bytes.
typedef DCM_CONDITION (*DCM_StreamRead)(void *ctx, void *buffer, int64_t n, int64_t *got);
typedef DCM_CONDITION (*DCM_StreamSeek)(void *ctx, int64_t n, int whence);

// An element as callers see it and pass it in.
typedef struct {
  uint32_t tag;             // group << 16 | element
  uint32_t representation;  // VR code (dicom_dictionary.h)
  char description[48];
  uint64_t multiplicity;
  uint32_t length;      // 0xFFFFFFFF: undefined length
  void *value;          // text, numbers, or a DCM_ListHead of DCM_SequenceItem for SQ
  int64_t valueOffset;  // file offset of the value when read from a file
} DCM_ElementRecord;

// An element stored in a group; `allocatedLength` bytes of value storage
// follow the record in the same allocation.
typedef struct {
  DCM_ListNode node;
  DCM_ElementRecord element;
  int byteOrder;         // 1 little-endian, 2 big-endian
  int64_t streamOffset;  // stream offset of a value left on disk
  int64_t readProgress;
  uint64_t allocatedLength;
  uint64_t originalLength;
  uint64_t paddedLength;
  int fragmentFlag;
} DCM_ElementItem;

typedef struct {
  DCM_ListNode node;
  uint16_t group;
  uint64_t contentLength;  // sum of paddedLength + 8 of the group's other elements
  int longFormCount;
  DCM_ListHead *elements;  // DCM_ElementItem, ascending by element number
} DCM_GroupRecord;

typedef struct DCM_ObjectRecord {
  char keyText[32];
  int objectKind;
  int removeFileOnClose;
  int keepGroupLengths;
  uint64_t byteCount;
  uint64_t startOffset;
  uint64_t pixelDataOffset;
  uint16_t bitsAllocated;
  uint16_t pixelRepresentation;
  DCM_GroupRecord *groupCursor;
  DCM_ElementItem *elementCursor;
  int fileDescriptor;
  char fileName[1024];
  void *streamContext;
  DCM_StreamRead streamRead;
  DCM_StreamSeek streamSeek;
  DCM_ListHead *groups;  // DCM_GroupRecord, ascending
  int hasPreamble;
  unsigned char preamble[128];
  uint64_t encodingCode;
  uint64_t metaGroupLength;
  int longFormCount;
  char waveformSampleText[20];
} DCM_ObjectRecord;

typedef struct {
  DCM_ListNode node;
  DCM_ObjectRecord *object;
} DCM_SequenceItem;

typedef DCM_ObjectRecord *DCM_OBJECT;

// ---- list operations (push no conditions) ----
DCM_ListHead *DCM_ListCreate(void);                                // zeroed head, null on no memory
DCM_CONDITION DCM_ListDestroy(DCM_ListHead **list);                // only an empty list: DCM_LIST_OK
DCM_CONDITION DCM_ListPush(DCM_ListHead **list, void *member);     // at the front
DCM_CONDITION DCM_ListEnqueue(DCM_ListHead **list, void *member);  // at the end
void *DCM_ListDequeue(DCM_ListHead **list);                        // first member off, or null
void *DCM_ListPop(DCM_ListHead **list);                            // same as dequeue
uint64_t DCM_ListCount(DCM_ListHead **list);
void *DCM_ListCurrent(DCM_ListHead **list);
void *DCM_ListTail(DCM_ListHead **list);
void *DCM_ListFirst(DCM_ListHead **list);  // `current` unchanged
// Inserts before (position 0) or after (0xFFFFFFFF) `current`.
DCM_CONDITION DCM_ListInsert(DCM_ListHead **list, void *member, unsigned long position);
void *DCM_ListPrevious(DCM_ListHead **list);
void *DCM_ListNext(DCM_ListHead **list);
void *DCM_ListIndex(DCM_ListHead **list, unsigned long n);  // 1-based; makes it current
// Makes `member` current (when it belongs to the list) and returns it;
// null for a null member, an empty list or a member not in the list.
void *DCM_ListPosition(DCM_ListHead **list, void *member);
// Removes `current`; the new current is the member before (direction 0) or
// after (0xFFFFFFFF) it.  Returns the removed member or null.
void *DCM_ListRemove(DCM_ListHead **list, unsigned long direction);
// Stable insertion sort by callback(new, placed) < 0.
DCM_CONDITION DCM_ListSort(DCM_ListHead **list, int (*compare)(const void *, const void *));
// The walking loops' "first" and "next": move and return `current`.
void *DCM_ListHead_first(DCM_ListHead *list);
void *DCM_ListHead_next(DCM_ListHead *list);

// ---- objects ----
// Null handle or object: DCM_ERR_NULL_OBJECT; wrong key: DCM_ERR_ILLEGAL_OBJECT.
DCM_CONDITION checkObject(DCM_OBJECT *handle, const char *routine);

// Creates an empty object (group lengths kept unless option 0x400).
// The caller closes it with DCM_CloseObject.
DCM_CONDITION DCM_CreateObject(DCM_OBJECT *handle, unsigned long options);

// DCM_CreateObject for a non-null handle, its allocation failure reported
// under the name of the routine that creates the object (routine); a failed
// group list is reported under DCM_CreateObject.
DCM_CONDITION createObjectFor(DCM_OBJECT *handle, unsigned long options, const char *routine);

// Copies the element (and its value) into the object.
DCM_CONDITION DCM_AddElement(DCM_OBJECT *handle, DCM_ElementRecord *element);

// The group record of `group`, created in order if absent; left current.
DCM_CONDITION findCreateGroup(DCM_ObjectRecord **object, unsigned short group, DCM_GroupRecord **out);

// Allocates an item, copies the value and files it in the current group.
DCM_CONDITION insertNewElement(DCM_ObjectRecord **object, DCM_ElementRecord *element);

// Allocates an item (with value storage when `allocate` and not SQ); the
// value itself is not copied.  The caller owns the item (free()).
DCM_CONDITION newElementItem(DCM_ElementRecord *src, int allocate, DCM_ElementItem **item);

// Files an existing item in its group (the object then owns it).
DCM_CONDITION insertThisElementItem(DCM_ObjectRecord **object, DCM_ElementItem *item);

// Records object-wide facts of certain elements (transfer syntax, bits
// allocated, pixel representation, waveform sample text, meta length).
DCM_CONDITION noteSpecialElement(DCM_ObjectRecord **object, DCM_ElementItem *item);

// Updates objectKind for an element of `group` added to the object.
void updateObjectKind(DCM_ObjectRecord *object, unsigned short group);

// Frees the object and everything it owns; nulls *handle.
DCM_CONDITION DCM_CloseObject(DCM_OBJECT *handle);

// The toolkit's debug switch (dicom_dump.cpp): nonzero writes trace lines.
extern long DCM_debug_flag;
