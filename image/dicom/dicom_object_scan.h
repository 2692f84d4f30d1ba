// Scanning every element of a DICOM object: elements the caller asked for
// are copied into the caller's records, every other element is handed to
// the caller's callback.
#pragma once
#include "image/dicom/dicom_access.h"

// Called for each element that no wanted record names, with a copy of its
// stored record; a result other than DCM_OK ends the scan.
typedef DCM_CONDITION (*DCM_ScanCallback)(const DCM_ElementRecord *element, void *context);

// Walks the object group by group and element by element.  An element whose
// tag equals the tag of a record of `wanted` (the first such record) gets
// min(stored length, record length) bytes copied into the record's buffer
// (big-endian values swapped to host order) and the record's flag bits set
// in *flagAddress; for a text representation of the record a NUL is
// written behind the bytes and trailing blanks become NULs, so the buffers
// of text records must hold length + 1 bytes.  A stored SQ element is not
// copied (DCM_ERR_SEQUENCE_VALUE is pushed), nor is a value whose file read
// comes up short (DCM_ERR_FILE_ACCESS is pushed); both still set the flag
// bits and the scan goes on.  Every other element goes to `callback` (when
// not null).  `buffer` and `bufferLength` are not used.  Returns DCM_OK
// after the handle check, or the handle check's failure.
DCM_CONDITION DCM_ScanParseObject(DCM_OBJECT *object, void *buffer, uint32_t bufferLength, DCM_FlaggedElement *wanted,
                                  int nwanted, DCM_ScanCallback callback, void *context);
