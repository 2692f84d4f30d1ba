/*
 * Turns a triangle mesh into a sorted table of edge rows, so that an edge shared by neighbouring
 * triangles shows up as adjacent equal rows. Building writes three rows per triangle, sorts them
 * by node pair, measures lengths when coordinates are given, then scans the runs of equal rows to
 * count hosts and fill the triangle table. The node table comes last, because it records positions
 * in the sorted order. The two lookups start from that node table and scan forward, so they depend
 * on the rows staying sorted. Freeing handles both storage layouts and gives back a link first
 * when the list is shared.
 */
#include "surface/mesh/edge_list.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/debug_lines.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

// Orientation flag of the walk from -> to over the edge stored smaller node first.
inline int walk_flag(int from, int to) { return from > to ? 1 : -1; }

// Sort record standing in for one edge row, so that sorting moves small keys and the row's flag
// and triangle can still be found afterwards through its old position.
struct RowKey {
  uint64_t key;  // smaller node in the high half, larger in the low half
  int row;       // position before the sort
};

// Sorts the keys, made in row order, by smaller node, then larger node, then
// row: the order PLIV_dqsortrow gives the rows, here in linear time on
// meshes through two stable counting passes over the node indices (below
// n_nodes), by the larger node and then by the smaller; std::sort where the
// node indices spread far wider than the rows or there is no memory for
// the passes.
void sort_rows(std::vector<RowKey> *keys, int n_nodes) {
  // The row number breaks ties because std::sort is not stable; with it both sorting routes give
  // the same order.
  const auto by_key = [](const RowKey &x, const RowKey &y) { return x.key != y.key ? x.key < y.key : x.row < y.row; };
  const size_t n = keys->size();
  // The counting passes clear and sum a table of n_nodes + 1 entries, which is wasteful when few
  // rows use high node indices. With 6 rows the limit is 1048, so a largest node of 5000 goes to
  // std::sort.
  if (static_cast<size_t>(n_nodes) > 4 * n + 1024) {
    std::sort(keys->begin(), keys->end(), by_key);
    return;
  }
  try {
    std::vector<RowKey> spare(n);
    std::vector<int> start(static_cast<size_t>(n_nodes) + 1);
    // One stable counting pass over the 32-bit half of the key chosen by shift. Counts go one slot
    // up, so after the running sum start[v] is the number of keys below v, which is the first
    // output slot for v; each placement then advances it. Every node index must be below n_nodes
    // or the table is overrun.
    const auto pass = [&](const std::vector<RowKey> &from, std::vector<RowKey> &to, int shift) {
      std::fill(start.begin(), start.end(), 0);
      for (const RowKey &k : from) start[static_cast<size_t>((k.key >> shift) & 0xffffffffu) + 1]++;
      for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
      for (const RowKey &k : from) to[static_cast<size_t>(start[static_cast<size_t>((k.key >> shift) & 0xffffffffu)]++)] = k;
    };
    // The less significant half goes first: the second pass keeps its order among equal smaller
    // nodes. Two passes also bring the result back into *keys.
    pass(*keys, spare, 0);
    pass(spare, *keys, 32);
  } catch (const std::bad_alloc &) {
    // Both vectors are allocated before the first pass, so the keys are still untouched when this
    // fallback runs.
    std::sort(keys->begin(), keys->end(), by_key);
  }
}

// The rows of EL, ELps (N_EL each) and Tri_limb (N_FL) in one zeroed block
// with their row pointers; on failure what was made stays for
// PLIV_free_Edge_List and a pointer array is left null.
void make_rows(PLIV_EDGE_LIST *SEL, int N_FL) {
  // Five ints per edge row (2 for EL, 3 for ELps) and three per triangle. Two triangles give 6
  // edge rows, hence 30 + 6 = 36 ints, with ELps starting at offset 12 and Tri_limb at 30.
  const size_t n_el = static_cast<size_t>(SEL->N_EL), n_fl = static_cast<size_t>(N_FL);
  SEL->row_store = static_cast<int *>(std::calloc(5 * n_el + 3 * n_fl, sizeof(int)));
  if (SEL->row_store == nullptr) return;
  auto rows = [](int *block, size_t n, size_t width) {
    auto **p = static_cast<int **>(std::malloc(std::max<size_t>(n, 1) * sizeof(int *)));
    if (p != nullptr)
      for (size_t i = 0; i < n; ++i) p[i] = block + i * width;
    return p;
  };
  SEL->EL = rows(SEL->row_store, n_el, 2);
  SEL->ELps = rows(SEL->row_store + 2 * n_el, n_el, 3);
  SEL->Tri_limb = rows(SEL->row_store + 5 * n_el, n_fl, 3);
}

}  // namespace

