// The DICOM toolkit's condition codes and its process-wide condition stack.
//
// A toolkit routine that fails pushes a condition (code and formatted
// message) and returns the same code; a caller that expected the failure
// pops it again.  Codes are number << 16 | facility << 4 | kind (kind 1
// success, 2 error, 5 warning).
#pragma once
#include <cstdio>

typedef unsigned long DCM_CONDITION;

// object toolkit (facility 9)
#define DCM_OK 0x00010091UL
#define DCM_ERR_FILE_OPEN 0x00020092UL
#define DCM_ERR_FILE_ACCESS 0x00030092UL
#define DCM_ERR_OBJECT_CREATE 0x00040092UL
#define DCM_ERR_NULL_OBJECT 0x00050092UL
#define DCM_ERR_ILLEGAL_OBJECT 0x00060092UL
#define DCM_ERR_ELEMENT_NOT_FOUND 0x00070092UL
#define DCM_ERR_STREAM_LENGTH 0x00080092UL
#define DCM_ERR_ELEMENT_CREATE 0x00090092UL
#define DCM_WARN_UNKNOWN_GROUP 0x000A0095UL
#define DCM_WARN_UNKNOWN_ELEMENT 0x000B0095UL
#define DCM_ERR_ORDER 0x000C0092UL
#define DCM_ERR_LIST 0x000D0092UL
#define DCM_ERR_STREAM_OPTION 0x000E0092UL
#define DCM_ERR_ILLEGAL_ELEMENT 0x00130092UL
#define DCM_WARN_INCOMPLETE 0x00140095UL
#define DCM_ERR_ILLEGAL_CONTEXT 0x00150092UL
#define DCM_ERR_ILLEGAL_REPRESENTATION 0x00160092UL
#define DCM_ERR_ODD_LENGTH 0x00170092UL
#define DCM_ERR_ELEMENT_TOO_LONG 0x00190092UL
#define DCM_ERR_GROUP_NOT_FOUND 0x001B0092UL
#define DCM_ERR_FILE_CREATE 0x001C0092UL
#define DCM_ERR_FILE_IO 0x001D0092UL
#define DCM_ERR_INSERT 0x001E0092UL
#define DCM_ERR_SEQUENCE_VALUE 0x001F0092UL
#define DCM_ERR_FILE_DELETE 0x00200092UL
#define DCM_ERR_MALLOC 0x00210092UL
#define DCM_ERR_NULL_ADDRESS 0x00220092UL
#define DCM_ERR_UNEXPECTED_REPRESENTATION 0x00230092UL
#define DCM_ERR_BAD_ELEMENT_IN_GROUP 0x00240092UL
#define DCM_WARN_CALLBACK_ABORTED 0x00250095UL
#define DCM_ERR_STREAM_READ 0x00260092UL
#define DCM_STREAM_COMPLETE 0x00270091UL
#define DCM_ERR_UNKNOWN_VR 0x00280092UL
#define DCM_ERR_INCORRECT_VR 0x00290092UL
#define DCM_ERR_EXPORT_BUFFER 0x002A0092UL
#define DCM_ERR_OFFSET 0x002B0092UL
#define DCM_ERR_OFFSET_LENGTH 0x002C0092UL
#define DCM_ERR_NOT_SEQUENCE 0x002D0092UL
#define DCM_WARN_GENERAL 0x002E0095UL
#define DCM_WARN_EMPTY_OBJECT 0x002F0095UL
#define DCM_NO_MORE_ELEMENTS 0x00300091UL
#define DCM_ERR_NO_FRAGMENTS 0x00320092UL
#define DCM_ERR_ODD_FRAGMENT 0x00330092UL

// condition stack (facility 6) and list operations (facility 4)
#define DCM_COND_EMPTY 0x00010061UL
#define DCM_LIST_OK 0x00010041UL
#define DCM_LIST_NOT_EMPTY 0x00030042UL
#define DCM_LIST_BAD_POSITION 0x00050042UL
#define DCM_LIST_NO_CURRENT 0x00070042UL

// One stacked condition: its code and at most 255 characters of message.
typedef struct {
  unsigned long code;
  char text[256];
} DCM_Condition;

// Stores a condition formatted from `format` (null stands for a fixed
// text); on reaching 98 entries the stack is printed to standard error and
// cut back to its oldest entry.  Returns `code`.
DCM_CONDITION PushCondition(DCM_CONDITION code, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Removes the top condition, or every condition when `clear` is nonzero.
// Returns the top code, or DCM_COND_EMPTY when the stack was empty.
DCM_CONDITION PopCondition(int clear);

// Top code (also stored in *code) and its text cut to `length` - 1
// characters; DCM_COND_EMPTY and an empty text on an empty stack.
DCM_CONDITION PeekCondition(DCM_CONDITION *code, char *text, int length);

// Calls `callback` for each entry from the top down while it returns
// nonzero; the stack is unchanged.  Returns DCM_COND_EMPTY.
DCM_CONDITION ForEachCondition(int (*callback)(DCM_CONDITION code, const char *text));

// Sets the routine called after each push (null for none).
DCM_CONDITION SetConditionCallback(void (*callback)(DCM_CONDITION code, const char *text));

// Write every entry, oldest first, as "%8x %s\n" to standard error (or to
// `out`), then empty the stack.
void PrintConditions(void);
void PrintConditionsTo(FILE *out);

// Copies the texts, top first, each ended by a newline, into `buffer` of
// `length` bytes (always NUL-terminated when length >= 1).
void CopyConditionText(char *buffer, int length);

// Number of entries on the stack (0 when empty).
int DCM_ConditionDepth(void);

// Format text of a code of the message table, or null for other codes.
const char *DCM_MessageText(DCM_CONDITION code);

// Writes the message table through XVQ_printf, one "%8x %8d %s\n" line each.
void DCM_PrintMessageTable(void);
