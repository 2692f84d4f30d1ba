// The item codes' table: every row's step takes exactly its item's value off the
// list, a code that is no item has no step and is refused, and ten refusals
// end the reading.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <span>
#include <string>

#include "dataset/editing/edit_items_steps.h"
#include "dataset/tests/dsrec_test_util.h"
#include "runtime/messages.h"

namespace {

using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

// Checks the table that ties item codes to the steps which read their values in EDIT_dset_items.
// For each row a matching entry of kItemCases makes one call with the item, its value and then a
// label; the label arrives only if the step took the right arguments off the list. Messages are
// captured around the calls, so an unexpected error count can be explained and refusals can be
// counted. The second test covers codes without a step, and the limit of ten that ends a call.
size_t count_of(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One list of one item of each row's code, the item's value and a label
// after it: the label is read only when the row's step took exactly the
// item's value off the list.
struct ItemCase {
  int code;   // the row's first code
  int count;  // the row's codes
  // It is 1 for EKV_to_dicomm and EKV_tunits. The label must still arrive for these, so an item
  // that fails doesn't stop the reading of those after it.
  int nerr;   // what the call returns
  // Each item needs its own call because the types of variable arguments are fixed where the call
  // is written, and the step must read the same type. A floating value such as 1.0 travels as a
  // double. Lambdas without captures convert to this plain pointer, so all data must be local to
  // them or come through ds and other.
  int (*call)(THD_3DIM_DATASET *ds, THD_3DIM_DATASET *other);
};

// This ends every list with the label that the test looks for and with the terminator EKV_none.
#define NEXT EKV_label1, "next", EKV_none

// Entries are found by code, so their order is free. A new row in the step table needs an entry
// here, or the size check and the lookup both fail.
const ItemCase kItemCases[] = {
    {EKV_prefix, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_prefix, "tbl", NEXT); }},
    {EKV_directory_name, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_directory_name, "./", NEXT); }},
    {EKV_brick_fac, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       // One factor for each of the two sub-bricks of ds. The array is passed as a pointer and so
       // is still a single argument.
       float fac[2] = {1.0f, 2.0f};
       return EDIT_dset_items(ds, EKV_brick_fac, fac, NEXT);
     }},
    {EKV_malloc_type, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       return EDIT_dset_items(ds, EKV_malloc_type, DATABLOCK_MEM_MALLOC, NEXT);
     }},
    {EKV_datum_all, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_datum_all, MRI_float, NEXT); }},
    {EKV_datum_array, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       // One kind for each sub-brick, so the array must not be shorter than the dataset's
       // sub-brick count.
       int kinds[2] = {MRI_short, MRI_float};
       return EDIT_dset_items(ds, EKV_datum_array, kinds, NEXT);
     }},
    {EKV_nvals, 1, 0, [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_nvals, 3, NEXT); }},
    {EKV_nxyz, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       // The struct itself is passed and not its address, so the step has to read a whole
       // THD_ivec3 to reach the label. The vectors and the matrix below travel in the same way.
       THD_ivec3 n{{3, 3, 3}};
       return EDIT_dset_items(ds, EKV_nxyz, n, NEXT);
     }},
    {EKV_xyzdel, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       THD_fvec3 d{{2.0f, 2.0f, 2.0f}};
       return EDIT_dset_items(ds, EKV_xyzdel, d, NEXT);
     }},
    {EKV_xyzorg, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       THD_fvec3 o{{1.0f, 2.0f, 3.0f}};
       return EDIT_dset_items(ds, EKV_xyzorg, o, NEXT);
     }},
    {EKV_xyzorient, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       THD_ivec3 o{{0, 3, 4}};
       return EDIT_dset_items(ds, EKV_xyzorient, o, NEXT);
     }},
    {EKV_to_dicomm, 1, 1,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_to_dicomm, nullptr, NEXT); }},
    {EKV_ijk_to_dicom, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       // Starting from zeros, the four ones make the identity. Element [3][3] matters too:
       // THD_dset_obliquity_state takes a 0 there to mean that there is no matrix.
       mat44 m{};
       m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
       return EDIT_dset_items(ds, EKV_ijk_to_dicom, m, NEXT);
     }},
    {EKV_ntt, 1, 0, [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_ntt, 2, NEXT); }},
    {EKV_ttorg, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_ttorg, 1.0, NEXT); }},
    {EKV_ttdel, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_ttdel, 2.0, NEXT); }},
    {EKV_ttdur, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_ttdur, 0.5, NEXT); }},
    {EKV_nsl, 1, 0, [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_nsl, 0, NEXT); }},
    {EKV_zorg_sl, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_zorg_sl, 1.0, NEXT); }},
    {EKV_dz_sl, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_dz_sl, 1.0, NEXT); }},
    {EKV_toff_sl, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_toff_sl, (float *)nullptr, NEXT); }},
    // Two sub-bricks and no time axis: the units are refused after the list.
    {EKV_tunits, 1, 1,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_tunits, 1, NEXT); }},
    {EKV_type, 1, 0, [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_type, 1, NEXT); }},
    {EKV_view_type, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_view_type, 0, NEXT); }},
    {EKV_func_type, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_func_type, 0, NEXT); }},
    {EKV_label1, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_label1, "first", NEXT); }},
    {EKV_label2, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_label2, "two", NEXT); }},
    {EKV_self_name, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_self_name, "self", NEXT); }},
    {EKV_keywords_replace, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_keywords_replace, "kw", NEXT); }},
    {EKV_keywords_append, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_keywords_append, "kw", NEXT); }},
    {EKV_warp_parent, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *other) { return EDIT_dset_items(ds, EKV_warp_parent, other, NEXT); }},
    {EKV_anat_parent, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *other) { return EDIT_dset_items(ds, EKV_anat_parent, other, NEXT); }},
    {EKV_stat_aux, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       // The array has its full MAX_STAT_AUX length, with zeros after the two given values, so a
       // step may read all of it.
       float sa[MAX_STAT_AUX] = {1.5f, 2.5f};
       return EDIT_dset_items(ds, EKV_stat_aux, sa, NEXT);
     }},
    {EKV_warp, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       // Unlike the vectors, the warp goes in by address. Every member but the type is zero.
       THD_WARP w{};
       w.type = WARP_AFFINE_TYPE;
       return EDIT_dset_items(ds, EKV_warp, &w, NEXT);
     }},
    {EKV_anatpar_idcode, 1, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *other) {
       return EDIT_dset_items(ds, EKV_anatpar_idcode, &other->idcode, NEXT);
     }},
    {EKV_brick_label_one, EKV_ONE_RANGE, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_brick_label_one + 1, "b1", NEXT); }},
    {EKV_brick_fac_one, EKV_ONE_RANGE, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) { return EDIT_dset_items(ds, EKV_brick_fac_one + 1, 2.0, NEXT); }},
    {EKV_brick_stataux_one, EKV_ONE_RANGE, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       // In these items the code itself names the sub-brick: the base code plus 1 means sub-brick
       // 1, the second of the two in ds. That is why such a row spans EKV_ONE_RANGE codes.
       float sa[2] = {0.0f, 0.0f};
       return EDIT_dset_items(ds, EKV_brick_stataux_one + 1, sa, NEXT);
     }},
    {EKV_brick_keywords_replace_one, EKV_ONE_RANGE, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       return EDIT_dset_items(ds, EKV_brick_keywords_replace_one + 1, "k", NEXT);
     }},
    {EKV_brick_keywords_append_one, EKV_ONE_RANGE, 0,
     [](THD_3DIM_DATASET *ds, THD_3DIM_DATASET *) {
       return EDIT_dset_items(ds, EKV_brick_keywords_append_one + 1, "k", NEXT);
     }},
};

