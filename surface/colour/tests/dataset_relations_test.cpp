// Whether a surface dataset belongs to a surface: identity of the domain
// parent, node-index ranges (largest valid index N_Node - 1), row counts and
// the inferred node-index column.
#include "surface/colour/dataset_relations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"

namespace {

// A dataset of rows float values; a domain parent when given; a node-index
// column when given.
PLIV_DSET *dataset(const std::vector<float> &values, const char *domain = nullptr,
                   const std::vector<int> *nodes = nullptr) {
  // No length goes to the column calls, so the row count from values rules both columns, and a
  // nodes vector has to hold as many entries as values.
  const int rows = static_cast<int>(values.size());
  PLIV_DSET *d = PLIV_CreateDsetPointer("rel.niml.dset", PLIV_NODE_BUCKET, nullptr, domain, rows);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", Generic_Float, values.data(), nullptr, 1), 1);
  if (nodes) {
    EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", Node_Index, nodes->data(), nullptr, 1), 1);
  }
  return d;
}

// Owns one surface record for the length of a test. The identities are strdup copies, so the
// record does not point at the literals handed in, and a grand or local identity that is not given
// stays as the allocator left it.
struct Surface {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  Surface(int n_node, const char *id, const char *grand = nullptr, const char *local = nullptr) {
    SO->N_Node = n_node;
    SO->idcode_str = strdup(id);
    if (grand) SO->DomainGrandParentID = strdup(grand);
    if (local) SO->LocalDomainParentID = strdup(local);
  }
  ~Surface() { PLIV_Free_Surface_Object(SO); }
};

// The indices are copied out so that they can be compared as a vector. A dataset with no
// node-index column gives an empty vector, which the refused case below relies on.
std::vector<int> index_column(PLIV_DSET *d) {
  int n = 0;
  const int *col = PLIV_NodeIndexColumn(d, &n);
  return col ? std::vector<int>(col, col + n) : std::vector<int>{};
}

// An empty domain string counts as having no parent at all, the same as a null one; both are
// unrelated to the surface.
TEST(DatasetRelations, RelatedByAnyOfTheSurfaceIdentities) {
  Surface s(5, "SELF", "GRAND", "LOCAL");
  const struct {
    const char *domain;
    bool related;
  } cases[] = {{"SELF", true}, {"GRAND", true}, {"LOCAL", true}, {"OTHER", false}, {"", false}, {nullptr, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.domain ? c.domain : "(none)");
    // Row count and indices do not matter once a domain parent is named.
    const std::vector<int> far = {0, 40};
    PLIV_DSET *d = dataset({1, 2}, c.domain, &far);
    EXPECT_EQ(PLIV_isDsetRelated(d, s.SO), c.related);
    // Without a named parent the assignment goes by the index range instead. Index 40 lies far
    // outside five nodes, so asking here would test that rule and not the identity.
    if (c.domain && c.domain[0]) {
      EXPECT_EQ(PLIV_OKassign(d, s.SO), c.related);
    }
    PLIV_FreeDset(d);
  }
  EXPECT_FALSE(PLIV_isDsetRelated(nullptr, s.SO));
  EXPECT_FALSE(PLIV_OKassign(nullptr, s.SO));
}

TEST(DatasetRelations, NodeIndexRangeMustLieWithinTheNodes) {
  Surface s(5, "SELF");
  // None of these datasets names a domain parent, so the range decides. With five nodes the valid
  // indices are 0 to 4: {4, 2} passes although it is unsorted and covers two nodes only, while {0,
  // 5} fails on its largest index.
  const struct {
    std::vector<int> nodes;
    bool ok;
    const char *message;
  } cases[] = {
      {{0, 1, 2, 3, 4}, true, nullptr},
      {{4, 2}, true, nullptr},
      // An index equal to N_Node names no node and would write past per-node arrays.
      {{0, 5}, false, "Node index range outside\n0 and SO->N_Node"},
  };
  for (const auto &c : cases) {
    PLIV_DSET *d = dataset(std::vector<float>(c.nodes.size(), 1.0f), nullptr, &c.nodes);
    testing::internal::CaptureStderr();
    const bool ok = PLIV_OKassign(d, s.SO);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok) << c.nodes.back();
    if (c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    PLIV_FreeDset(d);
  }
}

// With neither a domain parent nor an index column, PLIV_OKassign adds the column to the dataset
// itself. The test therefore reads the column back after each call.
TEST(DatasetRelations, ImplicitRowsGetAnInferredIndexColumn) {
  Surface s(5, "SELF");
  {
    PLIV_DSET *d = dataset({3, 0, 4});  // column 0 holds distinct node numbers
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_OKassign(d, s.SO));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Used column 0 as node indices."), std::string::npos);
    EXPECT_EQ(index_column(d), (std::vector<int>{3, 0, 4}));
    PLIV_FreeDset(d);
  }
  // Each vector breaks one condition for taking column 0 as node numbers: 3 occurs twice, 1.5 is
  // not whole, -1 is below zero and 5 equals N_Node. All have three rows, which fit in five nodes,
  // so the rows are numbered 0, 1, 2 and the dataset is still accepted.
  for (const std::vector<float> &v : {std::vector<float>{3, 0, 3}, {1.5f, 0, 2}, {-1, 0, 2}, {5, 0, 1}}) {
    PLIV_DSET *d = dataset(v);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_OKassign(d, s.SO));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Assuming node indexing\nis explicit."), std::string::npos);
    EXPECT_EQ(index_column(d), (std::vector<int>{0, 1, 2})) << v[0];
    PLIV_FreeDset(d);
  }
  {
    PLIV_DSET *d = dataset({0, 1, 2, 3, 4});  // exactly N_Node rows
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_OKassign(d, s.SO));
    testing::internal::GetCapturedStderr();
    // Only the length is checked, because column 0 and plain row numbering would both give 0 to 4
    // here.
    EXPECT_EQ(index_column(d).size(), 5u);
    PLIV_FreeDset(d);
  }
  {
    PLIV_DSET *d = dataset({0, 1, 2, 3, 4, 5});  // N_Node + 1 rows
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_OKassign(d, s.SO));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Number of values per column (6)\nis larger than the number \nof nodes (5) in the surface."),
              std::string::npos)
        << err;
    EXPECT_TRUE(index_column(d).empty());
    testing::internal::CaptureStderr();
    // The row limit also holds when the column is requested directly, with a message of its own.
    EXPECT_FALSE(PLIV_AddNodeIndexColumn(d, 5));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("more values in dset than nodes in surface."),
              std::string::npos);
    PLIV_FreeDset(d);
  }
}

}  // namespace
