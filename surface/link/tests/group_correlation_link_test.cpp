// Group-correlation link: set-up refusals of peer input, the report text,
// result rows written at the nodes they stand for (and refused before any
// write when one falls outside), and the steps without viewer hooks.
#include "surface/link/group_correlation_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/tests/upcall_scope.h"

namespace {

const char kGrid[] = "MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):10,10,1";  // 100 points

// Owns the markup element and frees it on leaving scope, so the tests below never free one
// themselves. set() returns the object, which lets attributes be chained.
struct Element {
  NI_element *el;
  explicit Element(const char *name, int rows = 0) : el(NI_new_data_element(name, rows)) {}
  ~Element() { NI_free_element(el); }
  Element &set(const char *a, const char *v) {
    NI_set_attribute(el, a, v);
    return *this;
  }
};

// A set-up that is accepted as it stands; each test changes only what it needs. The pair has 30
// left and 20 right nodes, so a joint node index runs from 0 to 49 and the right side starts at
// 30.
Element setup_element() {
  Element e("Gavelon_setup");
  e.set("ndset_A", "3").set("ndset_B", "2").set("nvec", "40").set("geometry_string", kGrid);
  e.set("LRpair_nnode", "30,20").set("target_nvals", "4").set("seedrad", "2.5").set("ttest_opcode", "1");
  return e;
}

TEST(GroupCorrelationLink, SetupChecksPeerInput) {
  PLIV_GAVSET set{};
  {
    // The untouched set-up must pass first, otherwise the refusals below would prove nothing. The
    // 10 x 10 x 1 grid gives the 100 points expected in nvox.
    Element e = setup_element();
    ASSERT_TRUE(PLIV_init_GAVSET_setup(&set, nullptr, e.el));
    EXPECT_EQ(set.nvox, 100);
    EXPECT_EQ(set.nnode_domain[1], 20);
    EXPECT_EQ(set.nnode_mask[0], 30);
    EXPECT_EQ(set.target_nvals, 4);
  }
  struct Case {
    const char *attr, *value;
  };
  // Each case spoils one attribute of the good set-up, so a refusal can only come from that
  // attribute. The large values are well formed but huge: 1024 cubed is 1,073,741,824 points, and
  // 200,000,000 values at 100 points make 20,000,000,000, more than a 32-bit int holds.
  for (const Case c : {Case{"ndset_A", "1"}, Case{"nvec", "1"}, Case{"geometry_string", "nonsense"},
                       Case{"geometry_string", "MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):1024,1024,1024"},
                       Case{"geometry_string", "MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):1,1,1"}, Case{"nvec", "200000000"}}) {
    Element e = setup_element();
    e.set(c.attr, c.value);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_init_GAVSET_setup(&set, nullptr, e.el)) << c.attr << "=" << c.value;
    testing::internal::GetCapturedStderr();
  }
  // The same set went through every call above, so what it still holds is released once here; free
  // accepts null.
  std::free(set.ivec);
  std::free(set.target_labels);
}

// Columns start as zeros, so any nonzero value found later was written by the code under test.
PLIV_DSET *output(int N, int ncol) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", N);
  std::vector<float> z(N, 0.0f);
  for (int c = 0; c < ncol; ++c) EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, z.data(), nullptr, 1), 1);
  return d;
}

TEST(GroupCorrelationLink, ResultRowsLandOnTheirNodes) {
  PLIV_GAVSET set{};
  Element s = setup_element();
  const std::vector<int> iv = {0, 7, 29, 30, 49};  // three left nodes, then right nodes 0 and 19
  s.set("LRpair_ninmask", "3,2");
  // The element was made with no rows, so its length has to be set before the column is added. The
  // five rows match the 3 + 2 nodes of the masks.
  NI_alter_veclen(s.el, 5);
  NI_add_column(s.el, NI_INT, iv.data());
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_init_GAVSET_setup(&set, nullptr, s.el));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DEBUG: TELVOR_setup_func has ivec=int[5]"), std::string::npos);
  PLIV_DSET *dset[2] = {output(30, 4), output(20, 4)};
  Element r("Gavelon_dataset", 5);
  const std::vector<float> delta = {1, 2, 3, 4, 5}, z = {-1, -2, -3, -4, -5};
  NI_add_column(r.el, NI_FLOAT, delta.data());
  NI_add_column(r.el, NI_FLOAT, z.data());
  ASSERT_TRUE(PLIV_PopulateDsetsFromGAVCORnel(r.el, &set, dset));
  const float *l0 = static_cast<const float *>(dset[0]->dnel->vec[0]);
  const float *r1 = static_cast<const float *>(dset[1]->dnel->vec[1]);
  // Row i goes to node iv[i]: row 1 (value 2) to left node 7, row 3 to right node 30 - 30 = 0, row
  // 4 to 49 - 30 = 19.
  EXPECT_EQ(l0[7], 2.0f);
  EXPECT_EQ(l0[29], 3.0f);
  EXPECT_EQ(r1[0], -4.0f);
  EXPECT_EQ(r1[19], -5.0f);
  // A right dataset too short for node 19 refuses the whole result.
  PLIV_DSET *small[2] = {output(30, 4), output(10, 4)};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_PopulateDsetsFromGAVCORnel(r.el, &set, small));
  testing::internal::GetCapturedStderr();
  // Left node 7 would hold 2 if rows had been written before the right side was checked.
  EXPECT_EQ(static_cast<const float *>(small[0]->dnel->vec[0])[7], 0.0f);
  for (PLIV_DSET *d : {dset[0], dset[1], small[0], small[1]}) PLIV_FreeDset(d);
  std::free(set.ivec);
  std::free(set.target_labels);
}

TEST(GroupCorrelationLink, StepsWithoutViewerAndReport) {
  PLIV_UpcallScope upcalls;
  upcalls.set(&PLIV_StatsUpcalls::group_correlation, {});
  Element s = setup_element();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_GAVCOR_setup_func(nullptr, s.el));
  // Three columns cannot be split into pairs of delta and z.
  Element odd("Gavelon_dataset", 2);
  const std::vector<float> v = {1, 2};
  for (int c = 0; c < 3; ++c) NI_add_column(odd.el, NI_FLOAT, v.data());
  EXPECT_FALSE(PLIV_GAVCOR_process_dataset(odd.el));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to find surfaces for gavset"), std::string::npos);
  EXPECT_NE(err.find("Number of sub-bricks not multiple of two!"), std::string::npos);
  ASSERT_NE(PLIV_GAVCOR_set(), nullptr);
  // The failed set-up leaves a set that is not ready but keeps the counts it read, which the
  // report below prints.
  EXPECT_EQ(PLIV_GAVCOR_set()->ready, 0);
  char *info = PLIV_GAVSET_Info(PLIV_GAVCOR_set(), 0);
  EXPECT_NE(std::string(info).find("     ndset: 3 2, nvec: 40\n"), std::string::npos) << info;
  EXPECT_NE(std::string(info).find("     nnode_domain: 30, 20\n"), std::string::npos);
  std::free(info);
  PLIV_GAVCOR_free_set();
  // The set is fetched again because the earlier one has been released.
  info = PLIV_GAVSET_Info(PLIV_GAVCOR_set(), 0);
  EXPECT_STREQ(info, "   GAVCORR-setup: NULL\n");
  std::free(info);
}

}  // namespace
