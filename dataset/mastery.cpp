// Mastery and copies of selected sub-bricks.
#include "dataset/mastery.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/disk.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/auxiliary_data.h"
#include "dataset/dataset_selectors.h"
#include "numeric/floatvec.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Deep copy, so the result can be freed apart from its source. A null curve gives null, which lets
// callers pass table entries unchecked.
static floatvec *copy_curve(const floatvec *fv) {
  if (fv == nullptr) return nullptr;
  floatvec *nv = static_cast<floatvec *>(calloc(1, sizeof(floatvec)));
  if (nv == nullptr) return nullptr;
  *nv = *fv;
  // The struct assignment also copied the source's pointer. Clearing it first means a failed
  // allocation cannot leave two curves owning one array.
  nv->values = nullptr;
  if (fv->n > 0 && fv->values != nullptr) {
    nv->values = static_cast<float *>(malloc(sizeof(float) * (size_t)fv->n));
    if (nv->values == nullptr) {
      fprintf(stderr, "** ERROR: MAKE_floatvec malloc fails\n");
    } else {
      memcpy(nv->values, fv->values, sizeof(float) * (size_t)fv->n);
    }
  }
  return nv;
}

static void free_curve(floatvec *fv) {
  if (fv == nullptr) return;
  free(fv->values);
  free(fv);
}

