// Masked and empty copies of surface datasets, the inferred index columns
// they may need, and the node-index-to-row map.
#include "surface/datasets/surface_dataset_copies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "markup/ni_columns.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attribute_copy.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_copy_support.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// A range test on the kind code, so it relies on NI_BYTE to NI_DOUBLE being consecutive numbers.
// It reads the kind without a null check, so callers test the record first. The masked copy and
// the row swap both use it, so a kind that cannot be masked is not reordered either.
bool maskable(const NI_rowtype *kind) { return kind->code >= NI_BYTE && kind->code <= NI_DOUBLE; }

int selected_rows(const unsigned char *rowmask, int N) {
  int m = 0;
  for (int r = 0; r < N; ++r)
    if (rowmask[r]) ++m;
  return m;
}

// The kind record a data column of the dataset is stored as, or null when
// none fits or the kind has variable size.
const NI_rowtype *column_kind(const PLIV_DSET *dset, int icol) {
  // Goes from the column type code to a storage code and then to the kind record. A variable-size
  // kind is refused because rows are copied as size times count raw bytes, which would duplicate
  // pointers rather than the data behind them.
  const NI_rowtype *rt = NI_rowtype_by_code(PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, icol)));
  if (rt == nullptr || ROWTYPE_is_varsize(rt)) return nullptr;
  return rt;
}

}  // namespace

// Works in one of two modes. With 4 rows and mask 1 0 1 0, masked_rows_only 1 returns 2 values,
// source rows 0 and 2 packed together; masked_rows_only 0 returns 4 values with rows 1 and 3 set
// to zero. Without a mask masked_rows_only has no effect and the whole column is copied.
void *PLIV_Copy_Part_Column(const void *col, const NI_rowtype *kind, int N, const unsigned char *rowmask,
                            int masked_rows_only, int *n_cpy) {
  ENTRY("PLIV_Copy_Part_Column");
  static const char FuncName[] = "PLIV_Copy_Part_Column";
  // Set before the first check, so a caller that gets null back also finds -1 here; the real count
  // is stored just before the successful return.
  if (n_cpy) *n_cpy = -1;
  if (col == nullptr || kind == nullptr || N < 0) {
    PLIV_DSET_ERR("NULL input");
    return nullptr;
  }
  const int M = (masked_rows_only && rowmask) ? selected_rows(rowmask, N) : N;
  // Reached by a mask that selects nothing in masked-rows-only mode, and also by N equal to 0 in
  // either mode. Callers treat the null as a failure of the whole copy.
  if (M == 0) {
    PLIV_DSET_ERR("No values to go in column...");
    return nullptr;
  }
  const size_t sz = size_t(kind->size);
  // The zero fill matters: when the kind cannot be masked in masked-rows-only mode, nothing is
  // written below and the zeros are what the caller gets.
  char *out = static_cast<char *>(std::calloc(size_t(M), sz));
  if (out == nullptr) {
    PLIV_DSET_CRIT("Failed to allocate for ndat");
    return nullptr;
  }
  const char *in = static_cast<const char *>(col);
  if (masked_rows_only && rowmask) {
    if (maskable(kind)) {
      int k = 0;
      // k advances on selected rows only, so the output is packed and keeps the source order. The
      // mask must not change after M was counted, or k could pass the end of the buffer.
      for (int r = 0; r < N; ++r)
        if (rowmask[r]) std::memcpy(out + size_t(k++) * sz, in + size_t(r) * sz, sz);
    } else {
      PLIV_DSET_WARN("Type not allowed for masking operation, skipping.");
    }
  } else {
    std::memcpy(out, in, size_t(N) * sz);
    if (rowmask) {
      if (maskable(kind)) {
        for (int r = 0; r < N; ++r)
          if (!rowmask[r]) std::memset(out + size_t(r) * sz, 0, sz);
      } else {
        PLIV_DSET_WARN("Type not allowed for masking operation, skipping.");
      }
    }
  }
  if (n_cpy) *n_cpy = M;
  return out;
}

