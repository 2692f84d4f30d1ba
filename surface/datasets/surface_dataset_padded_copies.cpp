// Padded, coerced and concatenated copies of surface datasets.
#include "surface/datasets/surface_dataset_padded_copies.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attribute_copy.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_copy_support.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// Looks the storage type up from the column's declared type, not from vec_type. Null covers both
// an unknown type and one of variable size, so a caller with a result may use its size as the
// fixed step between rows.
const NI_rowtype *column_kind(const PLIV_DSET *dset, int icol) {
  const NI_rowtype *rt = NI_rowtype_by_code(PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, icol)));
  if (rt == nullptr || ROWTYPE_is_varsize(rt)) return nullptr;
  return rt;
}

// The checks shared by the coerced copy and the concatenation.
bool numeric_source(const char *FuncName, const PLIV_DSET *src) {
  // FuncName is the caller's, so that a refusal here is reported under the name of the routine the
  // user called.
  if (src == nullptr) {
    PLIV_DSET_ERR("Null input");
    return false;
  }
  if (src->dnel == nullptr) {
    PLIV_DSET_ERR("Null dnel");
    return false;
  }
  if (!PLIV_is_AllNumeric_dset(src)) {
    PLIV_DSET_ERR("Function does not deal with data sets containing non-numeric columns");
    return false;
  }
  return true;
}

}  // namespace