// All tests come before the first write, which is what keeps a refused dataset untouched. After
// that the order matters: old tables are detached, image kinds are read, the count changes, new
// tables are filled from the old ones by file index, and only then are the old ones freed. An
// index may appear twice in dlist.
int THD_setup_mastery(THD_3DIM_DATASET *dset, const int *dlist) {
  ENTRY("THD_setup_mastery");
  if (!ISVALID_DSET(dset) || !ISVALID_DATABLOCK(dset->dblk) || dlist == nullptr || dlist[0] <= 0)
    RETURN(1);
  THD_DATABLOCK *blk = dset->dblk;
  if (THD_count_databricks(blk) >= 1) RETURN(2);
  const int N = blk->nvals;
  const int n = dlist[0];
  for (int i = 1; i <= n; i++)
    if (dlist[i] < 0 || dlist[i] >= N) RETURN(3);

  // 2: take the per-sub-brick arrays aside
  float *old_fac = blk->brick_fac;
  int64_t *old_bytes = blk->brick_bytes;
  char **old_lab = blk->brick_lab;
  char **old_kw = blk->brick_keywords;
  int *old_code = blk->brick_statcode;
  float **old_aux = blk->brick_stataux;
  floatvec **old_fdr = blk->brick_fdrcurve;
  floatvec **old_mdf = blk->brick_mdfcurve;
  // With the fields cleared, the new tables are built from nothing while the old ones stay
  // readable through the local pointers.
  blk->brick_fac = nullptr;
  blk->brick_bytes = nullptr;
  blk->brick_lab = nullptr;
  blk->brick_keywords = nullptr;
  blk->brick_statcode = nullptr;
  blk->brick_stataux = nullptr;
  blk->brick_fdrcurve = nullptr;
  blk->brick_mdfcurve = nullptr;

  // the datum kinds of the old images, read before the image array is rebuilt
  std::vector<int> kinds((size_t)n);
  for (int i = 0; i < n; i++) {
    int f = dlist[i + 1];
    // A missing image array or image falls back to float, so every selected entry has a kind to
    // build with.
    MRI_IMAGE *im = (blk->brick != nullptr && f < blk->brick->num) ? DBLK_BRICK(blk, f) : nullptr;
    kinds[(size_t)i] = (im != nullptr) ? im->kind : MRI_float;
  }

  // 3
  blk->nvals = n;
  if (blk->diskptr != nullptr) blk->diskptr->nvals = n;
  blk->malloc_type = DATABLOCK_MEM_MALLOC;

  // 4: time axis
  if (dset->taxis != nullptr) {
    // A single sub-brick keeps no time axis. The slice offsets hang off the axis record and must
    // be freed before it. With two or more, only the length changes.
    if (n == 1) {
      free(dset->taxis->toff_sl);
      free(dset->taxis);
      dset->taxis = nullptr;
    } else {
      dset->taxis->ntt = n;
    }
  } else if (dset->func_type != FUNC_BUCK_TYPE) {
    EDIT_dset_items(dset, EKV_func_type, (int)FUNC_BUCK_TYPE, EKV_none);
  }

  // 5-6: factors and images
  float *new_fac = static_cast<float *>(calloc((size_t)n, sizeof(float)));
  if (new_fac == nullptr) ORNU_fatal_stop(__func__, "out of memory for scale factors");
  // Entry i of a new table comes from old entry dlist[i + 1]: the list {2, 5, 0} puts old factor 5
  // at 0 and old factor 0 at 1. Without old factors each entry is 0, which means unscaled.
  for (int i = 0; i < n; i++) new_fac[i] = (old_fac != nullptr) ? old_fac[dlist[i + 1]] : 0.0f;
  blk->brick_fac = new_fac;
  THD_init_datablock_brick(blk, n, kinds.data());

  // 7: labels, keywords, statistics
  for (int i = 0; i < n; i++) {
    int f = dlist[i + 1];
    if (old_lab != nullptr) THD_store_brick_label(blk, i, old_lab[f]);
    if (old_kw != nullptr) THD_store_brick_keywords(blk, i, old_kw[f]);
    if (old_code != nullptr)
      THD_store_brick_stataux(blk, i, old_code[f], 999, old_aux != nullptr ? old_aux[f] : nullptr);
  }

  // 8: curves
  auto remap_curves = [&](floatvec **old) -> floatvec ** {
    // Curves are copied rather than moved, because a repeated index would otherwise put one
    // pointer in two slots, and the old curves are all freed below.
    if (old == nullptr) return nullptr;
    floatvec **nw = static_cast<floatvec **>(calloc((size_t)n, sizeof(floatvec *)));
    if (nw == nullptr) ORNU_fatal_stop(__func__, "out of memory for sub-brick curves");
    for (int i = 0; i < n; i++) nw[i] = copy_curve(old[dlist[i + 1]]);
    return nw;
  };
  blk->brick_fdrcurve = remap_curves(old_fdr);
  blk->brick_mdfcurve = remap_curves(old_mdf);

  // 9: the mastery fields
  blk->master_count = N;
  // The old byte counts change owner here instead of being copied, which is why old_bytes is
  // missing from the releases below. They stay indexed by file sub-brick (N entries), while
  // master_index has n entries and leads from new to file index.
  blk->master_bytes = old_bytes;
  blk->master_index = static_cast<int *>(malloc(sizeof(int) * (size_t)n));
  if (blk->master_index == nullptr) ORNU_fatal_stop(__func__, "out of memory for a sub-brick selection");
  for (int i = 0; i < n; i++) blk->master_index[i] = dlist[i + 1];

  // 10: release what was taken aside
  free(old_fac);
  // This runs over the old count N, not n, so the entries of unselected sub-bricks are released
  // too.
  for (int k = 0; k < N; k++) {
    if (old_lab != nullptr) free(old_lab[k]);
    if (old_kw != nullptr) free(old_kw[k]);
    if (old_aux != nullptr) free(old_aux[k]);
    if (old_fdr != nullptr) free_curve(old_fdr[k]);
    if (old_mdf != nullptr) free_curve(old_mdf[k]);
  }
  free(old_lab);
  free(old_kw);
  free(old_code);
  free(old_aux);
  free(old_fdr);
  free(old_mdf);

  // 11: statistics
  THD_STATISTICS *ost = dset->statistics;
  if (ISVALID_STATISTIC(ost)) {
    THD_STATISTICS *nst = static_cast<THD_STATISTICS *>(calloc(1, sizeof(THD_STATISTICS)));
    THD_BRICK_STATS *nb = static_cast<THD_BRICK_STATS *>(calloc((size_t)n, sizeof(THD_BRICK_STATS)));
    if (nst == nullptr || nb == nullptr) ORNU_fatal_stop(__func__, "out of memory for sub-brick statistics");
    nst->kind = STATISTICS_TYPE;
    nst->nbstat = n;
    nst->bstat = nb;
    nst->parent = dset;
    for (int i = 0; i < n; i++) {
      int f = dlist[i + 1];
      // The old statistics may cover fewer sub-bricks than the dataset has. An entry without a
      // source gets min 1 and max -1, an inverted range that marks it as unknown and is skipped by
      // the clipping below.
      if (f < ost->nbstat && ost->bstat != nullptr) {
        nb[i] = ost->bstat[f];
      } else {
        nb[i].min = 1.0f;
        nb[i].max = -1.0f;
      }
    }
    // The kill list is given the replacements while the old pointers are still valid, so it is not
    // left naming freed blocks. The inner array goes first below, since it is reached through ost.
    THD_kill_replace(&dset->kill_list, ost->bstat, nb);
    THD_kill_replace(&dset->kill_list, ost, nst);
    free(ost->bstat);
    free(ost);
    dset->statistics = nst;
    // An inverted master range means no clipping. Otherwise the limits are widened to include
    // zero: a master range of 2 to 5 gives lo 0 and hi 5, so a sub-brick range of -3 to 9 becomes
    // 0 to 5.
    if (blk->master_bot <= blk->master_top) {
      float lo = (blk->master_bot < 0.0f) ? blk->master_bot : 0.0f;
      float hi = (blk->master_top > 0.0f) ? blk->master_top : 0.0f;
      for (int i = 0; i < n; i++) {
        if (nb[i].min > nb[i].max) continue;
        if (nb[i].min < lo) nb[i].min = lo;
        if (nb[i].max > hi) nb[i].max = hi;
      }
    }
  }
  RETURN(0);
}