#undef NEXT

}  // namespace

TEST(EditItemsTable, EveryRowTakesExactlyItsItemsValue) {
  const std::span<const EDIT_item_row> rows = EDIT_item_rows();
  EXPECT_EQ(rows.size(), std::size(kItemCases));
  // other outlives every ds of the loop, because the parent items hand its address to ds.
  DsetPtr other(dsrec_test::make_dataset(2, 2, 2, 1, MRI_short, false));
  for (const EDIT_item_row &row : rows) {
    const ItemCase *c = nullptr;
    // The search compares first codes only, so an entry must give the base code of its row even
    // when its call uses base + 1.
    for (const ItemCase &k : kItemCases)
      if (k.code == row.code) c = &k;
    // This has to be an ASSERT, since c is dereferenced right below.
    ASSERT_NE(c, nullptr) << "no case for the row of code " << row.code;
    EXPECT_EQ(row.count, c->count) << row.code;
    // The loop that follows probes the first and the last code of the row; with a count of 1 they
    // are the same code.
    ASSERT_NE(row.step, nullptr) << row.code;
    // Every code of the row has the row's step, and no other row claims it.
    for (int code : {row.code, row.code + row.count - 1}) EXPECT_EQ(EDIT_find_item_step(code), row.step) << code;
    // Each row gets a fresh dataset, so a change such as 3 sub-bricks from EKV_nvals can't affect
    // the next row.
    DsetPtr ds(dsrec_test::make_dataset(2, 2, 2, 2, MRI_short, false));
    set_message_capture(1);
    const int got = c->call(ds.get(), other.get());
    const char *m = get_captured_messages();
    // The text is copied before the capture is switched off, and null becomes "" because a
    // std::string can't be built from a null pointer.
    const std::string msgs = m != nullptr ? m : "";
    set_message_capture(0);
    EXPECT_EQ(got, c->nerr) << row.code << ": " << msgs;
    // The row for EKV_label1 sets the label twice; "first" has to be replaced by "next".
    EXPECT_STREQ(ds->label1, "next") << row.code;
  }
  // The ranges of codes for single sub-bricks must not share a step, as one takes a string and the
  // other a double.
  EXPECT_NE(EDIT_find_item_step(EKV_brick_label_one), EDIT_find_item_step(EKV_brick_fac_one));

  // These are the terminator, a negative number, codes in the 6000s that no row claims, and the
  // codes just outside the ranges. The last range covers base to base + EKV_ONE_RANGE - 1, so base
  // + EKV_ONE_RANGE is the first code beyond it.
  const int others[] = {EKV_none,
                        -1,
                        6000,
                        6003,
                        6015,
                        6025,
                        6038,
                        6066,
                        EKV_brick_label_one - 1,
                        EKV_brick_keywords_append_one + EKV_ONE_RANGE};
  for (int code : others) EXPECT_EQ(EDIT_find_item_step(code), nullptr) << code;
}

