// The "label" attribute of a dataset for messages.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// The dataset's "label" attribute, or "(null)" without dataset or label.
inline const char *PLIV_dset_label_for_messages(const PLIV_DSET *d) {
  const char *l = d && d->ngr ? NI_get_attribute(d->ngr, "label") : nullptr;
  return l ? l : "(null)";
}
