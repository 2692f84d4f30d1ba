// Full sorted columns: per-row values laid out per node.
#include "surface/datasets/surface_dataset_sorted_columns.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/mri_image.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

// True when "sorted_node_def" is "Yes" and the node-index column holds node n at row n.
// Every row is checked, not three probes: a "Yes" its rows belie would put values on the wrong nodes.
bool already_full_sorted(const PLIV_DSET *dset, const int *nodes, int N_Node) {
  // A missing attribute counts as not sorted. The caller has already established that `nodes`
  // holds at least N_Node entries, which the loop relies on.
  const char *sorted = NI_get_attribute(dset->inel, "sorted_node_def");
  if (sorted == nullptr || std::strcmp(sorted, "Yes") != 0) return false;
  for (int n = 0; n < N_Node; ++n)
    if (nodes[n] != n) return false;
  return true;
}

// Scatters row values to their nodes: value v[r] goes to full[nodes[r]]. With nodes 4, 1, values
// 7, 9, N_Node 5 and mask_val 0, the column becomes 0, 9, 0, 0, 7 and the mask 0, 1, 0, 0, 1. Work
// is done in new arrays and the outputs are assigned only after the last possible failure, so a
// false return leaves *vp and *bmp alone.
template <class T>
bool make_full_sorted(const char *FuncName, T **vp, int N_v, T mask_val, unsigned char **bmp, PLIV_DSET *dset,
                      int N_Node) {
  T *v = vp ? *vp : nullptr;
  if (bmp == nullptr && v == nullptr) {
    PLIV_DSET_ERR("Too NULL an input, need at least bmp or vp!");
    return false;
  }
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return false;
  }
  const int *nodes = PLIV_GetNodeDef(dset);
  if (nodes == nullptr) {
    // Without node indices, row n can only stand for node n, so the column is usable just when
    // there is one value per node.
    if (N_v == N_Node) return true;
    PLIV_DSET_ERR("Not full and cannot fill it");
    return false;
  }
  const int rows = dset->dnel->vec_filled;
  if (rows < 0 || dset->inel->vec_len < rows) {  // the fill below reads an index for every row
    PLIV_DSET_ERR("Failed to get nodedef range");
    return false;
  }
  double range[2];
  int loc[2];
  if (!PLIV_GetDsetNodeIndexColRange_eng(dset, range, loc, 1, 0)) {
    PLIV_DSET_ERR("Failed to get nodedef range");
    return false;
  }
  // Refuses a bad range before anything is allocated; for N_Node 5 the highest index accepted is
  // 4. The fill loop still tests each row.
  if (range[0] < 0 || range[1] >= N_Node) {
    PLIV_DSET_ERR("Node index range is outside [0, N_Node[");
    return false;
  }
  // The fill reads v[r] for each filled row, so a shorter vector would be read past its end.
  if (N_v != rows) {
    PLIV_DSET_ERR("Number of values in v not equal to vec_filled.\nCannot proceed.");
    return false;
  }
  // The count test must come first, as it bounds the reads in already_full_sorted. Returning here
  // leaves *bmp untouched, and callers take a mask that is still null to mean that every node has
  // a row.
  if (N_v == N_Node && already_full_sorted(dset, nodes, N_Node)) return true;
  if (bmp != nullptr && *bmp != nullptr) {
    PLIV_DSET_ERR("*bmp must be NULL");
    return false;
  }
  T *full = nullptr;
  if (v != nullptr) {
    // At least one element is requested, because malloc(0) may return null and would look like a
    // failed allocation.
    full = static_cast<T *>(std::malloc(sizeof(T) * static_cast<size_t>(N_Node > 0 ? N_Node : 1)));
  }
  // Needed even when the caller wants no mask, since it is also how a repeated node is detected.
  // Zero means no row seen yet.
  auto *have = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(N_Node > 0 ? N_Node : 1), 1));
  if ((v != nullptr && full == nullptr) || have == nullptr) {
    std::free(full);
    std::free(have);
    PLIV_DSET_CRIT("Failed to allocate");
    return false;
  }
  if (full != nullptr)
    for (int n = 0; n < N_Node; ++n) full[n] = mask_val;
  for (int r = 0; r < rows; ++r) {
    const int k = nodes[r];
    if (k < 0 || k >= N_Node) {  // a row the stored range does not cover
      std::free(full);
      std::free(have);
      PLIV_DSET_ERR("Node index range is outside [0, N_Node[");
      return false;
    }
    if (have[k]) {
      // Two rows for one node are refused rather than letting the later one
      // win: one of the two values would be dropped without a word.
      PLIV_DSET_ERR("Node index %d appears in more than one row (again in row %d).\nCannot proceed.", k, r);
      std::free(full);
      std::free(have);
      return false;
    }
    have[k] = 1;
    if (full != nullptr) full[k] = v[r];
  }
  if (full != nullptr) {
    // The old vector must come from malloc, and copies of the old pointer are invalid from here
    // on. Nothing after this can fail.
    std::free(v);
    *vp = full;
  }
  if (bmp != nullptr)
    *bmp = have;
  else
    std::free(have);
  return true;
}