// Mastery is applied to an empty copy, which has no data loaded as THD_setup_mastery requires.
// That gives the copy its labels, factors and kinds; the voxel values are then copied from the
// loaded source. Each failure after the copy exists frees it.
THD_3DIM_DATASET *THD_copy_dset_subs(THD_3DIM_DATASET *dset, const int *dlist) {
  ENTRY("THD_copy_dset_subs");
  if (dset == nullptr || dlist == nullptr) {
    fprintf(stderr, "** THD_copy_dset_subs: bad input (%p,%p)\n", (void *)dset, (const void *)dlist);
    RETURN(nullptr);
  }
  if (dlist[0] < 1) {
    fprintf(stderr, "** THD_copy_dset_subs: invalid dlist length %d\n", dlist[0]);
    RETURN(nullptr);
  }
  if (!ISVALID_DSET(dset)) {
    fprintf(stderr, "** THD_copy_dset_subs: bad input (%p,%p)\n", (void *)dset, (const void *)dlist);
    RETURN(nullptr);
  }
  const int nv = dset->dblk->nvals;
  for (int i = 1; i <= dlist[0]; i++) {
    if (dlist[i] < 0 || dlist[i] >= nv) {
      fprintf(stderr, "** THD_copy_dset_subs: index %d outside sub-brick range [0,%d]\n", dlist[i], nv);
      RETURN(nullptr);
    }
  }
  THD_3DIM_DATASET *out = EDIT_empty_copy(dset);
  int rv = THD_setup_mastery(out, dlist);
  if (rv != 0) {
    fprintf(stderr, "** failure: THD_setup_mastery() returned %d\n", rv);
    THD_free_dataset(out);
    RETURN(nullptr);
  }
  THD_load_datablock(dset->dblk);
  // Success of the load is judged by counting images. All nv must be present, even when only a few
  // are selected.
  if (THD_count_databricks(dset->dblk) != nv) {
    fprintf(stderr, "** THD_copy_dset_subs: cannot load input dataset\n");
    THD_free_dataset(out);
    RETURN(nullptr);
  }
  // The values will sit in memory in this machine's byte order, whatever order the source's file
  // uses.
  out->dblk->diskptr->byte_order = mri_short_order();
  out->dblk->diskptr->storage_mode = STORAGE_BY_BRICK;

  const int64_t nvox = (int64_t)out->daxes->nxx * out->daxes->nyy * out->daxes->nzz;
  for (int i = 0; i < dlist[0]; i++) {
    int kind = DSET_BRICK_TYPE(out, i);
    int64_t nb = nvox * mri_kind_bytes(kind);
    void *arr = malloc((size_t)(nb > 0 ? nb : 1));
    if (arr == nullptr) {
      fprintf(stderr, "r frdb: alloc failure: %ld bytes!\n", (long)nb);
      THD_free_dataset(out);
      RETURN(nullptr);
    }
    const void *src = DSET_ARRAY(dset, dlist[i + 1]);
    int64_t ns = DSET_BRICK_BYTES(dset, dlist[i + 1]);
    // Only the smaller of the two sizes is copied. Zeroing first leaves a defined tail when the
    // source is shorter, and an all-zero sub-brick when it has no array.
    memset(arr, 0, (size_t)nb);
    if (src != nullptr) memcpy(arr, src, (size_t)((ns < nb) ? ns : nb));
    EDIT_substitute_brick(out, i, kind, arr);
  }
  THD_DATABLOCK *ob = out->dblk;
  if (ob->master_count > 0 && ob->master_index != nullptr && ob->master_bytes != nullptr) {
    // The copy now holds its own data, numbered from 0, so the mapping back to the source's file
    // indices no longer applies and is dropped as a whole.
    ob->master_count = 0;
    free(ob->master_index);
    ob->master_index = nullptr;
    free(ob->master_bytes);
    ob->master_bytes = nullptr;
  }
  ob->malloc_type = DATABLOCK_MEM_MALLOC;
  out->ondemand_active = 0;
  RETURN(out);
}

