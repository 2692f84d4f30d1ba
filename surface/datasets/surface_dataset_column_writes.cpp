// Column writes from per-node vectors and column-type checks.
#include "surface/datasets/surface_dataset_column_writes.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_lists.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

// Truncation toward zero that stays defined for every input: NaN gives 0,
// values beyond the int range give its ends.
int truncate_to_int(double x) {
  // NaN has to be caught first, because it fails both comparisons below and would reach the cast,
  // which is undefined for it.
  if (std::isnan(x)) return 0;
  // Both ends of the int range are exact as doubles, so the cast only sees values that fit: 2.9
  // gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

// The rows to write and their nodes, all checked against the vector
// before anything is written.  Null nodes: row r is node r.
bool rows_fit(const char *FuncName, int n, const int *nodes, int n_index, int N_V) {
  // The loop below reads one index entry per row, so a shorter index column would be read past its
  // end.
  if (nodes != nullptr && n_index < n) {
    PLIV_DSET_ERR("The node index column has %d entries for %d rows.", n_index, n);
    return false;
  }
  // Rows that the mask would skip are tested as well, so one bad node refuses the whole write. The
  // same test keeps mask[k] in write_rows inside its N_V bytes.
  for (int r = 0; r < n; ++r) {
    const int k = nodes ? nodes[r] : r;
    if (k < 0 || k >= N_V) {
      PLIV_DSET_ERR("Node index %d of row %d is outside the %d values of the vector.", k, r, N_V);
      return false;
    }
  }
  return true;
}

// Copies by row, looking up the vector by node: with nodes {4, 0}, row 0 takes V[4] and row 1
// takes V[0]. A row whose mask byte is 0 keeps its old value. There are no bounds tests here, so
// rows_fit must have passed first.
template <class S, class D, class Convert>
void write_rows(D *col, const S *V, int n, const int *nodes, const unsigned char *mask, Convert convert) {
  for (int r = 0; r < n; ++r) {
    const int k = nodes ? nodes[r] : r;
    if (mask == nullptr || mask[k]) col[r] = convert(V[k]);
  }
}

// The shared body of the two writers, after their own argument tests.
bool write_column(const char *FuncName, PLIV_DSET *dset, int icol, const void *V, int vtype, int filled_only,
                  const unsigned char *mask, int N_V) {
  // Both callers have already made sure that the data element exists and that icol is one of its
  // columns.
  NI_element *nel = dset->dnel;
  // Never more rows than the column holds.
  const int n = filled_only && nel->vec_filled < nel->vec_len ? nel->vec_filled : nel->vec_len;
  const int ctp = PLIV_TypeOfDsetColNumb(dset, icol);
  const int stored = nel->vec_type[icol];
  const int want = PLIV_ColType2TypeCast(ctp);
  // The casts below go by the stored datum, so it must agree with the one the column type calls
  // for. A type that could not be determined gives -1 and is refused here too.
  const bool col_ok = (want == NI_FLOAT || want == NI_INT) && want == stored;
  const bool vec_ok = vtype == NI_INT || vtype == NI_FLOAT || vtype == NI_DOUBLE;
  if (!col_ok || !vec_ok || nel->vec[icol] == nullptr) {
    PLIV_DSET_ERR("This type is not supported.\n");
    return false;
  }
  int n_index = 0;
  const int *nodes = PLIV_NodeIndexColumn(dset, &n_index);
  // A negative row count is checked as zero rows, and the copy loops then do nothing for it.
  if (!rows_fit(FuncName, n < 0 ? 0 : n, nodes, n_index, N_V)) return false;
  void *col = nel->vec[icol];
  if (stored == NI_FLOAT) {
    // Conversion to float rounds to what a float can hold: the int 16777217 is stored as 16777216.
    auto *fc = static_cast<float *>(col);
    if (vtype == NI_FLOAT)
      write_rows(fc, static_cast<const float *>(V), n, nodes, mask, [](float x) { return x; });
    else if (vtype == NI_DOUBLE)
      write_rows(fc, static_cast<const double *>(V), n, nodes, mask, [](double x) { return static_cast<float>(x); });
    else
      write_rows(fc, static_cast<const int *>(V), n, nodes, mask, [](int x) { return static_cast<float>(x); });
  } else {
    auto *ic = static_cast<int *>(col);
    if (vtype == NI_FLOAT)
      write_rows(ic, static_cast<const float *>(V), n, nodes, mask, [](float x) { return truncate_to_int(x); });
    else if (vtype == NI_DOUBLE)
      write_rows(ic, static_cast<const double *>(V), n, nodes, mask, [](double x) { return truncate_to_int(x); });
    else
      write_rows(ic, static_cast<const int *>(V), n, nodes, mask, [](int x) { return x; });
  }
  // This has to follow the copy, because the range is computed from the values now in the column.
  // The last argument, 0, asks for the column's range entry to be replaced rather than a new one
  // inserted.
  if (!PLIV_AddGenDsetColAttr(dset, ctp, col, 1, icol, 0)) {
    PLIV_DSET_ERR("Failed to update the range of column %d", icol);
    return false;
  }
  return true;
}

}  // namespace