int PLIV_PopulateDsetNodeIndexNel(PLIV_DSET *dset, int verb) {
  ENTRY("PLIV_PopulateDsetNodeIndexNel");
  static const char FuncName[] = "PLIV_PopulateDsetNodeIndexNel";
  if (dset == nullptr) {
    PLIV_DSET_ERR("NULL input dset");
    return 0;
  }
  if (PLIV_isCIFTIDset(dset)) {
    PLIV_DSET_ERR("Have yet to work out the logic for this type");
    return 0;
  }
  // A null index element is only reported at this point; the tests before the columns are added
  // turn it into a return of 0. An index element that already has a column counts as done and is
  // left as it is.
  if (dset->inel == nullptr) {
    PLIV_DSET_ERR("NULL dset->inel");
  } else if (dset->inel->vec_num > 0) {
    if (verb >= 2) PLIV_DSET_NOTE("Dset has node indices. Will not alter list.\n");
    return 1;
  }
  const int R = dset->dnel ? dset->dnel->vec_len : 0;
  // At least one entry, so that data() points to storage even for a dataset without rows. The same
  // 0..R-1 sequence serves as node index for a plain dataset and as edge index for a graph.
  std::vector<int> e(size_t(R > 0 ? R : 1));
  for (int r = 0; r < R; ++r) e[size_t(r)] = r;
  if (!PLIV_isGraphDset(dset)) {
    if (verb) PLIV_DSET_NOTE("Assuming node indexing\nis explicit. \n1st row is for node 0\n2nd is for node 1, etc.\n");
    if (dset->inel == nullptr ||
        !PLIV_AddDsetNelCol(dset, "Node Index (inferred)", PLIV_NODE_INDEX, e.data(), nullptr, 1)) {
      PLIV_DSET_ERR("Failed to add column");
      return 0;
    }
    return 1;
  }
  PLIV_DSET_AUX *aux = dset->Aux;
  if (verb >= 2)
    PLIV_DSET_NOTE("Graph Dset matrix %ldx%ld, shape %d, veclen %d\n", long(aux->matrix_size[0]),
                   long(aux->matrix_size[1]), aux->matrix_shape, R);
  // Shapes 0 and -1 both count as not set yet. The call has to come before matrix_size and
  // matrix_shape are read below, since it works on the dataset's Aux record that both are taken
  // from.
  if (aux->matrix_shape == 0 || aux->matrix_shape == -1) {
    if (verb >= 3) {
      const char *ms = dset->dnel ? NI_get_attribute(dset->dnel, "matrix_shape") : nullptr;
      PLIV_DSET_NOTE("Going for a setting (%s)\n", ms ? ms : "NULL");
    }
    if (!PLIV_GDSET_Set_Aux_matrix_shape(dset)) {
      PLIV_DSET_ERR("Failed to set matrix shape");
      return 0;
    }
    if (verb >= 3)
      PLIV_DSET_NOTE("Now have Graph Dset matrix %ldx%ld for %d elements, shape now %d\n", long(aux->matrix_size[0]),
                     long(aux->matrix_size[1]), R, aux->matrix_shape);
  }
  const long S = long(aux->matrix_size[0]);
  std::vector<int> p1(e.size(), 0), p2(e.size(), 0);
  int k = 0;
  switch (aux->matrix_shape) {
    // Walks the matrix row by row, with c stored as P1 and r as P2. For S = 3, shape 1 gives all 9
    // pairs; shape 2 starts right of the diagonal and gives (1,0), (2,0), (2,1); shape 3 includes
    // the diagonal and gives (0,0), (1,0), (2,0), (1,1), (2,1), (2,2). The k < R tests stop the
    // walk once the dataset's rows are used up; rows beyond the last pair keep 0 for both points.
    case 1:
    case 2:
    case 3:
      for (long r = 0; r < S && k < R; ++r) {
        const long c0 = aux->matrix_shape == 1 ? 0 : (aux->matrix_shape == 2 ? r + 1 : r);
        for (long c = c0; c < S && k < R; ++c, ++k) {
          p1[size_t(k)] = int(c);
          p2[size_t(k)] = int(r);
        }
      }
      break;
    case 4: PLIV_DSET_ERR("Should not have entered parent else"); return 0;
    default: PLIV_DSET_ERR("Should not happen"); return 0;
  }
  // The order of the three additions is fixed: the node-index lookup reads column 0, and
  // PLIV_EmptyCopyofDset takes P1 from column 1 and P2 from column 2.
  if (dset->inel == nullptr ||
      !PLIV_AddDsetNelCol(dset, "Edge Index (inferred)", PLIV_NODE_INDEX, e.data(), nullptr, 1) ||
      !PLIV_AddDsetNelCol(dset, "P1 Index (inferred)", PLIV_EDGE_P1_INDEX, p1.data(), nullptr, 1) ||
      !PLIV_AddDsetNelCol(dset, "P2 Index (inferred)", PLIV_EDGE_P2_INDEX, p2.data(), nullptr, 1)) {
    PLIV_DSET_ERR("Failed to add column");
    return 0;
  }
  return 1;
}

