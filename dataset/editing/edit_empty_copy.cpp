// New datablocks, empty and full copies, default markers.
#include "dataset/editing/edit_empty_copy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/auxiliary_data.h"
#include "dataset/disk.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/idcodes.h"
#include "dataset/orientation.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// The memory is zeroed, so the code that fills a record sets only the fields that must differ from
// 0 or null. It comes from calloc, so it must be released with free.
template <typename T>
static T *new_record() {
  T *p = static_cast<T *>(calloc(1, sizeof(T)));
  if (p == nullptr) {
    ORNU_fatal_stop(__func__, "out of memory for a dataset record");
  }
  return p;
}

// Makes a datablock with its own disk pointer and one value per voxel, but sets up no sub-brick;
// that is left to the caller.
THD_DATABLOCK *EDIT_empty_datablock(void) {
  ENTRY("EDIT_empty_datablock");
  THD_DATABLOCK *dblk = new_record<THD_DATABLOCK>();
  dblk->kind = DATABLOCK_TYPE;
  dblk->nvals = 1;
  dblk->malloc_type = DATABLOCK_MEM_UNDEFINED;
  // A bottom above the top makes an empty range, which the zeroed 0..0 would not be.
  dblk->master_bot = 1.0f;
  dblk->master_top = 0.0f;
  // 0 can be a real shared-memory id, so -1 marks that there is none.
  dblk->shm_id = -1;

  THD_DISKPTR *dkptr = new_record<THD_DISKPTR>();
  dkptr->kind = DISKPTR_TYPE;
  dkptr->rank = 3;
  dkptr->nvals = 1;
  dkptr->dimsizes[0] = dkptr->dimsizes[1] = dkptr->dimsizes[2] = 2;
  dkptr->storage_mode = STORAGE_UNDEFINED;
  dkptr->byte_order = THD_get_write_byteorder();
  THD_init_diskptr_names(dkptr, "./", nullptr, "zyxt", 0, 1);
  dblk->diskptr = dkptr;

  // The list has to be initialised before anything is added. Being on it ties the disk pointer to
  // the datablock, so the caller does not free it separately.
  THD_kill_init(&dblk->kill_list);
  THD_kill_add(&dblk->kill_list, dkptr);
  dblk->locked = 0;
  RETURN(dblk);
}

// ---------------------------------------------------------------- markers
static const char *const default_mark_labels[5] = {"AC superior edge", "AC posterior margin", "PC inferior edge",
                                                   "First mid-sag pt", "Another mid-sag pt"};
static const char *const midsag_help =
    "You must also specify two other points in the\n"
    "mid-sagittal plane, ABOVE the corpus callosum\n"
    "(i.e., in the longitudinal fissure).  These\n"
    "points are needed to define the vertical plane.";
static const char *const default_mark_help[5] = {
    "This is the uppermost point\non the anterior commisure,\nin the mid-sagittal plane.",
    "This is the rearmost point\non the anterior commisure,\nin the mid-sagittal plane.\n"
    "[Just a couple mm behind and\n below the AC superior edge.]",
    "This is the bottommost point\non the posterior commissure,\nin the mid-sagittal plane.", midsag_help, midsag_help};

THD_MARKER_SET *EDIT_default_markers(void) {
  THD_MARKER_SET *mk = static_cast<THD_MARKER_SET *>(calloc(1, sizeof(THD_MARKER_SET)));
  // Running out of memory gives null here, unlike the records from new_record, so the caller has
  // to check.
  if (mk == nullptr) return nullptr;
  for (int i = 0; i < 5; i++) {
    THD_STRCPY(mk->labels[i], default_mark_labels[i]);
    THD_STRCPY(mk->help[i], default_mark_help[i]);
  }
  mk->flags[0] = 1;
  mk->flags[1] = 1;
  return mk;
}

// A missing time axis counts as a single time point; an axis with more than one point disqualifies
// the dataset even when it has one sub-brick.
int EDIT_is_single_orig_anat(const THD_3DIM_DATASET *dset) {
  if (dset == nullptr || dset->type != HEAD_ANAT_TYPE || dset->view_type != 0 || dset->dblk == nullptr ||
      dset->dblk->nvals != 1)
    return 0;
  if (dset->taxis != nullptr && dset->taxis->ntt > 1) return 0;
  return 1;
}

// The text belongs to the dataset: the caller must not free it, nor use it after the dataset is
// gone. The list of joined names wins over the header name, and an empty text stands in when
// neither exists.
const char *THD_dset_display_name(const THD_3DIM_DATASET *dset) {
  if (dset == nullptr) return "";
  if (dset->tcat_list != nullptr) return dset->tcat_list;
  if (dset->dblk != nullptr && dset->dblk->diskptr != nullptr) return dset->dblk->diskptr->header_name;
  return "";
}

void THD_free_dataset(THD_3DIM_DATASET *dset) {
  if (dset == nullptr) return;
  // This releases what the dataset holds, and the record itself is freed separately afterwards.
  THD_delete_3dim_dataset(dset, 0);
  free(dset);
}

