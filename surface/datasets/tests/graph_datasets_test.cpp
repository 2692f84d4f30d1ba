#include "surface/datasets/graph_datasets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/graph_labels.h"
#include "surface/datasets/object_type_name_codes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/tract_datasets.h"
#include "tests/support/oracle.h"

namespace {

// A graph dataset of one column of n rows (values 0..n-1).
PLIV_DSET *graph(int n, const char *shape, const int *ind = nullptr, const int *i0 = nullptr, const int *i1 = nullptr) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[size_t(i)] = float(i);
  float *cols[1] = {v.data()};
  return PLIV_FloatVec_to_GDSET(cols, 1, n, shape, nullptr, ind, i0, i1);
}

std::string attr(const PLIV_DSET *d, const char *name) {
  const char *s = NI_get_attribute(d->dnel, name);
  return s ? s : "";
}

// (i, j) of every edge of each (shape, M), in edge order, by numpy: one
// line per case.
std::vector<std::vector<std::pair<int, int>>> numpy_cells(const std::vector<std::string> &args) {
  static const char code[] =
      "import sys\nimport numpy as np\n"
      "for a in sys.argv[1:]:\n"
      "  shape,M=a.split(':')[0],int(a.split(':')[1])\n"
      "  m={'full':np.ones((M,M)),'tri':np.tril(np.ones((M,M)),-1),'tri_diag':np.tril(np.ones((M,M)))}[shape]\n"
      "  j,i=np.nonzero(m.T)\n"  // column by column, first point ascending
      "  print(' '.join('%d %d'%(x,y) for x,y in zip(i,j)))\n";
  auto r = ornu_test::run_python(code, args);
  EXPECT_TRUE(r.ok());
  std::vector<std::vector<std::pair<int, int>>> out;
  size_t start = 0;
  while (start < r.out.size()) {
    size_t end = r.out.find('\n', start);
    if (end == std::string::npos) end = r.out.size();
    const std::vector<double> v = ornu_test::parse_numbers(r.out.substr(start, end - start));
    out.emplace_back();
    for (size_t k = 0; k + 1 < v.size(); k += 2) out.back().emplace_back(int(v[k]), int(v[k + 1]));
    start = end + 1;
  }
  return out;
}

}  // namespace

TEST(GraphDatasets, ShapeNamesAndCodes) {
  struct {
    const char *name;
    int code;
  } cases[] = {{"full", 1}, {"tri", 2},  {"tri_diag", 3}, {"sparse", 4}, {"festus", 0},
               {"NA", -1},  {"NAN", -2}, {nullptr, -2},   {"Full", -2}};
  for (const auto &c : cases) EXPECT_EQ(PLIV_matrix_shape_name2code(c.name), c.code) << (c.name ? c.name : "null");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_matrix_shape_name2code("square"), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("square should be replaced by full"), std::string::npos);
  for (int c = -1; c <= 4; ++c) EXPECT_EQ(PLIV_matrix_shape_name2code(PLIV_matrix_shape_code2name(c)), c);
  EXPECT_STREQ(PLIV_matrix_shape_code2name(7), "unknown");
}

