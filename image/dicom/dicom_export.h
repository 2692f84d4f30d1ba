// Encoding a DICOM object of the toolkit as a DICOM byte stream (part-10
// file or plain data set; little or big endian; implicit or explicit VR;
// native or encapsulated pixel data) through a caller's buffer and a
// callback, with file writing and size computation on top.
#pragma once
#include <cstdint>

#include "image/dicom/dicom_objects.h"

// Export option bits: the low 7 bits are the encoding (1 native/2 little
// implicit, 3 big implicit, 4 little explicit, 5 big explicit, 6 little
// explicit with encapsulated pixels; 0 refused; 7 and above as 2).
#define DCM_EXPORT_PART10 0x80UL

// A fragment of encapsulated pixel data: its bytes follow the record in
// the same allocation.
typedef struct {
  DCM_ListNode node;
  uint32_t length;
  void *fragment;
} DCM_Fragment;

// Receives the filled part of the buffer (`last` 1 only on the final call
// of a top-level export); anything but DCM_OK aborts the export.
typedef DCM_CONDITION (*DCM_ExportCallback)(void *buffer, unsigned long count, int last, void *ctx);

// Encodes the object into `buffer` (more than 20 bytes; 132 or more for
// part-10), handing each filled buffer to `callback`.  DCM_OK or a
// failure code (pushed).
DCM_CONDITION DCM_ExportStream(DCM_OBJECT *object, unsigned long options, void *buffer, uint32_t length,
                               DCM_ExportCallback callback, void *ctx);

// Writes the encoded object to a new file (created or truncated); the
// file stays in place after a failure.  DCM_OK or a failure code.
DCM_CONDITION DCM_WriteFile(DCM_OBJECT *object, unsigned long options, const char *file);

// *size = the byte count an export with `options` produces.
DCM_CONDITION DCM_ComputeExportSize(DCM_OBJECT *object, unsigned long options, uint64_t *size);

// The encoder itself (depth 0 at the top; items of sequences one deeper).
DCM_CONDITION exportStream(DCM_OBJECT *object, unsigned long options, unsigned char *buffer, uint32_t length,
                           DCM_ExportCallback callback, void *ctx, int depth);

// Writes one element header at `out` (short form unless explicit and not
// an item/delimiter); nothing when fewer than 8 (12) bytes are free.
void exportHeader(DCM_ElementRecord *e, unsigned char *out, uint32_t free_bytes, int byteOrder, int explicitVR,
                  uint32_t *written);

// Writes `count` bytes of the item's value from `from` on at `out` in
// `byteOrder`.  DCM_OK or DCM_ERR_FILE_ACCESS (value on disk unreadable).
DCM_CONDITION exportData(DCM_OBJECT *object, DCM_ElementItem *item, uint64_t from, unsigned char *out, uint32_t count,
                         int byteOrder, uint32_t *written);
