// The item codes' table: every code of the list has its step, a code that is
// no item has none and is refused, and ten refusals end the reading.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataset/editing/edit_items_steps.h"
#include "dataset/tests/dsrec_test_util.h"
#include "runtime/messages.h"

namespace {

using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

size_t count_of(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(EditItemsTable, EveryItemCodeHasAStepAndNoOtherCodeHasOne) {
  const int items[] = {EKV_prefix,
                       EKV_directory_name,
                       EKV_brick_fac,
                       EKV_malloc_type,
                       EKV_datum_all,
                       EKV_datum_array,
                       EKV_nvals,
                       EKV_nxyz,
                       EKV_xyzdel,
                       EKV_xyzorg,
                       EKV_xyzorient,
                       EKV_to_dicomm,
                       EKV_ijk_to_dicom,
                       EKV_ntt,
                       EKV_ttorg,
                       EKV_ttdel,
                       EKV_ttdur,
                       EKV_nsl,
                       EKV_zorg_sl,
                       EKV_dz_sl,
                       EKV_toff_sl,
                       EKV_tunits,
                       EKV_type,
                       EKV_view_type,
                       EKV_func_type,
                       EKV_label1,
                       EKV_label2,
                       EKV_self_name,
                       EKV_keywords_replace,
                       EKV_keywords_append,
                       EKV_warp_parent,
                       EKV_anat_parent,
                       EKV_stat_aux,
                       EKV_warp,
                       EKV_anatpar_idcode};
  for (int code : items) EXPECT_NE(EDIT_find_item_step(code), nullptr) << code;

  // The per-sub-brick codes: their whole range, each kind its own step.
  const int ranges[] = {EKV_brick_label_one, EKV_brick_fac_one, EKV_brick_stataux_one, EKV_brick_keywords_replace_one,
                        EKV_brick_keywords_append_one};
  for (int base : ranges) {
    EDIT_item_step first = EDIT_find_item_step(base);
    ASSERT_NE(first, nullptr) << base;
    EXPECT_EQ(EDIT_find_item_step(base + 7), first) << base;
    EXPECT_EQ(EDIT_find_item_step(base + EKV_ONE_RANGE - 1), first) << base;
  }
  EXPECT_NE(EDIT_find_item_step(EKV_brick_label_one), EDIT_find_item_step(EKV_brick_fac_one));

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
  EXPECT_STREQ(ds->label1, "read");
  EXPECT_EQ(count_of(msgs, "illegal opcode = 6003"), 11u) << msgs;
  EXPECT_NE(msgs.find("illegal opcode = 6003 at arg #20\n"), std::string::npos) << msgs;
}
