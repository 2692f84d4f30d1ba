// Building a checked dataset record from a datablock.
#include "dataset/dataset_from_datablock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/template_spaces.h"
#include "dataset/disk.h"
#include "dataset/idcodes.h"
#include "dataset/orientation.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"


// Turns a datablock and its header attributes into a checked dataset record. THD_3dim_from_block
// allocates the record and its grid, fills them step by step through find_typed, and notes faults
// through dset_error without stopping, so one pass reports several problems. At the end it returns
// the dataset, or deletes it and returns null if a fault was noted. The step order matters, since
// later steps read the type, grid and time axis set earlier. Value labels are parsed on first
// request and kept in the dataset, and THD_daxes_regrid separately derives a grid with a new voxel
// size.
const char THD_PLACEHOLDER_LABEL[] = "unnamed!";

// Read when step 18 of THD_3dim_from_block runs, so set it before building the dataset. A mismatch
// between warp and warp parent still refuses the dataset either way.
static int skip_warp_check = 0;
void THD_set_skip_warp_check(int flag) { skip_warp_check = flag; }

// Copies a string attribute's text (bounded by its count) into dst.
static void copy_atr_text(char *dst, size_t size, const THD_ATR *atr) {
  // Attribute text need not end in NUL, so the copy is bounded by both the count and the buffer:
  // 80 characters into a 64-byte buffer keep 63 plus the terminator. A count of zero or less gives
  // an empty string, and size must be at least 1.
  size_t lim = (size_t)(atr->nin > 0 ? atr->nin : 0);
  if (lim > size - 1) lim = size - 1;
  size_t n = 0;
  while (n < lim && atr->ch[n] != '\0') n++;
  memcpy(dst, atr->ch, n);
  dst[n] = '\0';
}

static const THD_ATR *find_typed(THD_DATABLOCK *blk, const char *name, int type, int nmin) {
  const THD_ATR *a = nullptr;
  switch (type) {
    case ATR_STRING_TYPE: a = THD_find_char_atr(blk, name); break;
    case ATR_FLOAT_TYPE: a = THD_find_float_atr(blk, name); break;
    default: a = THD_find_int_atr(blk, name); break;
  }
  // Too few values are treated like a missing attribute, which is what lets callers index up to
  // nmin - 1 without further checks. Extra values are accepted.
  if (a == nullptr || a->nin < nmin || a->vals == nullptr) return nullptr;
  return a;
}

// Records the fault and returns; the caller carries on with the remaining steps, so those must
// cope with values left at zero.
static void dset_error(bool &bad, const char *msg) {
  fprintf(stderr, "\n*** DATASET error:   %s\n", msg);
  bad = true;
}

Dtable *THD_get_value_label_table(THD_3DIM_DATASET *dset) {
  if (dset == nullptr) return nullptr;
  // The parsed table is cached in the dataset. A failed lookup is not remembered, so the next call
  // searches the header again.
  if (dset->value_labels != nullptr) return dset->value_labels;
  if (!ISVALID_DATABLOCK(dset->dblk)) return nullptr;
  const THD_ATR *a = find_typed(dset->dblk, "VALUE_LABEL_DTABLE", ATR_STRING_TYPE, 1);
  if (a == nullptr) return nullptr;
  // The reader wants a terminated text: copy the attribute bytes.
  char *txt = static_cast<char *>(malloc((size_t)a->nin + 1));
  if (txt == nullptr) return nullptr;
  memcpy(txt, a->ch, (size_t)a->nin);
  txt[a->nin] = '\0';
  dset->value_labels = Dtable_from_zarl_text(txt);
  free(txt);
  return dset->value_labels;
}

