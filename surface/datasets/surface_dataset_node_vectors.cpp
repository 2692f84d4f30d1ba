/*
 * Copies values between the columns of a dataset and an array of per-node vectors, in both
 * directions. Vector i belongs to entry i of the node list, and its element j to entry j of the
 * column list. Each direction fills a Plan with the node-to-row map, the nodes and the columns;
 * make_map must run before make_nodes, which checks nodes against the range the map step stores.
 * Each value then passes through a Value, which lets the five plain types convert into one
 * another. Nodes without a row are skipped.
 */
#include "surface/datasets/surface_dataset_node_vectors.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/value_types.h"

namespace {

// One stored value: integer types travel as integers, floating as double.
struct Value {
  // Tells which of the two fields below holds the value; the other one is 0.
  bool is_int;
  int64_t i;
  double d;
};

// A range test, so it depends on the type codes from PLIV_byte to PLIV_double having no other type
// between them.
bool plain_type(int tp) { return tp >= PLIV_byte && tp <= PLIV_double; }

// Anything unlisted counts as 8 bytes, which is meant for double; check the type with plain_type
// first. read_value and write_value have the same precondition, as their default case is double.
size_t type_size(int tp) {
  switch (tp) {
    case PLIV_byte: return 1;
    case PLIV_short: return 2;
    case PLIV_int: return 4;
    case PLIV_float: return 4;
    default: return 8;
  }
}

Value read_value(const void *a, int tp, int k) {
  switch (tp) {
    case PLIV_byte: return {true, static_cast<const uint8_t *>(a)[k], 0.0};
    case PLIV_short: return {true, static_cast<const int16_t *>(a)[k], 0.0};
    case PLIV_int: return {true, static_cast<const int32_t *>(a)[k], 0.0};
    case PLIV_float: return {false, 0, double(static_cast<const float *>(a)[k])};
    default: return {false, 0, static_cast<const double *>(a)[k]};
  }
}

// Truncation toward zero to a 32-bit int; values without an int form give
// INT32_MIN, as the common processors do.
int32_t truncated(double d) {
  // The open bounds lie one beyond the int range, because truncation brings fractions back inside:
  // 2147483647.9 gives 2147483647. The test is negated so that a NaN, which fails both
  // comparisons, also gives INT32_MIN.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return int32_t(d);
}

void write_value(void *a, int tp, int k, const Value &v) {
  // Integer targets keep the low bits and do not clamp: 300.7 becomes 300 and then 44 in a byte,
  // -1 becomes 255, and 70000 becomes 4464 in a short. Float and double targets do not use this
  // number.
  const int64_t whole = v.is_int ? v.i : int64_t(truncated(v.d));
  switch (tp) {
    case PLIV_byte: static_cast<uint8_t *>(a)[k] = uint8_t(uint64_t(whole) & 0xffu); break;
    case PLIV_short: static_cast<int16_t *>(a)[k] = int16_t(uint16_t(uint64_t(whole) & 0xffffu)); break;
    case PLIV_int: static_cast<int32_t *>(a)[k] = int32_t(uint32_t(uint64_t(whole) & 0xffffffffu)); break;
    case PLIV_float: static_cast<float *>(a)[k] = v.is_int ? float(v.i) : float(v.d); break;
    default: static_cast<double *>(a)[k] = v.is_int ? double(v.i) : v.d; break;
  }
}

// Everything both directions share: the map, the node list and the column
// list, checked.  False after the message.
struct Plan {
  std::vector<int> map;  // node -> row
  // Smallest and largest node of the map, both included; the starting values describe an empty
  // range.
  int min_node = 0, max_node = -1;
  std::vector<int> nodes;
  std::vector<int> cols;
};

bool make_nodes(const char *FuncName, const PLIV_DSET *dset, const int *nodes, int N_nodes, Plan *p) {
  if (nodes != nullptr && N_nodes > 0) {
    // Only the range is tested, not presence. With a column of 2,5,9, node 10 is refused, while
    // node 4 passes and is skipped later because the map has no row for it.
    for (int i = 0; i < N_nodes; ++i)
      if (nodes[i] < p->min_node || nodes[i] > p->max_node) {
        PLIV_DSET_ERR("Node indices out or range");
        return false;
      }
    p->nodes.assign(nodes, nodes + N_nodes);
    return true;
  }
  const int *ndef = PLIV_GetNodeDef(const_cast<PLIV_DSET *>(dset));
  int n = ndef != nullptr ? dset->inel->vec_len : 0;
  const int rows = dset->dnel->vec_filled < dset->dnel->vec_len ? dset->dnel->vec_filled : dset->dnel->vec_len;
  if (rows < n) n = rows;
  // Without a list from the caller, the nodes are those of the filled rows, in row order. No
  // column gives an empty list.
  p->nodes.assign(ndef, ndef + (n > 0 ? n : 0));
  return true;
}

// Column list checks; column types are checked by the caller.
bool make_cols(const char *FuncName, const PLIV_DSET *dset, const int *cols, int N_cols, Plan *p) {
  const int vec_num = dset->dnel->vec_num;
  // N_cols counts only together with cols; a null cols selects all columns in order.
  const int n = cols ? N_cols : vec_num;
  if (n < 1) {
    PLIV_DSET_ERR("no columns selected");
    return false;
  }
  if (n > vec_num) {
    PLIV_DSET_ERR("More columns than in dset");
    return false;
  }
  for (int j = 0; j < n; ++j) {
    const int c = cols ? cols[j] : j;
    if (c < 0 || c >= vec_num || dset->dnel->vec[c] == nullptr) {
      PLIV_DSET_ERR("Bad column index %d", c);
      return false;
    }
    // The same column may be listed twice, as long as the list is no longer than the number of
    // columns.
    p->cols.push_back(c);
  }
  return true;
}

// The value types of the listed columns; false after the message when one
// is not byte, short, int, float or double.  All columns are checked before any
// vector is made, so a refusal leaks nothing.
bool column_types(const char *FuncName, const PLIV_DSET *dset, const Plan &p, std::vector<int> *types,
                  bool double_output) {
  for (int c : p.cols) {
    const int tp = PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, c));
    if (!plain_type(tp)) {
      if (double_output)
        PLIV_DSET_ERR("Var Type not supported.Memory leak now present");
      else
        PLIV_DSET_ERR("Type not supported.Memory leak now present");
      return false;
    }
    // Runs parallel to the column list: types[j] is the type of column cols[j].
    types->push_back(tp);
  }
  return true;
}

