/*
 * Answers which triangles touch an edge, a node triple or each other, using the sorted edge list
 * instead of searching the triangles. PLIV_Get_Incident is the base query: it jumps to the first
 * row of the smaller node and walks that node's run of rows. Both triangle lookups go through
 * common_host, which runs that query for two edges with a common node and intersects the results.
 * The triangle adjacency is built separately, in one pass that pairs equal neighbouring rows, and
 * its record is released by PLIV_free_FaceSet_Edge_Neighb.
 */
#include "surface/mesh/incidence.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "runtime/trace.h"

#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

bool PLIV_Get_Incident(int n1, int n2, const PLIV_EDGE_LIST *EL, int *Incident, int *N_Incident, int N_Incident_max,
                       int trace_on, bool quiet) {
  static const char FuncName[] = "PLIV_Get_Incident";
  std::optional<DBG_scope_guard> trace;  // these queries run in tight loops: traced only on request
  // The optional keeps the guard alive until the function returns; a guard declared inside the if
  // would end at once.
  if (trace_on) trace.emplace(FuncName, DBG_SOURCE_FILE, __LINE__);
  *N_Incident = 0;
  if (n1 == n2) {
    if (!quiet) PLIV_S_Err("Identical nodes! %d %d\n", n1, n2);
    return false;
  }
  if (EL == nullptr || Incident == nullptr) {
    if (!quiet) PLIV_S_Err("NULL edge list or output array");
    return false;
  }
  // Rows are looked up with the smaller node first, so the order of n1 and n2 does not matter to
  // the caller.
  const int lo = std::min(n1, n2), hi = std::max(n1, n2);
  // Only lo needs a range test because hi is compared but never used as an index. An unknown node
  // counts as an answered query with no hosts, hence true.
  if (lo < 0 || lo >= EL->N_ELloc) {
    if (!quiet) PLIV_S_Err("Node %d is beyond ELloc's size of %d\n", lo, EL->N_ELloc);
    return true;
  }
  const int k = EL->ELloc[lo];
  if (k < 0) {
    if (!quiet) PLIV_S_Err("Node %d is not in EL\n", lo);
    return true;
  }
  int j = k;
  // ELloc gives the first row starting with lo, and rows with the same first node are adjacent, so
  // the walk can stop at the first other node. Each matching row adds the triangle stored in
  // ELps[j][1].
  for (; j < EL->N_EL && EL->EL[j][0] == lo; ++j) {
    if (EL->EL[j][1] != hi) continue;
    // Reached only when one more host turns up than there is room for. The count then equals
    // N_Incident_max, which is how common_host tells this case from a failed query.
    if (*N_Incident >= N_Incident_max) {
      if (!quiet) PLIV_S_Err("Edge %d %d has more than %d hosting triangles.\n", lo, hi, N_Incident_max);
      return false;
    }
    Incident[(*N_Incident)++] = EL->ELps[j][1];
  }
  if (*N_Incident == 0 && !quiet) {
    if (j < EL->N_EL)
      PLIV_S_Warn("No incident triangle found for edge similar to %d\n   and formed by nodes %d and %d\n", k, lo, hi);
    else
      PLIV_S_Warn("No edge found for nodes %d and %d\n", lo, hi);
  }
  return true;
}