// Lays down the full node list first and then scatters each source column into a zeroed column of
// N rows, so source rows may come in any node order.
PLIV_DSET *PLIV_PaddedCopyofDset(PLIV_DSET *src, int MaxNodeIndex) {
  ENTRY("PLIV_PaddedCopyofDset");
  static const char FuncName[] = "PLIV_PaddedCopyofDset";
  if (src == nullptr || src->ngr == nullptr) {
    PLIV_DSET_ERR("Null input");
    return nullptr;
  }
  if (PLIV_isCIFTIDset(src)) {
    PLIV_DSET_ERR("Not ready for CIFTI");
    return nullptr;
  }
  // Borrowed from the source; it must stay valid through the scatter loop below and is not freed
  // here.
  const int *nodes = PLIV_DsetNodeIndexValues(src);
  if (nodes == nullptr || src->dnel == nullptr) {
    PLIV_DSET_ERR("No node index element!");
    return nullptr;
  }
  double range[2];
  int loc[2];
  // Without a usable index range, largest is -1. A MaxNodeIndex of -1 then passes the first test
  // and is refused by the second, which is why both are needed.
  const int largest = PLIV_GetDsetNodeIndexColRange_eng(src, range, loc, 1, 0) ? int(range[1]) : -1;
  if (MaxNodeIndex < largest) {
    PLIV_DSET_ERR("MaxNodeIndex =%d but dset has nodes up to %d\n", MaxNodeIndex, largest);
    return nullptr;
  }
  if (MaxNodeIndex < 0) {
    PLIV_DSET_ERR("MaxNodeIndex =%d, nothing to pad to", MaxNodeIndex);
    return nullptr;
  }
  // Nodes count from 0, so MaxNodeIndex 9 needs 10 rows.
  const int N = MaxNodeIndex + 1;
  int *indnew = static_cast<int *>(std::malloc(sizeof(int) * size_t(N)));
  if (indnew == nullptr) {
    PLIV_DSET_CRIT("Failed to allocate for indnew!");
    return nullptr;
  }
  for (int k = 0; k < N; ++k) indnew[k] = k;
  PLIV_DSET *cp = PLIV_NewDerivedDset(src, "padded", N);
  if (cp == nullptr) {
    std::free(indnew);
    PLIV_DSET_CRIT("Failed to create the copy");
    return nullptr;
  }
  // Losing attributes is reported but does not stop the copy; a column that cannot be added does.
  if (!PLIV_CopyDsetAttributes(src, cp, PLIV_COPY_WIDE_ATTRS, -1, -1)) PLIV_DSET_ERR("Failed to copy dset attributes");
  const int added = PLIV_AddDsetNelCol(cp, nullptr, PLIV_NODE_INDEX, indnew, nullptr, 1);
  // Released before the result is tested, so the success and failure paths share one free.
  std::free(indnew);
  if (!added) {
    PLIV_DSET_CRIT("Failed in PLIV_AddDsetNelCol");
    PLIV_FreeDset(cp);
    return nullptr;
  }
  // Limits the walk to rows that have both a value and an index entry: 8 filled data rows against
  // 6 index rows give 6.
  const int F = std::min(src->dnel->vec_filled, src->inel->vec_len);
  for (int i = 0; i < src->dnel->vec_num; ++i) {
    const NI_rowtype *rt = column_kind(src, i);
    if (rt == nullptr) {
      PLIV_DSET_WARN("Could not recognize rowtype, or rowtype is of variable size. Column will be skipped.");
      continue;
    }
    // Relies on the codes from NI_BYTE to NI_COMPLEX being one unbroken run of fixed-size types. A
    // column outside it is left out, and the remaining columns are still padded.
    if (rt->code < NI_BYTE || rt->code > NI_COMPLEX) {
      PLIV_DSET_WARN("Type not allowed for padding operation, skipping");
      continue;
    }
    const size_t sz = size_t(rt->size);
    // The zeros from calloc are the final values of the nodes that have no source row.
    char *col = static_cast<char *>(std::calloc(size_t(N), sz));
    if (col == nullptr) {
      PLIV_DSET_CRIT("Failed to allocate for the padded column");
      PLIV_FreeDset(cp);
      return nullptr;
    }
    const char *in = static_cast<const char *>(src->dnel->vec[i]);
    // With nodes {4, 1} and 4-byte values, row 0 lands at bytes 16 to 19 and row 1 at bytes 4 to
    // 7. The test on each index also drops negative ones, which the check on the largest node does
    // not catch. If a node is repeated, its last row wins.
    for (int j = 0; j < F; ++j)
      if (nodes[j] >= 0 && nodes[j] <= MaxNodeIndex) std::memcpy(col + size_t(nodes[j]) * sz, in + size_t(j) * sz, sz);
    char *lab = PLIV_DsetColLabelCopy(src, i, 0);
    const int ok = PLIV_AddDsetNelCol(cp, lab, PLIV_TypeOfDsetColNumb(src, i), col, nullptr, 1);
    std::free(lab);
    std::free(col);
    if (!ok) {
      PLIV_DSET_CRIT("Failed in PLIV_AddDsetNelCol");
      PLIV_FreeDset(cp);
      return nullptr;
    }
    // The target is the column just added, the last one. Its position can be lower than i, because
    // skipped source columns take no place in the copy.
    if (!PLIV_CopyDsetAttributes(src, cp, PLIV_COPY_COLUMN_ATTRS, i, cp->dnel->vec_num - 1))
      PLIV_DSET_ERR("Failed to copy dset attributes");
  }
  return cp;
}