// Tests the index and the vector, then leaves the work to write_column with the value type fixed
// to float. A negative index is refused here; it does not mean the last column.
bool PLIV_Float2DsetCol(PLIV_DSET *dset, int icol, const float *V, int filled_only, const unsigned char *mask,
                        int N_V) {
  static const char FuncName[] = {"PLIV_Float2DsetCol"};
  if (dset == nullptr) return false;
  // Without a data element the count is 0, so every index is refused and write_column never meets
  // a null element.
  const int nc = dset->dnel ? dset->dnel->vec_num : 0;
  if (icol < 0 || icol >= nc) {
    PLIV_DSET_ERR("Bad column index");
    std::fprintf(stderr, "Bad col index (%d/%d)\n", icol, nc - 1);
    return false;
  }
  if (V == nullptr) {
    PLIV_DSET_ERR("NULL V");
    return false;
  }
  return write_column(FuncName, dset, icol, V, NI_FLOAT, filled_only, mask, N_V);
}

// The caller must state the value type correctly, since V is read as exactly that type. A vtype
// other than int, float or double is refused in write_column before V is read.
bool PLIV_Vec2DsetCol(PLIV_DSET *dset, int icol, const void *V, int vtype, int filled_only, const unsigned char *mask,
                      int N_V) {
  static const char FuncName[] = {"PLIV_Vec2DsetCol"};
  if (dset == nullptr) return false;
  if (V == nullptr) {
    PLIV_DSET_ERR("NULL V");
    return false;
  }
  if (dset->dnel == nullptr || icol < 0 || icol >= dset->dnel->vec_num) {
    PLIV_DSET_ERR("Bad col index");
    return false;
  }
  return write_column(FuncName, dset, icol, V, vtype, filled_only, mask, N_V);
}

bool PLIV_isSameDsetColTypes(const PLIV_DSET *dset1, const PLIV_DSET *dset2) {
  static const char FuncName[] = {"PLIV_isSameDsetColTypes"};
  if (dset1 == nullptr || dset2 == nullptr || dset1->dnel == nullptr || dset2->dnel == nullptr) {
    PLIV_DSET_ERR("NULL Dsets");
    return false;
  }
  const int nc = dset1->dnel->vec_num;
  if (nc != dset2->dnel->vec_num) return false;
  // Gives null for any attribute element that holds no usable text, which sends the comparison on
  // to the rowtype lists.
  auto first_text = [](const PLIV_DSET *d) -> const char * {
    const NI_element *e = PLIV_FindDsetAttributeElement(d, "COLMS_TYPE");
    if (e == nullptr || e->vec_num < 1 || e->vec_type[0] != NI_STRING || e->vec_len < 1 || e->vec[0] == nullptr)
      return nullptr;
    return static_cast<char **>(e->vec[0])[0];
  };
  const char *t1 = first_text(dset1), *t2 = first_text(dset2);
  // The whole texts are compared, so the order of the columns counts: "Generic_Int;Z_score"
  // differs from "Z_score;Generic_Int". When only one dataset has a text, it is ignored.
  if (t1 != nullptr && t2 != nullptr) return std::strcmp(t1, t2) == 0;
  const char *l1 = NI_get_attribute(dset1->dnel, "ni_type");
  const char *l2 = NI_get_attribute(dset2->dnel, "ni_type");
  if (l1 == nullptr || l2 == nullptr) {
    PLIV_DSET_ERR("Failed to determine types");
    return false;
  }
  // This comparison is coarser than the one by name: an Area column and a Volume column are both
  // stored as float and count as the same.
  NI_int_array *a1 = NI_decode_type_list(l1);
  NI_int_array *a2 = NI_decode_type_list(l2);
  // A list that cannot be decoded or is shorter than the column count gives false; entries beyond
  // the column count are ignored.
  bool same = a1 != nullptr && a2 != nullptr && a1->num >= nc && a2->num >= nc;
  for (int i = 0; same && i < nc; ++i) same = a1->ar[i] == a2->ar[i];
  NI_delete_int_array(a1);
  NI_delete_int_array(a2);
  return same;
}

int *PLIV_FindNumericDataDsetCols(const PLIV_DSET *dset, int *N) {
  static const char FuncName[] = {"PLIV_FindNumericDataDsetCols"};
  // Set before any test, so that a failure (-1) can be told from a dataset with no numeric columns
  // (0 and a non-null array).
  if (N) *N = -1;
  if (dset == nullptr || dset->dnel == nullptr) return nullptr;
  const int nc = dset->dnel->vec_num;
  // At least one entry is requested, since calloc may return null for a size of zero and that
  // would look like a failure.
  auto *cols = static_cast<int *>(std::calloc(static_cast<size_t>(nc > 0 ? nc : 1), sizeof(int)));
  if (cols == nullptr) {
    PLIV_DSET_ERR("Failed to allocate");
    return nullptr;
  }
  int k = 0;
  for (int c = 0; c < nc; ++c) {
    const int ctp = PLIV_TypeOfDsetColNumb(dset, c);
    // These types are dropped by meaning, because several of them are stored as int and would pass
    // the datum test below.
    switch (ctp) {
      case PLIV_NODE_INDEX:
      case PLIV_NODE_ILABEL:
      case PLIV_NODE_SLABEL:
      case PLIV_GNODE_IGROUP:
      case PLIV_NODE_STRING:
      case PLIV_EDGE_P1_INDEX:
      case PLIV_EDGE_P2_INDEX: continue;
      default: break;
    }
    // As unsigned, -1 becomes a huge number, so this one comparison drops undetermined types along
    // with complex (5) and String (8).
    if (static_cast<unsigned>(PLIV_ColType2TypeCast(ctp)) > 4u) continue;
    cols[k++] = c;
  }
  if (N) *N = k;
  return cols;
}