// Validates the whole triangle list before allocating anything, then fills, sorts and indexes the
// rows in that order. Take triangles (0,1,2) and (0,2,3): the sorted rows are (0,1), (0,2), (0,2),
// (0,3), (1,2), (2,3), with host counts 1, 2, -1, 1, 1, 1 and five distinct edges.
PLIV_EDGE_LIST *PLIV_Make_Edge_List_eng(const int *FL, int N_FL, int N_Node, const float *NodeList, int debug,
                                        const char *owner) {
  static const char FuncName[] = "PLIV_Make_Edge_List_eng";
  if (FL == nullptr) {
    PLIV_SL_Err("Null FL");
    return nullptr;
  }
  if (debug >= 2) std::fprintf(stderr, "%s: %d Facesets to work with.\n", FuncName, N_FL);
  if (N_FL == 0) {
    PLIV_SL_Err("zero N_FL");
    return nullptr;
  }
  // Keeps 3 * N_FL within int, since row numbers are ints throughout.
  if (N_FL < 0 || N_FL > INT_MAX / 3) {
    PLIV_SL_Err("Bad number of triangles (%d)", N_FL);
    return nullptr;
  }
  const int N_EL = 3 * N_FL;
  int m = -1;
  for (int i = 0; i < N_EL; ++i) {
    const int n = FL[i];
    // With coordinates, a node past N_Node would be read beyond the node list: refused.
    if (n < 0 || (NodeList != nullptr && n >= N_Node)) {
      PLIV_SL_Err("Node index %d of triangle %d is out of range (%d nodes).", n, i / 3, N_Node);
      return nullptr;
    }
    if (n > m) m = n;
  }
  // The node table needs m + 1 entries, and that sum would overflow int here.
  if (m == INT_MAX) {
    PLIV_SL_Err("Node index %d is too large.", m);
    return nullptr;
  }

  if (debug >= 2) PLIV_SL_Debug("New SEL next");
  // Zeroed memory matters: with N_links 0 and null pointers, PLIV_free_Edge_List can release a
  // list that is only partly built.
  auto *SEL = static_cast<PLIV_EDGE_LIST *>(std::calloc(1, sizeof(PLIV_EDGE_LIST)));
  if (SEL == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for EL, ELp.\n", FuncName);
    return nullptr;
  }
  if (debug >= 2) PLIV_SL_Debug("New ID next");
  SEL->idcode_str = static_cast<char *>(std::calloc(PLIV_OWNER_ID_SIZE, 1));
  if (SEL->idcode_str != nullptr) UNIQ_idcode_fill(SEL->idcode_str);
  if (debug >= 2) PLIV_SL_Debug("Ownerid next");
  if (owner != nullptr) {
    std::strncpy(SEL->owner_id, owner, PLIV_OWNER_ID_SIZE - 1);
    SEL->owner_id[PLIV_OWNER_ID_SIZE - 1] = '\0';
  }
  SEL->do_type = 0;
  SEL->LinkedPtrType = PLIV_LINKED_EDGE_LIST;
  SEL->N_links = 0;
  SEL->N_EL = N_EL;
  SEL->N_ELloc = m + 1;
  SEL->AvgLe = 0.0f;
  if (debug >= 2) PLIV_SL_Debug("N-EL = %d\n", N_EL);

  make_rows(SEL, N_FL);
  SEL->ELloc = static_cast<int *>(std::calloc(SEL->N_ELloc, sizeof(int)));
  SEL->Le = static_cast<float *>(std::calloc(N_EL, sizeof(float)));
  std::vector<RowKey> keys;
  std::vector<int> flags;
  std::vector<int> filled;
  std::vector<int> moved;
  // A failed vector allocation is only noted here, so that it joins the null checks below and the
  // list is released in one place.
  bool scratch_ok = true;
  try {
    keys.resize(N_EL);
    flags.resize(N_EL);
    filled.assign(N_FL, 0);
    moved.resize(2 * static_cast<size_t>(N_EL));
  } catch (...) {
    scratch_ok = false;
  }
  if (!SEL->idcode_str || !SEL->EL || !SEL->ELloc || !SEL->Le || !SEL->ELps || !SEL->Tri_limb || !scratch_ok) {
    std::fprintf(stderr, "Error %s: Failed to allocate for EL, ELp.\n", FuncName);
    PLIV_free_Edge_List(SEL);
    return nullptr;
  }

  // Rows 3i, 3i+1, 3i+2 from (a, b), (b, c), (a, c); walks a->b, b->c, c->a.
  if (debug >= 2) PLIV_SL_Debug("Forming Edge List...\n");
  for (int i = 0; i < N_FL; ++i) {
    const int a = FL[3 * i], b = FL[3 * i + 1], c = FL[3 * i + 2];
    const int pairs[3][2] = {{a, b}, {b, c}, {a, c}};
    // The flag has to be taken from the triangle's own walking order now, because storing the
    // smaller node first loses it. Triangle (4,2,7) walks 4->2, 2->7, 7->4 and gets flags 1, -1, 1
    // for rows (2,4), (2,7), (4,7).
    const int walk[3] = {walk_flag(a, b), walk_flag(b, c), walk_flag(c, a)};
    for (int e = 0; e < 3; ++e) {
      const int r = 3 * i + e;
      const int lo = std::min(pairs[e][0], pairs[e][1]), hi = std::max(pairs[e][0], pairs[e][1]);
      SEL->EL[r][0] = lo;
      SEL->EL[r][1] = hi;
      flags[r] = walk[e];
      // Node indices are not negative, so comparing the packed numbers compares the smaller node
      // first and the larger one second.
      keys[r] = {(static_cast<uint64_t>(lo) << 32) | static_cast<uint32_t>(hi), r};
    }
  }
  if (debug >= 2) {
    PLIV_SL_Debug("Edge list done.");
    PLIV_SL_Debug("Sorting edge list...");
  }
  // Ascending by smaller node, then larger node; copies of one edge keep
  // the order of their triangles.  The rows' nodes are then written back in
  // that order.
  sort_rows(&keys, SEL->N_ELloc);
  // The nodes pass through a second buffer because reordering in place would overwrite rows that
  // are still to be read.
  for (int k = 0; k < N_EL; ++k) {
    moved[2 * static_cast<size_t>(k)] = SEL->EL[keys[k].row][0];
    moved[2 * static_cast<size_t>(k) + 1] = SEL->EL[keys[k].row][1];
  }
  for (int k = 0; k < N_EL; ++k) {
    SEL->EL[k][0] = moved[2 * static_cast<size_t>(k)];
    SEL->EL[k][1] = moved[2 * static_cast<size_t>(k) + 1];
  }
  for (int k = 0; k < N_EL; ++k) {
    SEL->ELps[k][0] = flags[keys[k].row];
    // Triangle i made rows 3i to 3i+2, so the old position divided by 3 gives the triangle back:
    // row 5 belongs to triangle 1.
    SEL->ELps[k][1] = keys[k].row / 3;
  }
  if (debug >= 2) PLIV_SL_Debug("Sorting edge list done.");
  if (debug >= 2) {
    std::fprintf(stderr, "%s: Node1 Node2 | FlipVal Triangle\n", FuncName);
    for (int k = 0; k < N_EL; ++k)
      std::fprintf(stderr, "%d %d | %d %d\n", SEL->EL[k][0], SEL->EL[k][1], SEL->ELps[k][0], SEL->ELps[k][1]);
  }

  if (NodeList != nullptr) {
    if (debug >= 2) PLIV_SL_Debug("Calculating average length of %d edges\n", N_EL);
    float sum = 0.0f;
    for (int k = 0; k < N_EL; ++k) {
      const float *p0 = NodeList + 3 * static_cast<size_t>(SEL->EL[k][0]);
      const float *p1 = NodeList + 3 * static_cast<size_t>(SEL->EL[k][1]);
      const float dx = p1[0] - p0[0], dy = p1[1] - p0[1], dz = p1[2] - p0[2];
      SEL->Le[k] = std::sqrt((dx * dx + dy * dy) + dz * dz);
      // Rows are summed, not distinct edges, so an edge with two hosts counts twice in the
      // average.
      sum += SEL->Le[k];
    }
    SEL->AvgLe = sum / static_cast<float>(N_EL);
    if (debug >= 2) PLIV_SL_Debug("Average segment length of %f\n", SEL->AvgLe);
  } else if (debug >= 2) {
    PLIV_SL_Debug("Null NodeList, no distances computed");
  }
  std::vector<int>().swap(flags);
  std::vector<RowKey>().swap(keys);

  SEL->max_N_Hosts = -1;
  SEL->min_N_Hosts = 1000;
  SEL->N_Unique_Edges = 0;
  if (debug >= 2) PLIV_SL_Debug("Searching SEL for funky stuff");
  // Each turn handles one run of equal rows: k is its first row and collects the host count, j
  // moves past the copies and marks them -1.
  for (int k = 0; k < N_EL;) {
    SEL->N_Unique_Edges += 1;
    SEL->ELps[k][2] = 1;
    int t = SEL->ELps[k][1];
    // Each triangle owns exactly three rows, so filled[t] stays within the table's width, and
    // going through the rows upwards leaves each triangle's entries ascending. In the two-triangle
    // example they are {0,1,4} and {2,3,5}.
    SEL->Tri_limb[t][filled[t]++] = k;
    int j = k + 1;
    while (j < N_EL && SEL->EL[j][0] == SEL->EL[k][0] && SEL->EL[j][1] == SEL->EL[k][1]) {
      SEL->ELps[k][2] += 1;
      SEL->ELps[j][2] = -1;
      t = SEL->ELps[j][1];
      SEL->Tri_limb[t][filled[t]++] = j;
      ++j;
    }
    SEL->max_N_Hosts = std::max(SEL->max_N_Hosts, SEL->ELps[k][2]);
    SEL->min_N_Hosts = std::min(SEL->min_N_Hosts, SEL->ELps[k][2]);
    k = j;
  }
  if (debug >= 2) PLIV_SL_Debug("Do adjust your radio.\nNo funk here");
  if (SEL->max_N_Hosts == -1 || SEL->min_N_Hosts == 1000) {
    PLIV_SL_Crit("Bad bad news.\nCould not calculate max_N_Hosts &/| min_N_Hosts");
    PLIV_free_Edge_List(SEL);
    return nullptr;
  }

  if (debug && (SEL->min_N_Hosts == 1 || SEL->max_N_Hosts == 1))
    PLIV_S_Note(
        "Min/Max number of edge hosting triangles: [%d/%d] \n You have edges that form a border in the surface.\n",
        SEL->min_N_Hosts, SEL->max_N_Hosts);
  if (SEL->min_N_Hosts >= 3 || SEL->max_N_Hosts >= 3) {
    std::fprintf(stderr, "Warning %s:\nMin/Max number of edge hosting triangles: [%d/%d] \n", FuncName,
                 SEL->min_N_Hosts, SEL->max_N_Hosts);
    std::fprintf(stderr,
                 "Warning %s:\n You have edges that belong to more than two triangles.\n Bad for analysis assuming "
                 "surface is a 2-manifold.\n",
                 FuncName);
    if (debug) {
      std::fprintf(stderr, " These edges are formed by the following nodes:\n");
      for (int k = 0; k < N_EL; ++k)
        if (SEL->ELps[k][2] >= 3)
          std::fprintf(stderr, " %d: Edge [%d %d] shared by %d triangles.\n", k + 1, SEL->EL[k][0], SEL->EL[k][1],
                       SEL->ELps[k][2]);
    }
  }

  if (debug >= 2) PLIV_SL_Debug("storing locations ...");
  // Nodes that are nowhere the smaller end of an edge keep -1. The example gives 0, 4, 5, -1 for
  // nodes 0 to 3.
  std::fill(SEL->ELloc, SEL->ELloc + SEL->N_ELloc, -1);
  // Row 0 has no predecessor to compare with, so its node is entered separately; at least three
  // rows exist by now.
  SEL->ELloc[SEL->EL[0][0]] = 0;
  for (int k = 1; k < N_EL; ++k)
    if (SEL->EL[k][0] != SEL->EL[k - 1][0]) SEL->ELloc[SEL->EL[k][0]] = k;
  if (debug >= 2) {
    PLIV_SL_Debug("Done with storage, returning...\n");
    PLIV_Show_Edge_List(SEL, stderr);
  }
  return SEL;
}

