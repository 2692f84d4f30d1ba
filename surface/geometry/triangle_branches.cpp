/*
 * Groups the triangles crossed by a plane into chains by walking from crossed edge to crossed
 * edge. PLIV_AssignTriBranch takes a start edge from the work list, numbers one triangle beside it
 * and lets PLIV_Mark_Tri carry the number onwards, until the list is empty. Both consume the same
 * work list and share the triangle numbers and the visit order. Afterwards the numbers are
 * compacted into records, and the visit order fills their triangle lists.
 */
#include "surface/geometry/triangle_branches.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kMaxBranches = 300;

// Constant-time removal that does not keep the order: taking position 1 from {5, 7, 9} leaves {5,
// 9}, and from {5, 7, 9, 4} leaves {5, 4, 9}. The list must not be empty.
void remove_at(int *list, int *n, int pos) {
  list[pos] = list[*n - 1];
  --*n;
}

int position_in(const int *list, int n, int row) {
  for (int i = 0; i < n; ++i)
    if (list[i] == row) return i;
  return -1;
}

}  // namespace

int PLIV_Find_Edge_Nhost(const PLIV_EDGE_LIST *EL, const int *IsInter, int N_IsInter, int *kk, int Nhost) {
  for (int i = 0; i < N_IsInter; ++i)
    if (EL->ELps[IsInter[i]][2] == Nhost) {
      *kk = i;
      return IsInter[i];
    }
  *kk = N_IsInter;
  return -1;
}

bool PLIV_Mark_Tri(const PLIV_EDGE_LIST *EL, int E, int k, int *TriBranch, int *IsInter, int *N_IsInter,
                   int *VisitationOrder, int *ivisit, int visit_room) {
  static const char FuncName[] = "PLIV_Mark_Tri";
  // A walk, one triangle per step, until a border edge or a numbered triangle: a loop, as one call per
  // triangle would overflow the stack on a long band of a large mesh.  A failure reports once for every
  // step taken before it, as each enclosing call would.
  int steps = 0;
  auto failed = [&]() {
    for (int s = 0; s < steps; ++s) std::fprintf(stderr, "Error %s: Failed in PLIV_Mark_Tri.\n", FuncName);
    return false;
  };
  for (;;) {
    // Only an edge with exactly two hosting triangles can be crossed; any other count ends the
    // walk, and the edge is taken off the list if it is still there.
    if (EL->ELps[E][2] != 2) {
      const int pos = position_in(IsInter, *N_IsInter, E);
      if (pos >= 0) remove_at(IsInter, N_IsInter, pos);
      return true;
    }
    int T = EL->ELps[E][1];
    if (TriBranch[T]) {
      // The two hosts of an edge sit in successive rows, so E + 1 gives the triangle on the other
      // side. If that one is numbered as well, the walk has nowhere to go; meeting its own number
      // k ends it silently.
      T = EL->ELps[E + 1][1];
      if (TriBranch[T]) {
        if (TriBranch[T] != k)
          std::fprintf(stderr, "\a%s: Branches colliding, Must weld %d to %d.\n", FuncName, k, TriBranch[T]);
        return true;
      }
    }
    if (*ivisit >= visit_room) {
      std::fprintf(stderr, "Error %s: Visit order is full.\n", FuncName);
      return failed();
    }
    TriBranch[T] = k;
    VisitationOrder[(*ivisit)++] = T;
    int next = -1;
    for (int j = 0; j < 3 && next < 0; ++j) {
      int r = EL->Tri_limb[T][j];
      while (r > 0 && EL->ELps[r][2] == -1) --r;
      if (r == E) continue;
      const int pos = position_in(IsInter, *N_IsInter, r);
      if (pos >= 0) {
        // The edge leaves the list as it is chosen, so neither this walk nor a later branch can
        // start from it again.
        remove_at(IsInter, N_IsInter, pos);
        next = r;
      }
    }
    if (next < 0) {
      std::fprintf(stderr, "Error %s: No second edge found.\n", FuncName);
      return failed();
    }
    E = next;
    ++steps;
  }
}

