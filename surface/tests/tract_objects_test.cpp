// Tract objects: identifier codes, defaults, attaching, reading and
// releasing a network through the installed network routines.
#include "surface/tract_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/ni_uniq.h"

namespace {

std::string hash_of(const std::string &t) {
  char *h = UNIQ_hashcode(t.c_str());
  std::string s = h;
  free(h);
  return s;
}

int released = 0;
char fake_net_storage[4];
void fake_free(struct VANDREL_NETWORK *) { ++released; }
struct VANDREL_NETWORK *fake_read(const char *fname) {
  return std::string(fname).find("good") != std::string::npos
             ? reinterpret_cast<struct VANDREL_NETWORK *>(fake_net_storage)
             : nullptr;
}

TEST(TractObjects, IdentifierCodesAndDefaults) {
  struct Case {
    const char *label, *parent;
    std::string joined;
  };
  for (const Case &c : {Case{"run1.zarl.tract", "P1", "run1.zarl.tract_P1"}, Case{"lab", nullptr, "labNULL"},
                        Case{nullptr, "P1", "NULL__P1"}, Case{nullptr, nullptr, "NULL_NULL"}}) {
    PLIV_TractDO *t = PLIV_Alloc_TractDO(c.label, c.parent);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->idcode_str, hash_of(c.joined)) << c.joined;
    EXPECT_EQ(t->do_type, 23);
    EXPECT_EQ(t->N_datum, -2);
    EXPECT_EQ(t->MaskStateID, -1);
    EXPECT_EQ(t->N_tmask, 0);
    EXPECT_EQ(t->net, nullptr);
    if (c.label) {
      EXPECT_STREQ(t->Label, c.label);
    } else {
      EXPECT_EQ(t->Label, nullptr);
    }
    PLIV_free_TractDO(t);
  }
}

TEST(TractObjects, NetworksAreOwnedOnceAttached) {
  PLIV_tract_network_ops.free_network = fake_free;
  PLIV_tract_network_ops.read_network = fake_read;
  released = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Net2TractDO(nullptr, "x", nullptr), nullptr);
  EXPECT_EQ(PLIV_ReadTractDO(nullptr, nullptr), nullptr);
  EXPECT_EQ(PLIV_ReadTractDO("bad.zarl.tract", "P1"), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL net"), std::string::npos);
  EXPECT_NE(err.find("NULL s"), std::string::npos);
  EXPECT_NE(err.find("Failed to read bad.zarl.tract"), std::string::npos);
  PLIV_TractDO *t = PLIV_ReadTractDO("good.zarl.tract", "P1");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->Label, "good.zarl.tract");
  EXPECT_STREQ(t->Parent_idcode_str, "P1");
  EXPECT_EQ(t->net, reinterpret_cast<struct VANDREL_NETWORK *>(fake_net_storage));
  PLIV_free_TractDO(t);
  EXPECT_EQ(released, 1);
  PLIV_tract_network_ops = {nullptr, nullptr, nullptr, nullptr, nullptr};
}

}  // namespace