TEST(GraphDatasets, ShapeFromRowCount) {
  struct {
    int rows;
    const char *name;
    const char *shape;  // null: refused
    int side;
    const char *message;
  } cases[] = {
      {36, nullptr, "tri", 9, nullptr},
      {10, nullptr, "tri", 5, nullptr},
      {4, nullptr, "full", 2, nullptr},
      {1, "full", "full", 1, nullptr},
      {16, "full", "full", 4, nullptr},
      {36, "full", "full", 6, nullptr},  // a named shape wins over the triangle test
      {6, "tri_diag", "tri_diag", 3, nullptr},
      {10, "lower", "tri", 5, nullptr},
      {10, "lower_diag", "tri_diag", 4, nullptr},
      {5, nullptr, nullptr, 0, "Don't know how to graphize this set"},
      {15, "full", nullptr, 0, "Can't get full square matrix from 15 values"},
      {7, "tri", nullptr, 0, "triangular matrix from 7 values"},
      {10, "sparse", nullptr, 0, "Must provide i0 and i1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rows);
    SCOPED_TRACE(c.name ? c.name : "auto");
    testing::internal::CaptureStderr();
    PLIV_DSET *d = graph(c.rows, c.name);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.shape == nullptr) {
      EXPECT_EQ(d, nullptr);
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      continue;
    }
    ASSERT_NE(d, nullptr) << err;
    EXPECT_EQ(attr(d, "matrix_shape"), c.shape);
    char size[64];
    std::snprintf(size, sizeof size, " %d %d", c.side, c.side);
    EXPECT_EQ(attr(d, "matrix_size"), size);
    EXPECT_EQ(attr(d, "data_type"), "Graph_Bucket_data");
    EXPECT_STREQ(NI_get_attribute(d->ngr, "dset_type"), "Graph_Bucket");
    EXPECT_EQ(d->Aux->matrix_shape, PLIV_matrix_shape_name2code(c.shape));
    EXPECT_EQ(d->Aux->matrix_size[0], c.side);
    PLIV_FreeDset(d);
  }
}