PLIV_EDGE_LIST *PLIV_Make_Edge_List(const int *FL, int N_FL, int N_Node, const float *NodeList, const char *owner) {
  return PLIV_Make_Edge_List_eng(FL, N_FL, N_Node, NodeList, 1, owner);
}

// A list with links is handed to PLIV_UnlinkFromPointer and none of its memory is freed here.
void PLIV_free_Edge_List(PLIV_EDGE_LIST *EL) {
  if (EL == nullptr) return;
  if (EL->N_links != 0) {
    PLIV_UnlinkFromPointer(EL);
    return;
  }
  // With a shared block the row pointers point inside it, so only the pointer arrays and the block
  // itself may be freed. Otherwise each row is its own allocation and the row counts are needed to
  // release them.
  if (EL->row_store != nullptr) {
    std::free(EL->EL);
    std::free(EL->ELps);
    std::free(EL->Tri_limb);
    std::free(EL->row_store);
  } else {
    if (EL->EL) PLIV_free2D(EL->EL, EL->N_EL);
    if (EL->ELps) PLIV_free2D(EL->ELps, EL->N_EL);
    if (EL->Tri_limb) PLIV_free2D(EL->Tri_limb, EL->N_EL / 3);
  }
  std::free(EL->ELloc);
  std::free(EL->idcode_str);
  std::free(EL->Le);
  std::free(EL);
}

