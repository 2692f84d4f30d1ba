/*
 * Converts between edge indices, data rows and point pairs of a graph, and between node-list rows
 * and point indices. The shape that shape_of copies from Aux decides how an edge is resolved:
 * closed shapes by arithmetic alone, a sparse graph through the three columns of its index
 * element. Aux must therefore be set first, as PLIV_Dset_to_GDSET does. The point mappings near
 * the end ignore the shape and use the "Gnode Index" column.
 */
#include "surface/datasets/graph_edge_indices.h"

#include <cmath>
#include <cstdint>

#include "runtime/sorted_search.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

struct Shape {
  int code = MAT_UNKNOWN;
  // Held in 64 bits so that products such as j * M are not formed in int. The default max_index of
  // -1 lets no edge through.
  int64_t M = 0, M2 = 0, max_index = -1;
};

Shape shape_of(const PLIV_DSET *dset) {
  Shape s;
  if (dset == nullptr || dset->Aux == nullptr) return s;
  s.code = dset->Aux->matrix_shape;
  s.M = dset->Aux->matrix_size[0];
  s.M2 = dset->Aux->matrix_2M;
  s.max_index = dset->Aux->matrix_max_index;
  return s;
}

// The edge list of a sparse graph: edge index, first and second point of
// each of its R rows.
struct EdgeList {
  const int *E = nullptr, *P1 = nullptr, *P2 = nullptr;
  int R = 0;
  bool ok() const { return E && P1 && P2; }
};

// The pointers are borrowed from the index element. With fewer than three columns the list stays
// empty and ok() is false, which callers must test before reading a row.
EdgeList edge_list(const PLIV_DSET *dset) {
  EdgeList el;
  const NI_element *in = dset ? dset->inel : nullptr;
  if (in == nullptr || in->vec_num < 3 || in->vec == nullptr) return el;
  el.E = static_cast<const int *>(in->vec[0]);
  el.P1 = static_cast<const int *>(in->vec[1]);
  el.P2 = static_cast<const int *>(in->vec[2]);
  el.R = in->vec_len;
  return el;
}

// Number of cells in the columns before j, which is the first edge of column j. For M = 4 (M2 = 8)
// the strict columns start at 0, 3 and 5, those with the diagonal at 0, 4, 7 and 9.
int64_t tri_start(int64_t j, int64_t M2, bool diag) { return diag ? j * (M2 + 1 - j) / 2 : j * (M2 - 1 - j) / 2; }

void tri_nodes(int64_t e, int64_t M, int64_t M2, bool diag, int *i1, int *i2) {
  if (e < (diag ? M : M - 1)) {
    *i1 = int(diag ? e : e + 1);
    *i2 = 0;
    return;
  }
  // Inverts tri_start by solving its quadratic for j. With M = 4, strict, e = 4: b = 7, disc = 17,
  // the root gives 1.44 and so column 1, which starts at 3; the points are 4 - 3 + 1 + 1 = 3 and
  // 1. The edge must lie inside the triangle, which closed_nodes checks before it calls.
  const double b = double(diag ? M2 + 1 : M2 - 1);
  const double disc = b * b - 8.0 * double(e);
  // The floating-point root is only an estimate and may land one column off near a column start.
  // The integer loops below settle j so that column j starts at or before e and the next one after
  // it.
  int64_t j = int64_t(std::floor((b - std::sqrt(disc > 0 ? disc : 0.0)) / 2.0));
  if (j < 0) j = 0;
  while (j > 0 && tri_start(j, M2, diag) > e) --j;
  while (tri_start(j + 1, M2, diag) <= e) ++j;
  *i1 = int(e - tri_start(j, M2, diag) + j + (diag ? 0 : 1));
  *i2 = int(j);
}

// The closed-form edge of (i, j), or -1; the triangle shapes take the pair
// in either order.
int64_t closed_edge(const Shape &s, int i, int j) {
  if (i >= s.M || j >= s.M) return -1;
  if (s.code == MAT_FULL) return int64_t(j) * s.M + i;
  if (i < j) {
    const int t = i;
    i = j;
    j = t;
  }
  // This is tri_start plus the offset i - j - 1, with the -j drawn into the product. For M = 4 the
  // pair (3, 1) gives 1 * 4 / 2 + 3 - 1 = 4, which tri_nodes maps back to (3, 1).
  if (s.code == MAT_TRI) return i == j ? -1 : int64_t(j) * (s.M2 - 3 - j) / 2 + i - 1;
  return int64_t(j) * (s.M2 - 1 - j) / 2 + i;
}

