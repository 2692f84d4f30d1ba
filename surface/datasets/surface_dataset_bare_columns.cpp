/*
 * Adds columns to a single bare element and keeps their label, type and range as numbered
 * attributes on that same element. PLIV_AddNelCol is the full path: it checks the type and node
 * indices, appends the column, then calls PLIV_AddGenColAttr and PLIV_AddColAttr on the new last
 * column. PLIV_GetColRange reads back the text that PLIV_AddGenColAttr stored. The routines share
 * the quiet switch, which both attribute setters turn off when they succeed.
 */
#include "surface/datasets/surface_dataset_bare_columns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/number_strings.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

// The index is not padded here: column 3 gives "LabelCol_3", unlike the six-digit names of
// single-column attribute elements.
std::string col_attr(const char *base, int icol) { return std::string(base) + "_" + std::to_string(icol); }

// Turns a requested index into a usable one, or -1 after a message. A negative request means the
// last column, so with 4 columns -1 becomes 3, while 4 is refused.
int column_index(const char *FuncName, int icol, int ncol) {
  if (ncol <= 0) {
    PLIV_DSET_ERR("No columns in data set!");
    return -1;
  }
  if (icol < 0) return ncol - 1;
  if (icol >= ncol) {
    PLIV_DSET_ERR("col_index >= nel->vec_num!");
    return -1;
  }
  return icol;
}

// Node indices that are negative or repeated are refused: node-indexed lookups
// would read before their arrays or find the wrong row.
bool node_indices_valid(const char *FuncName, const int *col, int n, int stride) {
  // Works on a packed copy, so the check can sort while the caller's values keep their order.
  std::vector<int> v;
  v.reserve(size_t(n));
  for (int r = 0; r < n; ++r) {
    if (col[long(r) * stride] < 0) {
      PLIV_DSET_ERR("Negative node index %d in row %d", col[long(r) * stride], r);
      return false;
    }
    v.push_back(col[long(r) * stride]);
  }
  // Sorting brings equal indices together: 5, 2, 5 becomes 2, 5, 5 and the neighbouring pair
  // reports node 5.
  std::sort(v.begin(), v.end());
  const auto dup = std::adjacent_find(v.begin(), v.end());
  if (dup != v.end()) {
    PLIV_DSET_ERR("Node index %d appears more than once", *dup);
    return false;
  }
  return true;
}

}  // namespace

int PLIV_AddColAttr(NI_element *nel, const char *label, int ctp, const float *attrs, int icol) {
  ENTRY("PLIV_AddColAttr");
  static const char FuncName[] = "PLIV_AddColAttr";
  (void)attrs;
  if (!PLIV_dset_quiet()) PLIV_DSET_WARN("Obsolete, use new version.");
  if (nel == nullptr) return 0;
  icol = column_index(FuncName, icol, nel->vec_num);
  if (icol < 0) return 0;
  if (label != nullptr) NI_set_attribute(nel, col_attr("LabelCol", icol).c_str(), label);
  NI_set_attribute(nel, col_attr("TypeCol", icol).c_str(), PLIV_Col_Type_Name(ctp));
  NI_set_attribute(nel, col_attr("AttrCol", icol).c_str(), nullptr);
  PLIV_set_dset_quiet(0);
  return 1;
}

int PLIV_AddGenColAttr(NI_element *nel, int ctp, const void *col, int stride, int icol) {
  ENTRY("PLIV_AddGenColAttr");
  static const char FuncName[] = "PLIV_AddGenColAttr";
  if (!PLIV_dset_quiet()) PLIV_DSET_WARN("Obsolete, use new version.");
  if (nel == nullptr) {
    PLIV_DSET_ERR("Null Nel");
    return 0;
  }
  icol = column_index(FuncName, icol, nel->vec_num);
  if (icol < 0) return 0;
  // Stands for a column without values: a zero range, and row numbers of -1 that match no row.
  char text[500] = "0 0 -1 -1";
  if (col != nullptr) {
    int n = nel->vec_filled;
    // The filled count is capped at the row count so that the scan stays inside the column.
    if (n > nel->vec_len) n = nel->vec_len;
    if (!PLIV_DsetValuesRangeText(col, PLIV_ColType2TypeCast(ctp), n, stride, text)) {
      std::fprintf(stderr, "Error %s: Bad column type.\n", FuncName);
      return 0;
    }
  }
  NI_set_attribute(nel, col_attr("RangeCol", icol).c_str(), text);
  PLIV_set_dset_quiet(0);
  return 1;
}

