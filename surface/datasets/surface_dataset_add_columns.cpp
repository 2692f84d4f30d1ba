/*
 * Adds columns to the elements of a dataset and keeps the per-column attributes in step.
 * PLIV_InsertDsetNelCol is the router: index types go on to PLIV_AddDsetNelIndexCol, node-list
 * types of a graph to PLIV_AddGDsetNelXYZCol, and the rest into the data element. Each route
 * checks the storage type with accepted_datum, stores the values through put_column and only then
 * writes attributes, so a refused column leaves none behind. PLIV_AddDsetIndexCol sits on top and
 * supplies the index columns of a whole dataset.
 */
#include "surface/datasets/surface_dataset_add_columns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/trace_stack.h"

namespace {

// The stored datum of ctp when a column may be stored as it; -1 after the
// "Bad column type." message.
int accepted_datum(const char *FuncName, int ctp) {
  const int tp = PLIV_ColType2TypeCast(ctp);
  switch (tp) {
    case NI_BYTE:
    case NI_INT:
    case NI_FLOAT:
    case NI_DOUBLE:
    case NI_COMPLEX:
    case NI_STRING: return tp;
    default: std::fprintf(stderr, "Error %s: Bad column type.\n", FuncName); return -1;
  }
}

const char *sorted_def(const int *col, int n, int stride) {
  if (col == nullptr) return "Unknown";
  // Only a drop counts, so equal neighbours pass: 0 2 2 5 gives "Yes" and 0 3 2 gives "No". With
  // fewer than two rows the loop does not run and the answer is "Yes".
  for (int r = 1; r < n; ++r)
    if (col[long(r) * stride] < col[long(r - 1) * stride]) return "No";
  return "Yes";
}

// True when the n node indices are all non-negative and distinct; else
// reports the first offending row.  Such indices are refused: node-indexed
// lookups would read before their arrays or find the wrong row.
bool node_indices_valid(const char *FuncName, const int *col, int n, int stride) {
  std::vector<std::pair<int, int>> seen;
  seen.reserve(size_t(n));
  for (int r = 0; r < n; ++r) {
    const int v = col[long(r) * stride];
    if (v < 0) {
      PLIV_DSET_ERR("Negative node index %d in row %d", v, r);
      return false;
    }
    seen.emplace_back(v, r);
  }
  // Pairs sort by value and then by row, which puts duplicates side by side: indices 7 3 7 become
  // (3,1) (7,0) (7,2), reported as index 7 in rows 0 and 2.
  std::sort(seen.begin(), seen.end());
  for (size_t i = 1; i < seen.size(); ++i)
    if (seen[i].first == seen[i - 1].first) {
      PLIV_DSET_ERR("Node index %d appears in rows %d and %d", seen[i].first, seen[i - 1].second, seen[i].second);
      return false;
    }
  return true;
}

// Appends or inserts a column into `nel`; false when the element did not
// take it (no rows).
bool put_column(NI_element *nel, int tp, const void *col, int stride, int icol) {
  // Success of the insertion is read from the column count, which must have grown by exactly one.
  const int before = nel->vec_num;
  // A stride below 1 is taken as 1, so 0 also means tightly packed values.
  if (stride < 1) stride = 1;
  NI_insert_column_stride(nel, tp, col, stride, icol);
  return nel->vec_num == before + 1;
}

}  // namespace

int PLIV_AddDsetNelCol(PLIV_DSET *dset, const char *label, int ctp, const void *col, const float *attrs, int stride) {
  ENTRY("PLIV_AddDsetNelCol");
  return PLIV_InsertDsetNelCol(dset, label, ctp, col, attrs, stride, -1);
}

int PLIV_InsertDsetNelCol(PLIV_DSET *dset, const char *label, int ctp, const void *col, const float *attrs, int stride,
                          int icol) {
  ENTRY("PLIV_InsertDsetNelCol");
  static const char FuncName[] = "PLIV_InsertDsetNelCol";
  // Index types are routed before dnel is tested, since they go to the index element and that
  // routine makes its own checks.
  if (PLIV_IsIndexColType(ctp)) return PLIV_AddDsetNelIndexCol(dset, label, ctp, col, attrs, stride);
  if (dset != nullptr && PLIV_NodeListColTypePosition(ctp) >= 0 && PLIV_isGraphDset(dset))
    return PLIV_AddGDsetNelXYZCol(dset, label, ctp, col, attrs, stride);
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("Null input");
    return 0;
  }
  const int tp = accepted_datum(FuncName, ctp);
  if (tp < 0) return 0;
  NI_element *dnel = dset->dnel;
  // A position past the end appends; the attribute parts then go to the
  // appended column so that they stay in step with the columns.
  if (icol < 0 || icol > dnel->vec_num) icol = -1;
  if (!put_column(dnel, tp, col, stride, icol)) {
    PLIV_DSET_ERR("Failed to add a column to a data element of %d rows", dnel->vec_len);
    return 0;
  }
  PLIV_AddGenDsetColAttr(dset, ctp, col, stride, icol, 1);
  PLIV_AddDsetColAttr(dset, label, ctp, attrs, icol, 1);
  return 1;
}