// An invalid block returns null before anything is attached to it. After that the block is linked
// to the new record, and on a fault the record is handed with it to the delete routine, so a
// caller should not go on using the block after such a failure.
THD_3DIM_DATASET *THD_3dim_from_block(THD_DATABLOCK *blk) {
  ENTRY("THD_3dim_from_block");
  if (!ISVALID_DATABLOCK(blk) || !ISVALID_DISKPTR(blk->diskptr)) RETURN(nullptr);
  THD_DISKPTR *dkptr = blk->diskptr;
  bool bad = false;

  // 1-2: the records
  THD_3DIM_DATASET *dset = static_cast<THD_3DIM_DATASET *>(calloc(1, sizeof(THD_3DIM_DATASET)));
  // calloc matters here: pointers, identifier codes and matrices start out zero, and later steps
  // read zero as not set.
  if (dset == nullptr) ORNU_fatal_stop(__func__, "out of memory for a dataset record");
  dset->dblk = blk;
  THD_kill_init(&dset->kill_list);
  // The block and the grid go on the kill list before the checks begin, so the failure path has
  // them registered as well.
  THD_kill_add(&dset->kill_list, blk);
  blk->parent = dset;
  THD_DATAXES *daxes = static_cast<THD_DATAXES *>(calloc(1, sizeof(THD_DATAXES)));
  if (daxes == nullptr) ORNU_fatal_stop(__func__, "out of memory for a grid record");
  dset->daxes = daxes;
  daxes->parent = dset;
  THD_kill_add(&dset->kill_list, daxes);

  // 3
  if (dkptr->rank != 3) {
    fprintf(stderr, "\n*** DATASET error:   %s (%f)\n", "illegal # of dimensions", (double)dkptr->rank);
    bad = true;
  }

  // 4: TYPESTRING
  const THD_ATR *a = find_typed(blk, "TYPESTRING", ATR_STRING_TYPE, 1);
  if (a == nullptr) {
    dset->type = -1;
    dset_error(bad, "no TYPESTRING");
  } else {
    char ts[64];
    copy_atr_text(ts, sizeof(ts), a);
    // 4 marks no match and is tested after the loop; this works only while LAST_3DIM_TYPE stays
    // below 4.
    dset->type = 4;
    for (int t = 0; t <= LAST_3DIM_TYPE; t++)
      if (strcmp(ts, DATASET_typestr[t]) == 0) dset->type = t;
    if (dset->type == 4) dset_error(bad, "illegal TYPESTRING");
  }

  // 5: SCENE_DATA
  a = find_typed(blk, "SCENE_DATA", ATR_INT_TYPE, 3);
  if (a != nullptr) {
    dset->view_type = a->in[0];
    dset->func_type = a->in[1];
    // The type is stored twice in the header and both must agree. After a TYPESTRING failure the
    // type is -1 or 4, so this message can follow as well.
    if (a->in[2] != dset->type) dset_error(bad, "non-matching SCENE_TYPE[2]");
  } else {
    dset_error(bad, "missing or illegal SCENE_TYPE");
  }

  // 6-8: parent codes, labels, names
  dset->anat_parent_idcode = THD_IDCODE{};
  dset->warp_parent_idcode = THD_IDCODE{};
  a = find_typed(blk, "LABEL_1", ATR_STRING_TYPE, 1);
  // DATASET_NAME is the fallback for a missing LABEL_1. Labels are optional: without them the
  // placeholder is used and no fault is noted.
  if (a == nullptr) a = find_typed(blk, "DATASET_NAME", ATR_STRING_TYPE, 1);
  if (a != nullptr)
    copy_atr_text(dset->label1, sizeof(dset->label1), a);
  else
    THD_STRCPY(dset->label1, THD_PLACEHOLDER_LABEL);
  a = find_typed(blk, "LABEL_2", ATR_STRING_TYPE, 1);
  if (a != nullptr)
    copy_atr_text(dset->label2, sizeof(dset->label2), a);
  else
    THD_STRCPY(dset->label2, THD_PLACEHOLDER_LABEL);
  dset->keywords = nullptr;
  // An empty warp parent name together with an empty code is how step 18 recognises that no warp
  // parent was named.
  dset->warp_parent_name[0] = dset->anat_parent_name[0] = '\0';
  THD_STRCPY(dset->self_name, THD_PLACEHOLDER_LABEL);
  dset->anat_parent = dset->warp_parent = nullptr;

  // 9: axes
  daxes->kind = DATAXES_TYPE;
  daxes->nxx = dkptr->dimsizes[0];
  daxes->nyy = dkptr->dimsizes[1];
  daxes->nzz = dkptr->dimsizes[2];
  a = find_typed(blk, "ORIENT_SPECIFIC", ATR_INT_TYPE, 3);
  if (a != nullptr) {
    daxes->xxorient = a->in[0];
    daxes->yyorient = a->in[1];
    daxes->zzorient = a->in[2];
  } else {
    dset_error(bad, "illegal or missing ORIENT_SPECIFIC");
  }
  a = find_typed(blk, "ORIGIN", ATR_FLOAT_TYPE, 3);
  if (a != nullptr) {
    daxes->xxorg = a->fl[0];
    daxes->yyorg = a->fl[1];
    daxes->zzorg = a->fl[2];
  } else {
    dset_error(bad, "illegal or missing ORIGIN");
  }
  a = find_typed(blk, "DELTA", ATR_FLOAT_TYPE, 3);
  if (a != nullptr) {
    daxes->xxdel = a->fl[0];
    daxes->yydel = a->fl[1];
    daxes->zzdel = a->fl[2];
  } else {
    dset_error(bad, "illegal or missing DELTA");
  }

  // 10-11: bounds and matrices
  THD_daxes_fill_bounds(daxes);
  // The derived grid fields come after sizes, orientation, origin and steps, as they are computed
  // from the grid record. They are computed even when one of those attributes was missing.
  THD_daxes_fill_to_dicomm(daxes);
  if (daxes->ijk_to_dicom.m[3][3] == 0.0f) THD_daxes_set_ijk_to_dicom(daxes);
  a = find_typed(blk, "IJK_TO_DICOM_REAL", ATR_FLOAT_TYPE, 12);
  if (a != nullptr) {
    // The 12 values are the top three rows, stored row by row: row 1, column 3 is fl[7]. The last
    // row is not in the header and is set to 0 0 0 1.
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 4; c++) daxes->ijk_to_dicom_real.m[r][c] = a->fl[4 * r + c];
    daxes->ijk_to_dicom_real.m[3][0] = daxes->ijk_to_dicom_real.m[3][1] =
        daxes->ijk_to_dicom_real.m[3][2] = 0.0f;
    daxes->ijk_to_dicom_real.m[3][3] = 1.0f;
  } else {
    // The zero matrix has m[3][3] equal to 0, which THD_ensure_ijk_to_dicom_real takes as unset
    // and then fills from the axes.
    daxes->ijk_to_dicom_real = mat44{};
  }

  // 12-13: statistic parameters
  dset->markers = nullptr;
  dset->warp = dset->voxel_warp = dset->self_warp = nullptr;
  dset->statistics = nullptr;
  int nstat_aux = 0;
  a = find_typed(blk, "STAT_AUX", ATR_FLOAT_TYPE, 1);
  if (a != nullptr) {
    // Capped so that a longer attribute cannot write past the stat_aux array; surplus values are
    // dropped.
    nstat_aux = (a->nin > MAX_STAT_AUX) ? MAX_STAT_AUX : a->nin;
    for (int i = 0; i < nstat_aux; i++) dset->stat_aux[i] = a->fl[i];
  }
  // Without a STAT_AUX attribute nstat_aux is still 0, so a function type that needs parameters is
  // refused, while one that needs none passes.
  if (ISVALID_DSET(dset) && ISFUNCTYPE(dset->type) && nstat_aux < THD_needed_stat_aux(dset->func_type))
    dset_error(bad, "function type missing auxiliary statistical data");

  // 14: time axis
  const THD_ATR *tnums = find_typed(blk, "TAXIS_NUMS", ATR_INT_TYPE, 3);
  const THD_ATR *tflts = find_typed(blk, "TAXIS_FLOATS", ATR_FLOAT_TYPE, 5);
  // Both attributes are needed for a time axis. If one is missing or short, the dataset gets no
  // time axis at this step and no fault is noted.
  if (tnums != nullptr && tflts != nullptr) {
    THD_TIMEAXIS *ta = static_cast<THD_TIMEAXIS *>(calloc(1, sizeof(THD_TIMEAXIS)));
    if (ta == nullptr) ORNU_fatal_stop(__func__, "out of memory for a time axis");
    ta->kind = TIMEAXIS_TYPE;
    ta->ntt = tnums->in[0];
    ta->nsl = tnums->in[1];
    ta->units = tnums->in[2];
    ta->ttorg = tflts->fl[0];
    ta->ttdel = tflts->fl[1];
    ta->ttdur = tflts->fl[2];
    ta->zorg_sl = tflts->fl[3];
    ta->dz_sl = tflts->fl[4];
    if (ta->units < 0) ta->units = UNITS_SEC_TYPE;
    const THD_ATR *toff = nullptr;
    // Asking for nsl values means a short offset list counts as absent, so the copy below cannot
    // read past it.
    if (ta->nsl >= 1) toff = find_typed(blk, "TAXIS_OFFSETS", ATR_FLOAT_TYPE, ta->nsl);
    if (ta->nsl >= 1 && toff != nullptr) {
      ta->toff_sl = static_cast<float *>(malloc(sizeof(float) * (size_t)ta->nsl));
      if (ta->toff_sl == nullptr) ORNU_fatal_stop(__func__, "out of memory for slice offsets");
      memcpy(ta->toff_sl, toff->fl, sizeof(float) * (size_t)ta->nsl);
      // Slice origin and spacing both at zero mean they were not given, so they are taken from the
      // z axis of the grid.
      if (ta->zorg_sl == 0.0f && ta->dz_sl == 0.0f && daxes->zzdel != 0.0f) {
        ta->zorg_sl = daxes->zzorg;
        ta->dz_sl = daxes->zzdel;
        // The values are written back to the attribute too, so that step 17, which rebuilds the
        // time axis from the header, finds them there.
        tflts->fl[3] = ta->zorg_sl;
        tflts->fl[4] = ta->dz_sl;
      }
    } else {
      // Setting the slice count to 0 along with the null pointer keeps loops over the slices from
      // touching missing offsets.
      ta->nsl = 0;
      ta->toff_sl = nullptr;
      ta->zorg_sl = ta->dz_sl = 0.0f;
    }
    dset->taxis = ta;
  }

  // 15: a time axis only where the sub-kind implies one sub-brick per point
  if (dset->taxis != nullptr && THD_implied_nvals(dset->type, dset->func_type) != 1) {
    // An unsuitable type costs the dataset its time axis but is just a warning; the dataset itself
    // is kept.
    WARNING_message("Illegal 3D+time dataset & func_type combination: '%s'",
                    THD_dset_display_name(dset));
    // The offsets belong to the time axis and are freed first; when there are none, free accepts
    // the null pointer.
    free(dset->taxis->toff_sl);
    free(dset->taxis);
    dset->taxis = nullptr;
  }

  // 16: milliseconds become seconds
  if (dset->taxis != nullptr && !ORNU_yesenv("ORNU_ALLOW_MILLISECONDS") &&
      dset->taxis->units == UNITS_MSEC_TYPE) {
    THD_TIMEAXIS *ta = dset->taxis;
    ta->units = UNITS_SEC_TYPE;
    // Step, origin, duration and slice offsets are times and are scaled, so 2000 ms becomes 2 s.
    // The slice position and spacing are distances and stay as they are.
    ta->ttdel = (float)(ta->ttdel * 0.001);
    ta->ttorg = (float)(ta->ttorg * 0.001);
    ta->ttdur = (float)(ta->ttdur * 0.001);
    for (int i = 0; i < ta->nsl && ta->toff_sl != nullptr; i++)
      ta->toff_sl[i] = (float)(ta->toff_sl[i] * 0.001);
  }

  // 17: the rest of the header (this step also rebuilds the time axis)
  THD_datablock_apply_atr(dset);

  // 18: warp consistency
  const bool wp_named = dset->warp_parent_name[0] != '\0' || dset->warp_parent_idcode.str[0] != '\0';
  if (dset->warp != nullptr && !wp_named) {
    dset_error(bad, "have warp but have no warp parent");
    if (!skip_warp_check)
      dset->ondemand_active =
          (!ISVALID_DSET(dset) || dkptr->storage_mode == STORAGE_UNDEFINED) ? 1 : 0;
    else
      dset->ondemand_active = 0;
  } else if (dset->warp == nullptr && wp_named) {
    dset_error(bad, "have no warp but have warp parent");
    if (!skip_warp_check && (!ISVALID_DSET(dset) || dkptr->storage_mode == STORAGE_UNDEFINED))
      dset_error(bad, "have no warp but have no data on disk as well");
  }

  // 19
  if (dset->idcode.str[0] == '\0') dset->idcode = KDX_new_idcode();

  // 20-21
  if (!bad) {
    if (dset->value_labels == nullptr) THD_get_value_label_table(dset);
    THD_patch_brickim(dset);
    RETURN(dset);
  }
  fprintf(stderr, "PURGING dataset %s from memory\n", THD_dset_display_name(dset));
  // A header with a bad kind or view leaves a record that the delete
  // routine would not recognise as a dataset; make it deletable so that
  // nothing leaks.
  if (dset->type < 0 || dset->type > LAST_3DIM_TYPE) dset->type = 0;
  if (dset->view_type < 0 || dset->view_type >= get_nspaces()) dset->view_type = 0;
  // The delete routine works on the contents, and the record itself is released separately
  // afterwards.
  THD_delete_3dim_dataset(dset, false);
  free(dset);
  RETURN(nullptr);
}

