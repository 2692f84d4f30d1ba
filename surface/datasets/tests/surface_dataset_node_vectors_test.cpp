// Node vectors of surface datasets: transposing chosen columns into one
// vector per node, value conversion, writing back, and refused input.
#include "surface/datasets/surface_dataset_node_vectors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/value_types.h"

namespace {

// Nodes 4, 2, 9; column 0 float, column 1 float, column 2 int, column 3 byte.
PLIV_DSET *make_dset() {
  PLIV_DSET *d = PLIV_CreateDsetPointer("vec.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  // The values are picked to show conversions: -2.7 has a fraction to drop, 300 does not fit a
  // byte and 70000 does not fit a 16-bit integer.
  const float a[3] = {-2.7f, 1.5f, 3.0f}, b[3] = {10, 20, 30};
  const int i[3] = {300, 70000, -1};
  const uint8_t by[3] = {200, 0, 255};
  // The nodes are deliberately out of order, so a result in row order differs from one in node
  // order.
  const int nodes[3] = {4, 2, 9};
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "a", PLIV_NODE_FLOAT, a, nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "b", PLIV_NODE_FLOAT, b, nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "i", PLIV_NODE_INT, i, nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "by", PLIV_NODE_BYTE, by, nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes, nullptr, 1), 1);
  return d;
}

// Each node's vector and the outer array are separate allocations. `n` is the number of nodes
// requested, not the vector length returned through `len`.
void free_vecs(void **v, int n) {
  for (int k = 0; k < n; ++k) std::free(v[k]);
  std::free(v);
}

TEST(DsetNodeVectors, NodeOrderColumnListsAndConversions) {
  PLIV_DSET *d = make_dset();
  int len = 0;
  // A null column list selects all columns and a null node list takes the nodes in row order. The
  // result is indexed by node first and column second, so v[0] belongs to node 4 and v[2] to node
  // 9.
  void **v = PLIV_Dset2VecArray(d, nullptr, 0, nullptr, 0, -1, &len, PLIV_float);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(static_cast<float *>(v[0])[1], 10.0f);   // node 4, column b
  EXPECT_EQ(static_cast<float *>(v[2])[3], 255.0f);  // node 9, byte column
  free_vecs(v, 3);

  // A given node list sets the order of the result: node 9 comes first with 30 from its row 2,
  // then node 2 with 20 from row 1.
  const int nodes[2] = {9, 2}, cols[1] = {1};
  v = PLIV_Dset2VecArray(d, cols, 1, nodes, 2, -1, &len, PLIV_double);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(static_cast<double *>(v[0])[0], 30.0);
  EXPECT_EQ(static_cast<double *>(v[1])[0], 20.0);
  free_vecs(v, 2);

  const int c_int[2] = {0, 2};
  const int one[1] = {4}, two[1] = {2};
  // The column count of 1 limits this call to column 0. Converting to an integer drops the
  // fraction, so -2.7 becomes -2 and not -3.
  v = PLIV_Dset2VecArray(d, c_int, 1, one, 1, -1, &len, PLIV_int);
  EXPECT_EQ(static_cast<int *>(v[0])[0], -2);
  free_vecs(v, 1);
  // Passing c_int + 1 selects column 2. Values too large for the target wrap around and are not
  // clamped: 300 - 256 = 44.
  v = PLIV_Dset2VecArray(d, c_int + 1, 1, one, 1, -1, &len, PLIV_byte);
  EXPECT_EQ(static_cast<uint8_t *>(v[0])[0], 44);
  free_vecs(v, 1);
  v = PLIV_Dset2VecArray(d, c_int + 1, 1, two, 1, -1, &len, PLIV_short);
  // 70000 - 65536 = 4464, the same wrapping at 16 bits.
  EXPECT_EQ(static_cast<int16_t *>(v[0])[0], 4464);
  free_vecs(v, 1);
  PLIV_FreeDset(d);
}

