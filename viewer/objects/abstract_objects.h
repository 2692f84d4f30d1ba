// The identity of any displayable object handed around as an untyped
// pointer: every record except the datasets (kinds 20-22) begins with its
// 32-bit type code, its identifier code text and its label text; datasets
// keep identifier and label in their markup group.  Returned texts belong
// to the object.
#pragma once

// The shared head of the non-dataset records.
typedef struct {
  int do_type;
  char *idcode_str;
  char *Label;
} PLIV_DO_Header;

// The type code stored in the object's first field; -1 for null.
int PLIV_ADO_type(const void *ado);
// True for the dataset kinds 20-22.
bool PLIV_ADO_is_dset_kind(int do_type);
// The identifier code: the dataset's "self_idcode" for kinds 20-22, the
// record's idcode_str otherwise; null for null or when it has none.
const char *PLIV_ADO_idcode(const void *ado);
// The label: the dataset's "label" attribute, else the record's Label;
// null when absent.
const char *PLIV_ADO_Label(const void *ado);
// As PLIV_ADO_Label, but "" instead of null.
const char *PLIV_ADO_sLabel(const void *ado);
// True when the label equals name (case-sensitive); an unlabelled object
// matches exactly a null name.
bool PLIV_ADO_Label_match(const void *ado, const char *name);
