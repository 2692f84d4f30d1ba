// The later stages of item-code editing: file names, grid, sub-brick
// layout, per-sub-brick items, time axis and kinds, in this order.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/auxiliary_data.h"
#include "dataset/disk.h"
#include "dataset/editing/edit_items_steps.h"
#include "dataset/idcodes.h"
#include "dataset/orientation.h"
#include "runtime/messages.h"

namespace {

// The length is tested first because s.size() - n is unsigned and would wrap around for a name
// shorter than the suffix.
bool ends_with(const std::string &s, const char *suf) {
  size_t n = strlen(suf);
  return s.size() >= n && s.compare(s.size() - n, n, suf) == 0;
}

// Removes a trailing "+view.BRIK" or "+view.BRIK.gz".
void cut_view_suffix(char *name, size_t size) {
  std::string s(name);
  static const char *const sufs[] = {"+orig.BRIK",    "+acpc.BRIK",    "+tlrc.BRIK",
                                     "+orig.BRIK.gz", "+acpc.BRIK.gz", "+tlrc.BRIK.gz"};
  // Matching is at the very end of the name, so "a+orig.BRIK.gz" does not match "+orig.BRIK" and
  // the order of the list does not matter. At most one suffix is cut; a name with none is written
  // back unchanged.
  for (const char *suf : sufs) {
    if (ends_with(s, suf)) {
      s.resize(s.size() - strlen(suf));
      break;
    }
  }
  THD_strlcpy(name, s.c_str(), size);
}

// Adds suf unless the name already ends in it or in alt, so a second pass changes nothing. With
// suf ".1D" and alt ".1D.dset", "roi" becomes "roi.1D" while "roi.1D.dset" stays as it is.
void append_unless(char *name, size_t size, const char *suf, const char *alt = nullptr) {
  std::string s(name);
  if (ends_with(s, suf) || (alt != nullptr && ends_with(s, alt))) return;
  s += suf;
  THD_strlcpy(name, s.c_str(), size);
}

// The slice offsets belong to the time axis and are freed before the record that points to them.
// The pointer is set to null because time_axis and set_time_axis take null to mean that the
// dataset has no time axis.
void free_timeaxis(THD_3DIM_DATASET *dset) {
  if (dset->taxis == nullptr) return;
  free(dset->taxis->toff_sl);
  free(dset->taxis);
  dset->taxis = nullptr;
}

// The scale factors, made (all 0) when the datablock has none.
float *brick_factors(THD_DATABLOCK *dblk) {
  // A new array gets nvals entries, so this must run after lay_out_bricks has set the final count.
  // That stage drops the old array whenever an nvals item is given, which keeps a longer or
  // shorter one from being reused here.
  if (dblk->brick_fac == nullptr) {
    dblk->brick_fac = static_cast<float *>(calloc((size_t)dblk->nvals, sizeof(float)));
    if (dblk->brick_fac == nullptr) ORNU_fatal_stop(EDIT_ITEMS_ROUTINE, "out of memory for scale factors");
  }
  return dblk->brick_fac;
}

// ---------------------------------------------------------------- file names

// The brick and prefix endings of the storage modes that have their own.
void storage_mode_endings(THD_DISKPTR *dkptr, const THD_DATAXES *daxes) {
  const size_t bsz = sizeof(dkptr->brick_name), psz = sizeof(dkptr->prefix);
  switch (dkptr->storage_mode) {
    case STORAGE_BY_3D:
      // Only a grid with more than one voxel along y or z counts as 3D here; a single column falls
      // through to the 1D endings. The sizes are those from before this call's nxyz item, since
      // set_grid is a later stage.
      if (daxes->nyy != 1 || daxes->nzz != 1) {
        // This branch changes the brick name only, while the other modes below give the prefix the
        // same ending as well.
        cut_view_suffix(dkptr->brick_name, bsz);
        std::string b = std::string(dkptr->brick_name) + ".3D";
        THD_strlcpy(dkptr->brick_name, b.c_str(), bsz);
        break;
      }
      [[fallthrough]];
    case STORAGE_BY_1D:
      cut_view_suffix(dkptr->brick_name, bsz);
      append_unless(dkptr->brick_name, bsz, ".1D", ".1D.dset");
      append_unless(dkptr->prefix, psz, ".1D", ".1D.dset");
      break;
    case STORAGE_BY_ZARL:
      cut_view_suffix(dkptr->brick_name, bsz);
      append_unless(dkptr->brick_name, bsz, ".zarl");
      append_unless(dkptr->prefix, psz, ".zarl");
      break;
    case STORAGE_BY_NI_SURF_DSET:
      cut_view_suffix(dkptr->brick_name, bsz);
      append_unless(dkptr->brick_name, bsz, ".zarl.dset");
      append_unless(dkptr->prefix, psz, ".zarl.dset");
      break;
    case STORAGE_BY_GIFTI:
      cut_view_suffix(dkptr->brick_name, bsz);
      append_unless(dkptr->brick_name, bsz, ".gii", ".gii.dset");
      append_unless(dkptr->prefix, psz, ".gii", ".gii.dset");
      break;
    default: break;
  }
}

// The header and brick names of a NIfTI or Analyze prefix.
void nifti_endings(THD_DISKPTR *dkptr, const char *nprefix) {
  const size_t bsz = sizeof(dkptr->brick_name);
  // A null prefix is read as an empty one, which matches neither ending, so the names stay as they
  // are.
  std::string sp = (nprefix != nullptr) ? nprefix : "";
  if (ends_with(sp, ".nii") || ends_with(sp, ".nii.gz")) {
    cut_view_suffix(dkptr->brick_name, bsz);
    // The data and the header share one file in this form, so the finished brick name is copied to
    // the header name. A brick name "a.nii+orig.BRIK" is cut to "a.nii", gets no second ending,
    // and names both.
    append_unless(dkptr->brick_name, bsz, ends_with(sp, ".nii.gz") ? ".nii.gz" : ".nii");
    THD_strlcpy(dkptr->header_name, dkptr->brick_name, sizeof(dkptr->header_name));
  } else if (ends_with(sp, ".hdr")) {
    // This form is a pair of files: a brick name "a.hdr+orig.BRIK" is cut to "a.hdr", then to "a",
    // which gives the header "a.hdr" and the brick "a.img". The header name is built before ".img"
    // is added to the shared base.
    cut_view_suffix(dkptr->brick_name, bsz);
    std::string b(dkptr->brick_name);
    if (ends_with(b, ".hdr")) b.resize(b.size() - 4);
    std::string h = b + ".hdr";
    THD_strlcpy(dkptr->header_name, h.c_str(), sizeof(dkptr->header_name));
    if (!ends_with(b, ".img")) b += ".img";
    THD_strlcpy(dkptr->brick_name, b.c_str(), bsz);
    dkptr->storage_mode = STORAGE_BY_NIFTI;
  }
}

// A new prefix, directory or view: new file names and a new identity.
int rename_files(EDIT_item_edit &e) {
  // Without any of these three items the dataset keeps its file names and its identifier code.
  if (!(e.have_prefix || e.have_dirname || e.have_view)) return 0;
  THD_DISKPTR *dkptr = e.dkptr;
  char *nprefix = EDIT_strip_view_suffix(e.new_prefix);
  // This makes the plain names that the two endings functions below then edit, so it has to come
  // before them.
  THD_init_diskptr_names(dkptr, e.have_dirname ? e.new_dirname : nullptr, nullptr, nprefix,
                         e.have_view ? e.new_view : -666, 1);
  // The mode is settled before storage_mode_endings switches on it. It is read from the prefix as
  // the caller gave it, not from the stripped copy.
  if (e.new_prefix != nullptr) {
    int sm = storage_mode_from_filename(e.new_prefix);
    if (sm != STORAGE_UNDEFINED) dkptr->storage_mode = sm;
  }
  e.dset->idcode = KDX_new_idcode();
  storage_mode_endings(dkptr, e.daxes);
  // Runs last because it may overwrite the header name and set the storage mode, and it still
  // needs nprefix, which is released right after.
  nifti_endings(dkptr, nprefix);
  free(nprefix);
  return 0;
}

// ---------------------------------------------------------------- grid

bool redo_bricks(const EDIT_item_edit &e) {
  // These items change the type, number or size of the sub-bricks. geometry_conflicts uses this
  // test to refuse the change when data are loaded, and lay_out_bricks uses it to carry the change
  // out, so an item added here affects both.
  return e.have_datum_all || e.have_datum_array || e.have_nvals || e.have_nxyz;
}

// Items that cannot go together, and a new layout of bricks already loaded.
int geometry_conflicts(EDIT_item_edit &e) {
  // Conflicts are counted rather than ending the check at the first one, so the caller gets a
  // message for each. The stage stands before set_grid, so a refused combination leaves the grid
  // untouched.
  int nerr = 0;
  if (e.have_ijk && e.have_xyzorg) {
    EDIT_item_report(e, "can't set ijk_to_dicom and xyzorg at same time");
    nerr++;
  }
  if (e.have_ijk && e.have_xyzdel) {
    EDIT_item_report(e, "can't set ijk_to_dicom and xyzdel at same time");
    nerr++;
  }
  if (e.have_ijk && e.have_xyzorient) {
    EDIT_item_report(e, "can't set ijk_to_dicom and xyzorient at same time");
    nerr++;
  }
  if (redo_bricks(e) && THD_count_databricks(e.dblk) > 0) {
    EDIT_item_report(e, "cannot reconfigure bricks that already are full");
    nerr++;
  }
  return nerr;
}

// The grid's bounds and index-to-DICOM matrix from its axes.
void refill_axes(THD_DATAXES *daxes) {
  THD_daxes_fill_bounds(daxes);
  THD_daxes_set_ijk_to_dicom(daxes);
  // This copy must follow the call above that computes the matrix, or it would keep the one of the
  // previous grid.
  daxes->ijk_to_dicom_real = daxes->ijk_to_dicom;
  THD_daxes_dicom_bbox(daxes);
}

int set_grid(EDIT_item_edit &e) {
  THD_DATAXES *daxes = e.daxes;
  THD_DISKPTR *dkptr = e.dkptr;
  // The grid size is held both in the disk pointer and in the axes, and the two must stay equal.
  if (e.have_nxyz) {
    dkptr->dimsizes[0] = daxes->nxx = e.new_nxyz.ijk[0];
    dkptr->dimsizes[1] = daxes->nyy = e.new_nxyz.ijk[1];
    dkptr->dimsizes[2] = daxes->nzz = e.new_nxyz.ijk[2];
    // Only a size given alone refreshes the derived values here; with any other grid item one of
    // the branches below does it.
    if (!e.have_xyzorg && !e.have_xyzdel && !e.have_xyzorient && !e.have_ijk) refill_axes(daxes);
  }
  // Here the matrix is the source and the axis fields are derived from it, the reverse of the
  // branch below. geometry_conflicts has already made sure that both branches cannot run in one
  // call.
  if (e.have_ijk) {
    daxes->ijk_to_dicom = e.new_ijk;
    daxes->dicom_to_ijk = nifti_mat44_inverse(e.new_ijk);
    THD_daxes_dicom_bbox(daxes);
    THD_daxes_from_ijk_mat44(daxes);
  }
  // Fields without an item keep their present values, so a new spacing alone leaves origin and
  // orientation as they were. Bounds and matrices are then remade from the mixed result.
  if (e.have_xyzorg || e.have_xyzdel || e.have_xyzorient) {
    if (e.have_xyzorg) {
      daxes->xxorg = e.new_xyzorg.xyz[0];
      daxes->yyorg = e.new_xyzorg.xyz[1];
      daxes->zzorg = e.new_xyzorg.xyz[2];
    }
    if (e.have_xyzdel) {
      daxes->xxdel = e.new_xyzdel.xyz[0];
      daxes->yydel = e.new_xyzdel.xyz[1];
      daxes->zzdel = e.new_xyzdel.xyz[2];
    }
    if (e.have_xyzorient) {
      daxes->xxorient = e.new_xyzorient.ijk[0];
      daxes->yyorient = e.new_xyzorient.ijk[1];
      daxes->zzorient = e.new_xyzorient.ijk[2];
    }
    refill_axes(daxes);
    THD_daxes_fill_to_dicomm(daxes);
  }
  return 0;
}

// ---------------------------------------------------------------- sub-brick layout

int datum_conflict(EDIT_item_edit &e) {
  // A conflict found here ends the call after the file names and the grid have already been
  // changed.
  if (!(e.have_datum_all && e.have_datum_array)) return 0;
  EDIT_item_report(e, "datum_all and datum_array can't be used together");
  return 1;
}

int lay_out_bricks(EDIT_item_edit &e) {
  if (!redo_bricks(e)) return 0;
  THD_DATABLOCK *dblk = e.dblk;
  const int old_nv = dblk->nvals;
  const int nv = e.have_nvals ? e.new_nvals : old_nv;
  // The types are collected before anything is freed or laid out again, because they may have to
  // be read from the old sub-bricks.
  std::vector<int> kinds((size_t)nv);
  for (int i = 0; i < nv; i++) {
    if (e.have_datum_array)
      kinds[(size_t)i] = e.new_datum_array[i];
    else if (e.have_datum_all)
      kinds[(size_t)i] = e.new_datum_all;
    else {
      // Sub-bricks beyond the old count take the type of the first one. Going from 3 to 5 without
      // a datum item, 0 to 2 keep their own types and 3 and 4 copy that of 0. Where there is no
      // image to ask, the type is short.
      int src = (i < old_nv) ? i : 0;
      MRI_IMAGE *im = (dblk->brick != nullptr && src < dblk->brick->num) ? DBLK_BRICK(dblk, src) : nullptr;
      kinds[(size_t)i] = (im != nullptr) ? im->kind : MRI_short;
    }
  }
  if (e.have_nvals) {
    // Called while nvals still holds the old count, and only when the count really changes.
    if (nv != old_nv) THD_copy_datablock_auxdata(nullptr, dblk);
    // These arrays were sized for the old count. They are dropped and set to null so that nothing
    // indexes them with the new one; brick_factors makes a fresh array when a factor item needs
    // it.
    free(dblk->brick_bytes);
    dblk->brick_bytes = nullptr;
    free(dblk->brick_fac);
    dblk->brick_fac = nullptr;
    dblk->nvals = e.dkptr->nvals = nv;
  }
  THD_init_datablock_brick(dblk, nv, kinds.data());
  return 0;
}

// ---------------------------------------------------------------- per-sub-brick items

// False, with the message, for an index outside the sub-bricks.
bool brick_index_ok(const EDIT_item_edit &e, int k, const char *msg) {
  // The count is the one left by lay_out_bricks, so an item may address a sub-brick added in the
  // same call: with nvals raised from 3 to 5, index 4 is accepted and 5 is refused.
  if (k >= 0 && k < e.dblk->nvals) return true;
  EDIT_item_report_index(e, msg, k);
  return false;
}

int set_scale_factors(EDIT_item_edit &e) {
  THD_DATABLOCK *dblk = e.dblk;
  if (e.have_brick_fac) {
    float *fac = brick_factors(dblk);
    // A null array resets the factors to 0. Otherwise the caller's array must hold one entry for
    // each sub-brick of the new count.
    for (int i = 0; i < dblk->nvals; i++) fac[i] = (e.new_brick_fac != nullptr) ? e.new_brick_fac[i] : 0.0f;
  }
  // Comes after the whole array so that a single factor given in the same call overrides its
  // entry.
  if (e.have_fac_one) {
    if (!brick_index_ok(e, e.fac_k, "illegal index for EKV_brick_fac_one")) return 1;
    brick_factors(dblk)[e.fac_k] = e.fac_val;
  }
  return 0;
}

int set_brick_texts(EDIT_item_edit &e) {
  // The edit record has room for one label, so when a call holds several label items the last one
  // is stored.
  if (e.label_any) {
    if (!brick_index_ok(e, e.label_k, "illegal index for EKV_brick_label_one")) return 1;
    THD_store_brick_label(e.dblk, e.label_k, e.label_val);
  }
  if (e.have_kwr) {
    if (!brick_index_ok(e, e.kwr_k, "illegal index for EKV_brick_keywords_one")) return 1;
    THD_store_brick_keywords(e.dblk, e.kwr_k, e.kwr_val);
  }
  // Appending follows replacing, so a call with both items for one sub-brick ends with the new
  // keywords followed by the added ones.
  if (e.have_kwa) {
    if (!brick_index_ok(e, e.kwa_k, "illegal index for EKV_brick_keywords_one")) return 1;
    THD_append_brick_keywords(e.dblk, e.kwa_k, e.kwa_val);
  }
  return 0;
}

int set_brick_statistics(EDIT_item_edit &e) {
  if (!e.stat_any) return 0;
  if (!brick_index_ok(e, e.stat_k, "illegal index for EKV_brick_stataux_one")) return 1;
  // The last item's array is used; a null one (an earlier item carried the
  // values) leaves the sub-brick's statistics as they are.
  if (e.stat_val == nullptr) return 0;
  // Converting a float outside the range of int is undefined in C++, so such values become -1. NaN
  // fails both comparisons and becomes -1 too, which the test of npar below then refuses.
  auto to_int = [](float f) { return (f > -1.0e9f && f < 1.0e9f) ? (int)f : -1; };
  int code = to_int(e.stat_val[0]);
  int npar = to_int(e.stat_val[1]);
  if (npar < 0) {
    EDIT_item_report(e, "illegal npar for EKV_brick_stataux_one");
    return 1;
  }
  int need = FUNC_need_stat_param(code);
  // The array holds the code, the parameter count and then the parameters. The count passed on is
  // the smaller of what the caller gave and what the code needs: 5 given and 2 needed passes 2,
  // while 1 given passes 1.
  THD_store_brick_stataux(e.dblk, e.stat_k, code, (npar < need) ? npar : need, e.stat_val + 2);
  return 0;
}

// ---------------------------------------------------------------- time axis

// The time axis, made when an item needs one.
THD_TIMEAXIS *time_axis(THD_3DIM_DATASET *dset, int ntt) {
  // An existing axis is returned untouched and ntt is then ignored; fill_time_axis sets the count
  // itself in both cases. A new record starts zeroed, so its slice array is null and its slice
  // spacing 0.
  if (dset->taxis == nullptr) {
    dset->taxis = static_cast<THD_TIMEAXIS *>(calloc(1, sizeof(THD_TIMEAXIS)));
    if (dset->taxis == nullptr) ORNU_fatal_stop(EDIT_ITEMS_ROUTINE, "out of memory for a time axis");
    dset->taxis->kind = TIMEAXIS_TYPE;
    dset->taxis->ntt = ntt;
  }
  return dset->taxis;
}

void fill_time_axis(EDIT_item_edit &e, int ntt) {
  THD_TIMEAXIS *ta = time_axis(e.dset, ntt);
  // A new slice count discards the old offsets even when it is equal to the old one. A count of 0
  // leaves the axis without an offset array.
  if (e.have_nsl) {
    ta->nsl = e.new_nsl;
    free(ta->toff_sl);
    ta->toff_sl = nullptr;
    if (e.new_nsl > 0) {
      ta->toff_sl = static_cast<float *>(calloc((size_t)e.new_nsl, sizeof(float)));
      if (ta->toff_sl == nullptr) ORNU_fatal_stop(EDIT_ITEMS_ROUTINE, "out of memory for slice offsets");
    }
  }
  // Offsets may also come without a slice count; they then fill the existing array, and the caller
  // must supply as many values as the axis has slices.
  if (e.have_toff_sl && e.new_toff_sl != nullptr && ta->nsl > 0 && ta->toff_sl != nullptr) {
    memcpy(ta->toff_sl, e.new_toff_sl, sizeof(float) * (size_t)ta->nsl);
    // A slice spacing of 0 means none has been set, so origin and spacing are taken from the
    // grid's z axis, which set_grid has already updated. Explicit items for either are applied
    // further down and win.
    if (e.have_nsl && e.new_nsl > 0 && ta->dz_sl == 0.0f) {
      ta->zorg_sl = e.daxes->zzorg;
      ta->dz_sl = e.daxes->zzdel;
    }
  }
  ta->ntt = ntt;
  if (e.have_ttorg) ta->ttorg = e.new_ttorg;
  if (e.have_ttdel) ta->ttdel = e.new_ttdel;
  if (e.have_ttdur) ta->ttdur = e.new_ttdur;
  if (e.have_zorg_sl) ta->zorg_sl = e.new_zorg_sl;
  if (e.have_dz_sl) ta->dz_sl = e.new_dz_sl;
}

int set_time_axis(EDIT_item_edit &e) {
  THD_3DIM_DATASET *dset = e.dset;
  // An ntt item decides first; otherwise one sub-brick means no time axis, and failing that the
  // present count stays. On a dataset with 120 time points, a ttdel item alone gives 120, while
  // nvals 1 alone gives 0 and removes the axis.
  int ntt = e.have_ntt                           ? e.new_ntt
            : (e.have_nvals && e.new_nvals == 1) ? 0
            : (dset->taxis != nullptr)           ? dset->taxis->ntt
                                                 : 0;
  const bool any_t = e.have_ntt || e.have_ttorg || e.have_ttdel || e.have_ttdur || e.have_nsl || e.have_toff_sl ||
                     e.have_zorg_sl || e.have_dz_sl;
  // A count of 0 removes the axis, and other time items in the same call then have no effect.
  if (ntt == 0) {
    free_timeaxis(dset);
  } else if (e.have_nsl && e.new_nsl > 0 && e.new_toff_sl == nullptr) {
    EDIT_item_report(e, "have new_nsl but not new_toff_sl");
    return 1;
  } else if (ntt > 0 && any_t) {
    fill_time_axis(e, ntt);
  }
  // Handled after the axis has been made or removed. With no axis, units for a single sub-brick
  // are ignored without a message, while for several they are an error.
  if (e.have_tunits) {
    if (dset->taxis != nullptr) {
      dset->taxis->units = e.new_tunits;
    } else if (e.dblk->nvals > 1) {
      EDIT_item_report(e, "have new_tunits but have no time axis");
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- kinds

int set_kinds(EDIT_item_edit &e) {
  if (e.have_type) e.dset->type = e.new_type;
  if (e.have_view) e.dset->view_type = e.new_view;
  if (e.have_func) {
    // The step that read this item refused negative values only; the upper limit is tested here.
    if (e.new_func > LAST_FUNC_TYPE) {
      EDIT_item_report(e, "illegal new_func type combination");
      return 1;
    }
    e.dset->func_type = e.new_func;
  }
  return 0;
}

// The stages in the order they apply; each returns the errors that end the call.
using Stage = int (*)(EDIT_item_edit &);
// The order matters: conflicts are checked before the grid and the bricks change, the layout fixes
// the sub-brick count before any index is tested against it, and the time axis comes after the
// grid whose z values it may copy.
const Stage kStages[] = {rename_files,   geometry_conflicts, set_grid,        datum_conflict,
                         lay_out_bricks, set_scale_factors,  set_brick_texts, set_brick_statistics,
                         set_time_axis,  set_kinds};

}  // namespace

// Runs only when no item was refused while reading the list. The first stage that reports errors
// ends the call, and nothing is rolled back: a bad label index, for example, leaves the new names,
// grid and layout in place.
int EDIT_apply_items(EDIT_item_edit &edit) {
  for (Stage stage : kStages) {
    const int nerr = stage(edit);
    if (nerr > 0) return nerr;
  }
  return 0;
}
