// The item codes' table: one step per code that reads the item's value and
// either applies it at once or keeps it for the later stages.
#include "dataset/editing/edit_items_steps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dataset/auxiliary_data.h"
#include "dataset/disk.h"
#include "dataset/orientation.h"
#include "dataset/template_spaces.h"
#include "runtime/messages.h"

namespace {

// Returns nothing so that a step can leave with "return refuse(...)". The raised count lets
// EDIT_dset_items go on reading the list but keeps it from calling EDIT_apply_items.
void refuse(EDIT_item_edit &e, const char *msg) {
  EDIT_item_report(e, msg);
  e.nerr++;
}

// ---------------------------------------------------------------- names and storage

void step_prefix(EDIT_item_edit &e, int, va_list *ap) {
  // As in the other steps, exactly one argument is taken before any check, so that a refused value
  // still leaves the list at the next item code. Only the pointer is kept, so the text must stay
  // valid until the stages have run.
  const char *p = va_arg(*ap, char *);
  if (p == nullptr) return refuse(e, "illegal new prefix");
  e.new_prefix = p;
  e.have_prefix = true;
  // The mode is set right away, in list order. A prefix that names no format keeps a surface mode
  // and turns any other into BRICK; rename_files may choose again from the file name.
  int sm = storage_mode_from_prefix(p);
  if (sm != STORAGE_UNDEFINED)
    e.dkptr->storage_mode = sm;
  else if (!is_surface_storage_mode(e.dkptr->storage_mode))
    e.dkptr->storage_mode = STORAGE_BY_BRICK;
}

// The directory is used by rename_files, which makes new file names and a new identifier code even
// when this is the only item.
void step_directory_name(EDIT_item_edit &e, int, va_list *ap) {
  const char *p = va_arg(*ap, char *);
  if (p == nullptr) return refuse(e, "illegal new directory_name");
  e.new_dirname = p;
  e.have_dirname = true;
}

void step_malloc_type(EDIT_item_edit &e, int, va_list *ap) {
  int mt = va_arg(*ap, int);
  // Takes effect at once, so the memory type stays changed even when a later item is refused.
  if (mt == DATABLOCK_MEM_MALLOC || mt == DATABLOCK_MEM_MMAP || mt == DATABLOCK_MEM_ANY || mt == DATABLOCK_MEM_SHARED)
    THD_set_memory_type(e.dblk, mt);
  else
    refuse(e, "illegal new malloc_type");
}

// ---------------------------------------------------------------- sub-brick layout

void step_brick_fac(EDIT_item_edit &e, int, va_list *ap) {
  // Null is a valid value here and makes set_scale_factors reset the factors to 0. The array
  // itself is not copied, so it must outlive the call's later stages.
  e.new_brick_fac = va_arg(*ap, float *);
  e.have_brick_fac = true;
}

void step_datum_all(EDIT_item_edit &e, int, va_list *ap) {
  int d = va_arg(*ap, int);
  // The plain int type lies inside the numeric range but is not accepted, hence its separate test.
  if (d < 0 || d > MRI_rgb || d == MRI_int) return refuse(e, "illegal new datum_all");
  e.new_datum_all = d;
  e.have_datum_all = true;
}

void step_datum_array(EDIT_item_edit &e, int, va_list *ap) {
  // The length cannot be checked here. lay_out_bricks reads one entry per sub-brick of the final
  // count, so the array must fit a new nvals wherever that item stands in the list.
  int *d = va_arg(*ap, int *);
  if (d == nullptr) return refuse(e, "illegal new datum_array");
  e.new_datum_array = d;
  e.have_datum_array = true;
}

void step_nvals(EDIT_item_edit &e, int, va_list *ap) {
  int n = va_arg(*ap, int);
  // At least one sub-brick must remain, as lay_out_bricks falls back on sub-brick 0 for the type
  // of added ones.
  if (n < 1) return refuse(e, "illegal new nvals");
  e.new_nvals = n;
  e.have_nvals = true;
}

// ---------------------------------------------------------------- grid

void step_nxyz(EDIT_item_edit &e, int, va_list *ap) {
  THD_ivec3 v = va_arg(*ap, THD_ivec3);
  // One size below 1 refuses the whole triple, so the three dimensions are taken together or not
  // at all.
  if (v.ijk[0] < 1 || v.ijk[1] < 1 || v.ijk[2] < 1) return refuse(e, "illegal new nxyz");
  e.new_nxyz = v;
  e.have_nxyz = true;
}

void step_xyzdel(EDIT_item_edit &e, int, va_list *ap) {
  THD_fvec3 v = va_arg(*ap, THD_fvec3);
  // Only zero is refused by this test; negative spacings pass.
  if (v.xyz[0] == 0.0f || v.xyz[1] == 0.0f || v.xyz[2] == 0.0f) return refuse(e, "illegal new xyzdel");
  // Beyond the zero check: a NaN or infinite spacing would make the axis's bounds, voxel size and every DICOM coordinate NaN, a grid that is no grid.
  if (!std::isfinite(v.xyz[0]) || !std::isfinite(v.xyz[1]) || !std::isfinite(v.xyz[2]))
    return refuse(e, "illegal new xyzdel: a voxel spacing is not a finite number");
  e.new_xyzdel = v;
  e.have_xyzdel = true;
}

void step_xyzorg(EDIT_item_edit &e, int, va_list *ap) {
  // Taken without a check, and it cannot be combined with an ijk_to_dicom item; geometry_conflicts
  // reports that pair.
  e.new_xyzorg = va_arg(*ap, THD_fvec3);
  e.have_xyzorg = true;
}

void step_xyzorient(EDIT_item_edit &e, int, va_list *ap) {
  THD_ivec3 v = va_arg(*ap, THD_ivec3);
  // Checked while reading, so set_grid can store the three codes without testing them again.
  if (!THD_orient_codes_distinct(v)) return refuse(e, "illegal new xyzorient");
  e.new_xyzorient = v;
  e.have_xyzorient = true;
}

void step_to_dicomm(EDIT_item_edit &e, int, va_list *ap) {
  (void)va_arg(*ap, void *);
  // The item has a row in the table so that its value is consumed and the refusal gets its own
  // message. It counts as an error, so none of the later stages run.
  refuse(e, "to_dicomm not implemented");
}

void step_ijk_to_dicom(EDIT_item_edit &e, int, va_list *ap) {
  mat44 m = va_arg(*ap, mat44);
  // The corner element of an affine matrix is 1, so a matrix that was left zeroed is caught here.
  // set_grid inverts the accepted matrix.
  if (m.m[3][3] == 0.0f) return refuse(e, "illegal new ijk_to_dicom");
  e.new_ijk = m;
  e.have_ijk = true;
}

// ---------------------------------------------------------------- time axis

// A count that must not be negative, kept with its flag.
void take_count(EDIT_item_edit &e, va_list *ap, int *value, bool *have, const char *refusal) {
  // Zero is accepted, which matters to the callers: an ntt of 0 removes the time axis and an nsl
  // of 0 drops the slice offsets. On refusal neither the value nor its flag changes.
  int n = va_arg(*ap, int);
  if (n < 0) return refuse(e, refusal);
  *value = n;
  *have = true;
}

void step_ntt(EDIT_item_edit &e, int, va_list *ap) {
  take_count(e, ap, &e.new_ntt, &e.have_ntt, "illegal new taxis ntt");
}

void step_nsl(EDIT_item_edit &e, int, va_list *ap) {
  // A count above 0 also needs a toff_sl item in the same call when the dataset has or gets a time
  // axis; set_time_axis reports it otherwise.
  take_count(e, ap, &e.new_nsl, &e.have_nsl, "illegal new taxis nsl");
}

void step_tunits(EDIT_item_edit &e, int, va_list *ap) {
  // Units need a time axis to go to, which cannot be known until the list has been read;
  // set_time_axis decides.
  take_count(e, ap, &e.new_tunits, &e.have_tunits, "illegal new taxis tunits");
}

// A floating-point value (passed as double, kept as float) with its flag.
void take_float(va_list *ap, float *value, bool *have) {
  *value = (float)va_arg(*ap, double);
  *have = true;
}

// C++ promotes a float passed through "..." to double, so double is what must be read. An int is
// not converted: the caller has to write 2.0 and not 2.
void step_ttorg(EDIT_item_edit &e, int, va_list *ap) { take_float(ap, &e.new_ttorg, &e.have_ttorg); }
void step_ttdel(EDIT_item_edit &e, int, va_list *ap) { take_float(ap, &e.new_ttdel, &e.have_ttdel); }
void step_ttdur(EDIT_item_edit &e, int, va_list *ap) { take_float(ap, &e.new_ttdur, &e.have_ttdur); }
void step_zorg_sl(EDIT_item_edit &e, int, va_list *ap) { take_float(ap, &e.new_zorg_sl, &e.have_zorg_sl); }

void step_dz_sl(EDIT_item_edit &e, int, va_list *ap) {
  float v = (float)va_arg(*ap, double);
  // Tested after narrowing to float, so a tiny double such as 1e-60, which becomes 0, is refused
  // too. fill_time_axis takes a spacing of 0 to mean that none is set.
  if (v == 0.0f) return refuse(e, "illegal new taxis dz_sl");
  e.new_dz_sl = v;
  e.have_dz_sl = true;
}

void step_toff_sl(EDIT_item_edit &e, int, va_list *ap) {
  // Null is accepted here. It becomes an error in set_time_axis only when a new slice count above
  // 0 comes with it and the time count is not 0.
  e.new_toff_sl = va_arg(*ap, float *);
  e.have_toff_sl = true;
}

// ---------------------------------------------------------------- kinds

void step_type(EDIT_item_edit &e, int, va_list *ap) {
  int t = va_arg(*ap, int);
  // The range is settled here, and set_kinds stores the value without another test.
  if (t < 0 || t > LAST_3DIM_TYPE) return refuse(e, "illegal new type");
  e.new_type = t;
  e.have_type = true;
}

void step_view_type(EDIT_item_edit &e, int, va_list *ap) {
  int v = va_arg(*ap, int);
  // The limit is the number of spaces known at the time of the call, not a fixed constant.
  if (v < 0 || v >= get_nspaces()) return refuse(e, "illegal new view_type");
  e.new_view = v;
  e.have_view = true;
  // Set at once, so it overrides the mode that an earlier prefix item chose. rename_files later
  // takes the mode from the new prefix again if the file name shows one.
  e.dkptr->storage_mode = STORAGE_BY_BRICK;
}

void step_func_type(EDIT_item_edit &e, int, va_list *ap) {
  // Only negative values are refused here; set_kinds tests the upper limit in the last stage, when
  // the other changes have been made.
  take_count(e, ap, &e.new_func, &e.have_func, "illegal new func_type");
}

// ---------------------------------------------------------------- texts applied at once

// A text copied into one of the header's fixed text fields.
template <size_t N>
void take_text(EDIT_item_edit &e, va_list *ap, char (&field)[N], const char *refusal) {
  // Taking the field as an array reference keeps its size N in the type, which a plain char
  // pointer would lose. The text goes straight into the header, so it stays there even when the
  // call ends with errors.
  const char *s = va_arg(*ap, char *);
  if (s == nullptr) return refuse(e, refusal);
  THD_STRCPY(field, s);
}

void step_label1(EDIT_item_edit &e, int, va_list *ap) { take_text(e, ap, e.dset->label1, "illegal new label1"); }
void step_label2(EDIT_item_edit &e, int, va_list *ap) { take_text(e, ap, e.dset->label2, "illegal new label2"); }

void step_self_name(EDIT_item_edit &e, int, va_list *ap) {
  // The parent steps copy this field, so a dataset renamed here passes its new name on only to
  // links made afterwards.
  take_text(e, ap, e.dset->self_name, "illegal new self_name");
}

void step_keywords_replace(EDIT_item_edit &e, int, va_list *ap) {
  // Unlike the labels, a null text is not refused here but handed on.
  THD_store_dset_keywords(e.dset, va_arg(*ap, char *));
}

void step_keywords_append(EDIT_item_edit &e, int, va_list *ap) {
  // Applied in list order: an append before a replace item acts on the old keywords, one after it
  // on the new.
  THD_append_dset_keywords(e.dset, va_arg(*ap, char *));
}

// ---------------------------------------------------------------- parents, statistics, warp

// A parent dataset recorded with its name and identifier code.
void take_parent(EDIT_item_edit &e, va_list *ap, THD_3DIM_DATASET *&slot, char (&name)[THD_MAX_NAME],
                 THD_IDCODE &idcode, const char *refusal) {
  THD_3DIM_DATASET *parent = va_arg(*ap, THD_3DIM_DATASET *);
  // The validity check comes first because the name and the identifier code are read from the
  // parent below.
  if (!ISVALID_DSET(parent)) return refuse(e, refusal);
  // The header points at the caller's dataset itself and gains no ownership of it, while the name
  // and the identifier code are copies.
  slot = parent;
  THD_STRCPY(name, parent->self_name);
  idcode = parent->idcode;
}

void step_warp_parent(EDIT_item_edit &e, int, va_list *ap) {
  // The pointer, name and code passed here must belong to the same link, or the header would
  // describe two different parents.
  take_parent(e, ap, e.dset->warp_parent, e.dset->warp_parent_name, e.dset->warp_parent_idcode,
              "illegal new warp_parent");
}

void step_anat_parent(EDIT_item_edit &e, int, va_list *ap) {
  take_parent(e, ap, e.dset->anat_parent, e.dset->anat_parent_name, e.dset->anat_parent_idcode,
              "illegal new anat_parent");
}

void step_stat_aux(EDIT_item_edit &e, int, va_list *ap) {
  float *sa = va_arg(*ap, float *);
  if (sa == nullptr) return refuse(e, "illegal new stat_aux");
  // The number of floats copied is fixed, so the caller's array must hold MAX_STAT_AUX values even
  // if fewer are in use.
  memcpy(e.dset->stat_aux, sa, sizeof(float) * MAX_STAT_AUX);
}

void step_warp(EDIT_item_edit &e, int, va_list *ap) {
  THD_WARP *w = va_arg(*ap, THD_WARP *);
  if (w == nullptr || (w->type != WARP_AFFINE_TYPE && w->type != WARP_TALAIRACH_12_TYPE))
    return refuse(e, "illegal new warp");
  THD_3DIM_DATASET *dset = e.dset;
  // An existing record is overwritten in place, so it is entered in the kill list only once, when
  // it is made. The caller's warp is copied and stays the caller's.
  if (dset->warp == nullptr) {
    dset->warp = static_cast<THD_WARP *>(calloc(1, sizeof(THD_WARP)));
    if (dset->warp == nullptr) ORNU_fatal_stop(EDIT_ITEMS_ROUTINE, "out of memory for a warp record");
    THD_kill_add(&dset->kill_list, dset->warp);
  }
  *dset->warp = *w;
}

void step_anatpar_idcode(EDIT_item_edit &e, int, va_list *ap) {
  THD_IDCODE *id = va_arg(*ap, THD_IDCODE *);
  if (id == nullptr) return refuse(e, "illegal new anatpar_idcode");
  // Changes only the code; the parent's pointer and name stay as they are. If an anat_parent item
  // is in the same list, the later of the two decides the code.
  e.dset->anat_parent_idcode = *id;
}

// ---------------------------------------------------------------- one sub-brick (code = base + index)

void step_brick_label_one(EDIT_item_edit &e, int code, va_list *ap) {
  // The index is carried in the code itself: 20000003 means sub-brick 3. It is checked later by
  // set_brick_texts, when the final number of sub-bricks is known.
  e.label_k = code - EKV_brick_label_one;
  e.label_val = va_arg(*ap, char *);
  if (e.label_val != nullptr) e.label_any = true;
}

void step_brick_fac_one(EDIT_item_edit &e, int code, va_list *ap) {
  // With several of these items in one list only the last index and value remain, so setting
  // factors for several sub-bricks takes the array item or several calls.
  e.fac_k = code - EKV_brick_fac_one;
  e.fac_val = (float)va_arg(*ap, double);
  e.have_fac_one = true;
}

void step_brick_stataux_one(EDIT_item_edit &e, int code, va_list *ap) {
  e.stat_k = code - EKV_brick_stataux_one;
  e.stat_val = va_arg(*ap, float *);
  // A null array does not raise the flag, so a call with nothing else for the statistics leaves
  // them alone. The values are read only in set_brick_statistics, so the array must last until
  // then.
  if (e.stat_val != nullptr) e.stat_any = true;
}

void step_brick_keywords_replace_one(EDIT_item_edit &e, int code, va_list *ap) {
  e.kwr_k = code - EKV_brick_keywords_replace_one;
  e.kwr_val = va_arg(*ap, char *);
  // The flag is raised even for a null text, so the index is checked and the null is passed on to
  // the store call.
  e.have_kwr = true;
}

void step_brick_keywords_append_one(EDIT_item_edit &e, int code, va_list *ap) {
  // Kept apart from the replace item's fields, so one call can replace the keywords of one
  // sub-brick and append to those of another.
  e.kwa_k = code - EKV_brick_keywords_append_one;
  e.kwa_val = va_arg(*ap, char *);
  e.have_kwa = true;
}

// ---------------------------------------------------------------- the table

const EDIT_item_row kItemSteps[] = {
    {EKV_prefix, 1, step_prefix},
    {EKV_directory_name, 1, step_directory_name},
    {EKV_brick_fac, 1, step_brick_fac},
    {EKV_malloc_type, 1, step_malloc_type},
    {EKV_datum_all, 1, step_datum_all},
    {EKV_datum_array, 1, step_datum_array},
    {EKV_nvals, 1, step_nvals},
    {EKV_nxyz, 1, step_nxyz},
    {EKV_xyzdel, 1, step_xyzdel},
    {EKV_xyzorg, 1, step_xyzorg},
    {EKV_xyzorient, 1, step_xyzorient},
    {EKV_to_dicomm, 1, step_to_dicomm},
    {EKV_ijk_to_dicom, 1, step_ijk_to_dicom},
    {EKV_ntt, 1, step_ntt},
    {EKV_ttorg, 1, step_ttorg},
    {EKV_ttdel, 1, step_ttdel},
    {EKV_ttdur, 1, step_ttdur},
    {EKV_nsl, 1, step_nsl},
    {EKV_zorg_sl, 1, step_zorg_sl},
    {EKV_dz_sl, 1, step_dz_sl},
    {EKV_toff_sl, 1, step_toff_sl},
    {EKV_tunits, 1, step_tunits},
    {EKV_type, 1, step_type},
    {EKV_view_type, 1, step_view_type},
    {EKV_func_type, 1, step_func_type},
    {EKV_label1, 1, step_label1},
    {EKV_label2, 1, step_label2},
    {EKV_self_name, 1, step_self_name},
    {EKV_keywords_replace, 1, step_keywords_replace},
    {EKV_keywords_append, 1, step_keywords_append},
    {EKV_warp_parent, 1, step_warp_parent},
    {EKV_anat_parent, 1, step_anat_parent},
    {EKV_stat_aux, 1, step_stat_aux},
    {EKV_warp, 1, step_warp},
    {EKV_anatpar_idcode, 1, step_anatpar_idcode},
    {EKV_brick_label_one, EKV_ONE_RANGE, step_brick_label_one},
    {EKV_brick_fac_one, EKV_ONE_RANGE, step_brick_fac_one},
    {EKV_brick_stataux_one, EKV_ONE_RANGE, step_brick_stataux_one},
    {EKV_brick_keywords_replace_one, EKV_ONE_RANGE, step_brick_keywords_replace_one},
    {EKV_brick_keywords_append_one, EKV_ONE_RANGE, step_brick_keywords_append_one},
};

}  // namespace

// The span looks into the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const EDIT_item_row> EDIT_item_rows() { return kItemSteps; }

EDIT_item_step EDIT_find_item_step(int code) {
  // A row covers the codes from its base up to base + count - 1: 30000002 lies 2 above the scale
  // factor base and finds that step. Testing code >= r.code first keeps the difference from being
  // negative. The ranges do not overlap, so row order does not affect the result.
  for (const EDIT_item_row &r : kItemSteps)
    if (code >= r.code && code - r.code < r.count) return r.step;
  // Null tells EDIT_dset_items that the code is unknown; it then reports the code and skips one
  // pointer-sized value.
  return nullptr;
}

// Prints only and leaves nerr alone: refuse raises the count for a step, while the stages return
// their errors as a result. The call number tells apart the messages of different calls.
void EDIT_item_report(const EDIT_item_edit &edit, const char *msg) {
  ERROR_message("EDIT_dset_items[%d]: %s\n", edit.call, msg);
}

void EDIT_item_report_index(const EDIT_item_edit &edit, const char *msg, int k) {
  ERROR_message("EDIT_dset_items[%d]: %s : %d\n", edit.call, msg, k);
}