TEST(GraphDatasets, SparseShapeAndFreshIds) {
  const int i0[6] = {0, 0, 0, 1, 1, 1}, i1[6] = {2, 3, 4, 2, 3, 4};
  PLIV_DSET *d = graph(6, nullptr, nullptr, i0, i1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(attr(d, "matrix_shape"), "sparse");
  EXPECT_EQ(attr(d, "matrix_size"), " 2 3");
  ASSERT_EQ(d->inel->vec_num, 3);
  EXPECT_EQ(static_cast<int *>(d->inel->vec[0])[5], 5);
  PLIV_DSET *e = graph(6, nullptr, nullptr, i0, i1);
  ASSERT_NE(e, nullptr);
  EXPECT_STRNE(NI_get_attribute(d->ngr, "self_idcode"), NI_get_attribute(e->ngr, "self_idcode"));
  // Already a graph: left as it is.
  PLIV_DSET *keep = d;
  EXPECT_TRUE(PLIV_Dset_to_GDSET(&d, "full", 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(d, keep);
  EXPECT_EQ(attr(d, "matrix_shape"), "sparse");
  PLIV_FreeDset(d);
  PLIV_FreeDset(e);
  testing::internal::CaptureStderr();
  EXPECT_EQ(graph(6, nullptr, nullptr, i0, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Don't know how to graphize"), std::string::npos);
}

TEST(GraphDatasets, NodeListSortsEveryPointArrayTogether) {
  PLIV_DSET *d = graph(3, nullptr);  // tri over 3 points
  ASSERT_NE(d, nullptr);
  int idx[3] = {5, 3, 9};
  float xyz[9] = {50, 51, 52, 30, 31, 32, 90, 91, 92};
  char n5[] = "five", n3[] = "three", n9[] = "nine";
  char *names[3] = {n5, n3, n9};
  int groups[3] = {1, 2, 3};
  float rgb[9] = {0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0.3f, 0.9f, 0.9f, 0.9f};
  NI_element *nl = PLIV_AddGDsetNodeListElement(d, idx, xyz, nullptr, nullptr, names, groups, rgb, 3);
  ASSERT_NE(nl, nullptr);
  // The caller's index array is sorted in place; the other arrays stay.
  EXPECT_EQ(std::vector<int>(idx, idx + 3), (std::vector<int>{3, 5, 9}));
  EXPECT_EQ(xyz[0], 50);
  EXPECT_STREQ(names[0], "five");
  int n = 0;
  NI_element *got = nullptr;
  const int *pi = PLIV_GDSET_GetPointIndexColumn(d, &n, &got);
  ASSERT_NE(pi, nullptr);
  EXPECT_EQ(got, nl);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<int>(pi, pi + 3), (std::vector<int>{3, 5, 9}));
  const float *y = PLIV_GDSET_GetPointColumn_f(d, &n, nullptr, "Gnode Y");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(std::vector<float>(y, y + 3), (std::vector<float>{31, 51, 91}));
  char **nm = PLIV_GDSET_GetPointNamesColumn(d, &n, nullptr);
  ASSERT_NE(nm, nullptr);
  EXPECT_STREQ(nm[0], "three");
  EXPECT_STREQ(nm[2], "nine");
  const int *g = PLIV_GDSET_GetPointGroupColumn(d, &n, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g[0], 2);
  const float *r = PLIV_GDSET_GetPointColumn_f(d, &n, nullptr, "Gnode R");
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(r[0], 0.3f);
  EXPECT_EQ(PLIV_GDSET_GetPointColumn_f(d, &n, nullptr, "Gnode W"), nullptr);
  EXPECT_EQ(n, -1);

  // Labels by point index.
  EXPECT_STREQ(PLIV_GDSET_Node_Label(d, 9), "nine");
  EXPECT_EQ(PLIV_GDSET_Node_Label(d, 4), nullptr);
  // Node-list rows and point indices.
  EXPECT_EQ(PLIV_GDSET_Index_To_NodeIndex(d, 1), 5);
  EXPECT_EQ(PLIV_GDSET_NodeIndex_To_Index(d, 9), 2);
  EXPECT_EQ(PLIV_GDSET_NodeIndex_To_Index(d, 4), -1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GDSET_Index_To_NodeIndex(d, 3), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad news, index 3 exceeds array length 3"), std::string::npos);

  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_AddGDsetNodeListElement(d, idx, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3), nl);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Attempting to add I out of order"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(GraphDatasets, NodeListDefaultsAndMissingList) {
  PLIV_DSET *d = graph(4, nullptr);
  ASSERT_NE(d, nullptr);
  int n = 0;
  EXPECT_EQ(PLIV_GDSET_GetPointIndexColumn(d, &n, nullptr), nullptr);
  EXPECT_EQ(n, -2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GDSET_Index_To_NodeIndex(d, 0), -1);
  EXPECT_EQ(PLIV_GDSET_NodeIndex_To_Index(d, 0), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Badness"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GDSET_GetPointIndexColumn(d, nullptr, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("You cheap date!"), std::string::npos);

  float xyz[6] = {1, 2, 3, 4, 5, 6};
  int groups[2] = {0, 1};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_AddGDsetNodeListElement(d, nullptr, xyz, nullptr, nullptr, nullptr, groups, nullptr, 2), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("you must also send the colors"), std::string::npos);
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, nullptr, xyz, nullptr, nullptr, nullptr, nullptr, nullptr, 2), nullptr);
  const float *z = PLIV_GDSET_GetPointColumn_f(d, &n, nullptr, "Gnode Z");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z[1], 6.0f);
  EXPECT_STREQ(PLIV_GDSET_Node_Label(d, 1), "1");
  EXPECT_EQ(PLIV_GDSET_GetPointGroupColumn(d, &n, nullptr), nullptr);
  EXPECT_EQ(n, -1);
  PLIV_FreeDset(d);
}

TEST(GraphDatasets, ClosedShapeEdgesMatchNumpy) {
  struct {
    const char *shape;
    int M, rows;
  } cases[] = {{"tri", 7, 21}, {"tri_diag", 3, 6}, {"tri_diag", 6, 21}, {"full", 4, 16}};
  std::vector<std::string> args;
  for (const auto &c : cases) args.push_back(std::string(c.shape) + ":" + std::to_string(c.M));
  const auto all = numpy_cells(args);
  ASSERT_EQ(all.size(), args.size());
  for (size_t k = 0; k < args.size(); ++k) {
    const auto &c = cases[k];
    SCOPED_TRACE(args[k]);
    PLIV_DSET *d = graph(c.rows, c.shape);
    ASSERT_NE(d, nullptr);
    const auto &cells = all[k];
    ASSERT_EQ(int(cells.size()), c.rows);
    for (int e = 0; e < c.rows; ++e) {
      int i = -9, j = -9, row = -9, back = -9;
      ASSERT_TRUE(PLIV_GDSET_EdgeIndex_To_Nodes(d, e, &i, &j, &row));
      EXPECT_EQ(i, cells[size_t(e)].first) << e;
      EXPECT_EQ(j, cells[size_t(e)].second) << e;
      EXPECT_EQ(row, -9);  // closed shapes leave the row unwritten
      ASSERT_TRUE(PLIV_GDSET_Nodes_To_EdgeIndex(d, i, j, &back));
      EXPECT_EQ(back, e);
      if (std::strcmp(c.shape, "full") != 0) {  // symmetric: either order names the cell
        ASSERT_TRUE(PLIV_GDSET_Nodes_To_EdgeIndex(d, j, i, &back));
        EXPECT_EQ(back, e);
      }
      EXPECT_EQ(PLIV_GDSET_EdgeIndex_To_Row(d, e), e);
      EXPECT_EQ(PLIV_GDSET_EdgeRow_To_Index(d, e), e);
      if (std::strcmp(c.shape, "full") != 0) {
        int ti = -1, tj = -1;
        PLIV_GDSET_TriEdgeIndex_To_Nodes(e, c.M, 2 * c.M, std::strcmp(c.shape, "tri_diag") == 0, &ti, &tj);
        EXPECT_EQ(ti, i);
        EXPECT_EQ(tj, j);
      }
    }
    int i = 5, j = 5, e = 5;
    EXPECT_FALSE(PLIV_GDSET_EdgeIndex_To_Nodes(d, c.rows, &i, &j, nullptr));
    EXPECT_FALSE(PLIV_GDSET_EdgeIndex_To_Nodes(d, -1, &i, &j, nullptr));
    EXPECT_FALSE(PLIV_GDSET_Nodes_To_EdgeIndex(d, -1, 0, &e));
    EXPECT_EQ(e, -1);
    EXPECT_FALSE(PLIV_GDSET_Nodes_To_EdgeIndex(d, c.M, 0, &e));
    EXPECT_EQ(PLIV_GDSET_EdgeRow_To_Index(d, c.rows), -1);
    PLIV_FreeDset(d);
  }
}

TEST(GraphDatasets, DiagonalEdges) {
  PLIV_DSET *td = graph(6, "tri_diag");
  PLIV_DSET *full = graph(16, "full");
  PLIV_DSET *tri = graph(21, "tri");
  ASSERT_TRUE(td && full && tri);
  int e = -9, r = -9;
  const int expect[3] = {0, 3, 5};
  for (int p = 0; p < 3; ++p) {
    ASSERT_TRUE(PLIV_GDSET_Node_Self_Edge(td, p, &r, &e));
    EXPECT_EQ(e, expect[p]);
    EXPECT_EQ(r, expect[p]);
  }
  EXPECT_TRUE(PLIV_GDSET_Node_Self_EdgeIndex(full, 3, &e));
  EXPECT_EQ(e, 15);
  EXPECT_FALSE(PLIV_GDSET_Node_Self_EdgeRow(full, 4, &r));
  EXPECT_EQ(r, -1);
  EXPECT_FALSE(PLIV_GDSET_Node_Self_EdgeIndex(tri, 0, &e));
  EXPECT_EQ(e, -1);
  int i = -9, j = -9;
  EXPECT_FALSE(PLIV_GDSET_Nodes_To_EdgeIndex(tri, 3, 3, &e));  // no diagonal in "tri"
  ASSERT_TRUE(PLIV_GDSET_EdgeIndex_To_Nodes(tri, 15, &i, &j, nullptr));
  EXPECT_EQ(i, 4);
  EXPECT_EQ(j, 3);
  PLIV_FreeDset(td);
  PLIV_FreeDset(full);
  PLIV_FreeDset(tri);
}

TEST(GraphDatasets, SparseEdgesRowsAndLabels) {
  const int E[3] = {10, 20, 30}, P1[3] = {4, 7, 9}, P2[3] = {7, 9, 9};
  PLIV_DSET *d = graph(3, "sparse", E, P1, P2);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(PLIV_GDSET_EdgeIndex_To_Row(d, 20), 1);
  EXPECT_EQ(PLIV_GDSET_EdgeIndex_To_Row(d, 25), -1);
  EXPECT_EQ(PLIV_GDSET_EdgeRow_To_Index(d, 2), 30);
  EXPECT_EQ(PLIV_GDSET_EdgeRow_To_Index(d, 3), -1);
  EXPECT_EQ(PLIV_GetDsetNodeIndexColMax(d), 30);
  int i = -9, j = -9, row = -9, e = -9;
  ASSERT_TRUE(PLIV_GDSET_EdgeIndex_To_Nodes(d, 25, &i, &j, &row));
  EXPECT_EQ(i, -1);
  EXPECT_EQ(row, -9);
  ASSERT_TRUE(PLIV_GDSET_EdgeIndex_To_Nodes(d, 20, &i, &j, &row));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(j, 9);
  EXPECT_EQ(row, 1);
  ASSERT_TRUE(PLIV_GDSET_EdgeRow_To_Nodes(d, 0, &i, &j, &e));
  EXPECT_EQ(e, 10);
  EXPECT_FALSE(PLIV_GDSET_EdgeRow_To_Nodes(d, 3, &i, &j, &e));
  ASSERT_TRUE(PLIV_GDSET_Nodes_To_EdgeRow(d, 9, 9, &row));
  EXPECT_EQ(row, 2);
  EXPECT_FALSE(PLIV_GDSET_Nodes_To_EdgeIndex(d, 9, 7, &e));
  ASSERT_TRUE(PLIV_GDSET_Node_Self_Edge(d, 9, &row, &e));
  EXPECT_EQ(e, 30);
  EXPECT_EQ(row, 2);

  int idx[3] = {4, 7, 9};
  char a[] = "L_V1", b[] = "R_V1", c[] = "M";
  char *names[3] = {a, b, c};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, idx, nullptr, nullptr, nullptr, names, nullptr, nullptr, 3), nullptr);
  char *lab = PLIV_GDSET_Edge_Label(d, 10, "E:", nullptr);
  ASSERT_NE(lab, nullptr);
  EXPECT_STREQ(lab, "E:L_V1,R_V1");
  std::free(lab);
  lab = PLIV_GDSET_Edge_Label(d, 20, nullptr, " - ");
  EXPECT_STREQ(lab, "R_V1 - M");
  std::free(lab);
  EXPECT_EQ(PLIV_GDSET_Edge_Label(d, 31, nullptr, nullptr), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GDSET_Edge_Label(d, 15, nullptr, nullptr), nullptr);  // no such edge: no points
  testing::internal::GetCapturedStderr();
  PLIV_FreeDset(d);
}