PLIV_DSET *PLIV_EmptyCopyofDset(PLIV_DSET *src, const unsigned char *rowmask, int masked_rows_only,
                                int keep_unmasked_indices) {
  ENTRY("PLIV_EmptyCopyofDset");
  static const char FuncName[] = "PLIV_EmptyCopyofDset";
  if (src == nullptr || src->ngr == nullptr) {
    PLIV_DSET_ERR("Null input");
    return nullptr;
  }
  // Only a row mask triggers this. The result is not tested: if no index could be inferred, the
  // lookup below finds none and the copy is made without index columns. The lookup must therefore
  // stay after this call.
  if (rowmask && PLIV_DsetNodeIndexValues(src) == nullptr) {
    PLIV_DSET_NOTE("Will force population of node index element");
    PLIV_PopulateDsetNodeIndexNel(src, 0);
  }
  // Both settings are needed to keep every index value. The index columns are then copied without
  // the mask, giving nrows rows, which matches data columns that keep unselected rows as zeros.
  const bool all_indices = masked_rows_only == 0 && keep_unmasked_indices == 1;
  const int nrows = src->dnel ? src->dnel->vec_len : (src->inel ? src->inel->vec_len : 0);
  const int *nodes = PLIV_DsetNodeIndexValues(src);
  const bool graph = PLIV_isGraphDset(src);
  void *ind = nullptr, *ip1 = nullptr, *ip2 = nullptr;
  int rows = 0;
  // This function owns the three buffers throughout and frees them after a successful addition
  // too. Unused ones are still null, which free accepts.
  auto release = [&]() {
    std::free(ind);
    std::free(ip1);
    std::free(ip2);
  };
  if (nodes != nullptr) {
    // The index columns are read with nrows, the length of the data element, so a shorter index
    // element would be read past its end.
    if (src->inel->vec_len != nrows) {
      PLIV_DSET_ERR("Index element has %d rows, data element %d", src->inel->vec_len, nrows);
      return nullptr;
    }
    const NI_rowtype *rt = NI_rowtype_by_code(NI_INT);
    // A graph needs exactly edge, P1 and P2 columns. The two point columns must be int because
    // they are copied below with the int kind record, whatever their own type says.
    if (graph && (src->inel->vec_num != 3 || src->inel->vec[1] == nullptr || src->inel->vec[2] == nullptr ||
                  src->inel->vec_type[1] != NI_INT || src->inel->vec_type[2] != NI_INT)) {
      PLIV_DSET_ERR("This should not happen here, bad index element?");
      return nullptr;
    }
    const unsigned char *m = all_indices ? nullptr : rowmask;
    const int mro = all_indices ? 0 : masked_rows_only;
    ind = PLIV_Copy_Part_Column(nodes, rt, nrows, m, mro, &rows);
    if (ind == nullptr) {
      PLIV_DSET_ERR("No index data got copied.");
      return nullptr;
    }
    if (graph) {
      int n1 = 0, n2 = 0;
      // Same mask and mode as for the edge index, so the three columns keep the same rows and each
      // edge stays paired with its end points.
      ip1 = PLIV_Copy_Part_Column(src->inel->vec[1], rt, nrows, m, mro, &n1);
      ip2 = PLIV_Copy_Part_Column(src->inel->vec[2], rt, nrows, m, mro, &n2);
      if (ip1 == nullptr || ip2 == nullptr) {
        PLIV_DSET_ERR("No point index data got copied.");
        release();
        return nullptr;
      }
    }
  } else {
    // Without node indices the copy has as many rows as its data columns
    // will have.
    rows = (masked_rows_only && rowmask) ? selected_rows(rowmask, nrows) : nrows;
  }
  // The record is made with the row count the index copy reported, so the columns added next have
  // the length it expects.
  PLIV_DSET *cp = PLIV_NewDerivedDset(src, "copy", rows);
  if (cp == nullptr) {
    PLIV_DSET_CRIT("Failed to create the copy");
    release();
    return nullptr;
  }
  if (ind != nullptr) {
    bool ok = PLIV_AddDsetNelCol(cp, "node index", PLIV_NODE_INDEX, ind, nullptr, 1) != 0;
    if (ok && graph)
      ok = PLIV_AddDsetNelCol(cp, "P1 index", PLIV_EDGE_P1_INDEX, ip1, nullptr, 1) &&
           PLIV_AddDsetNelCol(cp, "P2 index", PLIV_EDGE_P2_INDEX, ip2, nullptr, 1);
    if (!ok) {
      PLIV_DSET_CRIT("Failed in PLIV_AddDsetNelCol");
      release();
      PLIV_FreeDset(cp);
      return nullptr;
    }
  }
  release();
  return cp;
}