bool closed_shape(int code) { return code == MAT_FULL || code == MAT_TRI || code == MAT_TRI_DIAG; }

// Number of cells of a closed shape.
int64_t closed_count(const Shape &s) {
  return s.code == MAT_FULL ? s.M * s.M : s.code == MAT_TRI ? s.M * (s.M - 1) / 2 : s.M * (s.M + 1) / 2;
}

// Points of edge e of a closed shape (the shared part of the two mappings).
// The recorded largest index is trusted only up to the shape's own last
// cell, so that no answer names a point outside the matrix.
bool closed_nodes(const Shape &s, int64_t e, int *i1, int *i2) {
  if (e > s.max_index || e >= closed_count(s) || s.M <= 0) return false;
  if (s.code == MAT_FULL) {
    const int64_t j = e / s.M;
    if (j >= s.M) return false;
    *i2 = int(j);
    *i1 = int(e % s.M);
    return true;
  }
  tri_nodes(e, s.M, s.M2, s.code == MAT_TRI_DIAG, i1, i2);
  return true;
}

int data_rows(const PLIV_DSET *dset) { return dset && dset->dnel ? dset->dnel->vec_len : -1; }

}  // namespace

bool PLIV_GDSET_TriEdgeIndex_To_Nodes(int eindex, int M, int M2, int with_diag, int *i1, int *i2) {
  tri_nodes(eindex, M, M2, with_diag != 0, i1, i2);
  return true;
}

bool PLIV_GDSET_EdgeIndex_To_Nodes(PLIV_DSET *dset, int eindex, int *i1, int *i2, int *row) {
  if (eindex < 0) return false;
  *i1 = -1;
  const Shape s = shape_of(dset);
  // For a closed shape *row is not written, because the row equals eindex.
  if (closed_shape(s.code)) return closed_nodes(s, eindex, i1, i2);
  if (s.code != MAT_SPARSE) return false;
  const EdgeList el = edge_list(dset);
  if (!el.ok()) return false;
  const int r = PLIV_GetNodeRow_FromNodeIndex_eng(dset, eindex, -1);
  if (r < 0 || r >= el.R) return true;
  *i1 = el.P1[r];
  *i2 = el.P2[r];
  if (row) *row = r;
  return true;
}

bool PLIV_GDSET_EdgeRow_To_Nodes(PLIV_DSET *dset, int row, int *i1, int *i2, int *eindex) {
  if (row < 0) return false;
  *i1 = -1;
  const Shape s = shape_of(dset);
  if (closed_shape(s.code)) return closed_nodes(s, row, i1, i2);
  if (s.code != MAT_SPARSE) return false;
  const EdgeList el = edge_list(dset);
  if (!el.ok() || row >= el.R) return false;
  *i1 = el.P1[row];
  *i2 = el.P2[row];
  if (eindex) *eindex = el.E[row];
  return true;
}

namespace {

bool nodes_to_edge(PLIV_DSET *dset, int i1, int i2, int *out, bool want_row) {
  *out = -1;
  if (i1 < 0 || i2 < 0) return false;
  const Shape s = shape_of(dset);
  if (closed_shape(s.code)) {
    const int64_t e = closed_edge(s, i1, i2);
    if (e < 0 || e > s.max_index || e >= closed_count(s)) return false;
    *out = int(e);
    return true;
  }
  if (s.code != MAT_SPARSE) return false;
  const EdgeList el = edge_list(dset);
  if (!el.ok()) return false;
  // The sparse scan is linear and sensitive to order: (2, 5) does not find a listed (5, 2). Of
  // duplicate pairs the first row wins.
  for (int r = 0; r < el.R; ++r)
    if (el.P1[r] == i1 && el.P2[r] == i2) {
      *out = want_row ? r : el.E[r];
      return true;
    }
  return false;
}

}  // namespace

bool PLIV_GDSET_Nodes_To_EdgeIndex(PLIV_DSET *dset, int i1, int i2, int *eindex) {
  return nodes_to_edge(dset, i1, i2, eindex, false);
}

