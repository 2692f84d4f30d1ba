// Identity and attribute carrying of derived surface-dataset copies.
#include "surface/datasets/surface_dataset_copy_support.h"

#include <cstdlib>
#include <string>

#include "runtime/ni_uniq.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_types.h"

// Builds the record from the source's attributes only; no column or row data is read. A source
// without "dset_type" gives PLIV_NO_DSET_TYPE, and a missing parent id is passed on as null.
PLIV_DSET *PLIV_NewDerivedDset(const PLIV_DSET *src, const char *suffix, int rows) {
  if (src == nullptr || src->ngr == nullptr) return nullptr;
  const char *fn = NI_get_attribute(src->ngr, "filename");
  std::string name = std::string(fn ? fn : "") + (suffix ? suffix : "");
  const char *dtype = NI_get_attribute(src->ngr, "dset_type");
  const int tp = dtype ? PLIV_Dset_Type(dtype) : PLIV_NO_DSET_TYPE;
  char idcode[64] = {0};
  UNIQ_idcode_fill(idcode);
  return PLIV_CreateDsetPointer(name.c_str(), tp, idcode, NI_get_attribute(src->ngr, "domain_parent_idcode"), rows);
}

// The constness is dropped because the ordered copy swaps node values in place; writing through
// the pointer changes the dataset itself.
int *PLIV_DsetNodeIndexValues(const PLIV_DSET *dset) { return const_cast<int *>(PLIV_NodeIndexColumn(dset, nullptr)); }
