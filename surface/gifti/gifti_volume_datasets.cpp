#include "surface/gifti/gifti_volume_datasets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/formats/surface_group_reading.h"
#include "dataset/formats/surface_group_writing.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/idcodes.h"
#include "dataset/upcalls.h"
#include "image/mri_image.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_strings.h"
#include "runtime/file_system.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/gifti/gifti_globs.h"

// From surface/gifti/gifti_datasets.h, whose GIFTI library headers cannot stand
// beside the dataset headers in one unit.
NI_group *NI_read_gifti(const char *fname, int read_data);
int NI_write_gifti(NI_group *ngr, const char *fname, int encoding);

namespace {

// The node-index column of a group read from a GIFTI file (the reader has
// checked it: one int per data row), or null when the file has none.
const int *node_indices(NI_group *ngr, int nrow) {
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] != NI_ELEMENT_TYPE) continue;
    auto *il = static_cast<NI_element *>(ngr->part[i]);
    if (!il->name || std::strcmp(il->name, "INDEX_LIST") != 0) continue;
    if (il->vec_num != 1 || il->vec_len != nrow || il->vec_type[0] != NI_INT) return nullptr;
    return static_cast<const int *>(il->vec[0]);
  }
  return nullptr;
}

}  // namespace

THD_3DIM_DATASET *THD_open_gifti(const char *fname) {
  if (!fname) return nullptr;
  NI_group *ngr = NI_read_gifti(fname, 1);
  if (!ngr) return nullptr;
  THD_3DIM_DATASET *dset = THD_ni_surf_dset_to_ornu(ngr);
  NI_free_element(ngr);
  if (!dset) return nullptr;
  // a name that does not fit the brick-name field would later load another file: refused
  if (std::strlen(fname) >= sizeof dset->dblk->diskptr->brick_name) {
    std::fprintf(stderr, "** GIFTI file name '%s' is too long\n", fname);
    THD_free_dataset(dset);
    return nullptr;
  }
  if (EDIT_dset_items(dset, EKV_prefix, THD_trailname(fname, 0), EKV_none) != 0) {
    std::fprintf(stderr, "** GIFTI file '%s': cannot set the dataset prefix\n", fname);
    THD_free_dataset(dset);
    return nullptr;
  }
  NI_strncpy(dset->dblk->diskptr->brick_name, fname, static_cast<int>(sizeof dset->dblk->diskptr->brick_name));
  THD_set_dset_storage_mode(dset, STORAGE_BY_GIFTI);
  return dset;
}

int THD_load_gifti(THD_DATABLOCK *dblk) {
  if (!dblk || !dblk->diskptr) return 1;
  THD_DISKPTR *dk = dblk->diskptr;
  NI_group *ngr = NI_read_gifti(dk->brick_name, 1);
  if (!ngr) {
    std::fprintf(stderr, "** failed to load GIFTI dset '%s'\n", dk->brick_name);
    return 1;
  }
  // the file may have changed since it was opened: its rows must still be
  // the nodes of the datablock, or the values would land on other nodes
  const int nx = dk->dimsizes[0];
  const int *nodes = node_indices(ngr, nx);
  const bool listed = dblk->node_list && dblk->nnodes == nx;
  if (listed != (nodes != nullptr) || (listed && !std::equal(nodes, nodes + nx, dblk->node_list))) {
    std::fprintf(stderr, "** GIFTI file '%s': its node indices changed since it was opened\n", dk->brick_name);
    NI_free_element(ngr);
    return 1;
  }
  if (gifti_globs.verb > 2) std::fprintf(stderr, "-- have NI_group NSD, adding sparse data...\n");
  const int nvals = THD_add_sparse_data(dblk->parent, ngr);
  NI_free_element(ngr);
  if (nvals <= 0) {
    std::fprintf(stderr, "** add sdata returned %d for '%s'\n", nvals, dk->brick_name);
    return 1;
  }
  if (nvals < dblk->nvals) {
    std::fprintf(stderr, "** loaded only %d vols for '%s'\n", nvals, dk->brick_name);
    return 1;
  }
  if (gifti_globs.verb > 2) std::fprintf(stderr, "++ THD_load_gifti succeeded, adding %d columns\n", nvals);
  return 0;
}

bool THD_write_gifti(THD_3DIM_DATASET *dset, int write_data, int encoding) {
  gifti_globs_from_env();
  set_ni_globs_from_env();
  std::string name;
  if (dset && dset->tcat_list)
    name = dset->tcat_list;
  // Directory and prefix: the prefix alone holds no directory and would write the file in the working directory.
  else if (dset && dset->dblk && dset->dblk->diskptr)
    name = std::string(dset->dblk->diskptr->directory_name) + dset->dblk->diskptr->prefix;
  if (gifti_globs.verb > 1) std::fprintf(stderr, "++ THD_write_gifti: converting '%s' to NSD\n", name.c_str());
  NI_group *ngr = dset ? THD_dset_to_ni_surf_dset(dset, write_data) : nullptr;
  if (!ngr) {
    std::fprintf(stderr, "** failed dset to NSD for '%s'\n", name.c_str());
    return false;
  }
  const int rc = NI_write_gifti(ngr, name.c_str(), encoding);
  NI_free_element(ngr);
  return rc == 0;
}

void PLIV_install_gifti_volume_readers(void) {
  THD_Upcalls u = THD_upcalls();
  u.gifti_open = THD_open_gifti;
  u.gifti_load = THD_load_gifti;
  u.gifti_write = THD_write_gifti;
  THD_install_upcalls(u);
}
