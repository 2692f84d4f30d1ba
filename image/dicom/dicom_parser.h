// The DICOM stream parser: reads DICOM data element by element into the
// object records of dicom_objects.h, following the transfer syntax after a
// part-10 meta group and recording where pixel data lies without reading it.
//
// No length from the input is trusted: every value, item and fragment must
// fit in what is left of its item and of the file, and nesting is bounded,
// so bad input yields a condition, never an unbounded allocation.
#pragma once
#include <cstdint>

#include "image/dicom/dicom_objects.h"

// Option bits (the low 7 bits are the encoding code: 1 native/2 little
// implicit, 3 big implicit, 4 little explicit, 5 big explicit).
#define DCM_ORDERNATIVE 0x01UL
#define DCM_ORDERLITTLEENDIAN 0x02UL
#define DCM_ORDERBIGENDIAN 0x03UL
#define DCM_EXPLICITLITTLEENDIAN 0x04UL
#define DCM_EXPLICITBIGENDIAN 0x05UL
#define DCM_PART10FILE 0x80UL
#define DCM_FORMATCONVERSION 0x100UL
#define DCM_DELETEONCLOSE 0x200UL
#define DCM_NOGROUPLENGTH 0x400UL
#define DCM_LENGTHTOEND 0x1000UL
#define DCM_CONVERTNAME_OR_REPEAT 0x2000UL
#define DCM_ACCEPTVRMISMATCH 0x4000UL
#define DCM_EFILM 0x8000UL

// Deepest nesting of sequences the parser follows.
#define DCM_MAX_NESTING 64

// Opens and parses a file into a new object at *object (the caller closes
// it with DCM_CloseObject, also after a failure that left a partial
// object).  Returns DCM_OK, DCM_ERR_FILE_OPEN (with the cause below it on
// the condition stack), DCM_ERR_STREAM_OPTION, or DCM_ERR_FILE_ACCESS for
// an empty file.
DCM_CONDITION DCM_OpenFile(const char *name, unsigned long options, DCM_OBJECT *object);

// Parses a caller's stream of `length` bytes (0xFFFFFFFF: unknown) given
// by callbacks.  DCM_OK or DCM_ERR_STREAM_READ / DCM_ERR_STREAM_OPTION.
DCM_CONDITION DCM_ReadStream(DCM_OBJECT *object, unsigned long options, long length, void *ctx, DCM_StreamRead read,
                             DCM_StreamSeek seek);

// Parses a memory buffer (explicit VRs are decoded as in files).  Pixel
// data are not copied: their element's value points into the buffer, which
// must outlive the object.  DCM_OK or a failure.
DCM_CONDITION DCM_ImportStream(const unsigned char *buffer, unsigned long length, unsigned long options,
                               DCM_OBJECT *object);

// The descriptor opened by the last DCM_OpenFile that nobody owns yet, or
// -1; DCM_forget_open_file closes it (if any) and forgets it.
int DCM_open_file_descriptor(void);
void DCM_forget_open_file(void);

// Pixel location of the last fixed-length pixel data read from a file.
void DCM_set_pixel_location(int64_t offset, uint32_t length);
void mri_dicom_pixel_location(int64_t *offset, unsigned int *length);

// Budget of VR messages of the element reader (default 3).
void mri_dicom_vr_error_limit(int limit);
