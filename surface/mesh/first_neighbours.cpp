/*
 * Turns an edge list into a ring of neighbours for each node, and also frees and checks such
 * records. The build makes several passes over the same rows: it finds the largest node, counts
 * the distinct edges of each node, gathers the neighbours into one working block, then orders each
 * node's share by asking PLIV_whichTri which neighbour completes a triangle with the last one
 * placed. It relies on copies of an edge standing next to each other in the list. Failure paths
 * hand the half-built record to PLIV_Free_FirstNeighb, which copes because calloc left the unset
 * pointers null.
 */
#include "surface/mesh/first_neighbours.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/debug_lines.h"
#include "surface/log/report.h"
#include "surface/mesh/incidence.h"

PLIV_NODE_FIRST_NEIGHB *PLIV_Build_FirstNeighb(const PLIV_EDGE_LIST *el, int N_Node, const char *owner, int verb) {
  static const char FuncName[] = "PLIV_Build_FirstNeighb";
  if (el == nullptr || N_Node <= 0) {
    std::fprintf(stderr, "Error %s: el == NULL or N_Node == 0, nothing to do.\n", FuncName);
    return nullptr;
  }
  auto *FN = static_cast<PLIV_NODE_FIRST_NEIGHB *>(std::calloc(1, sizeof(PLIV_NODE_FIRST_NEIGHB)));
  if (FN == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate space for FN\n", FuncName);
    return nullptr;
  }
  FN->do_type = 0;
  FN->LinkedPtrType = PLIV_LINKED_NODE_FIRST_NEIGHB;
  FN->N_links = 0;
  if (owner != nullptr) {
    // A longer owner name is cut to fit; strncpy writes no terminator in that case, so the last
    // byte is set by hand.
    std::strncpy(FN->owner_id, owner, PLIV_OWNER_ID_SIZE - 1);
    FN->owner_id[PLIV_OWNER_ID_SIZE - 1] = '\0';
  }
  FN->idcode_str = static_cast<char *>(std::calloc(PLIV_OWNER_ID_SIZE, 1));
  // Running out of memory here does not stop the build, so idcode_str can be null in a finished
  // record.
  if (FN->idcode_str != nullptr) UNIQ_idcode_fill(FN->idcode_str);
  FN->N_Node = N_Node;

  const int N_EL = el->N_EL;
  int m = -1;
  for (int k = 0; k < N_EL; ++k) m = std::max({m, el->EL[k][0], el->EL[k][1]});
  // Raises the slot count so that the largest node in the list has a slot: with N_Node 10 and an
  // edge to node 12, m is 12 and 13 slots are made.
  if (m >= N_Node) {
    FN->N_Node = m + 1;
    if (verb >= 2)
      PLIV_SL_Debug("N_Node %d too small for nodes in EL.\nHad to allocate for a max of %d\n", N_Node, FN->N_Node);
  }
  const int NN = FN->N_Node;
  FN->N_Neighb = static_cast<int *>(std::calloc(NN, sizeof(int)));
  FN->NodeId = static_cast<int *>(std::calloc(NN, sizeof(int)));
  std::vector<int> start;  // working rows, one block: node n's from start[n]
  std::vector<int> work;
  bool scratch_ok = true;
  try {
    start.assign(static_cast<size_t>(NN) + 1, 0);
  } catch (...) {
    scratch_ok = false;
  }
  if (FN->N_Neighb == nullptr || FN->NodeId == nullptr || !scratch_ok) {
    std::fprintf(stderr, "Error %s: Could not allocate space forFN->FirstNeighb &/|\nFN->N_Neighb &/| FN->NodeId.\n",
                 FuncName);
    PLIV_Free_FirstNeighb(FN);
    return nullptr;
  }

  // Count the distinct edges of each node (the rows of one edge are adjacent).
  // A refused edge (negative node, a node past its neighbour limit) is
  // skipped with a warning and the lists are made from the others.
  int *count = FN->N_Neighb;
  // One mark per row: 0 refused, 1 first copy of an edge, 2 further copy. Three equal rows get 1,
  // 2, 2, and the gather pass below uses only the rows marked 1, so it fills exactly as many
  // entries as were counted.
  std::vector<char> taken(static_cast<size_t>(N_EL), 0);
  for (int k = 0; k < N_EL; ++k) {
    const int n1 = el->EL[k][0], n2 = el->EL[k][1];
    if (k > 0 && taken[k - 1] && n1 == el->EL[k - 1][0] && n2 == el->EL[k - 1][1]) {
      taken[k] = 2;  // a further copy of an edge already taken
      continue;
    }
    // The sign tests come first because the counts are indexed by these nodes. A node with 100
    // neighbours still passes and gets its 101st; after that its edges are refused, so row order
    // decides which ones are lost.
    if (n1 < 0 || n2 < 0 || count[n1] > PLIV_MAX_NUMBER_NODE_NEIGHB || count[n2] > PLIV_MAX_NUMBER_NODE_NEIGHB) {
      static int refused_warnings = 0;  // the whole process: later refusals only at verbosity 2
      if (refused_warnings == 0 || verb >= 2)
        std::fprintf(stderr,
                     "Warning %s:Bad node index! %d and/or %d\nMaximum number of node neighbors for node %d or node "
                     "%d exceeds %d (PLIV_MAX_NUMBER_NODE_NEIGHB)\n PLIV will try to launch but some functions may "
                     "not work properly.%s",
                     FuncName, n1, n2, n1, n2, PLIV_MAX_NUMBER_NODE_NEIGHB,
                     verb >= 2 ? "\n" : "\nFuture similar messages muted.\n");
      ++refused_warnings;
      continue;
    }
    taken[k] = 1;
    count[n1] += 1;
    count[n2] += 1;
  }
  FN->N_Neighb_max = 0;
  for (int n = 0; n < NN; ++n) {
    // Running sums give each node its part of the block: counts 2, 0, 3 make start 0, 2, 2, 5, and
    // the last entry is the size of the whole block.
    start[n + 1] = start[n] + count[n];
    FN->N_Neighb_max = std::max(FN->N_Neighb_max, count[n]);
  }
  try {
    work.resize(start[NN]);
  } catch (...) {
    scratch_ok = false;
  }
  // The width is at least 1 so that a list without usable edges does not ask for rows of zero
  // length.
  FN->FirstNeighb = scratch_ok ? static_cast<int **>(PLIV_allocate2D(NN, std::max(FN->N_Neighb_max, 1), 4)) : nullptr;
  if (FN->FirstNeighb == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate space for FirstNeighb\n", FuncName);
    PLIV_Free_FirstNeighb(FN);
    return nullptr;
  }

  // Gather: since the rows are sorted, each node's neighbours come out ascending.
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int k = 0; k < N_EL; ++k) {
    if (taken[k] != 1) continue;
    const int n1 = el->EL[k][0], n2 = el->EL[k][1];
    FN->NodeId[n1] = n1;
    FN->NodeId[n2] = n2;
    work[fill[n1]++] = n2;
    work[fill[n2]++] = n1;
  }

  // Order: chain each neighbour to the one before it through a triangle.
  const bool clean_open = el->min_N_Hosts == 1 && el->max_N_Hosts == 2;
  int broken = 0;
  for (int n = 0; n < NN; ++n) {
    const int c = count[n];
    if (c == 0) continue;
    int *w = work.data() + start[n];
    int *f = FN->FirstNeighb[n];
    f[0] = w[0];
    int j = 1;
    // Entries w[0..j-1] are those already placed in f, and w[j..c-1] are still waiting. The scan
    // goes back to j after each success because a neighbour that failed before may fit the new
    // last one. With w = 1, 5, 6, 7 around a boundary node whose fan runs 5-6-1-7, 6 follows 1,
    // then 5 follows 6, and 7 is left over.
    for (int k = 1; k < c;) {
      if (PLIV_whichTri(el, n, f[j - 1], w[k], 0, true) >= 0) {
        f[j] = w[k];
        std::swap(w[j], w[k]);
        ++j;
        k = j;
      } else {
        ++k;
      }
    }
    if (j < c) {
      if (broken == 0 && verb && !clean_open)
        PLIV_SL_Note(
            "(Ignore notice for open surfaces)\n Failed in copying neighbor list.\n If surface is closed, there is "
            "likely \n a tessellation error. One or more edges may not \n be part of 2 and only 2 triangles. \n "
            "Neighbor list for node %d will not be ordered as \n connected vertices (jj=%d, FN->N_Neighb[%d]=%d). \n "
            "Further occurrences of this error will not be reported.\n",
            n, j, n, c);
      ++broken;
      // The swaps kept the unplaced neighbours together at the end of w, so copying from j on
      // loses none and repeats none; the fan above ends as 1, 6, 5, 7.
      for (; j < c; ++j) f[j] = w[j];
    }
  }
  if (broken && verb && !clean_open) {
    if (broken == 1)
      std::fprintf(stderr, " %d occurrence was found in this mesh.\n", broken);
    else
      std::fprintf(stderr, " %d similar occurrences were found in this mesh.\n", broken);
  }
  return FN;
}