PLIV_DSET *PLIV_MaskedCopyofDset(PLIV_DSET *src, const unsigned char *rowmask, const unsigned char *colmask,
                                 int masked_rows_only, int keep_unmasked_indices) {
  ENTRY("PLIV_MaskedCopyofDset");
  static const char FuncName[] = "PLIV_MaskedCopyofDset";
  if (src == nullptr) {
    PLIV_DSET_ERR("Null input");
    return nullptr;
  }
  if (src->dnel == nullptr) {
    PLIV_DSET_ERR("Null dnel");
    return nullptr;
  }
  if (!PLIV_is_AllNumeric_dset(src)) {
    PLIV_DSET_ERR("Function does not deal with data sets containing non-numeric columns");
    return nullptr;
  }
  // The copy is created only once the first selected column has been cut. A column mask that
  // selects nothing thus returns null without a message, and an empty row selection fails before
  // any dataset is made.
  PLIV_DSET *cp = nullptr;
  const int nrows = src->dnel->vec_len;
  for (int i = 0; i < src->dnel->vec_num; ++i) {
    if (colmask && !colmask[i]) continue;
    const NI_rowtype *rt = column_kind(src, i);
    if (rt == nullptr) {
      PLIV_DSET_ERR("Could not recognize rowtype, or rowtype is of variable size.");
      PLIV_FreeDset(cp);
      return nullptr;
    }
    const int ctp = PLIV_TypeOfDsetColNumb(src, i);
    // In the mode that keeps all node indices, an index-type column found among the data columns
    // is left out of the copy, since masking would zero some of its values.
    if (masked_rows_only == 0 && keep_unmasked_indices == 1 && PLIV_IsIndexColType(ctp)) {
      PLIV_DSET_ERR("This should not be anymore. Skipping...");
      continue;
    }
    int n = 0;
    void *part = PLIV_Copy_Part_Column(src->dnel->vec[i], rt, nrows, rowmask, masked_rows_only, &n);
    if (part == nullptr) {
      // A copy missing some of the selected columns is no copy at all.
      PLIV_DSET_ERR("No data got copied.");
      PLIV_FreeDset(cp);
      return nullptr;
    }
    if (cp == nullptr) {
      // Gets the same mask and mode as the column just cut, so the new record has the same number
      // of rows as that column and those that follow.
      cp = PLIV_EmptyCopyofDset(src, rowmask, masked_rows_only, keep_unmasked_indices);
      if (cp == nullptr) {
        std::free(part);
        PLIV_DSET_ERR("Failed to create the copy");
        return nullptr;
      }
      // The dataset-wide attributes are copied once, when the record is new. Failing to copy
      // attributes, here or per column, is reported but does not cancel the copy.
      if (!PLIV_CopyDsetAttributes(src, cp, PLIV_COPY_WIDE_ATTRS, -1, -1))
        PLIV_DSET_ERR("Failed to copy dset attributes");
    }
    char *lab = PLIV_DsetColLabelCopy(src, i, 0);
    const int added = PLIV_AddDsetNelCol(cp, lab, ctp, part, nullptr, 1);
    std::free(lab);
    std::free(part);
    if (!added) {
      PLIV_DSET_CRIT("Failed in PLIV_AddDsetNelCol");
      PLIV_FreeDset(cp);
      return nullptr;
    }
    // Must follow the addition, because the target is the column just appended. Source and target
    // numbers differ under a column mask: with mask 0 1 0 1, source column 3 becomes column 1 of
    // the copy.
    if (!PLIV_CopyDsetAttributes(src, cp, PLIV_COPY_COLUMN_ATTRS, i, cp->dnel->vec_num - 1))
      PLIV_DSET_ERR("Failed to copy dset attributes");
  }
  return cp;
}

