// Attribute elements of a surface dataset: data elements "ORNU_atr" of the
// dataset's group whose "atr_name" names the attribute.  Per-column
// ("COLMS_...") attributes hold one composite string in a String column,
// one ";"-separated entry per data column; single-column attributes are
// named "<base>_%06d" after their column; all others are dataset-wide.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// Kinds reported by PLIV_ParseAttrName.
enum {
  PLIV_ATTR_NONE = 0,
  PLIV_ATTR_SINGLE_COLUMN = 1,
  PLIV_ATTR_MULTI_COLUMN = 2,
  PLIV_ATTR_DSET_WIDE = 3,
};
#define PLIV_ATTR_NAME_SIZE 128  // room for names and base names

// The attribute element named `attrname` among the direct parts of `ngr`
// (owned by the group), or null.  Null after "NUll input " for a missing
// argument; nested groups are not searched; parts of an unknown kind are
// skipped after an error.
NI_element *PLIV_FindNgrAttributeElement(const NI_group *ngr, const char *attrname);
// The same in the dataset's group; "NUll input " for a null record, name or
// group.
NI_element *PLIV_FindDsetAttributeElement(const PLIV_DSET *dset, const char *attrname);

// Tests of an attribute element (silent).  `nel` may be null only for the
// first.
bool PLIV_isDsetNelAttr(const NI_element *nel);
bool PLIV_isMultiColumnAttr(const NI_element *nel);
// Fills *icol (-1 first) and base (PLIV_ATTR_NAME_SIZE bytes, "" first)
// when given; true for a name "<base>_%06d".
bool PLIV_isSingleColumnAttr(const NI_element *nel, int *icol, char *base);
bool PLIV_isDsetwideColumnAttr(const NI_element *nel);
// Kind, column index (-1 unless single-column) and name (the base name for
// a single-column attribute; "" for kind 0 and for an attribute without
// "atr_name").  False for a null element or when no output is given.
bool PLIV_ParseAttrName(const NI_element *nel, int *kind, int *icol, char *name);
// Position in the null-terminated `list` of `name` itself, else (icol >= 0)
// of the entry whose single-column name "<entry>_%06d" is `name`.  False
// when not found or for a missing list or name.
bool PLIV_FindInAttrList(char *const *list, const char *name, int icol, int *pos);

// The one-shot quiet switch of the superseded bare-element routines: on
// silences their obsolescence warning for the next call.
void PLIV_set_dset_quiet(int flag);
// Reads the switch (true when on) without changing it.
bool PLIV_dset_quiet(void);

// Superseded: a bare data element named after the dataset type, with
// "self_idcode", "domain_parent_idcode" and "geometry_parent_idcode" ("~"
// when not given) and "filename" when given.  The caller frees it with
// NI_free_element.  Warns "Obsolete, perhaps. Check on caller." unless the
// quiet switch is on, and turns the switch off.  Null after "Failed to
// create nel" for a negative row count.
NI_element *PLIV_NewNel(int tp, const char *domain_idcode, const char *geometry_idcode, int rows, const char *filename,
                        const char *idcode);

// Sets entry `icol` of the composite string of the multi-column attribute
// element `nel` to `label` (may be null) with separator `sep`: appends when
// icol is the entry count, inserts (insert true) or replaces otherwise.  An
// element without text takes the label as its whole text.  False, with the
// element unchanged, after "NULL element", "Negative column index",
// "Failed in PLIV_comp_str_2_NI_str_ar" or "col > nisa->num".
bool PLIV_AddColAtt_CompString(NI_element *nel, int icol, const char *label, const char *sep, bool insert);

// A new text (caller frees) with the entry of column `icol` (negative: the
// last column) of the multi-column attribute `attrname`; null after "Null
// input", "No columns in data set!", "col_index >= nel->vec_num!" or
// "Failed to find  attribute", and null when the entry is missing.
char *PLIV_GetDsetColStringAttr(const PLIV_DSET *dset, int icol, const char *attrname);

// Prints a data element or group in text form on standard output between
// banner lines; false for a null element or when standard output cannot be
// opened as a stream.
bool PLIV_ShowNel(const void *nel);
