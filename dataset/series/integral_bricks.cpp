/*
 * Treats sub-bricks as integer labels: it tests that they hold whole numbers, lists their distinct
 * values and replaces values by ranks. A request checks the index, loads the dataset, tests
 * integrality on the stored values and makes an int copy with masked-out voxels at 0. The sorted
 * distinct list of that copy is the lookup table in which each voxel's rank is found by binary
 * search. The in-place form builds the whole rank array first and writes it into the brick only if
 * the ranks fit the brick's type.
 */
#include "dataset/series/integral_bricks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_coerce.h"
#include "dataset/editing/edit_items.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/purge.h"
#include "dataset/series/mask.h"
#include "dataset/series/output_beside.h"
#include "dataset/upcalls.h"
#include "image/mri_image.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"

namespace {

// Writes the rank-map file beside its final name and renames it into place;
// an existing name is replaced only when overwriting is allowed.  False
// after a message naming the file.
bool write_rank_map(const char *map_file, const int *u, int nu) {
  // Checked before anything is opened, so a refused overwrite leaves the existing file alone.
  if (THD_path_exists(map_file) && !THD_overwrite_allowed()) {
    fprintf(stderr, "** Rank map file %s exists, not overwritten\n", map_file);
    return false;
  }
  std::string tmp;
  FILE *fp = THD_open_output_beside(map_file, tmp);
  bool ok = fp != nullptr;
  if (ok) {
    // Once one write fails, ok stays false and the later writes are skipped; the close call still
    // runs and receives that state.
    ok = fprintf(fp, "#Rank Map (%d unique values)\n", nu) >= 0;
    ok = ok && fprintf(fp, "#Col. 0: Rank\n") >= 0;
    ok = ok && fprintf(fp, "#Col. 1: Input Dset Value\n") >= 0;
    for (int r = 0; r < nu && ok; r++) ok = fprintf(fp, "%d   %d\n", r, u[r]) >= 0;
    ok = THD_close_output_beside(fp, tmp, map_file, ok);
  }
  if (!ok) fprintf(stderr, "** Can't write rank map file %s: %s\n", map_file, std::strerror(errno));
  return ok;
}

const char *prefix_of(THD_3DIM_DATASET *dset) {
  return (dset->dblk != nullptr && dset->dblk->diskptr != nullptr) ? dset->dblk->diskptr->prefix : "";
}

bool all_loaded(THD_3DIM_DATASET *dset) {
  // The load call's own result is not used: the bricks are counted again to decide whether the
  // whole dataset is in memory.
  if (THD_count_databricks(dset->dblk) < DSET_NVALS(dset)) THD_load_datablock(dset->dblk);
  return THD_count_databricks(dset->dblk) >= DSET_NVALS(dset);
}

// The working copy: byte and short values as stored, floats truncated,
// voxels outside the mask 0.  False for other kinds (after the message).
bool working_copy(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, std::vector<int> *out,
                  const char *other_kind_message) {
  const int64_t nvox = DSET_NVOX(dset);
  // Zeroing first is what gives masked-out voxels their 0, as the loop below just skips them. So 0
  // enters the distinct list whenever the mask excludes a voxel, even if no voxel inside the mask
  // holds 0.
  out->assign(size_t(nvox), 0);
  const void *arr = DSET_ARRAY(dset, ival);
  const int kind = DSET_BRICK_TYPE(dset, ival);
  // Double and complex bricks can pass THD_subbrick_is_integral, so they have to be turned away
  // here. Refusal also purges the dataset's bricks from memory.
  if (arr == nullptr || (kind != MRI_byte && kind != MRI_short && kind != MRI_float)) {
    fputs(other_kind_message, stderr);
    THD_purge_datablock(dset->dblk, DATABLOCK_MEM_MALLOC | DATABLOCK_MEM_MMAP);
    return false;
  }
  for (int64_t i = 0; i < nvox; i++) {
    if (mask != nullptr && mask[i] == 0) continue;
    switch (kind) {
      case MRI_byte: (*out)[size_t(i)] = static_cast<const uint8_t *>(arr)[i]; break;
      case MRI_short: (*out)[size_t(i)] = static_cast<const int16_t *>(arr)[i]; break;
      default: (*out)[size_t(i)] = int(static_cast<const float *>(arr)[i]); break;
    }
  }
  return true;
}

// The sorted distinct values through the atlas layer's UniqueInt, which that
// layer installs above this one; without it the upcall's default does the
// same sort-and-unique.
int *distinct_of(std::vector<int> &v, int *n) { return THD_upcalls().unique_int(v.data(), int(v.size()), n, 0); }

}  // namespace

