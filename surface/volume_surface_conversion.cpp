/*
 * Converts a volume dataset into a surface dataset and back. Going forward, voxel i becomes row i,
 * each sub-brick becomes a float column, and orientation and FDR curves travel as attribute
 * elements of the group. Going back, the rows are scattered by node index into a grid of nx by 1
 * by 1 voxels. Both entry points take the address of the caller's pointer, so that with clear_dset
 * they can free the input and null that pointer, which happens only after the conversion has
 * succeeded.
 */
#include "surface/volume_surface_conversion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/edit_empty_copy.h"
#include "dataset/edit_items.h"
#include "dataset/edit_substitute_brick.h"
#include "dataset/extract.h"
#include "dataset/load.h"
#include "dataset/zarl_files.h"
#include "image/floatvec.h"
#include "image/mri_image.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/file_system.h"
#include "surface/column_types.h"
#include "surface/report.h"
#include "surface/surface_dataset_add_columns.h"
#include "surface/surface_dataset_column_tests.h"
#include "surface/surface_dataset_copies.h"
#include "surface/surface_dataset_lookups.h"
#include "surface/surface_dataset_types.h"

namespace {

// n is both the length of the element and the number of values at vals, whose C type must match
// the NI type given.
void add_atr(PLIV_DSET *d, const char *name, int type, const void *vals, int n) {
  NI_element *e = NI_new_data_element("ORNU_atr", n);
  NI_set_attribute(e, "atr_name", name);
  NI_add_column(e, type, vals);
  NI_add_to_group(d->ngr, e);
}

// An empty result means that no name is known; convert then passes null as the name of the new
// dataset.
std::string head_name(THD_3DIM_DATASET *ds) {
  if (ds->tcat_list) return ds->tcat_list;
  if (ds->dblk && ds->dblk->diskptr) return DSET_HEADNAME(ds);
  return "";
}

PLIV_DSET *convert(THD_3DIM_DATASET *ds, int copy_data) {
  static const char FuncName[] = {"PLIV_ornudset2plivdset"};
  const int64_t nvox = DSET_NVOX(ds);
  // Rows are counted in int from here on, so 2147483647 voxels is the largest grid that fits.
  if (nvox < 1 || nvox > 2147483647LL) {
    PLIV_SL_Err("Dataset grid of %lld voxels cannot become a surface dataset", static_cast<long long>(nvox));
    return nullptr;
  }
  if (copy_data && !DSET_load(ds)) {
    PLIV_SL_Err("Failed to load the values of %s", head_name(ds).c_str());
    return nullptr;
  }
  // A grid of 40000 x 1 x 1 is taken as a list of nodes, while 64 x 64 x 30 becomes a voxel bucket
  // of 122880 rows.
  const bool nodes = DSET_NY(ds) == 1 && DSET_NZ(ds) == 1;
  const std::string hn = head_name(ds);
  PLIV_DSET *d = PLIV_CreateDsetPointer(hn.empty() ? nullptr : hn.c_str(), nodes ? PLIV_NODE_BUCKET : PLIV_VOXEL_BUCKET,
                                        DSET_IDCODE_STR(ds), nullptr, static_cast<int>(nvox));
  if (!d) return nullptr;
  std::vector<int> idx(static_cast<size_t>(nvox));
  for (int i = 0; i < static_cast<int>(nvox); ++i) idx[static_cast<size_t>(i)] = i;
  bool ok = PLIV_AddDsetNelIndexCol(d, "Node Index", Node_Index, idx.data(), nullptr, 1) == 1;
  // The loop ends at the first sub-brick that cannot be extracted or added, and the half-built
  // dataset is then freed as a whole. Each extracted image is freed within its own pass.
  for (int k = 0; ok && copy_data && k < DSET_NVALS(ds); ++k) {
    MRI_IMAGE *im = THD_extract_float_brick(k, ds);
    if (!im) {
      ok = false;
      break;
    }
    const char *lab = DSET_BRICK_LABEL(ds, k);
    ok = PLIV_AddDsetNelCol(d, lab ? lab : "", Generic_Float, mri_float_ptr(im), nullptr, 1) == 1;
    mri_free(im);
  }
  if (!ok) {
    PLIV_FreeDset(d);
    return nullptr;
  }
  if (!nodes) {
    const int o[3] = {DSET_XORIENT(ds), DSET_YORIENT(ds), DSET_ZORIENT(ds)};
    add_atr(d, "ORIENT_SPECIFIC", NI_INT, o, 3);
  }
  for (int k = 0; copy_data && ds->dblk->brick_fdrcurve && k < DSET_NVALS(ds); ++k) {
    const floatvec *fv = ds->dblk->brick_fdrcurve[k];
    if (!fv || fv->n < 1 || !fv->values) continue;
    // The curve is flattened as x0, dx and then its values, so a reader must take the first two
    // apart. A curve of 100 values on sub-brick 2 becomes FDRCURVE_000002 with 102 floats.
    std::vector<float> v{fv->x0, fv->dx};
    v.insert(v.end(), fv->values, fv->values + fv->n);
    char name[32];
    std::snprintf(name, sizeof name, "FDRCURVE_%06d", k);
    add_atr(d, name, NI_FLOAT, v.data(), static_cast<int>(v.size()));
  }
  NI_set_attribute(d->ngr, "DSET_HEADNAME", hn.c_str());
  return d;
}

}  // namespace