// Refusals of node-index columns the map cannot serve: shorter than the
// data, negative, above Max_Node_Index or repeated indices.  A dataset
// without the column passes: the map routine reports it.
bool node_column_ok(const char *FuncName, const PLIV_DSET *dset, int Max_Node_Index, int *lo, int *hi) {
  const int *ndef = PLIV_GetNodeDef(const_cast<PLIV_DSET *>(dset));
  if (ndef == nullptr) return true;
  const int n = dset->inel->vec_len;
  int rows = dset->dnel->vec_filled < dset->dnel->vec_len ? dset->dnel->vec_filled : dset->dnel->vec_len;
  if (rows < 0) rows = 0;
  if (n < rows) {
    PLIV_DSET_ERR("Node index column shorter than the data");
    return false;
  }
  *lo = 0, *hi = -1;
  for (int r = 0; r < rows; ++r) {
    if (ndef[r] < 0) {
      PLIV_DSET_ERR("Negative node index %d at row %d", ndef[r], r);
      return false;
    }
    if (Max_Node_Index >= 0 && ndef[r] > Max_Node_Index) {
      PLIV_DSET_ERR("Node index %d at row %d above Max_Node_Index %d", ndef[r], r, Max_Node_Index);
      return false;
    }
    if (r == 0 || ndef[r] < *lo) *lo = ndef[r];
    if (ndef[r] > *hi) *hi = ndef[r];
  }
  // One slot per node index up to the highest, holding the first row that used it. Negative
  // indices were refused above, so each one fits; with no rows *hi is -1 and the table is empty. A
  // column of 4,2,4 is refused, naming rows 0 and 2.
  std::vector<int> first_row(size_t(*hi + 1), -1);
  for (int r = 0; r < rows; ++r) {
    if (first_row[size_t(ndef[r])] >= 0) {
      PLIV_DSET_ERR("Node index %d repeated at rows %d and %d", ndef[r], first_row[size_t(ndef[r])], r);
      return false;
    }
    first_row[size_t(ndef[r])] = r;
  }
  return true;
}

bool make_map(const char *FuncName, const PLIV_DSET *dset, int Max_Node_Index, Plan *p) {
  int lo = 0, hi = -1;
  double range[2] = {0, -1};
  int *map = nullptr;
  // The map is requested only for a column that passed, since a repeated node could not keep both
  // its rows in a map with one row per node.
  if (node_column_ok(FuncName, dset, Max_Node_Index, &lo, &hi))
    map = PLIV_CreateNodeIndexToRowIndexMap(const_cast<PLIV_DSET *>(dset), Max_Node_Index, range);
  // The map routine takes its range from the stored range attribute, which a
  // file can hold stale: the map would then miss the higher nodes.
  if (map != nullptr && hi >= lo && (range[0] != lo || range[1] != hi)) {
    PLIV_DSET_ERR("Stored node index range %g to %g differs from the node index column's %d to %d", range[0], range[1],
                  lo, hi);
    // Freed and set to null so that this case ends in the same failure return as a map that was
    // never made.
    std::free(map);
    map = nullptr;
  }
  if (map == nullptr) {
    PLIV_DSET_ERR("Nothing to work with");
    return false;
  }
  // The routine's length: max(vec_len, Max_Node_Index + 1, range max + 1).
  long len = dset->dnel->vec_len;
  // This length must not exceed what the map routine allocated, because the assign below reads
  // that many entries. With vec_len 3, Max_Node_Index 9 and a range up to 5 it is 10; with
  // Max_Node_Index -1 it is 6.
  if (Max_Node_Index >= len) len = long(Max_Node_Index) + 1;
  if (long(range[1]) + 1 > len) len = long(range[1]) + 1;
  p->map.assign(map, map + (len > 0 ? len : 0));
  std::free(map);
  p->min_node = int(range[0]);
  p->max_node = int(range[1]);
  return true;
}

}  // namespace