int THD_subbrick_is_integral(THD_3DIM_DATASET *dset, int ival, int check_factor) {
  if (!THD_mask_brick_ok(dset, ival)) {
    fprintf(stderr, "** Bad dset or sub-brick index.\n");
    return 0;
  }
  if (THD_count_databricks(dset->dblk) < DSET_NVALS(dset)) THD_load_datablock(dset->dblk);
  const int kind = DSET_BRICK_TYPE(dset, ival);
  const float fac = DSET_BRICK_FACTOR(dset, ival);
  switch (kind) {
    case MRI_float:
    case MRI_double:
    case MRI_complex: {
      // A factor of 0 means unscaled. Scaled values need not be whole even when the stored ones
      // are, so these kinds refuse another factor whatever check_factor says.
      if (fac != 0.0f && fac != 1.0f) return 0;
      void *arr = DSET_ARRAY(dset, ival);
      if (arr == nullptr) {
        fprintf(stderr, "** NULL array!\n");
        return 0;
      }
      return is_integral_data(int(DSET_NVOX(dset)), kind, arr);
    }
    // Integer storage passes on its type alone, without looking at the array.
    case MRI_byte:
    case MRI_short: return (check_factor && fac != 0.0f && fac != 1.0f) ? 0 : 1;
    default: return 0;
  }
}

int THD_dset_is_integral(THD_3DIM_DATASET *dset, int check_factor) {
  if (!THD_mask_dset_ok(dset)) return 0;
  // Stops at the first sub-brick that fails.
  for (int i = 0; i < DSET_NVALS(dset); i++)
    if (!THD_subbrick_is_integral(dset, i, check_factor)) return 0;
  return 1;
}

int *THD_subbrick_unique_values(THD_3DIM_DATASET *dset, int ival, int *n, const uint8_t *mask) {
  int dummy = 0;
  // Lets the caller pass null for n while the code below writes the count unconditionally.
  if (n == nullptr) n = &dummy;
  *n = 0;
  if (!THD_mask_brick_ok(dset, ival)) {
    fprintf(stderr, "** Bad mask_dset or sub-brick index.\n");
    return nullptr;
  }
  if (!all_loaded(dset)) return nullptr;
  // check_factor is 0 because the list is made of stored values, with the scale factor left out.
  if (!THD_subbrick_is_integral(dset, ival, 0)) {
    fprintf(stderr, "** Sub-brick %d of %s is not of an integral data type.\n", ival, prefix_of(dset));
    return nullptr;
  }
  std::vector<int> v;
  if (!working_copy(dset, ival, mask, &v,
                    "** Bad dset type for unique operation.\nOnly integral valued dsets are allowed.\n"))
    return nullptr;
  return distinct_of(v, n);
}