namespace {

// Hosts of (n1, n2) and (n1, n3); the first host of the first edge that also
// hosts the second, or -1.  `routine` and the two failure texts name the caller.
// by_edges: the caller is PLIV_whichTri_e, whose failure text names no nodes.
void report_failed_incident(const char *routine, bool by_edges, const char *pair, int a, int b) {
  if (by_edges)
    std::fprintf(stderr, "Error %s: Failed in PLIV_Get_Incident.\n", routine);
  else
    std::fprintf(stderr, "Error %s: Failed in PLIV_Get_Incident for nodes %s %d %d.\n", routine, pair, a, b);
}

// A triangle that hosts both (n1, n2) and (n1, n3) has all three nodes, so the third edge need not
// be queried. This holds only if n2 and n3 differ: with equal ones both lists are the same and the
// first host of that edge would be returned. A node equal to n1 makes the query fail and gives -1.
int common_host(const PLIV_EDGE_LIST *EL, int n1, int n2, int n3, int trace_on, bool quiet, const char *routine,
                bool by_edges) {
  std::optional<DBG_scope_guard> trace;
  if (trace_on) trace.emplace(routine, DBG_SOURCE_FILE, __LINE__);
  int A[PLIV_MAX_EDGE_HOSTS], B[PLIV_MAX_EDGE_HOSTS];
  int nA = 0, nB = 0;
  // Both queries run before either is judged; a full host array is the
  // "Exceeded" case below, not a failed query.
  const bool okA = PLIV_Get_Incident(n1, n2, EL, A, &nA, PLIV_MAX_EDGE_HOSTS, trace_on, quiet);
  const bool okB = PLIV_Get_Incident(n1, n3, EL, B, &nB, PLIV_MAX_EDGE_HOSTS, trace_on, quiet);
  if (!okA && nA < PLIV_MAX_EDGE_HOSTS) {
    if (!quiet) report_failed_incident(routine, by_edges, "A B", n1, n2);
    return -1;
  }
  if (!okB && nB < PLIV_MAX_EDGE_HOSTS) {
    if (!quiet) report_failed_incident(routine, by_edges, "A C", n1, n3);
    return -1;
  }
  // A full array may have dropped hosts, so no answer is drawn from it, even with exactly
  // PLIV_MAX_EDGE_HOSTS of them. This message is printed even when quiet is set.
  if (nA >= PLIV_MAX_EDGE_HOSTS || nB >= PLIV_MAX_EDGE_HOSTS) {
    std::fprintf(stderr, "Error %s: Exceeded preallocated space.\n", routine);
    return -1;
  }
  // With A = 4, 9 and B = 9, 12 the result is 9. If several triangles match, the first in the row
  // order of edge (n1, n2) wins.
  for (int i = 0; i < nA; ++i)
    for (int j = 0; j < nB; ++j)
      if (A[i] == B[j]) return A[i];
  return -1;
}

}  // namespace

int PLIV_whichTri(const PLIV_EDGE_LIST *EL, int n1, int n2, int n3, int trace_on, bool quiet) {
  return common_host(EL, n1, n2, n3, trace_on, quiet, "PLIV_whichTri", false);
}

int PLIV_whichTri_e(const PLIV_EDGE_LIST *EL, int e1, int e2, int trace_on, bool quiet) {
  if (EL == nullptr || e1 < 0 || e2 < 0 || e1 >= EL->N_EL || e2 >= EL->N_EL) return -1;
  const int n1 = EL->EL[e1][0], n2 = EL->EL[e1][1];
  int n3 = EL->EL[e2][0];
  // Picks the node that the second row adds to the first: rows (2, 5) and (5, 7) give n3 = 5,
  // which is already known, so 7 is taken. Two copies of (2, 5) leave no new node and end in -1
  // below.
  if (n3 == n1 || n3 == n2) n3 = EL->EL[e2][1];
  if (n3 == n1 || n3 == n2) return -1;
  return common_host(EL, n1, n2, n3, trace_on, quiet, "PLIV_whichTri_e", true);
}

// The third node of T is tested only while fewer than two matches are stored, so common needs room
// for two entries and equal triangles also give 2. The matches keep the order of T: T = 4, 7, 9
// and t = 9, 4, 1 store 4, 9.
int PLIV_isTriLinked(const int *T, const int *t, int *common) {
  auto in_t = [t](int n) { return n == t[0] || n == t[1] || n == t[2]; };
  int count = 0;
  if (in_t(T[0])) common[count++] = T[0];
  if (in_t(T[1])) common[count++] = T[1];
  if (count < 2 && in_t(T[2])) common[count++] = T[2];
  return count;
}

