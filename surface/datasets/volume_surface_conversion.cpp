/*
 * Converts a volume dataset record to a surface dataset and back, with a NIML group as the form in
 * between. Both public functions check their arguments first, then build the result, and release
 * the input as the last step, so a refused or failed call leaves the caller's pointer set. Both
 * also depend on process-wide NIML conversion settings, which they reload from the environment or,
 * towards the surface, override for one call.
 */
#include "surface/datasets/volume_surface_conversion.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/extract.h"
#include "dataset/formats/surface_group_reading.h"
#include "dataset/formats/surface_group_writing.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/load.h"
#include "image/floatvec.h"
#include "image/mri_image.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/file_system.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/report.h"

namespace {

// A tcat_list wins over the header name on disk. A record with neither gives "", so the attribute
// set from this is present but empty.
std::string head_name(THD_3DIM_DATASET *ds) {
  if (ds->tcat_list) return ds->tcat_list;
  if (ds->dblk && ds->dblk->diskptr) return DSET_HEADNAME(ds);
  return "";
}

// Does the conversion for both branches of PLIV_ornudset2plivdset, under whatever to-float setting
// is in force when it is called. It leaves ds in place; freeing it is up to the caller.
PLIV_DSET *convert(THD_3DIM_DATASET *ds, int copy_data) {
  static const char FuncName[] = {"PLIV_ornudset2plivdset"};
  const int64_t nvox = DSET_NVOX(ds);
  // The count is held in 64 bits so that it can be compared with the largest int before anything
  // narrows it. A grid of 2048 x 2048 x 512 has 2147483648 voxels, one too many, and is refused;
  // an empty grid is refused too.
  if (nvox < 1 || nvox > 2147483647LL) {
    PLIV_SL_Err("Dataset grid of %lld voxels cannot become a surface dataset", static_cast<long long>(nvox));
    return nullptr;
  }
  NI_group *ngr = THD_dset_to_ni_surf_dset(ds, copy_data);
  if (!ngr) {
    PLIV_SL_Err("Failed in THD_dset_to_ni_surf_dset");
    return nullptr;
  }
  // The name has to go onto the group now, while this function still holds it; once the next call
  // succeeds, the group belongs to the surface dataset.
  NI_set_attribute(ngr, "DSET_HEADNAME", head_name(ds).c_str());
  PLIV_DSET *d = PLIV_ngr_2_dset(ngr, 0);
  if (!d) {
    NI_free_element(ngr);  // refused groups stay ours
    PLIV_SL_Err("Failed to go from ngr to dset");
  }
  return d;
}

}  // namespace

PLIV_DSET *PLIV_ornudset2plivdset(THD_3DIM_DATASET **dsetp, int copy_data, int clear_dset, int float_override) {
  static const char FuncName[] = {"PLIV_ornudset2plivdset"};
  if (!dsetp) {
    PLIV_SL_Err("Null of Null you are!");
    return nullptr;
  }
  // Without a copy the new dataset has no values, so freeing the source as well would lose them.
  if (!copy_data && clear_dset) {
    PLIV_SL_Err("Requesting no datacopy and cleardset. \nThat's a combo I can refuse.\n");
    return nullptr;
  }
  if (!*dsetp) {
    PLIV_SL_Err("NULL *dsetp.");
    return nullptr;
  }
  PLIV_DSET *d = nullptr;
  // With -1 the settings read from the environment stay in force after the call. Any other value
  // is set as the flag just around the conversion, and the earlier flag is put back whether or not
  // the conversion succeeded.
  if (float_override == -1) {
    set_ni_globs_from_env();
    d = convert(*dsetp, copy_data);
  } else {
    const int was = get_ni_dset_to_float();
    set_ni_dset_to_float(float_override);
    d = convert(*dsetp, copy_data);
    set_ni_dset_to_float(was);
  }
  // Leaving before the clearing step keeps the volume record alive for the caller after a failure.
  if (!d) return nullptr;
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
  // The volume record takes its node list from the group, so a missing or empty index column is
  // filled in before the group is handed over. The column is added to d itself, so a dataset the
  // caller keeps has it afterwards.
  if (!d->inel || d->inel->vec_num < 1) {
    if (!PLIV_PopulateDsetNodeIndexNel(d, 1)) {
      PLIV_SL_Err("Failed to add node index column");
      return nullptr;  // the library reports and returns; the program decides whether to end
    }
  }
  set_ni_globs_from_env();
  // This builds the record from the group; the values come with the load below, and without
  // copy_data the record is returned with none loaded.
  THD_3DIM_DATASET *ds = THD_ni_surf_dset_to_ornu(d->ngr);
  if (!ds) return nullptr;
  if (copy_data) {
    // The load takes the columns out of the group it is given: a dataset
    // the caller keeps lends a copy of its data element.
    NI_group *src = d->ngr;
    // Stays null when the dataset is to be freed anyway: its own group is then given to the load
    // and no duplicate is made. Otherwise the temporary group owns the duplicate, and freeing the
    // group releases both.
    NI_group *lent = nullptr;
    if (!clear_dset) {
      lent = NI_new_group_element();
      NI_add_to_group(lent, NI_duplicate_element(d->dnel, 1));
      src = lent;
    }
    const int nbr = THD_add_sparse_data(ds, src);
    if (lent) NI_free_element(lent);
    // The label is read from the dataset's own group, because the lent group carries the data
    // element and no attributes.
    const char *lab = NI_get_attribute(d->ngr, "label") ? NI_get_attribute(d->ngr, "label") : "";
    if (nbr < 1) {
      std::fprintf(stderr, "Error %s: add sdata returned %d for '%s'\n", FuncName, nbr, lab);
      THD_free_dataset(ds);
      return nullptr;
    }
    // A partial load counts as failure: 3 volumes loaded out of 5 releases the record and returns
    // null instead of handing back one with gaps.
    if (nbr < DSET_NVALS(ds)) {
      std::fprintf(stderr, "Error %s: loaded only %d vols for '%s'\n", FuncName, nbr, lab);
      THD_free_dataset(ds);
      return nullptr;
    }
  }
  if (clear_dset) {
    PLIV_FreeDset(d);
    *dsetp = nullptr;
  }
  return ds;
}
