/*
 * Turns white noise on the whole mask grid into fields of node values on surface A, one block of
 * simulations at a time. Setup builds the state in d->volume once: the grid, its byte mask and the
 * two surface records. Each block is then cut into groups; a group fills a temporary dataset with
 * one noise sub-brick per simulation, maps it, and copies the value columns into b->fields. Setup
 * must come before any mapping and the release after the last one, because all blocks share that
 * state and take turns on its mutex.
 */
#include "programs/Velmora/velmora_volume.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/series/mask.h"
#include "dataset/open_dataset.h"
#include "dataset/purge.h"
#include "programs/Velmora/velmora_log.h"
#include "programs/Velmora/velmora_noise.h"
#include "runtime/messages.h"
#include "runtime/ni_uniq.h"
#include "surface/vol2surf/vol2surf_engine.h"

// The run's volume state: the mask dataset (the grid template of every
// block), its byte mask and the two mapping records.
struct velmora_volume_state {
  THD_3DIM_DATASET *mask_dset = nullptr;
  uint8_t *vmask = nullptr;  // nvox bytes, from THD_makemask
  int nvox = 0;
  int n_in_vmask = 0;
  PLIV_surface surf_a{}, surf_b{};
  std::mutex mapping;  // held by the block being mapped
};

namespace {

// Deletes the per-call noise dataset in every case.
struct NoiseDataset {
  THD_3DIM_DATASET *ds = nullptr;
  ~NoiseDataset() { THD_free_dataset(ds); }
};

// Releases the mapping result on every return of map_group. It is declared after the noise dataset
// there, so it is destroyed first.
struct Results {
  tvk_results *r = nullptr;
  ~Results() { free_tvk_results(r); }
};

// Cuts src to size - 1 characters and still ends it with a zero.
void copy_text(char *dst, size_t size, const char *src) {
  std::snprintf(dst, size, "%s", src);
}

// Maps sub-bricks first .. first+g-1 of block b (simulations b->s0 + k)
// into b->fields; false after a message when the group is abandoned.
bool map_group(velmora_domain *d, const velmora_opts *opts, int map_code, velmora_block *b, int first, int g) {
  velmora_volume_state *v = d->volume;
  NoiseDataset noise;
  // The copy brings the grid of the mask without its values, which setup has already purged.
  noise.ds = EDIT_empty_copy(v->mask_dset);
  if (EDIT_dset_items(noise.ds, EKV_nvals, g, EKV_prefix, "VelmoraNoise", EKV_none) != 0) {
    velmora_block_error("Cannot make the volume noise dataset of block %d", b->s0);
    return false;
  }
  for (int k = 0; k < g; k++) {
    // Comes from malloc because the dataset takes the array over; it is freed here only when the
    // attachment did not happen.
    auto *arr = static_cast<float *>(malloc(sizeof(float) * size_t(v->nvox)));
    if (arr == nullptr) {
      velmora_block_error("Out of memory for volume noise (%d voxels) in block %d", v->nvox, b->s0);
      return false;
    }
    // The noise is numbered by simulation, not by place in the group: s0 = 100, first = 8, k = 3
    // gives simulation 111 however the block is cut.
    white_noise_field(arr, v->nvox, v->vmask, opts->seed, b->s0 + first + k);
    EDIT_substitute_brick(noise.ds, k, MRI_float, arr);
    if (DSET_ARRAY(noise.ds, k) != arr) {
      free(arr);
      velmora_block_error("Cannot attach volume noise sub-brick %d in block %d", k, b->s0);
      return false;
    }
    if (EDIT_dset_items(noise.ds, EKV_brick_fac_one + k, 0.0, EKV_none) != 0) {
      velmora_block_error("Cannot clear the scale factor of volume noise sub-brick %d", k);
      return false;
    }
  }

  tvk_opts_t sopt;
  if (tvk_fill_sopt_default(&sopt, 2) != 0) {
    velmora_block_error("Cannot set the volume mapping options");
    return false;
  }
  sopt.map = map_code;
  // No single sub-brick is chosen, so each of the g sub-bricks gives its own value column, as the
  // max_vals test below requires.
  sopt.gp_index = -1;
  sopt.debug = 0;
  sopt.dnode = -1;
  sopt.skip_cols = 0;
  sopt.first_node = 0;
  // The node range includes its last node, hence the - 1.
  sopt.last_node = d->n_nodes - 1;
  sopt.f_index = 1;
  sopt.f_steps = opts->f_steps;
  sopt.oob.show = 1;
  sopt.oob.index = -1;
  sopt.oob.value = 0.0f;

  Results res;
  res.r = opt_tarvish(noise.ds, &sopt, &v->surf_a, &v->surf_b, nullptr);
  const tvk_results *r = res.r;
  if (r == nullptr) {
    velmora_block_error("Volume to surface mapping failed in block %d", b->s0);
    return false;
  }
  // A map that gives one value per segment step (seg_vals) has as many
  // columns as steps, all from sub-brick 0: never simulation fields, even
  // when the step count happens to equal the group size.
  if (tvk_map_over_steps(map_code)) {
    velmora_block_error("-map_func %s gives one value per segment step, not one per simulation", opts->map_func);
    return false;
  }
  // Column k is read as simulation first + k, so the counts must agree exactly before vals is
  // indexed.
  if (r->max_vals != g || r->nodes == nullptr || r->vals == nullptr) {
    velmora_block_error("Volume to surface mapping gave %d value columns for %d noise sub-bricks in block %d", r->max_vals,
                  g, b->s0);
    return false;
  }
  // Each row names its own node. A node without a row keeps the 0.0f that velmora_map_volume_block
  // filled in.
  for (int row = 0; row < r->nused; row++) {
    const int node = r->nodes[row];
    if (node < 0 || node >= d->n_nodes) continue;
    // With first = 8 and g = 4, columns 0 to 3 land in fields 8 to 11.
    for (int k = 0; k < g; k++) b->fields[size_t(first + k)][size_t(node)] = r->vals[k][row];
  }
  return true;
}

}  // namespace

