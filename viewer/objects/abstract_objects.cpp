/*
 * Answers type, identifier and label questions about untyped object pointers by reading the type
 * code first and then choosing between the dataset's own storage and the common record head.
 */
#include "viewer/objects/abstract_objects.h"

#include <cstring>

#include "markup/ni_element.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset.h"

int PLIV_ADO_type(const void *ado) {
  if (ado == nullptr) return NOT_SET_type;
  return static_cast<const PLIV_DO_Header *>(ado)->do_type;
}

bool PLIV_ADO_is_dset_kind(int do_type) {
  return do_type == ANY_DSET_type || do_type == GDSET_type || do_type == MD_DSET_type;
}

const char *PLIV_ADO_idcode(const void *ado) {
  if (ado == nullptr) return nullptr;
  // The kind test must precede the cast to PLIV_DO_Header, because a dataset has no idcode_str or
  // Label at those positions.
  if (PLIV_ADO_is_dset_kind(PLIV_ADO_type(ado))) return PLIV_sdset_id(static_cast<const PLIV_DSET *>(ado));
  return static_cast<const PLIV_DO_Header *>(ado)->idcode_str;
}

const char *PLIV_ADO_Label(const void *ado) {
  if (ado == nullptr) return nullptr;
  if (PLIV_ADO_is_dset_kind(PLIV_ADO_type(ado))) {
    const PLIV_DSET *dset = static_cast<const PLIV_DSET *>(ado);
    return dset->ngr != nullptr ? NI_get_attribute(dset->ngr, "label") : nullptr;
  }
  return static_cast<const PLIV_DO_Header *>(ado)->Label;
}

const char *PLIV_ADO_sLabel(const void *ado) {
  const char *s = PLIV_ADO_Label(ado);
  return s != nullptr ? s : "";
}

bool PLIV_ADO_Label_match(const void *ado, const char *name) {
  const char *s = PLIV_ADO_Label(ado);
  // With a null on either side the pointers are compared, so null matches null but an empty label
  // "" does not match a null name.
  if (s == nullptr || name == nullptr) return s == name;
  return std::strcmp(s, name) == 0;
}
