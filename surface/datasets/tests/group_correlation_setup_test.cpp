// The group-correlation set-up element and result columns, including
// result elements that do not fit the datasets they target.
#include "surface/datasets/group_correlation_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/work_log.h"
#include "surface/tests/message_log_capture.h"

namespace {

// Used by the set-ups that must get past the geometry check; the case without it shows what that
// check prints.
const char *kGrid = "RAI:10,0,1,10,0,1,10,0,1";

// The element has zero rows, so it carries attributes only and no index column. The caller owns
// it, and init() below takes it over.
NI_element *setup_element(const std::vector<std::pair<const char *, const char *>> &attrs) {
  NI_element *e = NI_new_data_element("Gavelon_setup", 0);
  for (const auto &[k, v] : attrs) NI_set_attribute(e, k, v);
  return e;
}

// Owns what a set-up leaves in the record. Value-initialisation starts the pointers at null, so a
// refused set-up can be destroyed as well as an accepted one. A test that lends ivec memory not
// from malloc must set it back to null before the record goes out of scope, because the destructor
// passes it to free.
struct SetupRecord {
  TELVOR_setup s{};
  ~SetupRecord() {
    std::free(s.ivec);
    std::free(s.target_labels);
    if (s.dset) THD_free_dataset(s.dset);
  }
};

// Returns the set-up's own result, with anything it printed put in err when err is given. The
// element is freed here, so each call needs a fresh one.
int init(SetupRecord &st, NI_element *e, std::string *err = nullptr) {
  testing::internal::CaptureStderr();
  const int r = PLIV_init_TELSET_setup(nullptr, e, &st.s, 0);
  const std::string text = testing::internal::GetCapturedStderr();
  if (err) *err = text;
  // Freed before the caller looks at the record: whatever the tests read from st.s afterwards,
  // ivec included, has to be the record's own copy.
  NI_free_element(e);
  return r;
}

// Two float columns to match the two of result(). They start at -1, a value no result element
// holds, so a row that was never written stands out.
PLIV_DSET *target(int rows) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("t.dset", PLIV_NODE_BUCKET, nullptr, nullptr, rows);
  std::vector<float> z(static_cast<size_t>(rows), -1.f);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "r", Generic_Float, z.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "z", Generic_Float, z.data(), nullptr, 1), 1);
  return d;
}

// A result element of `rows` rows: column 0 holds the row, column 1 100 + row.
NI_element *result(int rows) {
  NI_element *e = NI_new_data_element("Gavelon_dataset", rows);
  std::vector<float> a(static_cast<size_t>(rows)), b(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    a[static_cast<size_t>(r)] = static_cast<float>(r);
    b[static_cast<size_t>(r)] = 100.f + static_cast<float>(r);
  }
  NI_add_column(e, NI_FLOAT, a.data());
  NI_add_column(e, NI_FLOAT, b.data());
  return e;
}

// Takes a copy, so a later write to the dataset does not change it. The cast is right for float
// columns only, which is what target() and result() make.
std::vector<float> col(const PLIV_DSET *d, int c) {
  const float *v = static_cast<const float *>(d->dnel->vec[c]);
  return std::vector<float>(v, v + d->dnel->vec_len);
}

}  // namespace

TEST(GroupCorrelation, SetupFields) {
  {
    // One dataset in ndset_A is refused although the geometry is present, and the refusal prints
    // nothing.
    SetupRecord st;
    std::string err;
    EXPECT_EQ(
        init(st, setup_element({{"ndset_A", "1"}, {"ndset_B", "3"}, {"nvec", "5"}, {"geometry_string", kGrid}}), &err),
        0);
    EXPECT_EQ(err, "");
  }
  {
    SetupRecord st;
    std::string err;
    LoggedMessages logged;
    EXPECT_EQ(init(st, setup_element({{"ndset_A", "4"}, {"ndset_B", "3"}, {"nvec", "5"}}), &err), 0);
    // The dataset routines' head on standard error, the text on its own line,
    // and no entry in the message log.
    EXPECT_EQ(err.rfind("Error PLIV_init_TELSET_setup (", 0), 0u) << err;
    EXPECT_NE(err.find(":\nNo geometry string\n"), std::string::npos) << err;
    EXPECT_TRUE(logged.texts().empty());
  }
  {
    SetupRecord st;
    ASSERT_EQ(init(st, setup_element({{"ndset_A", "4"},
                                      {"ndset_B", "0"},
                                      {"nvec", "1000"},
                                      {"geometry_string", kGrid},
                                      {"target_nvals", "0"},
                                      {"seedrad", "2.5"}})),
              1);
    // With no LRpair_nnode, all 1000 nodes go to the first domain and the second stays empty. The
    // target_nvals of 0 comes out as 1, and ivec stays null because the element has no rows.
    EXPECT_EQ(st.s.nvox, 1000);
    EXPECT_EQ(st.s.nnode_domain[0], 1000);
    EXPECT_EQ(st.s.nnode_domain[1], 0);
    EXPECT_EQ(st.s.nnode_mask[0], 1000);
    EXPECT_EQ(st.s.target_nvals, 1);
    EXPECT_FLOAT_EQ(st.s.seedrad, 2.5f);
    EXPECT_EQ(st.s.ivec, nullptr);
  }
  {
    SetupRecord st;
    // Three rows against an nvec of 5: the index column is shorter than the vector it fills.
    NI_element *withrows = NI_new_data_element("Gavelon_setup", 3);
    for (const auto &[k, v] : std::vector<std::pair<const char *, const char *>>{{"ndset_A", "4"},
                                                                                 {"ndset_B", "2"},
                                                                                 {"nvec", "5"},
                                                                                 {"geometry_string", kGrid},
                                                                                 {"LRpair_nnode", "40962,40962"}})
      NI_set_attribute(withrows, k, v);
    const int iv[] = {7, 8, 9};
    NI_add_column(withrows, NI_INT, iv);
    ASSERT_EQ(init(st, withrows), 1);
    // The pair in LRpair_nnode sets the two domain sizes, whatever nvec says.
    EXPECT_EQ(st.s.nnode_domain[0], 40962);
    EXPECT_EQ(st.s.nnode_domain[1], 40962);
    EXPECT_EQ(st.s.nivec, 3);
    // nivec counts the 3 indices given, but ivec is nvec long. Reading 5 entries shows the last
    // two filled with zeros.
    EXPECT_EQ(std::vector<int>(st.s.ivec, st.s.ivec + 5), (std::vector<int>{7, 8, 9, 0, 0}));
  }
}

