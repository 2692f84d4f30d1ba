// Reading encapsulated (compressed) pixel data fragment by fragment from the
// file a DICOM object was read from.
#pragma once
#include <cstdint>

#include "image/dicom/dicom_objects.h"

// Receives the pieces of encapsulated data: `length` bytes at `buffer`, the
// frame number they belong to (0 for the offset table), 1 in `startOfFrame`
// for the first piece of a frame (and for the offset table), 1 in `lastCall`
// for the closing call (length 0), 1 in `startOfItem` for the first piece
// of each item and for the closing call.
typedef void (*DCM_FragmentCallback)(void *buffer, uint32_t length, int frame, int startOfFrame, int lastCall,
                                     int startOfItem, void *context);

// Walks the items of the encapsulated element `tag` (normally pixel data,
// (7FE0,0010)) left in the object's file: the basic offset table (handed
// over whole in a buffer of its own, when not empty), then every fragment
// in chunks of at most `bufferLength` bytes read into `buffer`, then one
// closing call.  Frames: a fragment that starts where an entry k of the
// offset table points begins frame k; without a table every fragment is a
// frame of its own; other fragments continue the frame before them.
//
// Every item header and length is checked before anything is read: an item
// that is not (FFFE,E000), an item longer than what is left of the element,
// or one that runs past the end of the file (a truncated file) ends the
// walk with a pushed condition (the last naming the file), never a read
// past the end.  Returns DCM_OK, or the failure pushed: the handle check,
// DCM_ERR_ELEMENT_NOT_FOUND (element missing), DCM_ERR_NULL_ADDRESS (no
// buffer), DCM_ERR_FILE_ACCESS (no file behind the object, a short read or
// a truncated file), DCM_ERR_BAD_ELEMENT_IN_GROUP, DCM_ERR_ELEMENT_TOO_LONG,
// DCM_ERR_STREAM_LENGTH (a stray tail shorter than an item header) or
// DCM_ERR_MALLOC.  Chunks already handed over stay with the callback.
DCM_CONDITION DCM_GetCompressedValue(DCM_OBJECT *object, uint32_t tag, void *buffer, uint32_t bufferLength,
                                     DCM_FragmentCallback callback, void *context);