bool fill_tvk_surface(const PLIV_SurfaceObject *SO, PLIV_surface *rec) {
  if (rec == nullptr) return false;
  // Cleared before the surface is checked, so a failed call leaves ixyz null. The record must not
  // own a node array yet, since its pointer is overwritten here.
  std::memset(rec, 0, sizeof(*rec));
  if (SO == nullptr || SO->NodeList == nullptr || SO->N_Node < 1 || SO->NodeDim < 3) return false;
  const int n = SO->N_Node;
  auto *ixyz = static_cast<PLIV_ixyz *>(malloc(sizeof(PLIV_ixyz) * size_t(n)));
  if (ixyz == nullptr) return false;
  for (int i = 0; i < n; i++) {
    // NodeDim is the stride, of which the first three floats are used: with NodeDim 3, node 5
    // starts at float 15.
    const float *p = SO->NodeList + size_t(i) * size_t(SO->NodeDim);
    ixyz[i] = PLIV_ixyz{i, p[0], p[1], p[2]};
  }
  rec->type = PLIV_SURFACE_TYPE;
  rec->num_ixyz = rec->nall_ixyz = n;
  // The loop above numbered the nodes 0, 1, 2 and so on in order, which is what these three fields
  // state.
  rec->seq = 1;
  rec->seqbase = 0;
  rec->sorted = 1;
  rec->ixyz = ixyz;
  // The limits and centre are copied, not computed from the nodes, so the surface object must have
  // them up to date.
  for (int a = 0; a < 3; a++) {
    rec->xyz_min[a] = SO->MinDims[a];
    rec->xyz_max[a] = SO->MaxDims[a];
    rec->xyz_center[a] = SO->Center[a];
  }
  if (SO->idcode_str != nullptr && SO->idcode_str[0] != '\0')
    copy_text(rec->idcode, sizeof(rec->idcode), SO->idcode_str);
  else
    UNIQ_idcode_fill(rec->idcode);
  rec->idcode[sizeof(rec->idcode) - 1] = '\0';
  copy_text(rec->label, sizeof(rec->label), (SO->Label != nullptr && SO->Label[0] != '\0') ? SO->Label : "surface");
  return true;
}