int PLIV_GetColRange(NI_element *nel, int icol, double range[2], int loc[2]) {
  ENTRY("PLIV_GetColRange");
  static const char FuncName[] = "PLIV_GetColRange";
  PLIV_DSET_WARN("Obsolete, use new version.");
  if (nel == nullptr) {
    PLIV_DSET_ERR("Null Nel");
    return 0;
  }
  icol = column_index(FuncName, icol, nel->vec_num);
  if (icol < 0) return 0;
  const char *rs = NI_get_attribute(nel, col_attr("RangeCol", icol).c_str());
  if (rs == nullptr) {
    PLIV_DSET_ERR("No range field.");
    return 0;
  }
  // The parser takes a writable buffer, so it works on a copy and the stored attribute stays
  // untouched.
  std::string copy = rs;
  double nums[4] = {0, 0, 0, 0};
  if (PLIV_StringToNum(copy.data(), nums, 4, 2) != 4) {
    PLIV_DSET_ERR("Failed to read 4 nums from range.");
    return 0;
  }
  // The caller's arrays, which must not be null, are written only after all four numbers were
  // read. The text holds the two range values first and then their rows.
  range[0] = nums[0];
  range[1] = nums[1];
  loc[0] = int(nums[2]);
  loc[1] = int(nums[3]);
  return 1;
}

int PLIV_AddNelCol(NI_element *nel, const char *label, int ctp, const void *col, const float *attrs, int stride) {
  ENTRY("PLIV_AddNelCol");
  static const char FuncName[] = "PLIV_AddNelCol";
  (void)attrs;
  if (!PLIV_dset_quiet()) PLIV_DSET_WARN("Obsolete, use new version.");
  if (nel == nullptr) {
    PLIV_DSET_ERR("Null Nel");
    return 0;
  }
  const int tp = PLIV_ColType2TypeCast(ctp);
  // Checked before the element is touched, so a refused type leaves no column behind.
  if (tp != NI_BYTE && tp != NI_INT && tp != NI_FLOAT && tp != NI_DOUBLE && tp != NI_COMPLEX && tp != NI_STRING) {
    std::fprintf(stderr, "Error %s: Bad column type.\n", FuncName);
    return 0;
  }
  // Must come before the node check and the sort test, which both step through `col` with this
  // stride.
  if (stride < 1) stride = 1;
  if (ctp == PLIV_NODE_INDEX && col != nullptr &&
      !node_indices_valid(FuncName, static_cast<const int *>(col), nel->vec_len, stride))
    return 0;
  const int before = nel->vec_num;
  NI_add_column_stride(nel, tp, col, stride);
  // Success is judged by the column count growing by exactly one.
  if (nel->vec_num != before + 1) {
    PLIV_DSET_ERR("Failed to add a column to an element of %d rows", nel->vec_len);
    return 0;
  }
  if (ctp == PLIV_NODE_INDEX) {
    const char *sorted = "Unknown";
    if (col != nullptr) {
      const int *v = static_cast<const int *>(col);
      int n = nel->vec_filled > nel->vec_len ? nel->vec_len : nel->vec_filled;
      sorted = "Yes";
      // One descending step settles it: 1, 4, 3 stops at row 2 with "No". Equal neighbours cannot
      // occur, as repeated indices were refused above.
      for (int r = 1; r < n; ++r)
        if (v[long(r) * stride] < v[long(r - 1) * stride]) {
          sorted = "No";
          break;
        }
    }
    NI_set_attribute(nel, "sorted_node_def", sorted);
  }
  // The switch is set again before the second helper because the first turns it off on success.
  // The index -1 passed to both selects the column just appended.
  PLIV_set_dset_quiet(1);
  PLIV_AddGenColAttr(nel, ctp, col, stride, -1);
  PLIV_set_dset_quiet(1);
  PLIV_AddColAttr(nel, label, ctp, nullptr, -1);
  // Turns the switch off even if a helper returned early without doing so.
  PLIV_set_dset_quiet(0);
  return 1;
}