bool PLIV_GDSET_Nodes_To_EdgeRow(PLIV_DSET *dset, int i1, int i2, int *row) {
  return nodes_to_edge(dset, i1, i2, row, true);
}

bool PLIV_GDSET_Node_Self_Edge(PLIV_DSET *dset, int p, int *row, int *eindex) {
  int r = -1, e = -1;
  if (row) *row = -1;
  if (eindex) *eindex = -1;
  if (p < 0) return false;
  const Shape s = shape_of(dset);
  if (s.code == MAT_FULL || s.code == MAT_TRI_DIAG) {
    if (p >= s.M) return false;
    // Both forms are the cell formulas with i = j = p. For M = 4 and p = 2, full gives 2 * 5 = 10
    // and tri_diag 2 * 7 / 2 = 7, the first cell of column 2.
    e = r = int(s.code == MAT_FULL ? int64_t(p) * (s.M + 1) : int64_t(p) * (s.M2 + 1 - p) / 2);
  } else if (s.code == MAT_SPARSE) {
    const EdgeList el = edge_list(dset);
    if (!el.ok()) return false;
    for (int k = 0; k < el.R && r < 0; ++k)
      if (el.P1[k] == p && el.P2[k] == p) {
        r = k;
        e = el.E[k];
      }
    if (r < 0) return false;
  } else {
    return false;
  }
  if (row) *row = r;
  if (eindex) *eindex = e;
  return true;
}

bool PLIV_GDSET_Node_Self_EdgeIndex(PLIV_DSET *dset, int p, int *eindex) {
  return PLIV_GDSET_Node_Self_Edge(dset, p, nullptr, eindex);
}

bool PLIV_GDSET_Node_Self_EdgeRow(PLIV_DSET *dset, int p, int *row) {
  return PLIV_GDSET_Node_Self_Edge(dset, p, row, nullptr);
}

int PLIV_GDSET_EdgeIndex_To_Row(PLIV_DSET *dset, int eindex) {
  if (eindex < 0) return eindex;
  if (shape_of(dset).code != MAT_SPARSE) return eindex;
  const EdgeList el = edge_list(dset);
  if (!el.ok()) return -1;
  // The search covers only rows that both the data and the edge list have, and it relies on the
  // edge column being in ascending order.
  int n = data_rows(dset);
  if (n > el.R) n = el.R;
  return PLIV_ibinFind_identity(el.E, n, eindex);
}

int PLIV_GDSET_EdgeRow_To_Index(PLIV_DSET *dset, int row) {
  if (row < 0 || row >= data_rows(dset)) return -1;
  if (shape_of(dset).code != MAT_SPARSE) return row;
  const EdgeList el = edge_list(dset);
  return el.ok() && row < el.R ? el.E[row] : -1;
}

int PLIV_GDSET_Index_To_NodeIndex(PLIV_DSET *dset, int cinode) {
  static const char FuncName[] = "PLIV_GDSET_Index_To_NodeIndex";
  if (cinode < 0) return cinode;
  int n = -2;
  const int *ind = PLIV_GDSET_GetPointIndexColumn(dset, &n, nullptr);
  if (ind) {
    if (cinode < n) return ind[cinode];
    PLIV_DSET_ERR("Bad news, index %d exceeds array length %d...\n", cinode, n);
    return -1;
  }
  if (n == -2) {
    PLIV_DSET_ERR("Badness");
    return -1;
  }
  // Here n is -1: the node list exists but has no index column, so the row number serves as the
  // point index.
  return cinode;
}

int PLIV_GDSET_NodeIndex_To_Index(PLIV_DSET *dset, int node) {
  if (node < 0) return node;
  int n = -2;
  const int *ind = PLIV_GDSET_GetPointIndexColumn(dset, &n, nullptr);
  // The sorted search works because PLIV_AddGDsetNodeListElement stores the point indices in
  // ascending order.
  if (ind) return PLIV_ibinFind_identity(ind, n, node);
  return n == -2 ? -1 : node;
}

int PLIV_GetDsetNodeIndexColMax(PLIV_DSET *dset) {
  double range[2];
  int loc[2];
  if (!PLIV_GetDsetNodeIndexColRange_eng(dset, range, loc, 1, 0)) return -1;
  return int(range[1]);
}
