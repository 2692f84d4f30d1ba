#include "atlas/dataset_space.h"

#include <cstdlib>
#include <cstring>

#include "atlas/atlas_roi.h"
#include "atlas/space_registry.h"
#include "dataset/dataset.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

int nspaces_value = 3;
char* jumpto_space = nullptr;

// A dataset name that is no file may name an atlas region: the opener of the
// disk layer asks the atlas layer through this hook.  This file is linked
// into every program that opens datasets (the dataset layer asks it for the
// template space), so the hook is installed before main runs.
const bool roistring_opener_installed =
    (THD_set_roistring_opener(open_ROIstring_dset), true);

}  // namespace

int get_nspaces(void) { return nspaces_value; }

void set_nspaces(int n) { nspaces_value = n; }

int init_nspaces(void) {
  ATLAS_SPACE_LIST* asl = get_global_space_list();
  nspaces_value = asl ? asl->nspaces : 0;
  return nspaces_value;
}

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
  THD_strlcpy(dset->template_space, sp, sizeof(dset->template_space));
  RETURN(dset->template_space);
}

const char* gen_space_str(const char* space_str) {
  ENTRY("gen_space_str");
  ATLAS_SPACE_LIST* asl = get_global_space_list();
  if (!space_str || !*space_str) RETURN((const char*)nullptr);
  if (!asl) {
    ERROR_message("can not load spaces\n");
    RETURN((const char*)nullptr);
  }
  for (int i = 0; i < asl->nspaces; ++i) {
    const char* nm = asl->space[i].atlas_space;
    if (nm && std::strcmp(nm, space_str) == 0) RETURN((const char*)asl->space[i].generic_space);
  }
  if (std::strcmp(space_str, "ORIG") == 0) RETURN("ORIG");
  if (std::strcmp(space_str, "ACPC") == 0) RETURN("ACPC");
  RETURN((const char*)nullptr);
}

const char* THD_get_generic_space(THD_3DIM_DATASET* dset) {
  ENTRY("THD_get_generic_space");
  if (!ISVALID_DSET(dset)) RETURN((const char*)nullptr);
  const char* sp = THD_get_space(dset);
  if (sp && *sp) {
    const char* g = gen_space_str(sp);
    if (g) RETURN(g);
  }
  RETURN(sp);
}

const char* THD_get_view_space(THD_3DIM_DATASET* dset) {
  ENTRY("THD_get_view_space");
  if (!ISVALID_DSET(dset) || !dset->dblk->diskptr) RETURN((const char*)nullptr);
  RETURN((const char*)dset->dblk->diskptr->viewcode);
}

int is_dset_in_space(THD_3DIM_DATASET* dset, const char* space_name) {
  if (!ISVALID_DSET(dset)) return -1;
  const char* sp = THD_get_space(dset);
  return (sp && space_name && std::strcmp(sp, space_name) == 0) ? 1 : 0;
}

const char* Space_Code_to_Space_Name(int code) {
  ENTRY("Space_Code_to_Space_Name");
  static const char* names[] = {"Unknown", "TLRC", "MNI", "MNI_ANAT", "Flag for number of spaces"};
  if (code >= 0 && code <= 4) RETURN(names[code]);
  RETURN("Not a space code");
}

int Atlas_Space_Name_to_Atlas_Space_Code(const char* space_name) {
  ENTRY("Atlas_Space_Name_to_Atlas_Space_Code");
  if (!space_name) RETURN(0);
  if (!std::strcmp(space_name, "TLRC")) RETURN(1);
  if (!std::strcmp(space_name, "MNI")) RETURN(2);
  if (!std::strcmp(space_name, "MNI_ANAT")) RETURN(3);
  RETURN(0);
}

int THD_space_code(const char* space) {
  ENTRY("THD_space_code");
  if (atlas_debug_level()) WARNING_message("Better not use codes anymore");
  if (!space) RETURN(0);
  if (!std::strcmp(space, "TLRC")) RETURN(1);
  if (!std::strcmp(space, "MNI")) RETURN(2);
  if (!std::strcmp(space, "MNI_ANAT")) RETURN(3);
  RETURN(0);
}

const char* get_jumpto_space(void) {
  if (jumpto_space) return jumpto_space;
  const char* v = std::getenv("ORNU_JUMPTO_SPACE");
  size_t n = v ? std::strlen(v) : 0;
  jumpto_space = strdup((n >= 1 && n <= 109) ? v : "MNI");
  return jumpto_space;
}

void set_jumpto_space(const char* space_name) {
  if (!space_name) return;
  size_t n = std::strlen(space_name);
  if (n < 1 || n > 109) return;
  std::free(jumpto_space);
  jumpto_space = strdup(space_name);
}