PLIV_FACESET_FIRST_EDGE_NEIGHB *PLIV_allocate_FaceSet_Edge_Neighb(int N_FaceSet) {
  static const char FuncName[] = "PLIV_FACESET_FIRST_EDGE_NEIGHB";
  ENTRY(FuncName);
  auto *S = static_cast<PLIV_FACESET_FIRST_EDGE_NEIGHB *>(std::calloc(1, sizeof(PLIV_FACESET_FIRST_EDGE_NEIGHB)));
  if (S == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for SFFN.\n", FuncName);
    return nullptr;
  }
  // A count of zero or less leaves both pointers null and so takes the same failure path as lack
  // of memory.
  S->FirstNeighb = N_FaceSet > 0 ? static_cast<int **>(PLIV_allocate2D(N_FaceSet, 3, 4)) : nullptr;
  S->N_Neighb = N_FaceSet > 0 ? static_cast<int *>(std::calloc(N_FaceSet, sizeof(int))) : nullptr;
  if (S->FirstNeighb == nullptr || S->N_Neighb == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for FirstNeighb or N_Neighb.\n", FuncName);
    // The rows are freed with the argument because S->N_FaceSet is not set until the allocations
    // have succeeded.
    if (S->FirstNeighb) PLIV_free2D(S->FirstNeighb, N_FaceSet);
    std::free(S->N_Neighb);
    std::free(S);
    return nullptr;
  }
  // Starting values for a running maximum and minimum; a row holds at most 3 entries, so the first
  // real count replaces both.
  S->N_Neighb_max = -1;
  S->N_Neighb_min = 100;
  S->N_FaceSet = N_FaceSet;
  return S;
}

PLIV_FACESET_FIRST_EDGE_NEIGHB *PLIV_FaceSet_Edge_Neighb(int **EL, int **ELps, int N_EL) {
  static const char FuncName[] = "PLIV_FaceSet_Edge_Neighb";
  if (EL == nullptr || ELps == nullptr || N_EL < 3) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_allocate_FaceSet_Edge_Neighb.\n", FuncName);
    return nullptr;
  }
  // Each triangle contributes three rows to the edge list, so 12 rows mean 4 triangles.
  PLIV_FACESET_FIRST_EDGE_NEIGHB *S = PLIV_allocate_FaceSet_Edge_Neighb(N_EL / 3);
  if (S == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_allocate_FaceSet_Edge_Neighb.\n", FuncName);
    return nullptr;
  }
  int i = 0;
  while (i < N_EL - 1) {
    // Equal rows must be adjacent to be found. A pair is used up together, so of three copies the
    // first two become neighbours and the third stays unpaired, while a boundary edge with a
    // single row is passed over.
    if (EL[i][0] == EL[i + 1][0] && EL[i][1] == EL[i + 1][1]) {
      const int T1 = ELps[i][1], T2 = ELps[i + 1][1];
      // Triangle numbers come from the list and index the rows, so they are checked along with the
      // free room before anything is stored.
      if (T1 < 0 || T2 < 0 || T1 >= S->N_FaceSet || T2 >= S->N_FaceSet || S->N_Neighb[T1] >= 3 ||
          S->N_Neighb[T2] >= 3) {
        std::fprintf(stderr, "Error %s: A faceset has more than three neighbors. Bad surface or non triangular mesh\n",
                     FuncName);
        PLIV_free_FaceSet_Edge_Neighb(S);
        return nullptr;
      }
      // Adjacency is recorded from both sides: for triangles 4 and 9, row 4 gets 9 and row 9 gets
      // 4.
      S->FirstNeighb[T1][S->N_Neighb[T1]++] = T2;
      S->FirstNeighb[T2][S->N_Neighb[T2]++] = T1;
      S->N_Neighb_max = std::max({S->N_Neighb_max, S->N_Neighb[T1], S->N_Neighb[T2]});
      i += 2;
    } else {
      i += 1;
    }
  }
  // Triangles without neighbours are left out of the minimum; it is taken at the end because the
  // counts grow during the pass.
  for (int t = 0; t < S->N_FaceSet; ++t)
    if (S->N_Neighb[t] > 0) S->N_Neighb_min = std::min(S->N_Neighb_min, S->N_Neighb[t]);
  std::fprintf(stderr, "%s: Done with FaceSet neighbors.\nN_Neighb_max = %d, N_Neighb_min = %d.\n", FuncName,
               S->N_Neighb_max, S->N_Neighb_min);
  return S;
}

void PLIV_free_FaceSet_Edge_Neighb(PLIV_FACESET_FIRST_EDGE_NEIGHB *S) {
  if (S == nullptr) return;
  if (S->FirstNeighb) PLIV_free2D(S->FirstNeighb, S->N_FaceSet);
  std::free(S->N_Neighb);
  std::free(S);
}
