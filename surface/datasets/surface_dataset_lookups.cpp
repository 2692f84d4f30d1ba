/*
 * Answers two inverse questions about a surface dataset: which data row holds a node, and which
 * node a data row belongs to. Both engines get the node-index column from PLIV_GetNodeDef and take
 * row and node as equal only when there is no column and all rows are filled. The engines leave
 * their errors on the work log; the thin wrappers run an engine, flush the log and return its
 * answer unchanged.
 */
#include "surface/datasets/surface_dataset_lookups.h"

#include <cstdio>
#include <cstring>

#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "runtime/sorted_search.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_dimensions.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/work_log.h"
#include "surface/log/trace_stack.h"

namespace {

void log_err(const char *FuncName, const char *msg) { PLIV_PushWorkErrLog("SL_Err", msg, FuncName); }

}  // namespace

const int *PLIV_NodeIndexColumn(const PLIV_DSET *dset, int *n) {
  if (n) *n = 0;
  if (dset == nullptr || dset->inel == nullptr) return nullptr;
  const NI_element *inel = dset->inel;
  // The type test has to pass before the cast below, since only an NI_INT column may be read as
  // int. A column of length 0 still gives a non-null pointer, with a count of 0.
  if (inel->vec_num < 1 || inel->vec == nullptr || inel->vec[0] == nullptr || inel->vec_type == nullptr ||
      inel->vec_type[0] != NI_INT || inel->vec_len < 0)
    return nullptr;
  if (n) *n = inel->vec_len;
  return static_cast<const int *>(inel->vec[0]);
}

int PLIV_GetNodeRow_FromNodeIndex_eng(const PLIV_DSET *dset, int node, int Max_Node_Index) {
  static const char FuncName[] = "PLIV_GetNodeRow_FromNodeIndex_eng";
  // Max_Node_Index is an index, not a count: with 9, node 9 goes on and node 10 gives -1.
  if (dset == nullptr || node < 0 || (Max_Node_Index >= 0 && node > Max_Node_Index)) return -1;
  const NI_element *nel = dset->dnel;
  if (nel == nullptr) {
    log_err(FuncName, "Nasty dset");
    return -1;
  }
  const int *ndef = PLIV_GetNodeDef(const_cast<PLIV_DSET *>(dset));
  const int ncol = ndef != nullptr ? dset->inel->vec_len : 0;
  if (ndef != nullptr) {
    // Only the entries the column really has are read.
    int n = nel->vec_filled < ncol ? nel->vec_filled : ncol;
    if (n < 0) n = 0;
    // Shortcut for a node stored at its own row; testing node < n first keeps the read inside the
    // column. It precedes the size test below, so such a node is answered even when that test
    // would fail.
    if (node < n && ndef[node] == node) return node;
    if (Max_Node_Index >= 0 && nel->vec_filled > Max_Node_Index + 1) {
      log_err(FuncName, "Unexpected error nel->vec_filled > Max_Node_Index+1");
      return -1;
    }
    const char *sorted = NI_get_attribute(dset->inel, "sorted_node_def");
    // Bisection needs ascending entries, so code that reorders the column must also keep this
    // attribute true.
    if (sorted != nullptr && std::strcmp(sorted, "Yes") == 0) return n > 0 ? PLIV_ibinFind(ndef, n, node) : -1;
    for (int r = 0; r < n; ++r)
      if (ndef[r] == node) return r;
    // An indexed dataset that lacks the node has no row for it.
    return -1;
  }
  int M = Max_Node_Index;
  if (M < 0) {
    const int *dims = PLIV_GetDatasetDimensions(dset);
    // With the domain size unknown, the rows themselves are taken as the domain, so the test below
    // only asks whether all are filled. Otherwise M stays negative and the answer is -1.
    if (dims != nullptr && dims[1] >= 2) M = nel->vec_len - 1;
  }
  if (nel->vec_len == nel->vec_filled && nel->vec_len == M + 1) return node < nel->vec_len ? node : -1;
  return -1;
}

int PLIV_GetNodeRow_FromNodeIndex_s(const PLIV_DSET *dset, int node, int Max_Node_Index) {
  int r = PLIV_GetNodeRow_FromNodeIndex_eng(dset, node, Max_Node_Index);
  WorkErrLog_s();
  return r;
}

int PLIV_GetNodeRow_FromNodeIndex_ns(const PLIV_DSET *dset, int node, int Max_Node_Index) {
  int r = PLIV_GetNodeRow_FromNodeIndex_eng(dset, node, Max_Node_Index);
  WorkErrLog_ns();
  return r;
}

int PLIV_GetNodeIndex_FromNodeRow_eng(const PLIV_DSET *dset, int row, int N_Node) {
  static const char FuncName[] = "PLIV_GetNodeIndex_FromNodeRow_eng";
  if (row < 0) return -1;
  if (dset == nullptr || dset->dnel == nullptr) {
    log_err(FuncName, "NULL input");
    return -1;
  }
  const NI_element *nel = dset->dnel;
  if (N_Node >= 0 && row >= N_Node) {
    log_err(FuncName, "row index >= N_Node\nWill somebody please think of the children!");
    return -1;
  }
  if (row >= nel->vec_len) {
    log_err(FuncName, "row index >= nel->vec_len\nBad logic!");
    return -1;
  }
  const int *ndef = PLIV_GetNodeDef(const_cast<PLIV_DSET *>(dset));
  const int ncol = ndef != nullptr ? dset->inel->vec_len : 0;
  if (ndef != nullptr) {
    // Both limits count: with 10 rows filled but 8 column entries, row 8 is refused.
    if (row >= nel->vec_filled || row >= ncol) {
      log_err(FuncName, "row >= nel->vec_filled.\n");
      return -1;
    }
    return ndef[row];
  }
  if (nel->vec_len == nel->vec_filled && (N_Node == nel->vec_len || N_Node == -1)) return row;
  std::fprintf(stderr, "row %d vec_len %d vec_filled %d N_Node %d\n", row, nel->vec_len, nel->vec_filled, N_Node);
  PLIV_DSET_NOTE("???");
  PLIV_print_trace_stack();
  log_err(FuncName, "No way to get column index.");
  return -1;
}

int PLIV_GetNodeIndex_FromNodeRow_s(const PLIV_DSET *dset, int row, int N_Node) {
  int r = PLIV_GetNodeIndex_FromNodeRow_eng(dset, row, N_Node);
  WorkErrLog_s();
  return r;
}

int PLIV_GetNodeIndex_FromNodeRow_ns(const PLIV_DSET *dset, int row, int N_Node) {
  int r = PLIV_GetNodeIndex_FromNodeRow_eng(dset, row, N_Node);
  WorkErrLog_ns();
  return r;
}