TEST(DsetNodeVectors, RoundTripIntoACopy) {
  PLIV_DSET *d = make_dset(), *copy = make_dset();
  const int cols[2] = {0, 1};
  // This pointer is taken before the write-back and read after it, so the write has to land in the
  // column's existing storage.
  float *col0 = static_cast<float *>(copy->dnel->vec[0]);
  // Clearing the copy's column first makes sure that the match below comes from the write-back,
  // since both datasets start out equal.
  for (int r = 0; r < 3; ++r) col0[r] = 0;
  int len = 0;
  void **v = PLIV_Dset2VecArray(d, cols, 2, nullptr, 0, -1, &len, PLIV_float);
  ASSERT_NE(v, nullptr);
  // On success the dataset handed in is returned, not a new one, so `copy` is still freed just
  // once.
  EXPECT_EQ(PLIV_VecArray2Dset(v, copy, cols, 2, nullptr, 0, -1, PLIV_float), copy);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(col0[r], static_cast<float *>(d->dnel->vec[0])[r]);
  free_vecs(v, 3);
  PLIV_FreeDset(d);
  PLIV_FreeDset(copy);
}

TEST(DsetNodeVectors, RefusedInput) {
  PLIV_DSET *d = make_dset();
  int len = 0;
  // `three_cols` has five entries, one more than the dataset has columns. With a count of 0 the
  // same non-null list means that nothing was selected, which is refused, whereas a null list with
  // count 0 means all columns.
  const int ten[1] = {10}, three_cols[5] = {0, 1, 2, 3, 0};
  const struct {
    const int *cols;
    int ncols;
    const int *nodes;
    int nnodes, otype;
    const char *msg;
  } cases[] = {{nullptr, 0, ten, 1, PLIV_float, "Node indices out or range"},
               {three_cols, 5, nullptr, 0, PLIV_float, "More columns than in dset"},
               {three_cols, 0, nullptr, 0, PLIV_float, "no columns selected"},
               {nullptr, 0, nullptr, 0, PLIV_complex, "No support for complex types yet"},
               {nullptr, 0, nullptr, 0, 7, "Bad otype"},
               {nullptr, 0, nullptr, 0, -2, "Bad otype"}};
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Dset2VecArray(d, c.cols, c.ncols, c.nodes, c.nnodes, -1, &len, c.otype), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.msg), std::string::npos) << c.msg << ": " << err;
    // Failure is also visible in the length, which is set to -1.
    EXPECT_EQ(len, -1);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Dset2VecArray(nullptr, nullptr, 0, nullptr, 0, -1, &len, PLIV_float), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input"), std::string::npos);

  // Write-back errors leave the dataset as it was.
  void *vec[3] = {nullptr, nullptr, nullptr};
  float store[3][4] = {};
  for (int k = 0; k < 3; ++k) vec[k] = store[k];
  testing::internal::CaptureStderr();
  // The refused call still returns `d`, so a non-null result does not prove that anything was
  // written.
  EXPECT_EQ(PLIV_VecArray2Dset(vec, d, three_cols, 0, nullptr, 0, -1, PLIV_float), d);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no columns selected"), std::string::npos);
  // The store holds zeros, so a stray write would have turned this 10 into 0.
  EXPECT_EQ(static_cast<float *>(d->dnel->vec[1])[0], 10.0f);
  testing::internal::CaptureStderr();
  // A null dataset brings two messages and a null result, because the call writes only into a
  // dataset that already exists.
  EXPECT_EQ(PLIV_VecArray2Dset(vec, nullptr, nullptr, 0, nullptr, 0, -1, PLIV_float), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not ready to create a new dset from scratch"), std::string::npos);
  EXPECT_NE(err.find("NULL input"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetNodeVectors, UnsupportedColumnTypeIsRefused) {
  PLIV_DSET *d = make_dset();
  const PLIV_complex_t c[3] = {{1, 2}, {3, 4}, {5, 6}};
  // The complex column becomes column 4, after the four that can be converted. Selecting all
  // columns therefore reaches it last.
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "c", PLIV_NODE_COMPLEX, c, nullptr, 1), 1);
  int len = 0;
  // The wording of the refusal depends on the requested type, so float and double are matched
  // against different texts.
  for (int otype : {PLIV_float, PLIV_double}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Dset2VecArray(d, nullptr, 0, nullptr, 0, -1, &len, otype), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(otype == PLIV_double ? "Var Type not supported.Memory leak now present"
                                            : "):\nType not supported.Memory leak now present"),
              std::string::npos)
        << err;
  }
  // Writing back stops at the complex column: the columns before it are written.
  float store[3][5] = {{7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}};
  void *vec[3] = {store[0], store[1], store[2]};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_VecArray2Dset(vec, d, nullptr, 0, nullptr, 0, -1, PLIV_float), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Type not supported.Memory leak now present"),
            std::string::npos);
  // Null here does not mean that the dataset is unchanged, unlike the refusals that are found
  // before any writing starts. Columns 0 and 3 already hold the new 7, the latter converted to a
  // byte.
  EXPECT_EQ(static_cast<float *>(d->dnel->vec[0])[0], 7.0f);
  EXPECT_EQ(static_cast<uint8_t *>(d->dnel->vec[3])[0], 7);
  PLIV_FreeDset(d);
}

