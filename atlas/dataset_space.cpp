/*
 * Answers questions about template spaces by exact name comparison against the dataset record, the
 * global space list or a few fixed names. init_nspaces hands the registry's space count to the
 * dataset layer, whose get_nspaces also sets the width of the session table rows. The jump target
 * is one process-wide string that get_jumpto_space and set_jumpto_space share.
 */
#include "atlas/dataset_space.h"

#include <cstdlib>
#include <cstring>

#include "atlas/space_registry.h"
#include "dataset/dataset.h"
#include "dataset/template_spaces.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

char* jumpto_space = nullptr;

}  // namespace

int init_nspaces(void) {
  ATLAS_SPACE_LIST* asl = get_global_space_list();
  set_nspaces(asl ? asl->nspaces : 0);
  return get_nspaces();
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
    // Registered spaces are searched before the two fixed names below, so a registered "ORIG"
    // answers with its declared generic space. The text returned here belongs to the list; callers
    // must not free it.
    if (nm && std::strcmp(nm, space_str) == 0) RETURN((const char*)asl->space[i].generic_space);
  }
  if (std::strcmp(space_str, "ORIG") == 0) RETURN("ORIG");
  if (std::strcmp(space_str, "ACPC") == 0) RETURN("ACPC");
  RETURN((const char*)nullptr);
}

const char* THD_get_view_space(THD_3DIM_DATASET* dset) {
  ENTRY("THD_get_view_space");
  if (!ISVALID_DSET(dset) || !dset->dblk->diskptr) RETURN((const char*)nullptr);
  RETURN((const char*)dset->dblk->diskptr->viewcode);
}

// The invalid result -1 also counts as true, so callers must compare with 1. A null name gives 0.
int is_dset_in_space(THD_3DIM_DATASET* dset, const char* space_name) {
  if (!ISVALID_DSET(dset)) return -1;
  const char* sp = THD_get_space(dset);
  return (sp && space_name && std::strcmp(sp, space_name) == 0) ? 1 : 0;
}

const char* Space_Code_to_Space_Name(int code) {
  ENTRY("Space_Code_to_Space_Name");
  static const char* names[] = {"Unknown", "TLRC", "MNI", "MNI_ANAT", "Flag for number of spaces"};
  // Code 4 passes the range test and yields the count marker text, though no name lookup here ever
  // returns 4.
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
  // "at any debug level": a non-zero level, as everywhere in the atlas code
  if (atlas_debug_level()) WARNING_message("Better not use codes anymore");
  if (!space) RETURN(0);
  if (!std::strcmp(space, "TLRC")) RETURN(1);
  if (!std::strcmp(space, "MNI")) RETURN(2);
  if (!std::strcmp(space, "MNI_ANAT")) RETURN(3);
  RETURN(0);
}

const char* get_jumpto_space(void) {
  // The environment is read only while no target is held, so later changes to it go unseen, and an
  // earlier set_jumpto_space wins over it.
  if (jumpto_space) return jumpto_space;
  const char* v = std::getenv("ORNU_JUMPTO_SPACE");
  size_t n = v ? std::strlen(v) : 0;
  jumpto_space = strdup((n >= 1 && n <= 109) ? v : "MNI");
  return jumpto_space;
}

void set_jumpto_space(const char* space_name) {
  if (!space_name) return;
  size_t n = std::strlen(space_name);
  // A rejected length leaves the current target in place; an accepted name frees it, so pointers
  // obtained earlier go stale.
  if (n < 1 || n > 109) return;
  std::free(jumpto_space);
  jumpto_space = strdup(space_name);
}
