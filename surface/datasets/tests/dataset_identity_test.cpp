// Identity attributes of a dataset group: readers with their fall-backs,
// id codes from a text (same text, same id) and fresh ones.
#include "surface/datasets/dataset_identity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Groups : testing::Test {
  NI_group *a = NI_new_group_element();
  NI_group *b = NI_new_group_element();
  void TearDown() override {
    NI_free_element(a);
    NI_free_element(b);
  }
};

TEST_F(Groups, ReadersPreferSelfIdcodeAndFallBack) {
  EXPECT_EQ(PLIV_ngr_id(nullptr), nullptr);
  EXPECT_EQ(PLIV_ngr_id(a), nullptr);
  EXPECT_STREQ(PLIV_ngr_idmdom(nullptr), "~");
  EXPECT_EQ(PLIV_ngr_idmdom(a), nullptr);
  EXPECT_STREQ(PLIV_ngr_filename(nullptr), "");
  EXPECT_STREQ(PLIV_ngr_filename(a), "");
  NI_set_attribute(a, "idcode", "OLD_1");
  EXPECT_STREQ(PLIV_ngr_id(a), "OLD_1");
  NI_set_attribute(a, "self_idcode", "NEW_1");
  EXPECT_STREQ(PLIV_ngr_id(a), "NEW_1");
  NI_set_attribute(a, "domain_parent_idcode", "SURF_1");
  EXPECT_STREQ(PLIV_ngr_idmdom(a), "SURF_1");
}

TEST_F(Groups, SameFileNameGivesSameId) {
  NI_set_attribute(a, "filename", "a.zarl.dset");
  NI_set_attribute(b, "filename", "a.zarl.dset");
  ASSERT_EQ(PLIV_NewNgrID2(a, nullptr), 1);
  ASSERT_EQ(PLIV_NewNgrID2(b, nullptr), 1);
  ASSERT_NE(PLIV_ngr_id(a), nullptr);
  EXPECT_STREQ(PLIV_ngr_id(a), PLIV_ngr_id(b));
  const std::string id = PLIV_ngr_id(a);
  EXPECT_EQ(id.size(), id.find('_') + 1 + 22) << id;
  // The same text given explicitly is the same id; another text is not.
  char *code = PLIV_IDcode_of_text("a.zarl.dset");
  EXPECT_EQ(id, code);
  std::free(code);
  ASSERT_EQ(PLIV_NewNgrID2(b, "b.zarl.dset"), 1);
  EXPECT_STRNE(PLIV_ngr_id(a), PLIV_ngr_id(b));
}

TEST_F(Groups, FreshIdsDifferAndNullGroupsFail) {
  ASSERT_EQ(PLIV_NewNgrID(a), 1);
  const std::string first = PLIV_ngr_id(a);
  ASSERT_EQ(PLIV_NewNgrID(a), 1);
  EXPECT_NE(first, PLIV_ngr_id(a));
  // Without a text or a file name the id is a fresh one.
  ASSERT_EQ(PLIV_NewNgrID2(b, nullptr), 1);
  EXPECT_NE(PLIV_ngr_id(b), nullptr);
  EXPECT_EQ(PLIV_NewNgrID(nullptr), 0);
  EXPECT_EQ(PLIV_NewNgrID2(nullptr, "x"), 0);
  EXPECT_EQ(PLIV_IDcode_of_text(nullptr), nullptr);
}

}  // namespace
