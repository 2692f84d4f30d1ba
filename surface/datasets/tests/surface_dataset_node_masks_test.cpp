// Node masks from index and binary mask files, their combination with a
// handed-in mask, and the index-list conversions.
#include "surface/datasets/surface_dataset_node_masks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A null mask becomes an empty vector, so a failed load shows up as a failed comparison and not as
// a read through null. `n` must not exceed the mask's length.
Bytes bytes(const unsigned char *m, int n) { return m ? Bytes(m, m + n) : Bytes{}; }

// Owns a temporary directory for one test. `make` returns the path even if writing fails, since
// the check inside it is not fatal; a name used again is expected to hold the new text.
struct MaskFiles {
  ornu_test::TempDir dir{"node_masks"};
  std::string make(const std::string &name, const std::string &text) {
    const std::string p = dir.file(name);
    EXPECT_TRUE(ornu_test::write_file(p, text));
    return p;
  }
};

TEST(NodeMasks, IndexFileAloneAndRangeTests) {
  MaskFiles f;
  const std::string idx = f.make("idx.1D", "0\n2\n2\n5\n");
  // The count starts at 99, a value no correct call gives here, so the 3 below must have been
  // written by the loader. Indices 0, 2, 2, 5 mark three nodes, the repeated 2 counting once.
  int n = 99;
  unsigned char *m = PLIV_load_1D_n_mask(idx.c_str(), 6, nullptr, nullptr, &n);
  EXPECT_EQ(bytes(m, 6), (Bytes{1, 0, 1, 0, 0, 1}));
  EXPECT_EQ(n, 3);
  // A mask made by the loader belongs to the caller and is released with std::free.
  std::free(m);

  testing::internal::CaptureStderr();
  // With 5 nodes the valid indices are 0 to 4, so the 5 in the file fails the whole load: null is
  // returned and the count becomes -1.
  EXPECT_EQ(PLIV_load_1D_n_mask(idx.c_str(), 5, nullptr, nullptr, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad indices in mask file."), std::string::npos);
  EXPECT_EQ(n, -1);

  // 4.9 truncates to node 4; -0.5 is refused although it truncates to 0.
  const std::string frac = f.make("frac.1D", "4.9\n");
  m = PLIV_load_1D_n_mask(frac.c_str(), 5, nullptr, nullptr, &n);
  EXPECT_EQ(bytes(m, 5), (Bytes{0, 0, 0, 0, 1}));
  std::free(m);
  const std::string neg = f.make("neg.1D", "-0.5\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_load_1D_n_mask(neg.c_str(), 5, nullptr, nullptr, &n), nullptr);
  testing::internal::GetCapturedStderr();
}

TEST(NodeMasks, IntersectionIsWithTheFilesNodesAndKeepsMaskOnFailure) {
  MaskFiles f;
  const std::string idx = f.make("idx.1D", "1\n3\n3\n");
  // Node 3, listed twice but not kept before, stays out; node 1 stays in.
  Bytes have{0, 1, 0, 0};
  int n = 0;
  // A handed-in mask is changed in place and the same pointer is returned, so that result must not
  // be freed. The count is that of the combined mask: the file names nodes 1 and 3, the mask holds
  // node 1, so 1 remains.
  EXPECT_EQ(PLIV_load_1D_n_mask(idx.c_str(), 4, have.data(), "and", &n), have.data());
  EXPECT_EQ(have, (Bytes{0, 1, 0, 0}));
  EXPECT_EQ(n, 1);
  // A kept node listed twice is simply kept.
  have = {0, 1, 0, 1};
  EXPECT_EQ(PLIV_load_1D_n_mask(idx.c_str(), 4, have.data(), "and", &n), have.data());
  EXPECT_EQ(have, (Bytes{0, 1, 0, 1}));
  // A bad index later in the file leaves the handed-in mask untouched.
  const std::string bad = f.make("bad.1D", "0\n9\n");
  have = {0, 1, 1, 0};
  testing::internal::CaptureStderr();
  // Index 0 is valid and comes first, yet it may not be set before index 9 has been checked; the
  // whole file must pass before the mask is written to.
  EXPECT_EQ(PLIV_load_1D_n_mask(bad.c_str(), 4, have.data(), "or", &n), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(have, (Bytes{0, 1, 1, 0}));
  EXPECT_EQ(n, -1);
}

TEST(NodeMasks, OperatorTexts) {
  MaskFiles f;
  const std::string idx = f.make("idx.1D", "0\n1\n");
  // The file marks nodes 0 and 1. Every text here that contains "or" gives the union, and so do
  // null and the empty text; "and" and "band" give the intersection. An exclusive or would give
  // 1,0,1, so "xor" is not treated as one.
  const struct {
    const char *oper;
    Bytes want;  // from the handed-in mask 0,1,1
  } cases[] = {{nullptr, {1, 1, 1}}, {"", {1, 1, 1}},    {"or", {1, 1, 1}},  {"xor", {1, 1, 1}},
               {"nor", {1, 1, 1}},   {"and", {0, 1, 0}}, {"band", {0, 1, 0}}};
  for (const auto &c : cases) {
    Bytes m{0, 1, 1};
    int n = 0;
    EXPECT_EQ(PLIV_load_1D_n_mask(idx.c_str(), 3, m.data(), c.oper, &n), m.data()) << (c.oper ? c.oper : "null");
    EXPECT_EQ(m, c.want) << (c.oper ? c.oper : "null");
  }
  // Operator texts are case-sensitive. A refused operator gives null and leaves the handed-in mask
  // as it was.
  for (const char *refused : {"OR", "AND"}) {
    Bytes m{0, 1, 1};
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_load_1D_b_mask(f.make("b.1D", "1\n0\n1\n").c_str(), 3, m.data(), refused, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad operator"), std::string::npos) << refused;
    EXPECT_EQ(m, (Bytes{0, 1, 1}));
  }
  // Without a handed-in mask the operator is not read.
  unsigned char *m = PLIV_load_1D_n_mask(idx.c_str(), 3, nullptr, "OR", nullptr);
  EXPECT_EQ(bytes(m, 3), (Bytes{1, 1, 0}));
  std::free(m);
}

TEST(NodeMasks, BinaryFileRowsAndShapes) {
  MaskFiles f;
  // One row per node, and a node is in when its value is nonzero after truncation to an integer:
  // 0.5 becomes 0 and is out, while -1 and 3 are in.
  const std::string b = f.make("b.1D", "0\n0.5\n1\n-1\n3\n");
  int n = 0;
  unsigned char *m = PLIV_load_1D_b_mask(b.c_str(), 5, nullptr, nullptr, &n);
  EXPECT_EQ(bytes(m, 5), (Bytes{0, 0, 1, 1, 1}));
  EXPECT_EQ(n, 3);
  std::free(m);
  // The file's mask is 0,0,1,1,1, so the intersection with 1,1,1,0,1 keeps nodes 2 and 4.
  Bytes have{1, 1, 1, 0, 1};
  EXPECT_EQ(PLIV_load_1D_b_mask(b.c_str(), 5, have.data(), "and", &n), have.data());
  EXPECT_EQ(have, (Bytes{0, 0, 1, 0, 1}));

  // A binary mask needs exactly one row for each node, so five rows for four nodes fail, and it
  // needs a single column. Both failures set the count to -1.
  const struct {
    std::string text;
    int N;
    const char *msg;
  } bad[] = {{"0\n0.5\n1\n-1\n3\n", 4, "Number of rows in mask file is not \nequal to number of nodes in surface.\n"},
             {"1 2\n3 4\n", 2, "nmask file must have\n 1 column.\nHave 2 columns!\n"}};
  for (const auto &c : bad) {
    const std::string p = f.make("bad.1D", c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_load_1D_b_mask(p.c_str(), c.N, nullptr, nullptr, &n), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.msg), std::string::npos) << err;
    EXPECT_EQ(n, -1);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_load_1D_n_mask(f.dir.file("missing.1D").c_str(), 3, nullptr, nullptr, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to read mask file"), std::string::npos);
  testing::internal::CaptureStderr();
  // Index files are held to the single-column rule as well.
  EXPECT_EQ(PLIV_load_1D_n_mask(f.make("two.1D", "1 2\n").c_str(), 3, nullptr, nullptr, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Have 2 columns!"), std::string::npos);
}

TEST(NodeMasks, CommandMasksIntersectAndExpressionsAreRefused) {
  MaskFiles f;
  const std::string b = f.make("b.1D", "1\n1\n0\n1\n1\n");
  const std::string idx = f.make("idx.1D", "0\n2\n3\n");
  int n = 7;
  // With no mask requested the result is null but the count is 0. Callers have to look at the
  // count to tell this from a failure, which gives null and -1.
  EXPECT_EQ(PLIV_load_all_command_masks(nullptr, nullptr, nullptr, 5, &n), nullptr);
  EXPECT_EQ(n, 0);
  unsigned char *m = PLIV_load_all_command_masks(nullptr, idx.c_str(), nullptr, 5, &n);
  EXPECT_EQ(bytes(m, 5), (Bytes{1, 0, 1, 1, 0}));
  EXPECT_EQ(n, 3);
  std::free(m);
  // The binary file keeps nodes 0, 1, 3, 4 and the index file 0, 2, 3, so only nodes 0 and 3 are
  // in both.
  m = PLIV_load_all_command_masks(b.c_str(), idx.c_str(), nullptr, 5, &n);
  EXPECT_EQ(bytes(m, 5), (Bytes{1, 0, 0, 1, 0}));
  EXPECT_EQ(n, 2);
  std::free(m);

  // An expression over a dataset that does not open: the whole call fails
  // and frees what it built.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_load_all_command_masks(b.c_str(), idx.c_str(), "-a d.niml.dset -expr step(a)", 5, &n), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to compute mask from -cmask option"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed loading mask"), std::string::npos) << err;
  EXPECT_EQ(n, -1);
  Bytes have{1, 0, 1};
  testing::internal::CaptureStderr();
  // The failed expression also leaves a handed-in mask unchanged.
  EXPECT_EQ(PLIV_get_c_mask("-expr 1", 3, have.data(), "and", &n), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(have, (Bytes{1, 0, 1}));
}

TEST(NodeMasks, IndexListConversions) {
  const int list[] = {3, 3, 7, 9};
  int n = 0;
  testing::internal::CaptureStderr();
  // Entry 9 does not fit a mask of 8, so it is skipped with a warning and the rest of the list is
  // still used.
  unsigned char *m = PLIV_indexlist_2_bytemask(list, 4, 8, &n);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(bytes(m, 8), (Bytes{0, 0, 0, 1, 0, 0, 0, 1}));
  // The count is of accepted list entries, not of marked nodes: 3, 3 and 7 give 3 although only
  // two bytes are set. This differs from the index-file loader, which counts a repeated node once.
  EXPECT_EQ(n, 3);
  EXPECT_NE(err.find("Values in ind_list exceed N_mask!"), std::string::npos) << err;
  EXPECT_NE(err.find("PLIV_indexlist_2_bytemask:   1 values in indexlist ignored because they are >= N_mask of 8\n"),
            std::string::npos)
      << err;
  std::free(m);

  // Negative entries are ignored like entries past the end.
  const int with_neg[] = {-1, 2};
  testing::internal::CaptureStderr();
  m = PLIV_indexlist_2_bytemask(with_neg, 2, 3, &n);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(bytes(m, 3), (Bytes{0, 0, 1}));
  EXPECT_EQ(n, 1);
  std::free(m);

  const Bytes node_mask{1, 0, 1};
  const int entries[] = {2, 0, 5, 1};
  testing::internal::CaptureStderr();
  // The result has one byte per list entry, not per node. Entries 2 and 0 are nodes in the mask,
  // entry 5 is outside the 3 nodes and entry 1 is masked out, which gives 1,1,0,0.
  m = PLIV_Meshbmask_2_IndexListbmask(node_mask.data(), 3, entries, 4, &n);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(bytes(m, 4), (Bytes{1, 1, 0, 0}));
  EXPECT_EQ(n, 2);
  EXPECT_NE(err.find("1 values in indexlist ignored because they are >= N_mask of 3"), std::string::npos) << err;
  std::free(m);
  // A null node mask means no restriction: each entry is kept, even 5, which was dropped as out of
  // range just above.
  m = PLIV_Meshbmask_2_IndexListbmask(nullptr, 3, entries, 4, &n);
  EXPECT_EQ(bytes(m, 4), (Bytes{1, 1, 1, 1}));
  EXPECT_EQ(n, 4);
  std::free(m);

  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_indexlist_2_bytemask(nullptr, 2, 3, &n), nullptr);
  EXPECT_EQ(n, -1);
  // Here the missing argument is the list itself. Both conversions answer that with null and a
  // count of -1.
  EXPECT_EQ(PLIV_Meshbmask_2_IndexListbmask(node_mask.data(), 3, nullptr, 2, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL ind_list"), std::string::npos);
  EXPECT_EQ(n, -1);
}

}  // namespace