TEST(GroupCorrelation, ResultColumnsIntoDomains) {
  SetupRecord st;
  // The record is filled by hand, without a set-up element. The 10 voxels are the 4 left rows
  // followed by the 6 right rows, and with ivec null a result row's position alone decides where
  // it goes.
  st.s.nvox = 10;
  st.s.nnode_domain[0] = 4;
  st.s.nnode_domain[1] = 6;
  PLIV_DSET *t[2] = {target(4), target(6)};
  NI_element *e = result(10);
  ASSERT_EQ(PLIV_PopulateDsetsFromTELVORnel(e, &st.s, t), 1);
  EXPECT_EQ(col(t[0], 0), (std::vector<float>{0, 1, 2, 3}));
  // Result row 4 is the right dataset's row 0, so its second column starts at 100 + 4.
  EXPECT_EQ(col(t[1], 1), (std::vector<float>{104, 105, 106, 107, 108, 109}));
  EXPECT_STREQ(NI_get_attribute(t[1]->dnel, "ResetOverlay_Vecs"), "yes");
  NI_free_element(e);
  // Nine rows do not match the 10 in nvox, so the element is refused.
  e = result(9);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_PopulateDsetsFromTELVORnel(e, &st.s, t), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Did not expect that."), std::string::npos);
  NI_free_element(e);

  // With an index vector: left rows 0-1, right rows 2-4 at ivec - 4.
  int iv[] = {3, 0, 9, 4, 6};
  // Borrowed from the stack, so it has to be null again before st is destroyed.
  st.s.ivec = iv;
  // From here the element needs 5 rows, one for each index, and no longer nvox rows.
  st.s.nivec = st.s.nvec = 5;
  st.s.nnode_mask[0] = 2;
  st.s.nnode_mask[1] = 3;
  e = result(5);
  ASSERT_EQ(PLIV_PopulateDsetsFromTELVORnel(e, &st.s, t), 1);
  // Row 0 goes to node 3 and row 1 to node 0, which gives 0 at the end and 1 at the front. Nodes 1
  // and 2 keep their values from the first fill.
  EXPECT_EQ(col(t[0], 0), (std::vector<float>{1, 1, 2, 0}));
  // Indices 9, 4 and 6 less the 4 left nodes are rows 5, 0 and 2, which take the values 2, 3 and
  // 4. The other rows keep 5, 7 and 8 from the first fill.
  EXPECT_EQ(col(t[1], 0), (std::vector<float>{3, 5, 4, 7, 8, 2}));
  // An index that points outside the right dataset refuses the whole
  // element: nothing is written, not even to the left dataset.
  iv[1] = 2;
  // 10 - 4 = 6, one past the last of the right dataset's rows 0 to 5.
  iv[2] = 10;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_PopulateDsetsFromTELVORnel(e, &st.s, t), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("outside the 6 rows"), std::string::npos);
  EXPECT_EQ(col(t[0], 0), (std::vector<float>{1, 1, 2, 0}));
  // Back in range, so that the negative index set next is the only reason to refuse.
  iv[2] = 9;
  iv[0] = -1;  // a negative row
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_PopulateDsetsFromTELVORnel(e, &st.s, t), 0);
  testing::internal::GetCapturedStderr();
  // The array is on the stack and the destructor would free it. It also brings back the case
  // without indices, where the 10-row element below has the right length.
  st.s.ivec = nullptr;
  NI_free_element(e);
  // A target with too few columns, or a missing target.
  PLIV_DSET *narrow = PLIV_CreateDsetPointer("n.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 4);
  const float z[] = {0, 0, 0, 0};
  ASSERT_EQ(PLIV_AddDsetNelCol(narrow, "r", Generic_Float, z, nullptr, 1), 1);
  PLIV_DSET *bad[2] = {narrow, nullptr};
  e = result(10);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_PopulateDsetsFromTELVORnel(e, &st.s, bad), 0);
  EXPECT_EQ(PLIV_PopulateDsetsFromTELVORnel(nullptr, &st.s, t), 0);
  testing::internal::GetCapturedStderr();
  NI_free_element(e);
  PLIV_FreeDset(narrow);
  PLIV_FreeDset(t[0]);
  PLIV_FreeDset(t[1]);
  WorkErrLog_ns();
}
