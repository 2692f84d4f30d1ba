// The steps of item-code editing. Reading the list, every item code has one
// step that takes its value: items that act on the header at once (names,
// labels, parents, the warp, ...) are applied by their step, the others are
// kept in the edit for the later stages, which apply them in a fixed order
// once the whole list has been read without an error.
#pragma once

#include <cstdarg>
#include <span>

#include "dataset/editing/edit_items.h"

// What one call of EDIT_dset_items asks for.
struct EDIT_item_edit {
  THD_3DIM_DATASET *dset = nullptr;
  THD_DATABLOCK *dblk = nullptr;
  THD_DISKPTR *dkptr = nullptr;
  THD_DATAXES *daxes = nullptr;
  int call = 0;  // the call's number, as the messages give it
  int nerr = 0;  // errors met while reading the list

  const char *new_prefix = nullptr;
  bool have_prefix = false;
  const char *new_dirname = nullptr;
  bool have_dirname = false;
  float *new_brick_fac = nullptr;
  bool have_brick_fac = false;
  int new_datum_all = 0;
  bool have_datum_all = false;
  int *new_datum_array = nullptr;
  bool have_datum_array = false;
  int new_nvals = 0;
  bool have_nvals = false;
  THD_ivec3 new_nxyz{};
  bool have_nxyz = false;
  THD_fvec3 new_xyzdel{}, new_xyzorg{};
  bool have_xyzdel = false, have_xyzorg = false;
  THD_ivec3 new_xyzorient{};
  bool have_xyzorient = false;
  mat44 new_ijk{};
  bool have_ijk = false;
  int new_ntt = 0, new_nsl = 0, new_tunits = 0;
  bool have_ntt = false, have_nsl = false, have_tunits = false;
  float new_ttorg = 0, new_ttdel = 0, new_ttdur = 0, new_zorg_sl = 0, new_dz_sl = 0;
  bool have_ttorg = false, have_ttdel = false, have_ttdur = false, have_zorg_sl = false, have_dz_sl = false;
  float *new_toff_sl = nullptr;
  bool have_toff_sl = false;
  int new_type = 0, new_view = 0, new_func = 0;
  bool have_type = false, have_view = false, have_func = false;

  // The per-sub-brick items: the last one of each kind counts.
  int label_k = -1;
  const char *label_val = nullptr;
  bool label_any = false;  // some label item carried a text
  int fac_k = -1;
  float fac_val = 0;
  bool have_fac_one = false;
  int stat_k = -1;
  float *stat_val = nullptr;
  bool stat_any = false;  // some statistics item carried an array
  int kwr_k = -1;
  const char *kwr_val = nullptr;
  bool have_kwr = false;
  int kwa_k = -1;
  const char *kwa_val = nullptr;
  bool have_kwa = false;
};

// The step of one item: takes the item's value from the list (always, also
// when it refuses it) and counts a refusal in edit.nerr.
using EDIT_item_step = void (*)(EDIT_item_edit &edit, int code, va_list *ap);

// One row of the item codes' table: codes code .. code + count - 1 (a
// per-sub-brick code's range) and their step.
struct EDIT_item_row {
  int code;
  int count;
  EDIT_item_step step;
};

// The table's rows, in the order a code is looked up.
std::span<const EDIT_item_row> EDIT_item_rows();

// The step of an item code, the per-sub-brick codes by their range; null
// for a code that is no item.
EDIT_item_step EDIT_find_item_step(int code);

// Applies what the list asked for beyond its at-once items, stage by stage;
// the number of errors that end the call (0 when all was applied).
int EDIT_apply_items(EDIT_item_edit &edit);

// The call's messages: "EDIT_dset_items[call]: msg", and with ": k".
void EDIT_item_report(const EDIT_item_edit &edit, const char *msg);
void EDIT_item_report_index(const EDIT_item_edit &edit, const char *msg, int k);

// The routine the messages and stops name.
inline constexpr const char *EDIT_ITEMS_ROUTINE = "EDIT_dset_items";