// Inverts the node index column: nodes 0, 5, 9 in rows 0, 1, 2 give a map of length 10 with map[0]
// = 0, map[5] = 1, map[9] = 2 and -1 elsewhere. If a node occurs in several rows, the last of them
// wins.
int *PLIV_CreateNodeIndexToRowIndexMap(PLIV_DSET *dset, int maxn, double *range) {
  ENTRY("PLIV_CreateNodeIndexToRowIndexMap");
  static const char FuncName[] = "PLIV_CreateNodeIndexToRowIndexMap";
  const int *nodes = PLIV_GetNodeDef(dset);
  if (nodes == nullptr) {
    PLIV_DSET_ERR("Failed to find node index column in dset");
    return nullptr;
  }
  double r[2] = {0, 0};
  int loc[2];
  if (!PLIV_GetDsetNodeIndexColRange_eng(dset, r, loc, 1, 0)) {
    PLIV_DSET_ERR("Failed to get node range!");
    return nullptr;
  }
  // The range may come from a file's stored attribute: a maximum that the
  // column does not hold would size the map (a huge or non-finite length).
  int lo = 0, hi = -1;
  for (int row = 0; row < dset->inel->vec_len; ++row) {
    if (row == 0 || nodes[row] < lo) lo = nodes[row];
    if (row == 0 || nodes[row] > hi) hi = nodes[row];
  }
  // A stored maximum above the largest node actually present is refused, as are non-finite values.
  // With nodes 0 to 9, a stored maximum of 1000000 ends here instead of asking for a million
  // entries.
  if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || r[1] > std::max(hi, 0)) {
    PLIV_DSET_ERR("Stored node index range %g to %g differs from the node index column's %d to %d", r[0], r[1], lo,
                  hi);
    return nullptr;
  }
  if (range) {
    range[0] = r[0];
    range[1] = r[1];
  }
  // The length is the largest of three needs. Without a data element it starts at -1, so maxn = -1
  // raises it to 0 and the node range then decides.
  long L = dset->dnel ? dset->dnel->vec_len : -1;
  if (maxn >= L) L = long(maxn) + 1;
  if (long(r[1]) + 1 > L) L = long(r[1]) + 1;
  int *map = static_cast<int *>(std::malloc(sizeof(int) * size_t(L > 0 ? L : 1)));
  if (map == nullptr) {
    PLIV_DSET_CRIT("Failed to allocate");
    return nullptr;
  }
  for (long k = 0; k < L; ++k) map[k] = -1;
  // Only filled rows are entered, and no more than the index column holds, so a node in an
  // unfilled row stays at -1.
  int F = dset->dnel ? dset->dnel->vec_filled : dset->inel->vec_len;
  F = std::min(F, dset->inel->vec_len);
  for (int row = 0; row < F; ++row)
    if (nodes[row] >= 0 && nodes[row] < L) map[nodes[row]] = row;
  return map;
}