// Takes ownership of `copy`: it is freed on each failure, and on success the returned array may be
// a different one, as make_full_sorted can replace it. The has-row mask is then merged with the
// caller's mask, if there is one.
template <class T>
T *read_full_sorted(const char *FuncName, PLIV_DSET *dset, T *copy, unsigned char **nmaskp, T mask_val,
                    int N_Node, int *N_inmask, bool masknodes) {
  unsigned char *caller = nmaskp ? *nmaskp : nullptr;
  // Stays -1 on failure and when no mask is asked for, which keeps both apart from an empty mask
  // (0).
  if (N_inmask) *N_inmask = -1;
  if (copy == nullptr) {
    PLIV_DSET_CRIT("Failed to get copy of column. Woe to thee!");
    return nullptr;
  }
  // Both public callers pass a null `copy` for a missing dataset or data element, so `dset->dnel`
  // can be read here.
  const int rows = dset->dnel->vec_filled;
  if (!masknodes) {
    if (!make_full_sorted<T>(FuncName, &copy, rows, mask_val, nullptr, dset, N_Node)) {
      std::free(copy);
      PLIV_DSET_ERR("Failed to get full column vector");
      return nullptr;
    }
    return copy;
  }
  unsigned char *have = nullptr;
  if (!make_full_sorted<T>(FuncName, &copy, rows, mask_val, &have, dset, N_Node)) {
    std::free(copy);
    PLIV_DSET_ERR("Failed to get full column vector");
    return nullptr;
  }
  unsigned char *result = nullptr;
  // Success without a mask means the column was already full, so the caller's mask stands
  // unchanged, and with none the count is N_Node.
  if (have == nullptr) {
    result = caller;
    if (result == nullptr && N_inmask) *N_inmask = N_Node;
  } else if (caller == nullptr) {
    result = have;
  } else {
    // Nodes are only removed, not added: a caller's mask 1, 1, 0 with rows for nodes 0 and 2
    // becomes 1, 0, 0.
    for (int n = 0; n < N_Node; ++n)
      if (!have[n]) caller[n] = 0;
    result = caller;
  }
  if (result != nullptr) {
    int n_in = 0;
    for (int n = 0; n < N_Node; ++n)
      if (result[n]) ++n_in;
    // An empty mask is only a warning; the column is still returned.
    if (n_in == 0 || N_Node <= 0) {
      PLIV_DSET_WARN("Empty mask, nothing to do");
      n_in = 0;
    }
    if (N_inmask) *N_inmask = n_in;
  }
  if (nmaskp != nullptr) *nmaskp = result;
  // The has-row mask is kept only when it was handed out through nmaskp; otherwise nobody else
  // could free it.
  if (have != nullptr && (nmaskp == nullptr || result != have)) std::free(have);
  return copy;
}

}  // namespace

bool PLIV_MakeSparseColumnFullSorted(float **vp, int N_v, float mask_val, unsigned char **bmp, PLIV_DSET *dset,
                                     int N_Node) {
  static const char FuncName[] = {"PLIV_MakeSparseColumnFullSorted"};
  return make_full_sorted<float>(FuncName, vp, N_v, mask_val, bmp, dset, N_Node);
}