// Starts from a copy without data columns and adds the converted ones one by one; a failed
// conversion frees the whole copy. A null colmask selects every column, otherwise it needs one
// entry per source column.
PLIV_DSET *PLIV_CoercedCopyofDset(PLIV_DSET *src, int vartype, const unsigned char *colmask) {
  ENTRY("PLIV_CoercedCopyofDset");
  static const char FuncName[] = "PLIV_CoercedCopyofDset";
  if (!numeric_source(FuncName, src)) return nullptr;
  if (vartype != 2 && vartype != 3) {
    PLIV_DSET_ERR("Only PLIV_int and PLIV_float supported");
    return nullptr;
  }
  PLIV_DSET *cp = PLIV_EmptyCopyofDset(src, nullptr, 0, 1);
  if (cp == nullptr) {
    PLIV_DSET_ERR("Failed to create the copy");
    return nullptr;
  }
  if (!PLIV_CopyDsetAttributes(src, cp, PLIV_COPY_WIDE_ATTRS, -1, -1)) PLIV_DSET_ERR("Failed to copy dset attributes");
  for (int i = 0; i < src->dnel->vec_num; ++i) {
    if (colmask && !colmask[i]) continue;
    if (column_kind(src, i) == nullptr) {
      PLIV_DSET_ERR("Could not recognize rowtype, or rowtype is of variable size.");
      PLIV_FreeDset(cp);
      return nullptr;
    }
    // An index-typed column among the data is passed over with a message, so the result can have
    // fewer columns than the mask selects.
    if (PLIV_IsIndexColType(PLIV_TypeOfDsetColNumb(src, i))) {
      PLIV_DSET_ERR("This should not be anymore. Skipping...");
      continue;
    }
    // All rows are converted: the copy has the source's row count, and
    // unfilled rows keep what the source holds there.
    void *v = nullptr;
    // The column type must change along with the values: keeping the source's type would declare a
    // storage type that the converted array no longer has.
    int ctp = 0;
    if (vartype == 3) {
      v = PLIV_DsetCol2Float(src, i, 0);
      ctp = PLIV_NODE_FLOAT;
      if (v == nullptr) {
        PLIV_DSET_ERR("Failed to convert col. %d to float (%d) type", i, 3);
        PLIV_FreeDset(cp);
        return nullptr;
      }
    } else {
      v = PLIV_DsetCol2Int(src, i, 0);
      ctp = PLIV_NODE_INT;
      if (v == nullptr) {
        PLIV_DSET_ERR("Failed to convert col. %d to int (%d) type", i, 2);
        PLIV_FreeDset(cp);
        return nullptr;
      }
    }
    // The label and the converted array are temporaries of this pass, both freed before the result
    // is tested.
    char *lab = PLIV_DsetColLabelCopy(src, i, 0);
    const int ok = PLIV_AddDsetNelCol(cp, lab, ctp, v, nullptr, 1);
    std::free(lab);
    std::free(v);
    if (!ok) {
      PLIV_DSET_CRIT("Failed in PLIV_AddDsetNelCol");
      PLIV_FreeDset(cp);
      return nullptr;
    }
    if (!PLIV_CopyDsetAttributes(src, cp, PLIV_COPY_COLUMN_ATTRS, i, cp->dnel->vec_num - 1))
      PLIV_DSET_ERR("Failed to copy dset attributes");
  }
  return cp;
}

// A null *joined marks the first call, which hands its part over as the new joined column. Later
// calls grow that block, so every part must have the same kind and element size.
int PLIV_Append_Copy_Part_Column(const void *col, const NI_rowtype *kind, int N, const unsigned char *rowmask,
                                 int masked_rows_only, void **joined, int *joined_kind, int *joined_rows) {
  ENTRY("PLIV_Append_Copy_Part_Column");
  static const char FuncName[] = "PLIV_Append_Copy_Part_Column";
  if (joined == nullptr || joined_kind == nullptr || joined_rows == nullptr) {
    PLIV_DSET_ERR("NULL return carriers.");
    return 0;
  }
  if (kind == nullptr || kind->code >= NI_STRING) {
    PLIV_DSET_ERR("Not good for non-basic codes");
    return 0;
  }
  // The three carriers are written after the copy has succeeded, so a failed first call leaves
  // them as they were.
  if (*joined == nullptr) {
    int n = 0;
    void *part = PLIV_Copy_Part_Column(col, kind, N, rowmask, masked_rows_only, &n);
    if (part == nullptr) return 0;
    *joined = part;
    *joined_kind = kind->code;
    *joined_rows = n;
    return 1;
  }
  // Catches a joined column whose kind was not set by a first call, such as the -1 that
  // PLIV_VcatDset starts with.
  if (*joined_kind < 0 || *joined_kind > 7) {
    PLIV_DSET_ERR("Bad type on second call, what is this?");
    return 0;
  }
  if (kind->code != *joined_kind) {
    PLIV_DSET_ERR("Type mismatch");
    return 0;
  }
  int n = 0;
  void *part = PLIV_Copy_Part_Column(col, kind, N, rowmask, masked_rows_only, &n);
  if (part == nullptr) return 0;
  const size_t sz = size_t(kind->size);
  // The result goes to its own variable because realloc leaves the old block alive when it fails;
  // *joined then still points to it and the caller can free it.
  void *grown = std::realloc(*joined, sz * (size_t(*joined_rows) + size_t(n)));
  if (grown == nullptr) {
    std::free(part);
    PLIV_DSET_CRIT("Failed to grow the joined column");
    return 0;
  }
  // With 10 joined rows of 4 bytes and 4 new ones, the block grows to 56 bytes and the new part
  // starts at byte 40.
  std::memcpy(static_cast<char *>(grown) + sz * size_t(*joined_rows), part, sz * size_t(n));
  std::free(part);
  *joined = grown;
  *joined_rows += n;
  return 1;
}