// Turns the node list into a row mask and leaves the cutting to PLIV_MaskedCopyofDset. The mask
// has no order, so the copy follows the source's row order and listing a node twice changes
// nothing.
PLIV_DSET *PLIV_MaskedByNodeIndexCopyofDset(PLIV_DSET *src, const int *indexlist, int N_indexlist,
                                            const unsigned char *colmask, int masked_rows_only,
                                            int keep_unmasked_indices) {
  ENTRY("PLIV_MaskedByNodeIndexCopyofDset");
  static const char FuncName[] = "PLIV_MaskedByNodeIndexCopyofDset";
  if (src == nullptr || src->dnel == nullptr || (indexlist == nullptr && N_indexlist > 0) || N_indexlist < 0) {
    PLIV_DSET_ERR("Null input");
    return nullptr;
  }
  double range[2];
  int *map = PLIV_CreateNodeIndexToRowIndexMap(src, -1, range);
  if (map == nullptr) {
    PLIV_DSET_ERR("Failed to get indexmap");
    return nullptr;
  }
  const int R = src->dnel->vec_len;
  // At least one byte, so that data() is never null for a source without rows; a null mask would
  // mean that every row is selected.
  std::vector<unsigned char> rowmask(size_t(R > 0 ? R : 1), 0);
  bool warned = false;
  for (int i = 0; i < N_indexlist; ++i) {
    const int k = indexlist[i];
    // The map does not carry its length, but it reaches at least the largest node, so range[1] is
    // a valid bound. The range tests must come before map[k] is read.
    const bool held = k >= 0 && k <= int(range[1]) && map[k] >= 0 && map[k] < src->dnel->vec_filled;
    if (!held) {
      if (!warned)
        PLIV_DSET_WARN(
            "Nodes in indexlist exceed odset->dnel->vec_filled\nSuch nodes will be ignored but may indicate \nmore "
            "serious trouble.\nWarning will not be repeated in this call.");
      warned = true;
      continue;
    }
    rowmask[size_t(map[k])] = 1;
  }
  std::free(map);
  PLIV_DSET *cp = PLIV_MaskedCopyofDset(src, rowmask.data(), colmask, masked_rows_only, keep_unmasked_indices);
  if (cp == nullptr) PLIV_DSET_ERR("Failed to mask dset by node indices");
  return cp;
}

namespace {

// The caller lets only kinds that pass maskable through, byte to double, so one value fits easily
// in the 64-byte buffer.
void swap_rows(void *col, size_t sz, int a, int b) {
  char *c = static_cast<char *>(col);
  char tmp[64];
  std::memcpy(tmp, c + size_t(a) * sz, sz);
  std::memcpy(c + size_t(a) * sz, c + size_t(b) * sz, sz);
  std::memcpy(c + size_t(b) * sz, tmp, sz);
}

}  // namespace

