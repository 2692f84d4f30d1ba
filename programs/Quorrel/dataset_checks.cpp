// Dataset checks of Quorrel.
#include "programs/Quorrel/dataset_checks.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "analysis/datatable.h"
#include "dataset/dataset.h"
#include "runtime/formatted_text.h"
#include "runtime/messages.h"

namespace {
// A concatenated dataset is named by the list it was opened from.
const char *dset_name(THD_3DIM_DATASET *d) {
  if (d != nullptr && d->tcat_list != nullptr && d->tcat_list[0] != '\0') return d->tcat_list;
  if (d == nullptr || d->dblk == nullptr || d->dblk->diskptr == nullptr) return "";
  return DSET_HEADNAME(d);
}

// The value of voxel v of brick b in double precision (the stored number
// times the brick factor), or NaN for kinds without a single number; a
// value that is finite here but not as a float is too large for single
// precision.
double stored_value(THD_3DIM_DATASET *d, int64_t v, int b) {
  const void *ar = DSET_ARRAY(d, b);
  if (ar == nullptr) return NAN;
  double x;
  switch (DSET_BRICK_TYPE(d, b)) {
    case MRI_byte: x = static_cast<const uint8_t *>(ar)[v]; break;
    case MRI_short: x = static_cast<const int16_t *>(ar)[v]; break;
    case MRI_int: x = static_cast<const int32_t *>(ar)[v]; break;
    case MRI_float: x = static_cast<const float *>(ar)[v]; break;
    case MRI_double: x = static_cast<const double *>(ar)[v]; break;
    default: return NAN;
  }
  const float fac = DSET_BRICK_FACTOR(d, b);
  return fac > 0.0f ? x * fac : x;
}
}  // namespace

[[noreturn]] void rsa_refuse_table_value(const THD_datatable *dt, int r, int c, const char *what) {
  const char *cell = dt->cell[r * dt->ncol + c];
  const double v = strtod(cell, nullptr);
  if (std::isfinite(v))
    ERROR_exit("Quorrel: %s value '%s' in column '%s', row %d, Subj %s is too large for single\n"
               "       precision (the largest magnitude is 3.4e38)",
               what, cell, dt->colname[c], r + 1, dt->rowlabel[r]);
  ERROR_exit("Quorrel: non-finite %s value '%s' in column '%s', row %d, Subj %s", what, cell, dt->colname[c], r + 1,
             dt->rowlabel[r]);
}

void rsa_check_mask_values(THD_3DIM_DATASET *dset, int integer_labels, const char *option) {
  const int64_t nvox = DSET_NVOX(dset);
  for (int64_t v = 0; v < nvox; v++) {
    const float x = THD_voxel_value(dset, v, 0);
    if (!std::isfinite(x)) {
      const double stored = stored_value(dset, v, 0);
      if (std::isfinite(stored))
        ERROR_exit("Quorrel: %s '%s' has the value %.6g at voxel/node %d, too large for single precision\n"
                   "       (the largest magnitude is 3.4e38)",
                   option, dset_name(dset), stored, (int)v);
      ERROR_exit("Quorrel: %s '%s' has a non-finite value at voxel/node %d", option, dset_name(dset), (int)v);
    }
    if (integer_labels && x > 0.0f && x != std::floor(x))
      ERROR_exit("Quorrel: atlas %s '%s' has non-integer label %.9g at voxel/node %d", option, dset_name(dset), x,
                 (int)v);
  }
}

std::string rsa_nonfinite_message(THD_3DIM_DATASET *dset, const std::vector<std::vector<int>> &locations,
                                  const char *role, const char *context, bool keep) {
  if (dset == nullptr) return "";
  const int before = THD_count_databricks(dset->dblk);
  const int nvals = DSET_NVALS(dset);
  THD_load_datablock(dset->dblk);
  if (ISVALID_DSET(dset) && THD_count_databricks(dset->dblk) != nvals)
    return ORNU_format_text("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(dset));
  const int64_t nvox = DSET_NVOX(dset);
  std::unique_ptr<unsigned char[]> mark(new (std::nothrow) unsigned char[(size_t)(nvox > 0 ? nvox : 1)]());
  if (!mark) return "Quorrel: cannot allocate finite-data validation mask";
  for (const auto &loc : locations)
    for (int v : loc)
      if (v >= 0 && v < nvox) mark[(size_t)v] = 1;
  // The used voxels in increasing order, so each brick is scanned in the
  // order of the full-grid loop and reports the same first bad voxel.
  std::vector<int64_t> used;
  for (int64_t v = 0; v < nvox; v++)
    if (mark[(size_t)v]) used.push_back(v);
  const bool valid = ISVALID_DSET(dset);
  for (int b = 0; b < nvals; b++) {
    // A float brick in memory is read directly (the value THD_voxel_value
    // gives); the voxel-by-voxel loop below then starts at its first bad
    // voxel, if any.  Other kinds go through THD_voxel_value.
    size_t u = 0;
    if (valid && dset->dblk->brick != nullptr && DSET_BRICK(dset, b) != nullptr &&
        DSET_BRICK_TYPE(dset, b) == MRI_float && DSET_ARRAY(dset, b) != nullptr) {
      const float *ar = static_cast<const float *>(DSET_ARRAY(dset, b));
      const float fac = DSET_BRICK_FACTOR(dset, b);
      for (; u < used.size(); u++) {
        float x = ar[used[u]];
        if (fac > 0.0f) x *= fac;
        if (!std::isfinite(x)) break;
      }
    }
    for (; u < used.size(); u++) {
      const int64_t v = used[u];
      if (std::isfinite(THD_voxel_value(dset, v, b))) continue;
      // A dataset without a label array (a NIfTI or 1D file without them) gives each sub-brick the default
      // label of its index, as a header dataset shows it: that label is named, where "?" read as none.
      const std::string lab = dset->dblk->brick_lab == nullptr     ? "#" + std::to_string(b)
                              : DSET_BRICK_LAB(dset, b) != nullptr ? DSET_BRICK_LAB(dset, b)
                                                                   : "";
      const bool has = !lab.empty();
      const double stored = stored_value(dset, v, b);
      // The brick is said counting from 1, as Dravik says the time of its
      // refusal (the index alone was read as counting from 1 there).
      if (std::isfinite(stored))
        return ORNU_format_text(
            "Quorrel: %s data in '%s'%s%s%s: brick %d (counted from 1)%s%s, voxel/node %d: the value %.6g is "
            "too large\n       for single precision (the largest magnitude is 3.4e38)",
            role, dset_name(dset), context ? " (" : "", context ? context : "", context ? ")" : "", b + 1,
            has ? " label " : "", lab.c_str(), (int)v, stored);
      return ORNU_format_text("Quorrel: non-finite %s data in '%s'%s%s%s: brick %d (counted from 1)%s%s, voxel/node %d",
                              role, dset_name(dset), context ? " (" : "", context ? context : "", context ? ")" : "",
                              b + 1, has ? " label " : "", lab.c_str(), (int)v);
    }
  }
  if (before != nvals && !keep) THD_purge_datablock(dset->dblk, 6);
  return "";
}

void rsa_load_check_finite(THD_3DIM_DATASET *dset, const std::vector<std::vector<int>> &locations,
                           const char *role, const char *context) {
  const std::string msg = rsa_nonfinite_message(dset, locations, role, context);
  if (!msg.empty()) ERROR_exit("%s", msg.c_str());
}