PLIV_TRI_BRANCH *PLIV_AssignTriBranch(const PLIV_SurfaceObject *SO, PLIV_SURF_PLANE_INTERSECT *SPI, int Nx, int *N_Bv,
                                      bool copy) {
  static const char FuncName[] = "PLIV_AssignTriBranch";
  int dummy = 0;
  if (N_Bv == nullptr) N_Bv = &dummy;
  *N_Bv = 0;
  if (SO == nullptr || SO->EL == nullptr || SO->EL->Tri_limb == nullptr || SPI == nullptr) {
    std::fprintf(stderr, "Error %s: NULL input or surface without edge list.\n", FuncName);
    return nullptr;
  }
  if (SPI->IntersEdges == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for or receive IntersEdgesCopy.\n", FuncName);
    return nullptr;
  }
  const PLIV_EDGE_LIST *EL = SO->EL;
  std::vector<int> TriBranch(static_cast<size_t>(SO->N_FaceSet) + 1, 0);
  // Each walk step numbers a triangle that had no number, at most N_FaceSet times, and each branch
  // start adds one entry and uses up one edge. The sum therefore bounds the visit list, and the
  // unchecked write at a branch start stays inside it.
  const int visit_room = SO->N_FaceSet + SPI->N_IntersEdges + 1;
  std::vector<int> visit(static_cast<size_t>(visit_room), 0);
  std::vector<int> work_copy;
  int *work = SPI->IntersEdges;
  int n_work_local = SPI->N_IntersEdges;
  // Without copy the count in SPI itself is decremented while its edge list is reordered in place.
  int *n_work = &SPI->N_IntersEdges;
  if (copy) {
    work_copy.assign(SPI->IntersEdges, SPI->IntersEdges + SPI->N_IntersEdges);
    work = work_copy.data();
    n_work = &n_work_local;
  }
  int ivisit = 0, k = 0;
  while (*n_work > 0) {
    int pos = 0;
    // When no edge touches Nx, pos stays 0 and the first edge of the list starts the branch.
    if (k == 0 && Nx >= 0) {
      for (int i = 0; i < *n_work; ++i)
        if (EL->EL[work[i]][0] == Nx || EL->EL[work[i]][1] == Nx) {
          pos = i;
          break;
        }
    } else if (PLIV_Find_Edge_Nhost(EL, work, *n_work, &pos, 1) < 0) {
      pos = 0;
    }
    const int E = work[pos];
    remove_at(work, n_work, pos);
    // k counts the branches made so far, so 299 succeed and the start of another ends the call
    // with null and *N_Bv at 0.
    if (k == kMaxBranches - 1) {
      std::fprintf(stderr, "Error %s: No more than %d branches allowed.\n", FuncName, kMaxBranches);
      return nullptr;
    }
    ++k;
    const int t = EL->ELps[E][1];
    TriBranch[t] = k;
    visit[ivisit++] = t;
    // A failed walk is only reported; the triangles it numbered stay in the branch and the loop
    // goes on.
    if (!PLIV_Mark_Tri(EL, E, k, TriBranch.data(), work, n_work, visit.data(), &ivisit, visit_room))
      std::fprintf(stderr, "Error %s: Failed in PLIV_Mark_Tri.\n", FuncName);
  }
  if (!copy) SPI->N_IntersEdges = 0;

  std::vector<int> count(static_cast<size_t>(k) + 1, 0);
  for (int t = 0; t < SO->N_FaceSet; ++t)
    if (TriBranch[t] > 0) ++count[TriBranch[t]];
  // The extra record keeps the array non-null for a cut without edges, which returns it with *N_Bv
  // at 0.
  auto *Bv = static_cast<PLIV_TRI_BRANCH *>(std::calloc(static_cast<size_t>(k) + 1, sizeof(PLIV_TRI_BRANCH)));
  if (Bv == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for Bv.\n", FuncName);
    return nullptr;
  }
  std::vector<int> record_of(static_cast<size_t>(k) + 1, -1);
  int filled = 0;
  for (int b = 1; b <= k; ++b) {
    // A later branch may have renumbered all triangles of this one. Such a branch gets no record,
    // and the rest close up: if branch 1 of 3 is empty, branches 2 and 3 become records 0 and 1.
    if (count[b] == 0) continue;
    Bv[filled].TriList = static_cast<int *>(std::calloc(static_cast<size_t>(count[b]) + 1, sizeof(int)));
    if (Bv[filled].TriList == nullptr) {
      std::fprintf(stderr, "Error %s: Could not allocate for Bv.\n", FuncName);
      // Only the records before this one own a list, so filled is the right count to release.
      PLIV_free_STB(Bv, filled);
      return nullptr;
    }
    Bv[filled].BranchNumber = filled;
    record_of[b] = filled++;
  }
  // Each triangle once, at its first visit, under its final number.
  std::vector<unsigned char> listed(static_cast<size_t>(SO->N_FaceSet) + 1, 0);
  for (int i = 0; i < ivisit; ++i) {
    const int t = visit[i];
    if (listed[t] || TriBranch[t] <= 0) continue;
    listed[t] = 1;
    PLIV_TRI_BRANCH &B = Bv[record_of[TriBranch[t]]];
    B.TriList[B.N_TriList++] = t;
  }
  *N_Bv = filled;
  return Bv;
}

bool PLIV_show_STB(const PLIV_TRI_BRANCH *B, FILE *Out) {
  static const char FuncName[] = "PLIV_show_STB";
  if (Out == nullptr) Out = stderr;
  if (B == nullptr) {
    std::fprintf(Out, "%s: Empy structure.\n", FuncName);
    return true;
  }
  std::fprintf(Out, "%s:\tBranch #%d. %d elements in list\nlist:\t", FuncName, B->BranchNumber, B->N_TriList);
  for (int i = 0; i < B->N_TriList; ++i) std::fprintf(Out, "%d\t", B->TriList[i]);
  std::fprintf(Out, "\n");
  return true;
}

void PLIV_free_STB(PLIV_TRI_BRANCH *Bv, int N_Bv) {
  if (Bv == nullptr) return;
  for (int i = 0; i < N_Bv; ++i) std::free(Bv[i].TriList);
  std::free(Bv);
}