// While links remain, only a link is given back and the arrays stay valid for the other holders.
// The rows are freed by FN->N_Node, which must therefore still be the count they were allocated
// with.
bool PLIV_Free_FirstNeighb(PLIV_NODE_FIRST_NEIGHB *FN) {
  if (FN == nullptr) return true;
  if (FN->N_links != 0) {
    PLIV_UnlinkFromPointer(FN);
    return true;
  }
  std::free(FN->idcode_str);
  std::free(FN->NodeId);
  std::free(FN->N_Neighb);
  if (FN->FirstNeighb) PLIV_free2D(FN->FirstNeighb, FN->N_Node);
  std::free(FN);
  return true;
}

// The count is tested before the row is read, since a row has only N_Neighb_max entries.
// Neighbours are held against the caller's N_Node, not the record's: a record raised to 13 slots
// fails for a caller with 10 nodes if one of the first 10 rings names node 12.
bool PLIV_FirstNeighb_rings_in_range(const char *routine, const PLIV_NODE_FIRST_NEIGHB *FN, int N_Node) {
  for (int i = 0; i < N_Node; ++i) {
    const int c = FN->N_Neighb[i];
    if (c < 0 || c > FN->N_Neighb_max) {
      std::fprintf(stderr, "Error %s: node %d has %d neighbours (limit %d).\n", routine, i, c, FN->N_Neighb_max);
      return false;
    }
    for (int j = 0; j < c; ++j) {
      const int n = FN->FirstNeighb[i][j];
      if (n < 0 || n >= N_Node) {
        std::fprintf(stderr, "Error %s: neighbour %d of node %d is outside 0..%d.\n", routine, n, i, N_Node - 1);
        return false;
      }
    }
  }
  return true;
}