TEST(EditItemsTable, CodesThatAreNoItemsAreRefusedAndTenEndTheReading) {
  DsetPtr ds(dsrec_test::make_dataset(2, 2, 2, 1, MRI_short, false));
  set_message_capture(1);
  // The value of a refused code is passed over: the label after it is read.
  EXPECT_EQ(EDIT_dset_items(ds.get(), 6003, 0, EKV_label1, "read", EKV_none), 1);
  EXPECT_STREQ(ds->label1, "read");
  // The tenth refusal ends the call before anything after it is read.
  EXPECT_EQ(EDIT_dset_items(ds.get(), 6003, 0, 6003, 0, 6003, 0, 6003, 0, 6003, 0, 6003, 0, 6003, 0, 6003, 0, 6003, 0,
                            6003, 0, EKV_label1, "unread", EKV_none),
            10);
  const char *c = get_captured_messages();
  const std::string msgs = c != nullptr ? c : "";
  set_message_capture(0);
  // The label set by the first call is still there, so the second never reached "unread".
  EXPECT_STREQ(ds->label1, "read");
  // One refusal comes from the first call and ten from the second, since the capture spans both.
  EXPECT_EQ(count_of(msgs, "illegal opcode = 6003"), 11u) << msgs;
  // The dataset is argument 1 and each refused item takes two places, so the n-th code is argument
  // 2n and the tenth is number 20.
  EXPECT_NE(msgs.find("illegal opcode = 6003 at arg #20\n"), std::string::npos) << msgs;
}