void **PLIV_Dset2VecArray(const PLIV_DSET *dset, const int *cols, int N_cols, const int *nodes, int N_nodes,
                          int Max_Node_Index, int *vec_len, int otype) {
  static const char FuncName[] = "PLIV_Dset2VecArray";
  // Written before the tests, so that each failure leaves -1. On success it receives the number of
  // columns, which is the length of each vector and not the number of vectors.
  if (vec_len) *vec_len = -1;
  if (dset == nullptr || dset->dnel == nullptr || vec_len == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return nullptr;
  }
  Plan p;
  if (!make_map(FuncName, dset, Max_Node_Index, &p)) return nullptr;
  if (!make_nodes(FuncName, dset, nodes, N_nodes, &p)) return nullptr;
  if (otype == PLIV_complex) {
    PLIV_DSET_ERR("No support for complex types yet");
    return nullptr;
  }
  if (!plain_type(otype)) {
    PLIV_DSET_ERR("Bad otype");
    return nullptr;
  }
  std::vector<int> types;
  if (!make_cols(FuncName, dset, cols, N_cols, &p) || !column_types(FuncName, dset, p, &types, otype == PLIV_double))
    return nullptr;
  const size_t N = p.nodes.size(), ncol = p.cols.size();
  // At least one pointer is allocated, so an empty node list still gives a non-null result. The
  // caller owns this array and each vector in it.
  void **vecs = static_cast<void **>(std::calloc(N > 0 ? N : 1, sizeof(void *)));
  bool ok = vecs != nullptr;
  // Stops at the first failure. The pointers not reached are still null from calloc, so the
  // cleanup below can free all N of them.
  for (size_t i = 0; ok && i < N; ++i) ok = (vecs[i] = std::calloc(ncol, type_size(otype))) != nullptr;
  if (!ok) {
    if (vecs)
      for (size_t i = 0; i < N; ++i) std::free(vecs[i]);
    std::free(vecs);
    PLIV_DSET_CRIT("Failed to allocate");
    return nullptr;
  }
  for (size_t j = 0; j < ncol; ++j) {
    const void *col = dset->dnel->vec[p.cols[j]];
    for (size_t i = 0; i < N; ++i) {
      const size_t node = size_t(p.nodes[i]);
      // A node past the end of the map is treated like one without a row. Its element keeps the 0
      // from calloc, which looks the same as a stored 0.
      const int row = node < p.map.size() ? p.map[node] : -1;
      if (row < 0) continue;
      write_value(vecs[i], otype, int(j), read_value(col, types[j], row));
    }
  }
  *vec_len = int(ncol);
  return vecs;
}

// Writes into the existing columns of dset and returns the same record; no rows or columns are
// added. If a node is listed twice, the later vector wins.
PLIV_DSET *PLIV_VecArray2Dset(void **vecs, PLIV_DSET *dset, const int *cols, int N_cols, const int *nodes, int N_nodes,
                              int Max_Node_Index, int vtype) {
  static const char FuncName[] = "PLIV_VecArray2Dset";
  if (dset == nullptr) {
    PLIV_DSET_ERR("Not ready to create a new dset from scratch");
    PLIV_DSET_ERR("NULL input");
    return nullptr;
  }
  if (dset->dnel == nullptr || vecs == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return dset;
  }
  Plan p;
  if (!make_map(FuncName, dset, Max_Node_Index, &p)) return dset;
  if (!make_nodes(FuncName, dset, nodes, N_nodes, &p)) return dset;
  if (vtype == PLIV_complex) {
    PLIV_DSET_ERR("Complex type not supported");
    return dset;
  }
  if (!plain_type(vtype)) {
    PLIV_DSET_ERR("Bad otype");
    return dset;
  }
  if (!make_cols(FuncName, dset, cols, N_cols, &p)) return dset;
  // Done before any column is written, so a null vector leaves the dataset unchanged. The lengths
  // cannot be checked: vecs needs one pointer per planned node, each to at least as many vtype
  // values as there are planned columns.
  for (size_t i = 0; i < p.nodes.size(); ++i)
    if (vecs[i] == nullptr) {
      PLIV_DSET_ERR("NULL input");
      return dset;
    }
  // Each column is checked when its turn comes: a refused one leaves the columns before it written.
  for (size_t j = 0; j < p.cols.size(); ++j) {
    const int type = PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, p.cols[j]));
    if (!plain_type(type)) {
      PLIV_DSET_ERR("Type not supported.Memory leak now present");
      return nullptr;
    }
    void *col = dset->dnel->vec[p.cols[j]];
    for (size_t i = 0; i < p.nodes.size(); ++i) {
      const size_t node = size_t(p.nodes[i]);
      const int row = node < p.map.size() ? p.map[node] : -1;
      if (row < 0) continue;
      // Converts from vtype to the column's own type, which stays as it is: a float 2.7 is stored
      // as 2 in an int column.
      write_value(col, type, row, read_value(vecs[i], vtype, int(j)));
    }
  }
  return dset;
}