PLIV_DSET *PLIV_ornudset2plivdset(THD_3DIM_DATASET **dsetp, int copy_data, int clear_dset, int float_override) {
  static const char FuncName[] = {"PLIV_ornudset2plivdset"};
  if (!dsetp) {
    PLIV_SL_Err("Null of Null you are!");
    return nullptr;
  }
  // Clearing without copying would destroy the only copy of the values.
  if (!copy_data && clear_dset) {
    PLIV_SL_Err("Requesting no datacopy and cleardset. \nThat's a combo I can refuse.\n");
    return nullptr;
  }
  if (!*dsetp) {
    PLIV_SL_Err("NULL *dsetp.");
    return nullptr;
  }
  PLIV_DSET *d = nullptr;
  if (float_override == -1) {
    set_ni_globs_from_env();
    d = convert(*dsetp, copy_data);
  } else {
    // The float setting is global, so the override holds just for this conversion and the former
    // value is put back even when convert fails.
    const int was = get_ni_dset_to_float();
    set_ni_dset_to_float(float_override);
    d = convert(*dsetp, copy_data);
    set_ni_dset_to_float(was);
  }
  if (!d) {
    PLIV_SL_Err("Failed to go from ngr to dset");
    return nullptr;
  }
  if (clear_dset) {
    THD_free_dataset(*dsetp);
    *dsetp = nullptr;
  }
  return d;
}

THD_3DIM_DATASET *PLIV_plivdset2ornudset(PLIV_DSET **dsetp, int copy_data, int clear_dset) {
  static const char FuncName[] = {"PLIV_plivdset2ornudset"};
  if (!dsetp) {
    PLIV_SL_Err("Null of Null you are!");
    return nullptr;
  }
  PLIV_DSET *d = *dsetp;
  if (!d) {
    PLIV_SL_Err("NULL *dsetp.");
    return nullptr;
  }
  if (!copy_data && clear_dset) {
    PLIV_SL_Err("Requesting no datacopy and cleardset. \nThat's a combo I can refuse.\n");
    return nullptr;
  }
  if (!PLIV_is_AllNumeric_dset(d)) {
    PLIV_SL_Err("*dsetp is not all numeric");
    return nullptr;
  }
  if (!d->ngr || !d->dnel) {
    std::fprintf(stderr, "Error %s: NULL dset contents: ngr=%p , dnel=%p\n", FuncName, static_cast<void *>(d->ngr),
                 static_cast<void *>(d->dnel));
    return nullptr;
  }
  // A dataset without node indices gets an index column first, which changes the input even if a
  // later step fails.
  if (!d->inel || d->inel->vec_num < 1) {
    if (!PLIV_PopulateDsetNodeIndexNel(d, 1)) {
      PLIV_SL_Err("Failed to add node index column");
      return nullptr;
    }
  }
  set_ni_globs_from_env();
  int nrow = 0;
  const int *ni = PLIV_NodeIndexColumn(d, &nrow);
  if (!ni || nrow != d->dnel->vec_len) {
    PLIV_SL_Err("Node index column does not cover the %d rows", d->dnel->vec_len);
    return nullptr;
  }
  int nx = 0;
  for (int r = 0; r < nrow; ++r) {
    // The largest int is refused because the index + 1 below would overflow.
    if (ni[r] < 0 || ni[r] == 2147483647) {
      PLIV_SL_Err("Bad node index %d in row %d", ni[r], r);
      return nullptr;
    }
    // The grid reaches up to the highest node: indices 2, 5 and 9 give nx = 10. With no rows at
    // all, nx is raised to 1 below.
    if (ni[r] + 1 > nx) nx = ni[r] + 1;
  }
  if (nx < 1) nx = 1;
  const int ncol = d->dnel->vec_num;
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  const char *fname = NI_get_attribute(d->ngr, "filename");
  THD_ivec3 nxyz{{nx, 1, 1}};
  THD_fvec3 del{{1, 1, 1}}, org{{0, 0, 0}};
  EDIT_dset_items(ds, EKV_prefix, fname ? THD_trailname(fname, 0) : "surface_dset", EKV_datum_all, MRI_float, EKV_nxyz,
                  nxyz, EKV_xyzdel, del, EKV_xyzorg, org, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals,
                  ncol > 0 ? ncol : 1, EKV_type, HEAD_ANAT_TYPE, EKV_func_type, ANAT_BUCK_TYPE, EKV_none);
  for (int c = 0; copy_data && c < ncol; ++c) {
    float *col = PLIV_DsetCol2Float(d, c, 0);
    float *vox = static_cast<float *>(std::calloc(static_cast<size_t>(nx), sizeof(float)));
    if (!col || !vox) {
      std::free(col);
      std::free(vox);
      std::fprintf(stderr, "Error %s: loaded only %d vols for '%s'\n", FuncName, c,
                   NI_get_attribute(d->ngr, "label") ? NI_get_attribute(d->ngr, "label") : "");
      THD_free_dataset(ds);
      return nullptr;
    }
    // Voxels whose node is not listed keep the 0 from calloc. If a node occurs in several rows,
    // the last one wins.
    for (int r = 0; r < nrow; ++r) vox[ni[r]] = col[r];
    std::free(col);
    // The dataset takes over vox as its brick, so only col is freed here.
    EDIT_substitute_brick(ds, c, MRI_float, vox);
  }
  if (clear_dset) {
    PLIV_FreeDset(d);
    *dsetp = nullptr;
  }
  return ds;
}