void PLIV_Show_Edge_List(const PLIV_EDGE_LIST *EL, FILE *out) {
  if (out == nullptr) out = stdout;
  if (EL == nullptr) {
    std::fprintf(out, "\nEL contents:\nNULL\n");
    return;
  }
  std::fprintf(out, "\nEL contents:\n");
  std::fprintf(out, "IDcode: %s\n", EL->idcode_str ? EL->idcode_str : "NULL");
  std::fprintf(out, "Average InterNodal Distance: %f\nEL->EL = %p, EL->ELps=%p, EL->Le=%p\n", EL->AvgLe,
               static_cast<void *>(EL->EL), static_cast<void *>(EL->ELps), static_cast<void *>(EL->Le));
  std::fprintf(out, "i-\t[EL[i][0] EL[i][1]]\t[ELps[i][0] ELps[i][1] ELps[i][2]]\tLe[i]\n");
  for (int i = 0; i < EL->N_EL; ++i) {
    std::fprintf(out, "%d-\t[%d %d]\t", i, EL->EL[i][0], EL->EL[i][1]);
    std::fprintf(out, "[%d %d %d]\t", EL->ELps[i][0], EL->ELps[i][1], EL->ELps[i][2]);
    std::fprintf(out, "%f\t", EL->Le ? EL->Le[i] : 0.0f);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "\nTriLimb contents:\n");
  std::fprintf(out, "ti-\t[Edge1 Edge2 Edge3]\n");
  if (EL->N_EL > 2)
    for (int t = 0; t < EL->N_EL / 3; ++t)
      std::fprintf(out, "t%d-\t[%d %d %d]\n", t, EL->Tri_limb[t][0], EL->Tri_limb[t][1], EL->Tri_limb[t][2]);
}

