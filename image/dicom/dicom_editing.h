// Changing a DICOM object of the toolkit: adding sequences, removing
// elements and groups, replacing elements from caller vectors, appending
// fragments of encapsulated pixel data, values joined from lists of texts,
// and copying or merging objects.  Every routine pushes one condition on
// failure and returns its code; earlier changes stay in place.
#pragma once
#include <cstdint>

#include "image/dicom/dicom_access.h"
#include "image/dicom/dicom_export.h"
#include "image/dicom/dicom_objects.h"

// Adds an SQ element whose value is the caller's list of DCM_SequenceItem;
// the object takes the list over (element->value becomes null).
DCM_CONDITION DCM_AddSequenceElement(DCM_OBJECT *object, DCM_ElementRecord *element);

// Removes the first element `tag` (its group stays, also when empty).
DCM_CONDITION DCM_RemoveElement(DCM_OBJECT *object, uint32_t tag);

// Removes group `group` and all its elements.
DCM_CONDITION DCM_RemoveGroup(DCM_OBJECT *object, uint16_t group);

// Replaces (or adds) each element of `vector` and each flagged element
// whose flag meets the word at its flagAddress; *updateCount (optional)
// receives the count replaced.
DCM_CONDITION DCM_ModifyElement(DCM_OBJECT *object, DCM_ElementRecord *vector, int count,
                                DCM_FlaggedElement *flaggedVector, int flaggedCount, int *updateCount);

// Appends a copy of an even-length fragment to the encapsulated pixel data
// (7FE0,0010), creating the element when absent.  Pixel data that is not a
// fragment list is refused (DCM_ERR_NO_FRAGMENTS).
DCM_CONDITION DCM_AddFragment(DCM_OBJECT *object, void *fragment, uint32_t fragmentLength);

// *string = the texts at `offset` of every list member joined by "\" (a
// new text the caller frees); null for a missing or empty list.
DCM_CONDITION DCM_ListToString(DCM_ListHead *list, long offset, char **string);

// Adds `element` with the joined texts of the list as its value.
DCM_CONDITION DCM_AddListElement(DCM_OBJECT *object, DCM_ElementRecord *element, DCM_ListHead *list, long offset);

// *dst = an independent copy of the object (without group-length
// elements); the caller closes it.
DCM_CONDITION DCM_CopyObject(DCM_OBJECT *src, DCM_OBJECT *dst);

// Adds copies of every element of src to dst (duplicates stay behind the
// existing ones).
DCM_CONDITION DCM_MergeObject(DCM_OBJECT *src, DCM_OBJECT *dst);

// Adds to dst a copy of the sequence element e (its items copied).
void copySequence(DCM_OBJECT *dst, DCM_ElementRecord *e);
