/*
 * Keeps one table of callbacks for the whole process, with a working default for each member.
 * Readers get a reference to the table itself, and installing overwrites its contents in place, so
 * a held reference sees later installs. The defaults for GIFTI files report an error and return
 * their failure value.
 */
#include "dataset/upcalls.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dataset/dataset_selectors.h"
#include "runtime/messages.h"
#include "runtime/upcall_defaults.h"

namespace {

// What the dataset layer does without the atlas layer and the surface
// library.
THD_3DIM_DATASET *no_roistring_open(const char *) { return nullptr; }

THD_3DIM_DATASET *no_gifti_open(const char *name) {
  ERROR_message("cannot open '%s': %s files are not supported in this build", name, "GIFTI");
  return nullptr;
}

// Here 1 means failure, whereas the writer below signals it with false.
int no_gifti_load(THD_DATABLOCK *blk) {
  ERROR_message("dataset %s: %s files cannot be loaded in this build", blk->diskptr->brick_name, "GIFTI");
  return 1;
}

bool no_gifti_write(THD_3DIM_DATASET *dset, int, int) {
  ERROR_message("cannot write '%s': this format is not available in this build", dset->dblk->diskptr->prefix);
  return false;
}

const char *no_generic_space(const char *) { return nullptr; }

// The sorted distinct values, sorted and made unique here.
int *sorted_distinct(int *y, int ysz, int *kunq, int) {
  // Sorting a copy leaves the caller's array in its order. The last argument is ignored because
  // the values are sorted in any case: {3, 1, 3, 2} gives {1, 2, 3} and a count of 3.
  std::vector<int> u(y, y + ysz);
  std::sort(u.begin(), u.end());
  u.erase(std::unique(u.begin(), u.end()), u.end());
  // Room for at least one int keeps an empty input from looking like a failed allocation, since
  // malloc(0) may return null. On failure the count is not written.
  int *out = static_cast<int *>(malloc(sizeof(int) * (u.empty() ? 1 : u.size())));
  if (out == nullptr) return nullptr;
  std::copy(u.begin(), u.end(), out);
  *kunq = int(u.size());
  return out;
}

// Each member needs a non-null entry here, as this is what replaces a null one. Designated
// initialisers must follow the order of the struct.
constexpr THD_Upcalls kDefaults = {.roistring_open = no_roistring_open,
                                   .gifti_open = no_gifti_open,
                                   .gifti_load = no_gifti_load,
                                   .gifti_write = no_gifti_write,
                                   .generic_space = no_generic_space,
                                   .label_value = THD_dset_value_label_key,
                                   .label_int_list = THD_dset_value_label_keys,
                                   .unique_int = sorted_distinct};
// Constant initialisation means the table is ready before any constructor runs, so an early
// install is not overwritten later.
constinit THD_Upcalls table = kDefaults;

}  // namespace

const THD_Upcalls &THD_upcalls(void) { return table; }

// The whole table is replaced. Start from a copy of THD_upcalls(), or members that other layers
// installed go back to their defaults.
void THD_install_upcalls(const THD_Upcalls &t) { table = ORNU_with_defaults(t, kDefaults); }
