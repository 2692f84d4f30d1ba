// The DICOM element dictionary and the value-representation (VR) codes of
// the DICOM toolkit, with the per-VR rules the other toolkit modules apply.
#pragma once
#include "image/dicom/dicom_conditions.h"
#include "image/dicom/dicom_objects.h"

// VR codes (index of the VR name table).
enum {
  DCM_AE = 0,
  DCM_AS = 1,
  DCM_AT = 2,
  DCM_CS = 3,
  DCM_DA = 4,
  DCM_DD = 5,
  DCM_DS = 6,
  DCM_FD = 7,
  DCM_FL = 8,
  DCM_IS = 9,
  DCM_LO = 10,
  DCM_LT = 11,
  DCM_OT = 12,
  DCM_SH = 13,
  DCM_SL = 14,
  DCM_SQ = 15,
  DCM_SS = 16,
  DCM_ST = 17,
  DCM_TM = 18,
  DCM_UI = 19,
  DCM_UL = 20,
  DCM_UN = 21,
  DCM_US = 22,
  DCM_RET = 23,  // retired element without a VR of its own
  DCM_CTX = 24,  // US or SS by the pixel representation
  DCM_PN = 25,
  DCM_OB = 26,
  DCM_OW = 27,
  DCM_DT = 28,
  DCM_DLM = 29,  // items and delimiters
  DCM_UT = 30
};

// One dictionary entry.
typedef struct {
  unsigned int tag;
  unsigned int representation;
  char description[48];
} DCM_DictEntry;

// One group of the dictionary: its number and its entry table.
typedef struct {
  unsigned short group;
  unsigned long entries;
  const DCM_DictEntry *dict;
} DCM_GroupDictionary;

// One entry of the group-name table.
typedef struct {
  unsigned short group;
  const char *name;
} DCM_GroupName;

// The generated tables (dicom_dictionary_table.cpp).
extern const DCM_GroupDictionary DCM_group_dictionary[];
extern const unsigned long DCM_group_dictionary_count;
extern const DCM_GroupName DCM_group_names[];
extern const unsigned long DCM_group_name_count;

// Two-letter name of a VR code ("  " for the context code, "\x1e" for the
// delimiter code, "??" for codes above 30).  Static text.
const char *DCM_VRName(unsigned int code);

// VR code of a two-letter name from a file, or -1 when the name is not in
// the VR name table.
int DCM_VRCodeOfName(const char name[2]);

// Fills `representation` and `description` of `e` from its tag.  Returns
// DCM_OK; an unknown group (element 0: UL "Unknown group length", DCM_OK)
// pushes DCM_WARN_UNKNOWN_GROUP, an unknown element DCM_WARN_UNKNOWN_ELEMENT,
// and leaves UN.
DCM_CONDITION DCM_LookupElement(DCM_ElementRecord *e);

// Calls `callback` for each group-name entry whose group is `group`
// (0xFFFF: all), in table order.  Returns DCM_OK.
DCM_CONDITION DCM_ForEachGroupName(unsigned short group, void *ctx,
                                   void (*callback)(unsigned short group, const char *name, void *ctx));

// Calls `callback` for each entry matching `tag` (upper half 0xFFFF: every
// group, lower half 0xFFFF: every element).  Returns DCM_OK.
DCM_CONDITION DCM_ForEachDictEntry(unsigned int tag, void *ctx,
                                   void (*callback)(unsigned int tag, const char *description,
                                                    unsigned int representation, void *ctx));

// Sets e->multiplicity by the rule of its VR.
void computeMultiplicity(DCM_ElementRecord *e);

// Cleans a string value in place by its VR (blanks, separators, padding);
// updates `length` and, for the padded VRs, `paddedLength`.
void tidyStringValue(DCM_ElementItem *item);

// "yyyymmdd" (optionally with separators between parts) -> yyyymmdd.
long dateTextToNumber(const char *text);

// Whether a VR code is counted as a long form (SQ, OB, OW).
int DCM_IsLongForm(unsigned int code);

// Whether a VR code has a 4-byte length field in explicit-VR data.
int DCM_HasLongLength(unsigned int code);