TEST(GraphDatasets, ObjectTypeNameCodes) {
  struct {
    const char *name;
    int code;
  } cases[] = {
      {"GDSET", 21}, {"GO", 5},    {"Number_Of_DO_Types", 30}, {"NOT_SET_type", -1}, {"WhatTheWhat", -1}, {"gdset", -1},
      {"", -1},      {nullptr, -1}};
  for (const auto &c : cases) EXPECT_EQ(PLIV_ObjectTypeName2ObjectTypeCode(c.name), c.code);
  for (int c = -1; c <= 30; ++c)
    EXPECT_EQ(PLIV_ObjectTypeName2ObjectTypeCode(PLIV_ObjectTypeCode2ObjectTypeName(c)), c);
}

TEST(GraphDatasets, TractDatasetTest) {
  PLIV_DSET *g = graph(3, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(PLIV_isTractDset(g));
  PLIV_FreeDset(g);
  PLIV_DSET *t = PLIV_CreateDsetPointer(nullptr, PLIV_TRACT_BUCKET, nullptr, nullptr, 2);
  ASSERT_NE(t, nullptr);
  std::free(t->Aux);
  t->Aux = nullptr;
  EXPECT_TRUE(PLIV_isTractDset(t));
  ASSERT_NE(t->Aux, nullptr);
  NI_set_attribute(t->ngr, "dset_type", "Node_Bucket");
  EXPECT_TRUE(PLIV_isTractDset(t));  // marked once, stays a tract dataset
  PLIV_FreeDset(t);
  EXPECT_FALSE(PLIV_isTractDset(nullptr));
}
