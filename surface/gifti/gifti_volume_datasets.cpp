#include "surface/gifti/gifti_volume_datasets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/formats/surface_group_writing.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/idcodes.h"
#include "dataset/upcalls.h"
#include "image/mri_image.h"
#include "markup/ni_rowtype.h"
#include "runtime/file_system.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/gifti/gifti_globs.h"

// From surface/gifti_datasets.h, whose GIFTI library headers cannot stand
// beside the dataset headers in one unit.
NI_group *NI_read_gifti(const char *fname, int read_data);
int NI_write_gifti(NI_group *ngr, const char *fname, int encoding);

namespace {

// The data element of a surface-dataset group read from a GIFTI file.
NI_element *data_element(NI_group *ngr) {
  const char *tp = NI_get_attribute(ngr, "dset_type");
  if (!tp) return nullptr;
  return PLIV_FindNgrDataElement(ngr, "SPARSE_DATA", (std::string(tp) + "_data").c_str());
}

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

bool column_to_float(const NI_element *nel, int c, float *out) {
  const void *v = nel->vec[c];
  if (!v) return false;
  const int n = nel->vec_len;
  switch (nel->vec_type[c]) {
    case NI_BYTE:
      for (int i = 0; i < n; ++i) out[i] = static_cast<const unsigned char *>(v)[i];
      return true;
    case NI_SHORT:
      for (int i = 0; i < n; ++i) out[i] = static_cast<const short *>(v)[i];
      return true;
    case NI_INT:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<const int *>(v)[i]);
      return true;
    case NI_FLOAT:
      for (int i = 0; i < n; ++i) out[i] = static_cast<const float *>(v)[i];
      return true;
    case NI_DOUBLE:
      for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<const double *>(v)[i]);
      return true;
    default: return false;
  }
}

}  // namespace

THD_3DIM_DATASET *THD_open_gifti(const char *fname) {
  if (!fname) return nullptr;
  NI_group *ngr = NI_read_gifti(fname, 1);
  if (!ngr) return nullptr;
  NI_element *nel = data_element(ngr);
  const int nrow = nel ? nel->vec_len : 0, ncol = nel ? nel->vec_num : 0;
  if (nrow < 1 || ncol < 1) {
    NI_free_element(ngr);
    std::fprintf(stderr, "** GIFTI file '%s' holds no data columns\n", fname);
    return nullptr;
  }
  std::vector<int> nodes;
  if (const int *v = node_indices(ngr, nrow)) nodes.assign(v, v + nrow);
  NI_free_element(ngr);
  THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
  if (!dset) return nullptr;
  KDX_hash_idcode(fname, dset);
  THD_ivec3 nxyz{{nrow, 1, 1}};
  THD_fvec3 del{{1, 1, 1}}, org{{0, 0, 0}};
  EDIT_dset_items(dset, EKV_prefix, THD_trailname(fname, 0), EKV_datum_all, MRI_float, EKV_nxyz, nxyz, EKV_xyzdel, del,
                  EKV_xyzorg, org, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals, ncol, EKV_type, HEAD_ANAT_TYPE,
                  EKV_func_type, ANAT_BUCK_TYPE, EKV_none);
  dset->dblk->diskptr->storage_mode = STORAGE_BY_GIFTI;
  THD_STRCPY(dset->dblk->diskptr->brick_name, fname);
  if (!nodes.empty()) {
    int *list = static_cast<int *>(std::malloc(sizeof(int) * nodes.size()));
    if (!list) {
      std::fprintf(stderr, "** GIFTI file '%s': no memory for its %d node indices\n", fname, nrow);
      THD_free_dataset(dset);
      return nullptr;
    }
    std::copy(nodes.begin(), nodes.end(), list);
    std::free(dset->dblk->node_list);
    dset->dblk->node_list = list;
    dset->dblk->nnodes = nrow;
  }
  return dset;
}

int THD_load_gifti(THD_DATABLOCK *dblk) {
  if (!dblk || !dblk->diskptr || !dblk->brick) return 1;
  THD_DISKPTR *dk = dblk->diskptr;
  NI_group *ngr = NI_read_gifti(dk->brick_name, 1);
  if (!ngr) {
    std::fprintf(stderr, "** failed to load GIFTI dset '%s'\n", dk->brick_name);
    return 1;
  }
  NI_element *nel = data_element(ngr);
  const int nx = dk->dimsizes[0];
  if (!nel || nel->vec_num < dblk->nvals || nel->vec_len != nx) {
    std::fprintf(stderr, "** loaded only %d vols for '%s'\n", nel ? nel->vec_num : 0, dk->brick_name);
    NI_free_element(ngr);
    return 1;
  }
  // The rows must still belong to the nodes the dataset was opened with.
  const int *nodes = node_indices(ngr, nx);
  const bool listed = dblk->node_list && dblk->nnodes == nx;
  if (listed != (nodes != nullptr) || (listed && !std::equal(nodes, nodes + nx, dblk->node_list))) {
    std::fprintf(stderr, "** GIFTI file '%s': its node indices changed since it was opened\n", dk->brick_name);
    NI_free_element(ngr);
    return 1;
  }
  dblk->malloc_type = DATABLOCK_MEM_MALLOC;
  int bad = 0;
  for (int k = 0; k < dblk->nvals && !bad; ++k) {
    MRI_IMAGE *im = DBLK_BRICK(dblk, k);
    if (im->kind != MRI_float) {
      bad = 1;
      break;
    }
    float *p = static_cast<float *>(std::calloc(static_cast<size_t>(nx), sizeof(float)));
    if (!p || !column_to_float(nel, k, p)) {
      std::free(p);
      bad = 1;
      break;
    }
    std::free(mri_data_pointer(im));
    mri_set_data_pointer(p, im);
  }
  NI_free_element(ngr);
  if (bad) {
    std::fprintf(stderr, "** failed to load GIFTI dset '%s': unsupported column type or no memory\n", dk->brick_name);
    return 1;
  }
  return 0;
}

bool THD_write_gifti(THD_3DIM_DATASET *dset, int write_data, int encoding) {
  gifti_globs_from_env();
  set_ni_globs_from_env();
  std::string name;
  if (dset && dset->tcat_list) name = dset->tcat_list;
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
