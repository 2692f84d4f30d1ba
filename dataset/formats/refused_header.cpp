/*
 * Reports a refused header, frees the dataset and yields null, so that an opener such as
 * THD_image_to_dset can fail in one return statement.
 */
#include "dataset/formats/refused_header.h"

#include "dataset/editing/edit_empty_copy.h"
#include "runtime/messages.h"

THD_3DIM_DATASET *THD_refuse_dataset_header(THD_3DIM_DATASET *dset, const char *fname) {
  ERROR_message("File %s: its header does not describe a dataset that can be made\n",
                fname != nullptr ? fname : "(no name)");
  if (dset != nullptr) THD_free_dataset(dset);
  return nullptr;
}
