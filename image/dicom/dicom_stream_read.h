// The element-header readers of the DICOM stream parser, shared with the
// reader of encapsulated (compressed) values: where the bytes come from, the
// running parse state, and the group/element and VR/length readers.
#pragma once

#include <cstdint>
#include <string>

#include "image/dicom/dicom_objects.h"

// Where the bytes come from: a file descriptor, the caller's callbacks,
// or the caller's memory buffer (read through a cursor).
struct DCM_Source {
  std::string name;
  int fd = -1;
  const unsigned char *buf = nullptr;  // a memory buffer of size bytes, read from at
  uint64_t size = 0, at = 0;
  void *ctx = nullptr;
  DCM_StreamRead read = nullptr;
  DCM_StreamSeek seek = nullptr;
  int64_t end = -1;  // stream offset of the end of the data, -1 unknown
};

struct DCM_Parse {
  DCM_Source *src;
  int64_t *offset;  // running stream offset (shared with nested calls)
  int keepOpen = 0;
  bool fromFile = false;  // DCM_OpenFile: the "DICM" seen in the file asks for a preamble
  bool bufferReader = false;  // readFile over a caller's buffer: no oversize budget message
};

// Reads the next 4-byte group and element into *e (its dictionary VR and
// description looked up).  DCM_STREAM_COMPLETE when *remaining is 0; a
// length failure closes *object and pushes its condition.
DCM_CONDITION readGroupElement(DCM_Parse &p, uint64_t *remaining, int order, DCM_OBJECT *object, uint64_t *scanned,
                               DCM_ElementRecord *e);
// Reads the VR (explicit syntaxes) and the length of the element *e.  An odd
// or oversize length closes *object and pushes its condition.
DCM_CONDITION readVRLength(DCM_Parse &p, uint64_t *remaining, int order, DCM_OBJECT *object, uint64_t *scanned,
                           DCM_ElementRecord *e, bool explicitVR, bool acceptMismatch);