// For 1,000,000 voxels a sub-brick takes 4,000,000 bytes and 67 fit in 268,435,456, so a block of
// 100 gets 67 and a block of 20 gets 20. A grid too large for even one gives fit 0, raised to 1.
int velmora_volume_group(long long nvox, int n) {
  if (n < 1) return 1;
  // An nvox of 0 or less counts as 1, which keeps the division below valid.
  const long long per_brick = (nvox > 0 ? nvox : 1) * static_cast<long long>(sizeof(float));
  const long long fit = static_cast<long long>(VELMORA_VOLUME_NOISE_BYTES) / per_brick;
  return int(std::clamp<long long>(fit, 1, n));
}

void velmora_setup_volume(velmora_domain *d, const velmora_opts *opts) {
  if (tvk_map_type(opts->map_func) == 0)
    ERROR_exit("Unknown -map_func '%s'", opts->map_func != nullptr ? opts->map_func : "");
  auto *v = new velmora_volume_state;
  d->volume = v;
  v->mask_dset = THD_open_dataset(opts->vol_mask);
  if (v->mask_dset == nullptr) ERROR_exit("Cannot open volume mask %s", opts->vol_mask);
  const long long nvox = DSET_NVOX(v->mask_dset);
  // Tested while the count is still a long long, before it is narrowed to int.
  if (nvox > INT_MAX)
    ERROR_exit("Volume mask %s has %lld voxels; at most %d are supported", opts->vol_mask, nvox, INT_MAX);
  v->nvox = int(nvox);
  // A lower limit above the upper one asks THD_makemask for every nonzero voxel instead of a range
  // of values.
  v->vmask = THD_makemask(v->mask_dset, 0, 1.0f, 0.0f);
  v->n_in_vmask = v->vmask != nullptr ? THD_count_mask_voxels(v->nvox, v->vmask) : 0;
  if (v->vmask == nullptr || v->n_in_vmask < 2) ERROR_exit("Volume mask has fewer than 2 nonzero voxels");
  // Only the grid of the mask dataset is needed from here on.
  (void)THD_purge_datablock(v->mask_dset->dblk, DATABLOCK_MEM_ANY);
  if (!fill_tvk_surface(d->surf_a, &v->surf_a) || !fill_tvk_surface(d->surf_b, &v->surf_b))
    ERROR_exit("Failed to prepare surfaces for volume mapping");
  if (opts->verbosity > 1) {
    const int g = velmora_volume_group(nvox, opts->block_size);
    INFO_message("Volume mask %s: %d of %d voxels; %d noise sub-brick%s (%.1f MB) per mapping call", opts->vol_mask,
                 v->n_in_vmask, v->nvox, g, g == 1 ? "" : "s", double(g) * double(nvox) * 4.0 / 1048576.0);
  }
}

bool velmora_map_volume_block(velmora_domain *d, const velmora_opts *opts, velmora_block *b) {
  const int map_code = tvk_map_type(opts->map_func);
  if (map_code == 0 || d->volume == nullptr || b->n < 1) return false;
  // Held for the whole block, so blocks from several threads are mapped one after another on the
  // shared records.
  std::lock_guard<std::mutex> one_at_a_time(d->volume->mapping);
  b->fields.assign(size_t(b->n), std::vector<float>(size_t(d->n_nodes), 0.0f));
  const int g = velmora_volume_group(d->volume->nvox, b->n);
  // With b->n = 10 and g = 4 the groups start at 0, 4 and 8 and hold 4, 4 and 2. When one fails,
  // the fields of the groups before it stay filled, so false means the block is not usable.
  for (int first = 0; first < b->n; first += g)
    if (!map_group(d, opts, map_code, b, first, std::min(g, b->n - first))) return false;
  return true;
}

// No block may be mapping at this point, since the mutex goes with the state. The pointer is reset
// at the end, so a second call does nothing.
void velmora_free_volume(velmora_domain *d) {
  velmora_volume_state *v = d->volume;
  if (v == nullptr) return;
  free(v->surf_a.ixyz);
  free(v->surf_b.ixyz);
  free(v->vmask);
  THD_free_dataset(v->mask_dset);
  delete v;
  d->volume = nullptr;
}