int PLIV_AddDsetNelIndexCol(PLIV_DSET *dset, const char *label, int ctp, const void *col, const float *attrs,
                            int stride) {
  ENTRY("PLIV_AddDsetNelIndexCol");
  static const char FuncName[] = "PLIV_AddDsetNelIndexCol";
  if (ctp == PLIV_MD_NODE_INDEX) {
    PLIV_DSET_ERR(
        "This function cannot handle multiple domain indices\nYou might want to call PLIV_CIFTI_Set_Domains()\n");
    return 0;
  }
  if (dset == nullptr || dset->inel == nullptr || dset->inel->vec_len == 0) {
    PLIV_DSET_ERR("Null input");
    PLIV_DSET_NOTE("Bad dset->inel, dumping trace for debug:");
    PLIV_print_trace_stack();
    return 0;
  }
  const int tp = accepted_datum(FuncName, ctp);
  if (tp < 0) return 0;
  NI_element *inel = dset->inel;
  if (stride < 1) stride = 1;
  // Sortedness is judged over the filled rows of the data element, capped at the index length: 80
  // filled rows against an index element of 100 give n = 80.
  int n = dset->dnel ? dset->dnel->vec_filled : inel->vec_len;
  if (n > inel->vec_len || n < 0) n = inel->vec_len;
  // Validation covers all vec_len rows rather than n, because the whole column is stored; col must
  // therefore supply (vec_len - 1) * stride + 1 entries. It runs before put_column, so a refused
  // column is never attached.
  if (ctp == PLIV_NODE_INDEX && col != nullptr && tp == NI_INT &&
      !node_indices_valid(FuncName, static_cast<const int *>(col), inel->vec_len, stride))
    return 0;
  if (!put_column(inel, tp, col, stride, -1)) {
    PLIV_DSET_ERR("Failed to add a column to the index element");
    return 0;
  }
  if (ctp == PLIV_NODE_INDEX)
    NI_set_attribute(inel, "sorted_node_def", sorted_def(static_cast<const int *>(col), n, stride));
  const char *lab = label ? label : "node index";
  PLIV_AddGenDsetColAttr(dset, ctp, col, stride, -1, 0);
  PLIV_AddDsetColAttr(dset, lab, ctp, attrs, -1, 0);
  return 1;
}

int PLIV_AddGDsetNelXYZCol(PLIV_DSET *dset, const char *label, int ctp, const void *col, const float *attrs,
                           int stride) {
  ENTRY("PLIV_AddGDsetNelXYZCol");
  static const char FuncName[] = "PLIV_AddGDsetNelXYZCol";
  if (!PLIV_isGraphDset(dset)) {
    PLIV_DSET_ERR("Null or bad input");
    return 0;
  }
  // The column goes by the rows of the node-list element, whose number may differ from the rows of
  // the data element, so col must be sized for the former.
  NI_element *nl = PLIV_FindGDsetNodeListElement(dset);
  if (nl == nullptr) {
    PLIV_DSET_ERR("No nodelist element");
    return 0;
  }
  const int tp = accepted_datum(FuncName, ctp);
  if (tp < 0) return 0;
  if (!put_column(nl, tp, col, stride, -1)) {
    PLIV_DSET_ERR("Failed to add a column to the node list");
    return 0;
  }
  PLIV_AddGenDsetColAttr(dset, ctp, col, stride, -1, 0);
  PLIV_AddDsetColAttr(dset, label, ctp, attrs, -1, 0);
  return 1;
}

int PLIV_AddDsetIndexCol(PLIV_DSET *dset, const int *nodes, const int *p1, const int *p2) {
  ENTRY("PLIV_AddDsetIndexCol");
  static const char FuncName[] = "PLIV_AddDsetIndexCol";
  if (dset == nullptr || dset->dnel == nullptr || dset->dnel->vec_len <= 0) return 0;
  // The default index list is sized by the data element; PLIV_NewDsetGrp gives the index element
  // the same number of rows.
  const int n = dset->dnel->vec_len;
  const bool graph = PLIV_isGraphDset(dset);
  if (graph && nodes != nullptr && (p1 == nullptr || p2 == nullptr)) {
    PLIV_DSET_ERR("Uncool for a graph");
    return 0;
  }
  // Declared at function level so that nodes stays valid through the calls below; the columns hold
  // copies, so the vector may vanish at return.
  std::vector<int> made;
  if (nodes == nullptr) {
    // With no list given, these two kinds get no default column, and the call still counts as a
    // success.
    if (graph || PLIV_isCIFTIDset(dset)) return 1;
    made.resize(size_t(n));
    for (int i = 0; i < n; ++i) made[size_t(i)] = i;
    nodes = made.data();
  }
  if (PLIV_isCIFTIDset(dset)) {
    if (!PLIV_AddDsetNelIndexCol(dset, "MD node index", PLIV_MD_NODE_INDEX, nodes, nullptr, 1)) {
      PLIV_DSET_ERR("Failed to add default multi domain index col");
      return 0;
    }
  } else if (!PLIV_AddDsetNelIndexCol(dset, "node index", PLIV_NODE_INDEX, nodes, nullptr, 1)) {
    PLIV_DSET_ERR("Failed to add default index col");
    return 0;
  }
  // The end points are appended after the node index, in the order P1, P2. p2 is looked at only
  // when p1 is given.
  if (p1 != nullptr) {
    if (!PLIV_AddDsetNelIndexCol(dset, "P1 index", PLIV_EDGE_P1_INDEX, p1, nullptr, 1)) {
      PLIV_DSET_ERR("Failed to add p1 index col");
      return 0;
    }
    if (p2 != nullptr && !PLIV_AddDsetNelIndexCol(dset, "P2 index", PLIV_EDGE_P2_INDEX, p2, nullptr, 1)) {
      PLIV_DSET_ERR("Failed to add p2 index col");
      return 0;
    }
  }
  return 1;
}