// ---------------------------------------------------------------- empty copy
static THD_3DIM_DATASET *empty_copy(THD_3DIM_DATASET *tmpl, bool with_idcode);

THD_3DIM_DATASET *EDIT_empty_copy(THD_3DIM_DATASET *tmpl) { return empty_copy(tmpl, true); }

// The id is left zeroed, so the caller has to give the copy one before it is told apart by id.
THD_3DIM_DATASET *EDIT_empty_copy_without_idcode(THD_3DIM_DATASET *tmpl) { return empty_copy(tmpl, false); }

// Builds the records, links them and their kill lists, then fills them from the template. Without
// a valid template the result is a 2x2x2 dataset with one short sub-brick. No voxel values are
// copied in either case.
static THD_3DIM_DATASET *empty_copy(THD_3DIM_DATASET *tmpl, bool with_idcode) {
  ENTRY("EDIT_empty_copy");
  const bool have_t = ISVALID_DSET(tmpl);

  THD_3DIM_DATASET *nds = new_record<THD_3DIM_DATASET>();
  THD_DATABLOCK *ndb = new_record<THD_DATABLOCK>();
  THD_DATAXES *ndax = new_record<THD_DATAXES>();
  THD_DISKPTR *ndkp = new_record<THD_DISKPTR>();

  // Both lists must be ready before the additions below.
  THD_kill_init(&nds->kill_list);
  THD_kill_init(&ndb->kill_list);
  nds->dblk = ndb;
  nds->daxes = ndax;
  ndb->diskptr = ndkp;
  // The disk pointer belongs to the datablock (first entry of its kill
  // list), which frees it with the datablock; the dataset's list holds the
  // datablock and the axes.
  THD_kill_add(&nds->kill_list, ndb);
  THD_kill_add(&nds->kill_list, ndax);
  THD_kill_add(&ndb->kill_list, ndkp);

  nds->ondemand_axes = new_record<THD_DATAXES>();
  nds->ondemand_axes->parent = nds;
  THD_kill_add(&nds->kill_list, nds->ondemand_axes);
  nds->ondemand_active = 0;

  // A template's own id is not reused, since the copy is a separate dataset; the parent ids start
  // blank and only the anatomical one is taken over below.
  nds->idcode = with_idcode ? KDX_new_idcode() : THD_IDCODE{};
  nds->anat_parent_idcode = THD_IDCODE{};
  nds->warp_parent_idcode = THD_IDCODE{};

  int nvals = 1;
  if (have_t) {
    nds->type = tmpl->type;
    nds->func_type = tmpl->func_type;
    nds->view_type = tmpl->view_type;
    THD_STRCPY(nds->template_space, tmpl->template_space);
    nvals = tmpl->dblk->nvals;
    // The pointer is shared with the template and is not put on the kill list, so the copy does
    // not own its parent.
    nds->anat_parent = tmpl->anat_parent;
    nds->anat_parent_idcode = tmpl->anat_parent_idcode;
  }

  nds->voxel_warp = new_record<THD_WARP>();
  nds->voxel_warp->type = WARP_UNSET_TYPE;
  THD_kill_add(&nds->kill_list, nds->voxel_warp);

  THD_STRCPY(nds->self_name, "zyxt");
  THD_STRCPY(nds->label1, "zyxt");
  THD_STRCPY(nds->label2, "zyxt");

  // disk pointer
  ndkp->kind = DISKPTR_TYPE;
  ndkp->rank = 3;
  ndkp->nvals = nvals;
  ndkp->byte_order = THD_get_write_byteorder();
  if (have_t) {
    ndkp->dimsizes[0] = tmpl->daxes->nxx;
    ndkp->dimsizes[1] = tmpl->daxes->nyy;
    ndkp->dimsizes[2] = tmpl->daxes->nzz;
    int sm = tmpl->dblk->diskptr != nullptr ? tmpl->dblk->diskptr->storage_mode : STORAGE_BY_BRICK;
    // A format that cannot be written, or a template without a disk pointer, falls back to brick
    // storage so that the copy can be saved.
    ndkp->storage_mode = has_writable_extension(sm) ? sm : STORAGE_BY_BRICK;
  } else {
    ndkp->dimsizes[0] = ndkp->dimsizes[1] = ndkp->dimsizes[2] = 2;
    ndkp->storage_mode = STORAGE_BY_BRICK;
  }
  // Uses the view type, so it has to come after the template's view has been copied.
  THD_init_diskptr_names(ndkp, "./", nullptr, "zyxt", nds->view_type, 1);

  // datablock
  ndb->kind = DATABLOCK_TYPE;
  ndb->nvals = nvals;
  ndb->malloc_type = DATABLOCK_MEM_MALLOC;
  ndb->parent = nds;
  ndb->master_bot = 1.0f;
  ndb->master_top = 0.0f;
  ndb->shm_id = -1;

  if (have_t) {
    // The count of -1 goes with a datablock to imitate, where the default case below passes a real
    // count and a list of kinds.
    THD_init_datablock_brick(ndb, -1, tmpl->dblk);
    THD_store_dset_keywords(nds, tmpl->keywords);
    THD_copy_datablock_auxdata(tmpl->dblk, ndb);

    *ndax = *tmpl->daxes;
    // The assignment above also copied the template's parent pointer, which must be turned back to
    // the new dataset.
    ndax->parent = nds;
    // A filled affine matrix has 1 in this corner, so 0 shows that the template's matrix was not
    // set and has to be worked out from the axes.
    if (ndax->ijk_to_dicom.m[3][3] == 0.0f) THD_daxes_set_ijk_to_dicom(ndax);
    memcpy(nds->stat_aux, tmpl->stat_aux, sizeof(nds->stat_aux));

    if (ISVALID_TIMEAXIS(tmpl->taxis)) {
      nds->taxis = new_record<THD_TIMEAXIS>();
      *nds->taxis = *tmpl->taxis;
      // The struct copy duplicated the pointer, not the offsets. It is cleared first so that the
      // two datasets do not share one array, then replaced by a private copy if there are offsets.
      nds->taxis->toff_sl = nullptr;
      if (tmpl->taxis->nsl > 0 && tmpl->taxis->toff_sl != nullptr) {
        nds->taxis->toff_sl = static_cast<float *>(malloc(sizeof(float) * (size_t)tmpl->taxis->nsl));
        if (nds->taxis->toff_sl == nullptr) {
          ORNU_fatal_stop(__func__, "out of memory for slice offsets");
        }
        memcpy(nds->taxis->toff_sl, tmpl->taxis->toff_sl, sizeof(float) * (size_t)tmpl->taxis->nsl);
      } else {
        // The count must agree with the null array.
        nds->taxis->nsl = 0;
      }
    }
  } else {
    int kinds[1] = {MRI_short};
    THD_init_datablock_brick(ndb, 1, kinds);
    ndax->kind = DATAXES_TYPE;
    ndax->nxx = ndax->nyy = ndax->nzz = 2;
    // With two voxels and a step of 1, the centres lie at -0.5 and 0.5, so the grid is centred on
    // the origin.
    ndax->xxorg = ndax->yyorg = ndax->zzorg = -0.5f;
    ndax->xxdel = ndax->yydel = ndax->zzdel = 1.0f;
    ndax->xxorient = ORI_R2L_TYPE;
    ndax->yyorient = ORI_A2P_TYPE;
    ndax->zzorient = ORI_I2S_TYPE;
    // These derive the bounds and transforms from the sizes, origins, steps and orientations, so
    // they must follow those assignments.
    THD_daxes_fill_bounds(ndax);
    THD_daxes_fill_to_dicomm(ndax);
    THD_daxes_set_ijk_to_dicom(ndax);
    ndax->parent = nds;
  }
  RETURN(nds);
}