TEST(DsetNodeVectors, BrokenNodeIndexColumnIsRefused) {
  PLIV_DSET *d = make_dset();
  // The column now reads 4, 2, 4. A map from node to row could keep only one of rows 0 and 2, so
  // the repeat is refused and both rows are named in the message.
  static_cast<int *>(d->inel->vec[0])[2] = 4;  // node 4 now held twice
  int len = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Dset2VecArray(d, nullptr, 0, nullptr, 0, -1, &len, PLIV_float), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Node index 4 repeated at rows 0 and 2"), std::string::npos) << err;
  EXPECT_NE(err.find("Nothing to work with"), std::string::npos) << err;
  // The valid index is restored so that the next failure can come only from the shortened column.
  static_cast<int *>(d->inel->vec[0])[2] = 9;
  d->dnel->vec_len = d->dnel->vec_filled = 3;
  // Only the recorded length is reduced, and it is set back to 3 before the dataset is used for
  // anything else or freed.
  d->inel->vec_len = 2;  // index column shorter than the data
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Dset2VecArray(d, nullptr, 0, nullptr, 0, -1, &len, PLIV_float), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Node index column shorter than the data"), std::string::npos);
  d->inel->vec_len = 3;
  // A stale stored range (a file's "0 3" for nodes 0 5 9 20) would leave the
  // higher nodes out of the map.
  PLIV_DSET *s = PLIV_CreateDsetPointer("stale.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 4);
  const float v[4] = {1, 2, 3, 4};
  const int nodes[4] = {0, 5, 9, 20};
  ASSERT_EQ(PLIV_AddDsetNelCol(s, "v", PLIV_NODE_FLOAT, v, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(s, "n", PLIV_NODE_INDEX, nodes, nullptr, 1), 1);
  // The index column itself is correct; only the stored range is out of step with it. Both calls
  // below have to notice this, the one for all nodes and the one that asks for node 20.
  NI_set_attribute(s->inel, "COLMS_RANGE", "0 3 0 0");
  const int listed[1] = {20};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Dset2VecArray(s, nullptr, 0, nullptr, 0, -1, &len, PLIV_float), nullptr);
  EXPECT_EQ(PLIV_Dset2VecArray(s, nullptr, 0, listed, 1, -1, &len, PLIV_float), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Stored node index range 0 to 3 differs from the node index column's 0 to 20"), std::string::npos)
      << err;
  // With the range corrected to 0 to 20 the same request works: node 20 is in row 3, whose value
  // is 4.
  NI_set_attribute(s->inel, "COLMS_RANGE", "0 20 0 3");
  void **vec = PLIV_Dset2VecArray(s, nullptr, 0, listed, 1, -1, &len, PLIV_float);
  ASSERT_NE(vec, nullptr);
  EXPECT_EQ(static_cast<float *>(vec[0])[0], 4.0f);
  free_vecs(vec, 1);
  PLIV_FreeDset(s);
  PLIV_FreeDset(d);
}

}  // namespace
