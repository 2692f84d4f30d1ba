// Reading a parsed DICOM object: values whole, in pieces or at an offset,
// vectors of wanted elements, values as text or lists of texts, element
// iteration, comparison of two objects, sequences, and byte swapping.
// Every routine with a handle checks it first (dicom_objects.h).
#pragma once
#include <cstdint>

#include "image/dicom/dicom_objects.h"

// A wanted element whose `flag` bits are set in *flagAddress when found.
typedef struct {
  DCM_ElementRecord element;
  uint64_t flag;
  uint64_t *flagAddress;
} DCM_FlaggedElement;

// The stored item of `tag`, or null; pushes nothing.
DCM_ElementItem *locateElement(DCM_OBJECT *object, uint32_t tag);

// Swaps a value read in big-endian order into host order by its VR.
void swapValueInPlace(DCM_ObjectRecord **object, DCM_ElementRecord *e);

// Copies n bytes at `offset` of the stored value of `item` into dst, from
// memory or from the object's file or stream (AT halves exchanged for values
// read from the file); no byte-order swap.  False on a short read.
bool copyStoredValue(DCM_ObjectRecord *object, DCM_ElementItem *item, uint64_t offset, void *dst, uint64_t n);

// Writes a NUL at e->value[n] and turns trailing blanks into NULs (the
// buffer holds at least n + 1 bytes).
void cleanTextValue(DCM_ElementRecord *e, uint64_t n);

// Reverses the four bytes of each of `count` 32-bit words in place.
void reverseWordBytes(uint64_t count, void *words);

// Copies up to e->length bytes of the value of e->tag into e->value, from
// *context on; *returned receives the count.  DCM_OK when the value is
// complete, DCM_WARN_INCOMPLETE (not pushed) when more follows (call again
// with the same context), or a failure.
DCM_CONDITION DCM_GetElementValue(DCM_OBJECT *object, DCM_ElementRecord *e, uint32_t *returned, uint64_t *context);

// Copies exactly e->length bytes from `offset` within the value.
DCM_CONDITION DCM_GetElementValueOffset(DCM_OBJECT *object, DCM_ElementRecord *e, uint64_t offset);

// Fills every required record (the first failure is returned) and the
// flagged records that are present; text values get a NUL at their length
// (buffers of text records hold length + 1 bytes).  *filled (optional)
// receives the count of records filled.
DCM_CONDITION DCM_ParseObject(DCM_OBJECT *object, DCM_ElementRecord *required, int nrequired,
                              DCM_FlaggedElement *optional, int noptional, int *filled);

// The value of `tag` as new text (the caller frees it), or null.
char *DCM_GetElementText(DCM_OBJECT *object, uint32_t tag);

// The stored record of `tag` copied into *e with a null value.
DCM_CONDITION DCM_GetElementVM(DCM_OBJECT *object, uint32_t tag, DCM_ElementRecord *e);

// The stored length of `tag`.
DCM_CONDITION DCM_GetElementSize(DCM_OBJECT *object, uint32_t tag, uint32_t *length);

// The object's byteCount.
DCM_CONDITION DCM_GetObjectSize(DCM_OBJECT *object, uint64_t *size);

// 1 for the text VRs, else 0.
int DCM_IsString(uint32_t representation);

// Appends one member of `memberSize` bytes per backslash-separated value
// of a text element, its text at `textOffset` within the member; the
// members are the caller's (free each).  Members begin with their list
// links, so `textOffset` is at least sizeof(DCM_ListNode).
DCM_CONDITION DCM_GetElementValueList(DCM_OBJECT *object, uint32_t tag, uint64_t memberSize, uint64_t textOffset,
                                      DCM_ListHead **list);

// The item list of a sequence element (owned by the object).
DCM_CONDITION DCM_GetSequenceList(DCM_OBJECT *object, uint32_t tag, DCM_ListHead **list);

// Reads `e` from the first item of the sequence `sequenceTag`.
DCM_CONDITION DCM_GetSequenceElement(DCM_OBJECT *object, uint32_t sequenceTag, DCM_ElementRecord *e);

// Writes one line per item of the sequence through XVQ_printf.
DCM_CONDITION DCM_PrintSequenceList(DCM_OBJECT *object, uint32_t tag);

// The item object whose startOffset is `offset` (owned by the object):
// DCM_OK, or 0 with nothing pushed when there is none.
DCM_CONDITION DCM_FindSequenceItem(DCM_OBJECT *object, uint32_t tag, uint64_t offset, DCM_OBJECT *item);

// Element iteration: the stored records in order (valid until the element
// is removed or the object closed).  DCM_WARN_EMPTY_OBJECT /
// DCM_NO_MORE_ELEMENTS (not pushed) at the ends.
DCM_CONDITION DCM_GetFirstElement(DCM_OBJECT *object, DCM_ElementRecord **e);
DCM_CONDITION DCM_GetNextElement(DCM_OBJECT *object, DCM_ElementRecord **e);

// Calls `callback` for each tag of either object in ascending order with
// (first's element or null, second's element or null, context).
DCM_CONDITION DCM_CompareAttributes(DCM_OBJECT *first, DCM_OBJECT *second,
                                    void (*callback)(const DCM_ElementRecord *, const DCM_ElementRecord *, void *),
                                    void *context);

// 1 when the object has the group, else 0.
int DCM_HasGroup(DCM_OBJECT *object, uint16_t group);