// ---------------------------------------------------------------- full copy
THD_3DIM_DATASET *EDIT_full_copy(THD_3DIM_DATASET *dset, const char *prefix) {
  ENTRY("EDIT_full_copy");
  if (!ISVALID_DSET(dset)) {
    ERROR_message("EDIT_full_copy: invalid dataset input ptr=%p", (void *)dset);
    RETURN(nullptr);
  }
  THD_3DIM_DATASET *nds = EDIT_empty_copy(dset);
  // With a null prefix the copy keeps the placeholder names given by the empty copy.
  if (prefix != nullptr) EDIT_dset_items(nds, EKV_prefix, prefix, EKV_label1, prefix, EKV_none);

  // Reads the data when not all sub-bricks are in memory. A failed load is noticed in the loop,
  // where the array is null.
  if (THD_count_databricks(dset->dblk) < dset->dblk->nvals) THD_load_datablock(dset->dblk);

  for (int i = 0; i < dset->dblk->nvals; i++) {
    int64_t nb = DSET_BRICK_BYTES(nds, i);
    void *src = DSET_ARRAY(dset, i);
    if (src == nullptr) {
      // The partly filled copy is dropped, so the caller gets either a complete copy or null.
      THD_free_dataset(nds);
      ERROR_message("EDIT_full_copy: input sub-brick %d is NULL", i);
      ININFO_message("   Dataset %s", THD_dset_display_name(dset));
      RETURN(nullptr);
    }
    // malloc(0) may return null, which would look like a lack of memory, so at least one byte is
    // requested.
    void *buf = malloc((size_t)(nb > 0 ? nb : 1));
    if (buf == nullptr) {
      THD_free_dataset(nds);
      ERROR_message("EDIT_full_copy: can't malloc %ld bytes for  new sub-brick %d", (long)nb, i);
      ININFO_message("   Dataset %s", THD_dset_display_name(dset));
      RETURN(nullptr);
    }
    // The buffer is handed to the new dataset first and then filled through the local pointer.
    EDIT_substitute_brick(nds, i, DSET_BRICK_TYPE(nds, i), buf);
    int64_t nsrc = DSET_BRICK_BYTES(dset, i);
    // Copying the smaller of the two sizes keeps the copy within both buffers.
    memcpy(buf, src, (size_t)((nsrc < nb) ? nsrc : nb));
  }
  RETURN(nds);
}