// Makes the copy in source order first, then reorders it in place by swapping rows, so no second
// set of columns is needed.
PLIV_DSET *PLIV_MaskedByOrderedNodeIndexCopyofDset(PLIV_DSET *src, const int *indexlist, int N_indexlist,
                                                   const unsigned char *colmask, int masked_rows_only,
                                                   int keep_unmasked_indices) {
  ENTRY("PLIV_MaskedByOrderedNodeIndexCopyofDset");
  static const char FuncName[] = "PLIV_MaskedByOrderedNodeIndexCopyofDset";
  PLIV_DSET *cp =
      PLIV_MaskedByNodeIndexCopyofDset(src, indexlist, N_indexlist, colmask, masked_rows_only, keep_unmasked_indices);
  double range[2];
  // This map is built from the copy, not the source: it gives the rows to be swapped, and dropped
  // rows have shifted the numbering.
  int *map = cp ? PLIV_CreateNodeIndexToRowIndexMap(cp, -1, range) : nullptr;
  if (map == nullptr) {
    PLIV_DSET_ERR("Failed to create map");
    PLIV_FreeDset(cp);
    return nullptr;
  }
  int *nodes = PLIV_DsetNodeIndexValues(cp);
  if (nodes == nullptr) {
    PLIV_DSET_ERR("Need a node index to do this");
    std::free(map);
    PLIV_FreeDset(cp);
    return nullptr;
  }
  const int rows = cp->dnel->vec_len;
  // Repeats the map's length as computed for maxn = -1, the larger of the row count and the
  // largest node + 1. It has to stay in step with PLIV_CreateNodeIndexToRowIndexMap.
  const int L = std::max(rows, int(range[1]) + 1);
  std::vector<int> order(indexlist, indexlist + N_indexlist);
  // The list is longer than the copy, so entries outside the copy's node range are dropped first.
  // If still more entries than rows remain, the list cannot be laid out one per row and the call
  // fails.
  if (rows < N_indexlist) {
    order.clear();
    for (int i = 0; i < N_indexlist; ++i)
      if (indexlist[i] >= range[0] && indexlist[i] <= range[1]) order.push_back(indexlist[i]);
    if (int(order.size()) > rows) {
      PLIV_DSET_ERR("Unexpected N_indexlist > SDSET_VECLEN");
      std::free(map);
      PLIV_FreeDset(cp);
      return nullptr;
    }
  }
  // Puts the i-th listed node into row i by swapping it with whatever is there. Nodes 2, 5, 9 with
  // list 9, 2, 5: the first step swaps rows 0 and 2, giving 9, 5, 2; the second swaps rows 1 and
  // 2, giving 9, 2, 5; the third finds node 5 already in place.
  for (int i = 0; i < int(order.size()); ++i) {
    const int k = order[size_t(i)];
    if (k < 0 || k >= L || map[k] < 0) continue;  // a node the copy does not hold
    const int p = map[k];
    if (p == i) continue;
    for (int c = 0; c < cp->dnel->vec_num; ++c) {
      const NI_rowtype *rt = NI_rowtype_by_code(cp->dnel->vec_type[c]);
      if (rt == nullptr || !maskable(rt)) {
        PLIV_DSET_WARN("Type not allowed for padding operation, skipping");
        continue;
      }
      swap_rows(cp->dnel->vec[c], size_t(rt->size), i, p);
    }
    // Read before the swap, since the node leaving row i now sits in row p. Without the map update
    // below, a later step looking for that node would move the wrong row.
    const int moved = nodes[i];
    std::swap(nodes[i], nodes[p]);
    map[k] = i;
    if (moved >= 0 && moved < L) map[moved] = p;
  }
  std::free(map);
  // The reordered rows need their sorted flag and ranges anew.
  bool sorted = true;
  // Equal neighbours still count as sorted, and so does a copy with a single row.
  for (int r = 1; r < rows; ++r)
    if (nodes[r] < nodes[r - 1]) sorted = false;
  NI_set_attribute(cp->inel, "sorted_node_def", sorted ? "Yes" : "No");
  PLIV_AddGenDsetColAttr(cp, PLIV_NODE_INDEX, nodes, 1, -1, 0);
  // Here -1 means every column, not the last one. The minimum and maximum values survive the
  // swaps, but the range text also records the rows they are in, and those have moved.
  if (cp->dnel->vec_num > 0) PLIV_UpdateDsetColRange(cp, -1);
  return cp;
}