PLIV_DSET *PLIV_VcatDset(PLIV_DSET *src, const unsigned char *rowmask, const unsigned char *colmask,
                         int masked_rows_only, int keep_unmasked_indices) {
  ENTRY("PLIV_VcatDset");
  static const char FuncName[] = "PLIV_VcatDset";
  if (!numeric_source(FuncName, src)) return nullptr;
  // The test is not given colmask, so it is not limited to the selected columns.
  if (!PLIV_is_AllConsistentColType_dset(src, -1)) {
    PLIV_DSET_ERR("Must have same column types");
    return nullptr;
  }
  void *joined = nullptr;
  int jkind = -1, jrows = -1, ctp = -1;
  for (int i = 0; i < src->dnel->vec_num; ++i) {
    if (colmask && !colmask[i]) continue;
    const NI_rowtype *rt = column_kind(src, i);
    if (rt == nullptr) {
      PLIV_DSET_ERR("Could not recognize rowtype, or rowtype is of variable size.");
      std::free(joined);
      return nullptr;
    }
    const int t = PLIV_TypeOfDsetColNumb(src, i);
    if (masked_rows_only == 0 && keep_unmasked_indices == 1 && PLIV_IsIndexColType(t)) {
      PLIV_DSET_ERR("This should not be anymore. Skipping...");
      continue;
    }
    // Passes vec_len and not vec_filled, so unfilled rows are joined too. Two columns giving 5
    // rows each end as 10 rows, the second column in rows 5 to 9.
    if (!PLIV_Append_Copy_Part_Column(src->dnel->vec[i], rt, src->dnel->vec_len, rowmask, masked_rows_only, &joined,
                                      &jkind, &jrows)) {
      PLIV_DSET_ERR("Failed in vertical catenation");
      std::free(joined);
      return nullptr;
    }
    if (joined == nullptr) {
      PLIV_DSET_ERR("No data got catenated.");
      return nullptr;
    }
    // The joined columns share one type, so the last one seen can stand for the whole result.
    ctp = t;
  }
  // A column mask that selects no column gets the same refusal here, rather
  // than a copy of -1 rows whose column addition then fails.
  if (joined == nullptr) {
    PLIV_DSET_ERR("No data got catenated.");
    return nullptr;
  }
  PLIV_DSET *cp = PLIV_NewDerivedDset(src, "copy", jrows);
  if (cp == nullptr) {
    std::free(joined);
    PLIV_DSET_CRIT("Failed to create the copy");
    return nullptr;
  }
  // Taken from column 0 even when colmask leaves that column out; a label "x" becomes "x...".
  char *lab0 = PLIV_DsetColLabelCopy(src, 0, 0);
  const std::string lab = std::string(lab0 ? lab0 : "") + "...";
  std::free(lab0);
  const int ok = PLIV_AddDsetNelCol(cp, lab.c_str(), ctp, joined, nullptr, 1);
  std::free(joined);
  if (!ok) {
    PLIV_DSET_CRIT("Failed in PLIV_AddDsetNelCol");
    PLIV_FreeDset(cp);
    return nullptr;
  }
  if (!PLIV_CopyDsetAttributes(src, cp, PLIV_COPY_STATSYM_ATTR, 0, 0)) PLIV_DSET_ERR("Failed to copy dset attributes");
  return cp;
}