// Jumps to the first row of the smaller node and scans while that node lasts. The first match is
// the head of its run, so ELps[row][2] there is the host count. In the two-triangle example {2,0}
// gives row 1.
int PLIV_FindEdge(const PLIV_EDGE_LIST *EL, int n1, int n2) {
  static const char FuncName[] = "PLIV_FindEdge";
  if (EL == nullptr) {
    PLIV_SL_Err("NULL edge list");
    return -1;
  }
  const int lo = std::min(n1, n2), hi = std::max(n1, n2);
  // The range test covers negative nodes and nodes beyond the table, which then count as having no
  // rows.
  int k = (lo >= 0 && lo < EL->N_ELloc) ? EL->ELloc[lo] : -1;
  if (k < 0) {
    PLIV_SL_Err("Edge location of n1 not found. WEIRD");
    return -1;
  }
  for (; k < EL->N_EL && EL->EL[k][0] == lo; ++k)
    if (EL->EL[k][1] == hi) return k;
  return -1;
}

// Same scan as PLIV_FindEdge, but it goes on through the copies of the edge until the triangle
// matches: {0,2} in triangle 1 of the example gives row 2, not row 1.
int PLIV_FindEdgeInTri(const PLIV_EDGE_LIST *EL, int n1, int n2, int Tri) {
  if (EL == nullptr) return -1;
  const int lo = std::min(n1, n2), hi = std::max(n1, n2);
  int k = (lo >= 0 && lo < EL->N_ELloc) ? EL->ELloc[lo] : -1;
  if (k < 0) return -1;
  for (; k < EL->N_EL && EL->EL[k][0] == lo; ++k)
    if (EL->EL[k][1] == hi && EL->ELps[k][1] == Tri) return k;
  return -1;
}
