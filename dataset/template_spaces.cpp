/*
 * Resolves the space name of a dataset, filling an empty one from its view type, and then maps it
 * to a generic space through an upcall. The view count is a process-wide value.
 */
#include "dataset/template_spaces.h"

#include <cstdlib>

#include "dataset/records.h"
#include "dataset/upcalls.h"
#include "runtime/trace.h"

namespace {

int nspaces_value = 3;

}  // namespace

int get_nspaces(void) { return nspaces_value; }

void set_nspaces(int n) { nspaces_value = n; }

const char* get_default_std_space(void) {
  const char* v = std::getenv("ORNU_DEFAULT_STD_SPACE");
  return v ? v : "TLRC";
}

char* THD_get_space(THD_3DIM_DATASET* dset) {
  ENTRY("THD_get_space");
  if (!ISVALID_DSET(dset)) RETURN((char*)nullptr);
  if (dset->template_space[0]) RETURN(dset->template_space);
  const char* sp = "ORIG";
  if (dset->view_type == 1)
    sp = "ACPC";
  else if (dset->view_type == 2)
    sp = get_default_std_space();
  // Stored in the dataset, so later calls return this text even if the view or the environment
  // variable changes.
  THD_strlcpy(dset->template_space, sp, sizeof(dset->template_space));
  RETURN(dset->template_space);
}

const char* THD_get_generic_space(THD_3DIM_DATASET* dset) {
  ENTRY("THD_get_generic_space");
  if (!ISVALID_DSET(dset)) RETURN((const char*)nullptr);
  const char* sp = THD_get_space(dset);
  if (sp && *sp) {
    const char* g = THD_upcalls().generic_space(sp);
    if (g) RETURN(g);
  }
  RETURN(sp);
}