// Keeps each axis direction and the centre of the grid while changing the voxel size to vsize.
// Nothing is written if either record is invalid.
void THD_daxes_regrid(const THD_DATAXES *old_daxes, THD_DATAXES *new_daxes, float vsize) {
  if (!ISVALID_DATAXES(old_daxes) || !ISVALID_DATAXES(new_daxes)) return;
  *new_daxes = *old_daxes;
  // Written as a negated test so that NaN is caught along with zero and negative sizes; the new
  // grid is then a plain copy of the old one.
  if (!(vsize > 0.0f)) return;
  auto regrid_axis = [vsize](int n, float org, float del, int &nn, float &norg, float &ndel) {
    ndel = (del > 0.0f) ? vsize : -vsize;
    // The new step has the sign of the old one, so the count is positive. 64 voxels of -3 at vsize
    // 2 give 96.499, hence 96. Adding 0.499 sends halves down: 5 voxels of 1 give 2.999, hence 2.
    nn = (int)((float)n * del / ndel + 0.499f);
    if (nn < 1) nn = 1;  // a count of 0 is an axis without voxels, a divisor in the index arithmetic
    // Moves from the old origin to the grid centre and back by half the new extent. With org 94.5,
    // 64 steps of -3 are centred at 0, and 96 steps of -2 then start at 95.
    norg = org + 0.5f * (float)(n - 1) * del - 0.5f * (float)(nn - 1) * ndel;
  };
  regrid_axis(old_daxes->nxx, old_daxes->xxorg, old_daxes->xxdel, new_daxes->nxx, new_daxes->xxorg,
              new_daxes->xxdel);
  regrid_axis(old_daxes->nyy, old_daxes->yyorg, old_daxes->yydel, new_daxes->nyy, new_daxes->yyorg,
              new_daxes->yydel);
  regrid_axis(old_daxes->nzz, old_daxes->zzorg, old_daxes->zzdel, new_daxes->nzz, new_daxes->zzorg,
              new_daxes->zzdel);
  THD_daxes_fill_bounds(new_daxes);
  int nx, ny, nz;
  // The counts returned in nx, ny and nz are not used; the grid keeps those computed per axis
  // above.
  mat44 m = THD_mat44_regrid(old_daxes->ijk_to_dicom, old_daxes->nxx, old_daxes->nyy, old_daxes->nzz,
                             vsize, vsize, vsize, &nx, &ny, &nz);
  // A result with m[3][3] equal to 0 is not stored, which leaves the copied matrices in place.
  // Otherwise the matrix, its inverse and the bounding box are updated together so that they
  // agree.
  if (m.m[3][3] != 0.0f) {
    new_daxes->ijk_to_dicom = m;
    new_daxes->dicom_to_ijk = nifti_mat44_inverse(m);
    THD_daxes_dicom_bbox(new_daxes);
  }
}