THD_3DIM_DATASET *THD_copy_dset_one_sub(THD_3DIM_DATASET *dset, int sub) {
  int lst[2] = {1, sub};
  return THD_copy_dset_subs(dset, lst);
}

// The name is cut at the first '[' and the bare dataset is opened just long enough to interpret
// the selector against it. For example, "run[2,5]" gives "run[2]" and "run[5]", in list order with
// repeats kept.
THD_STRING_LIST *THD_multiplex_dataset(const char *pathname) {
  ENTRY("THD_multiplex_dataset");
  if (pathname == nullptr) RETURN(nullptr);
  const char *br = strchr(pathname, '[');
  if (br == nullptr) RETURN(nullptr);
  std::string bare(pathname, (size_t)(br - pathname));
  auto ends = [&](const char *s) {
    size_t n = strlen(s);
    return bare.size() >= n && bare.compare(bare.size() - n, n, s) == 0;
  };
  if (bare.size() >= 4 && (ends(".mnc") || ends(".mri") || ends(".svl"))) {
    ERROR_message("Can't use sub-brick selectors '[...]' on dataset %s", bare.c_str());
    RETURN(nullptr);
  }
  THD_3DIM_DATASET *ds = THD_open_one_dataset(bare.c_str());
  if (!ISVALID_DSET(ds)) {
    ERROR_message("Can't open dataset %s", bare.c_str());
    RETURN(nullptr);
  }
  int *lst = THD_intlist_parse_dataset(ds, br + 1);
  THD_free_dataset(ds);
  // A selector that cannot be parsed and one that selects nothing end the same way; free accepts
  // the null list.
  if (lst == nullptr || lst[0] < 1) {
    free(lst);
    RETURN(nullptr);
  }
  THD_STRING_LIST *out = THD_new_string_list();
  for (int i = 1; i <= lst[0]; i++) {
    std::string s = bare + "[" + std::to_string(lst[i]) + "]";
    THD_add_to_string_list(out, s.c_str());
  }
  free(lst);
  RETURN(out);
}
