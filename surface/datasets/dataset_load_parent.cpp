/*
 * Keeps one process-wide text; the flag tells an empty text from none.
 */
#include "surface/datasets/dataset_load_parent.h"

#include <string>

namespace {

std::string load_parent;
bool have_load_parent = false;

}  // namespace

void PLIV_set_dset_load_parent(const char *parent) {
  have_load_parent = parent != nullptr;
  load_parent = parent ? parent : "";
}

// The pointer may go stale when the setter runs again.
const char *PLIV_get_dset_load_parent(void) { return have_load_parent ? load_parent.c_str() : nullptr; }