bool PLIV_MakeSparseDoubleColumnFullSorted(double **vp, int N_v, double mask_val, unsigned char **bmp,
                                           PLIV_DSET *dset, int N_Node) {
  static const char FuncName[] = {"PLIV_MakeSparseDoubleColumnFullSorted"};
  return make_full_sorted<double>(FuncName, vp, N_v, mask_val, bmp, dset, N_Node);
}

float *PLIV_DsetCol2FloatFullSortedColumn(PLIV_DSET *dset, int icol, unsigned char **nmaskp, float mask_val,
                                          int N_Node, int *N_inmask, bool masknodes) {
  static const char FuncName[] = {"PLIV_DsetCol2FloatFullSortedColumn"};
  float *copy = (dset != nullptr && dset->dnel != nullptr) ? PLIV_DsetCol2Float(dset, icol, 1) : nullptr;
  return read_full_sorted<float>(FuncName, dset, copy, nmaskp, mask_val, N_Node, N_inmask, masknodes);
}

double *PLIV_DsetCol2DoubleFullSortedColumn(PLIV_DSET *dset, int icol, unsigned char **nmaskp, double mask_val,
                                            int N_Node, int *N_inmask, bool masknodes) {
  static const char FuncName[] = {"PLIV_DsetCol2DoubleFullSortedColumn"};
  // Filled rows only, because make_full_sorted requires exactly vec_filled values.
  double *copy = (dset != nullptr && dset->dnel != nullptr) ? PLIV_DsetCol2Double(dset, icol, 1) : nullptr;
  return read_full_sorted<double>(FuncName, dset, copy, nmaskp, mask_val, N_Node, N_inmask, masknodes);
}

double *PLIV_DsetCol2Double(const PLIV_DSET *dset, int icol, int filled_only) {
  static const char FuncName[] = {"PLIV_DsetCol2Double"};
  if (dset == nullptr) return nullptr;
  const NI_element *nel = dset->dnel;
  if (nel == nullptr || icol < 0 || icol >= nel->vec_num || nel->vec == nullptr || nel->vec[icol] == nullptr) {
    PLIV_DSET_ERR("Bad index");
    return nullptr;
  }
  // With 3 of 10 rows filled, filled_only gives 3 values and otherwise 10. A negative count is
  // treated as 0 and still yields an array to free.
  int n = filled_only && nel->vec_filled < nel->vec_len ? nel->vec_filled : nel->vec_len;
  if (n < 0) n = 0;
  auto *v = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(n > 0 ? n : 1)));
  if (v == nullptr) {
    PLIV_DSET_CRIT("Failed to allocate for V.");
    return nullptr;
  }
  // The stored datum decides how the bytes are read; int and double values
  // are kept exact rather than passed through single precision, which would
  // change large or finely resolved values.
  const void *col = nel->vec[icol];
  switch (nel->vec_type[icol]) {
    case NI_BYTE:
      // Read as unsigned, so a stored byte of 200 gives 200.0 and not -56.0.
      for (int i = 0; i < n; ++i) v[i] = static_cast<const unsigned char *>(col)[i];
      break;
    case NI_INT:
      for (int i = 0; i < n; ++i) v[i] = static_cast<const int *>(col)[i];
      break;
    case NI_FLOAT:
      for (int i = 0; i < n; ++i) v[i] = static_cast<const float *>(col)[i];
      break;
    case NI_DOUBLE:
      if (n > 0) std::memcpy(v, col, sizeof(double) * static_cast<size_t>(n));
      break;
    case NI_COMPLEX:
      // A complex value 3+4i gives 5; its phase is lost.
      for (int i = 0; i < n; ++i) v[i] = complex_abs(static_cast<const complex *>(col)[i]);
      break;
    default:
      PLIV_DSET_ERR("This type is not supported.\n");
      // The array was allocated before the type was looked at, so it has to be released here.
      std::free(v);
      return nullptr;
  }
  return v;
}