int *THD_subbrick_rank_map(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, const char *map_file, int **unq,
                           int *n) {
  // Insisting on null keeps a list the caller still holds from being overwritten and lost.
  if (unq != nullptr && *unq != nullptr) {
    fprintf(stderr, "** unqp (%p) not initialized properly to NULL", static_cast<void *>(*unq));
    return nullptr;
  }
  if (!THD_mask_brick_ok(dset, ival)) {
    fprintf(stderr, "** Bad mask_dset or sub-brick index.\n");
    return nullptr;
  }
  if (!all_loaded(dset)) return nullptr;
  if (!THD_subbrick_is_integral(dset, ival, 0)) {
    fprintf(stderr, "** Sub-brick %d of %s is not integral valued.\n", ival, prefix_of(dset));
    return nullptr;
  }
  std::vector<int> v;
  if (!working_copy(dset, ival, mask, &v,
                    "** Bad dset type for unique operation.\nOnly Byte, Short and float dsets are allowed.\n"))
    return nullptr;
  int nu = 0;
  int *u = distinct_of(v, &nu);
  if (u == nullptr) {
    fprintf(stderr, "** Failed to create unique list\n");
    return nullptr;
  }
  // A rank-map file that cannot be written fails the call with a message,
  // and an existing one is kept unless overwriting is allowed.
  if (map_file != nullptr && map_file[0] != '\0' && !write_rank_map(map_file, u, nu)) {
    free(u);
    return nullptr;
  }
  // The extra element keeps the request above zero bytes, so a null result means that memory ran
  // out.
  int *ranks = static_cast<int *>(calloc(v.size() + 1, sizeof(int)));
  if (ranks == nullptr) {
    free(u);
    return nullptr;
  }
  // Relies on v still being in voxel order after distinct_of. Values 7, 3, 7, 12 give u = {3, 7,
  // 12} and ranks 1, 0, 1, 2. With 10 and 20 inside a mask and other voxels outside it, u = {0,
  // 10, 20}, so the labels get ranks 1 and 2.
  for (size_t i = 0; i < v.size(); i++) {
    if (mask != nullptr && mask[i] == 0) continue;
    // every value is in the sorted distinct list it came from: no key can be missing ("Failed to find key")
    ranks[i] = int(std::lower_bound(u, u + nu, v[i]) - u);
  }
  // From here the caller owns the list if it asked for it; n is written only on this successful
  // path.
  if (unq != nullptr)
    *unq = u;
  else
    free(u);
  if (n != nullptr) *n = nu;
  return ranks;
}

int THD_rank_subbrick_inplace(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, const char *map_file, int **unq,
                              int *n) {
  // On success unq and n are already filled and the map file written, so a caller that gets 0
  // below because the ranks do not fit still has the list to free.
  int *ranks = THD_subbrick_rank_map(dset, ival, mask, map_file, unq, n);
  if (ranks == nullptr) {
    fprintf(stderr, "** Failed to uniquate\n");
    return 0;
  }
  const int64_t nvox = DSET_NVOX(dset);
  // Starting at -1 lets a brick without voxels pass the limits below.
  int M = -1;
  for (int64_t i = 0; i < nvox; i++) M = std::max(M, ranks[i]);
  void *arr = DSET_ARRAY(dset, ival);
  bool ok = true;
  switch (DSET_BRICK_TYPE(dset, ival)) {
    case MRI_byte:
      // Ranks start at 0, so 256 distinct values have the top rank 255 and still fit.
      if (M < 256) {
        // The factor is cleared along with the values; an old factor would rescale the ranks when
        // the brick is read.
        EDIT_dset_items(dset, EKV_brick_fac_one + ival, 0.0, EKV_none);
        for (int64_t i = 0; i < nvox; i++) static_cast<uint8_t *>(arr)[i] = uint8_t(ranks[i]);
      } else {
        fprintf(stderr, "** Have too many unique values (%d) for datatype byte (limit %f)!\n", M, 255.0);
        ok = false;
      }
      break;
    case MRI_short:
      // A short brick can hold more distinct values than this: ranks up to 32767 allow 32768 of
      // them, and beyond that the brick and its factor stay as they were.
      if (M < 32768) {
        EDIT_dset_items(dset, EKV_brick_fac_one + ival, 0.0, EKV_none);
        for (int64_t i = 0; i < nvox; i++) static_cast<int16_t *>(arr)[i] = int16_t(ranks[i]);
      } else {
        fprintf(stderr, "** Have too many unique values (%d) for datatype short (limit %f)!\n", M, 32767.0);
        ok = false;
      }
      break;
    case MRI_float:
      EDIT_dset_items(dset, EKV_brick_fac_one + ival, 0.0, EKV_none);
      for (int64_t i = 0; i < nvox; i++) static_cast<float *>(arr)[i] = float(ranks[i]);
      break;
    default:
      fprintf(stderr, "** Bad dset type for unique operation.\nShould have been stopped a while ago.\n");
      ok = false;
      break;
  }
  free(ranks);
  return ok ? 1 : 0;
}
