/*
 * Gives neighbouring triangles the same winding, so that both run along a shared edge in opposite
 * directions. PLIV_MakeConsistent does this in one pass over an edge list, rewinding FL in place.
 * The other route uses a neighbour table: PLIV_Next_Best_Seed picks a triangle, PLIV_Take_A_Hike
 * walks from it, and PLIV_isConsistent turns each newly met triangle to match the one it was met
 * from. The seed picker and the walk share the caller's visited array, and two process-wide flags
 * make them treat the first seed differently.
 */
#include "surface/mesh/winding.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "surface/log/debug_lines.h"
#include "surface/log/report.h"

namespace {

// Reverses triangle t in FL and negates the flags of its three rows.
void rewind_triangle(int *FL, PLIV_EDGE_LIST *EL, int t) {
  // Swapping the outer corners turns (a, b, c) into (c, b, a). The flags must change with it,
  // because the walk later compares them with those of the next neighbours.
  std::swap(FL[3 * t], FL[3 * t + 2]);
  for (int e = 0; e < 3; ++e) EL->ELps[EL->Tri_limb[t][e]][0] *= -1;
}

}  // namespace

// Returns true when the pass ran to its end, even if *trouble is 1, which reports rewound or
// unreached triangles and edges with more than two hosts. On false, *trouble is not written.
bool PLIV_MakeConsistent(int *FL, int N_FL, PLIV_EDGE_LIST *EL, int detail, int *trouble) {
  static const char FuncName[] = "PLIV_MakeConsistent";
  (void)N_FL;
  if (FL == nullptr || EL == nullptr || trouble == nullptr) {
    PLIV_SL_Err("NULL input!");
    return false;
  }
  const int NT = EL->N_EL / 3;
  // isflip[t] becomes 1 once t is reached, rewound or not, which keeps a triangle from entering
  // the queue twice.
  int *isflip = static_cast<int *>(std::calloc(NT > 0 ? NT : 1, sizeof(int)));
  if (isflip == nullptr) {
    PLIV_SL_Err("Failed to allocate for isflip");
    return false;
  }
  int checked = 1, flips = 0, bad = 0, iterations = 0, Miss = 0;  // triangle 0 is the reference
  if (NT > 0) {
    // Edges of three or more triangles carry no winding; name them once.
    for (int k = 0; k < EL->N_EL; ++k) {
      if (EL->ELps[k][2] < 3) continue;
      ++bad;
      if (bad <= 49)
        std::fprintf(stderr, "%s: Bad edge (#%d: %d--%d), part of more than 2 triangles, skipping it\n", FuncName,
                     k + 1, EL->EL[k][0], EL->EL[k][1]);
      if (bad == 49)
        std::fprintf(stderr,
                     "No more Bad edge warnings will be output to stderr. \nSee BadEdgeNodes file if it is a part of "
                     "the output.\n");
    }
    // Breadth-first from triangle 0 across edges with exactly two hosts, in
    // place of sweeps over the rows from triangle 0's first row, which never
    // reach triangles whose edges all sort before it and leave them unwound.
    std::vector<int> queue;
    queue.reserve(NT);
    queue.push_back(0);
    isflip[0] = 1;
    for (size_t q = 0; q < queue.size(); ++q) {
      const int cur = queue[q];
      for (int e = 0; e < 3; ++e) {
        const int r = EL->Tri_limb[cur][e];
        // A shared edge takes adjacent rows: the first holds the host count, the second -1. With
        // rows 4 and 5, r = 5 gives head 4 and other 4, while r = 4 gives head 4 and other 5.
        const int head = EL->ELps[r][2] == -1 ? r - 1 : r;
        if (head < 0 || EL->ELps[head][2] != 2) continue;
        const int other = head == r ? r + 1 : head;
        const int t = EL->ELps[other][1];
        if (isflip[t]) continue;
        const int product = EL->ELps[r][0] * EL->ELps[other][0];
        if (product == 0) {
          std::fprintf(stderr, "Error %s: NotConsistent = 0 here. This should not be.\n", FuncName);
          std::free(isflip);
          return false;
        }
        // Equal signs mean both triangles run along the edge the same way. (0, 1, 2) and (1, 2, 3)
        // both go from 1 to 2; the second becomes (3, 2, 1) and then goes from 2 to 1.
        if (product > 0) {
          rewind_triangle(FL, EL, t);
          ++flips;
        }
        isflip[t] = 1;
        ++checked;
        queue.push_back(t);
      }
    }
    // Edges of two triangles that the walk never reached.
    for (int k = 0; k + 1 < EL->N_EL; ++k)
      if (EL->ELps[k][2] == 2 && !isflip[EL->ELps[k][1]] && !isflip[EL->ELps[k + 1][1]]) ++Miss;
    iterations = 1;
    if (detail >= 2) std::fprintf(stderr, "%s: Miss = %d, MissCur = %d\n", FuncName, Miss, Miss);
  }

  *trouble = 0;
  if (detail >= 2) std::fprintf(stderr, "%s: %d iterations required to check the surface.\n", FuncName, iterations);
  if (detail >= 1)
    std::fprintf(stderr, "%s: %d/%d (%f%%) triangles checked.\n", FuncName, checked, NT,
                 100.0 * (static_cast<float>(checked) / static_cast<float>(NT)));
  if (checked != NT) *trouble = 1;
  if (flips) {
    *trouble = 1;
    if (detail >= 1)
      std::fprintf(stderr,
                   "%s: %d triangles were flipped to make them consistent with the triangle containing the first "
                   "edge in the list.\n",
                   FuncName, flips);
  } else if (detail >= 1) {
    std::fprintf(stderr,
                 "%s: All checked triangles were consistent with the triangle containing the first edge in the "
                 "list.\n",
                 FuncName);
  }
  if (Miss) {
    *trouble = 1;
    if (detail >= 1)
      std::fprintf(stderr, "%s: %d segments with two neighbors were skipped. Not good in general.\n", FuncName, Miss);
  }
  if (bad) {
    *trouble = 1;
    if (detail >= 1)
      std::fprintf(stderr, "%s: A total of %d segments were part of more than 2 triangles.\n", FuncName, bad);
  }
  if (detail >= 2) std::fprintf(stderr, "%s: Free time \n", FuncName);
  std::free(isflip);
  if (detail >= 2) std::fprintf(stderr, "%s: returning.\n", FuncName);
  return true;
}

// Finds two shared nodes and compares their cyclic order in both triangles: 1 when t already fits,
// -1 after t was reversed in place, 0 when fewer than two nodes match.
int PLIV_isConsistent(const int *T, int *t) {
  static const char FuncName[] = "PLIV_isConsistent";
  int a[2], b[2], found = 0;
  for (int i = 0; i < 3 && found < 2; ++i)
    for (int j = 0; j < 3; ++j)
      if (T[i] == t[j]) {
        a[found] = i;
        b[found] = j;
        ++found;
        break;
      }
  if (found < 2) {
    std::fprintf(stderr, "Error %s: Triangles do not share 2 nodes.\n", FuncName);
    return 0;
  }
  // Corners 2 and 0 are adjacent in the cycle, so a step of 2 counts as -1 and -2 as 1. For T =
  // (0, 1, 2) and t = (2, 1, 3) the steps are 1 and -1, so t is kept.
  auto cyclic = [](int d) { return d == 2 ? -1 : (d == -2 ? 1 : d); };
  const int dT = cyclic(a[1] - a[0]), dt = cyclic(b[1] - b[0]);
  if (dT != dt) return 1;
  std::swap(t[0], t[2]);
  return -1;
}

namespace {
bool hike_started = false;     // a walk has started in this process
bool first_seed_done = false;  // the first seed has been chosen
}  // namespace

// Returns 0 for a seed without neighbours, 1 when no move is left, 2 when the running count
// exceeds max_visits, and 3 for an unvisited seed after a walk has started. Each move marks a new
// triangle, so the loop ends.
int PLIV_Take_A_Hike(const PLIV_FACESET_FIRST_EDGE_NEIGHB *SFFN, int *visited, int *Consistent, int *visit_count,
                     int *FL, int max_visits, int seed) {
  static const char FuncName[] = "PLIV_Take_A_Hike";
  if (!visited[seed]) {
    if (hike_started) {
      std::fprintf(stderr, "Error %s: You should not send unvisited seeds, except at the very first call.\n", FuncName);
      return 3;
    }
    visited[seed] = 1;
    Consistent[seed] = 1;
    *visit_count += 1;
  }
  if (SFFN->N_Neighb[seed] == 0) return 0;
  hike_started = true;
  int cur = seed;
  for (;;) {
    if (*visit_count > max_visits) return 2;
    bool moved = false;
    for (int i = 0; i < SFFN->N_Neighb[cur]; ++i) {
      const int t = SFFN->FirstNeighb[cur][i];
      if (visited[t]) continue;
      Consistent[t] = PLIV_isConsistent(FL + 3 * cur, FL + 3 * t);
      visited[t] = 1;
      *visit_count += 1;
      // A triangle whose single neighbour is cur leads nowhere further, so it is marked and the
      // scan of cur goes on.
      if (SFFN->N_Neighb[t] == 1) continue;
      cur = t;
      moved = true;
      break;
    }
    if (!moved) return 1;
  }
}

// The first choice prefers three neighbours, then two, then one. Later seeds must be visited
// triangles, since the walk refuses others, and two unvisited neighbours win over one. -1 means no
// candidate.
int PLIV_Next_Best_Seed(const PLIV_FACESET_FIRST_EDGE_NEIGHB *SFFN, const int *visited, int N_FL) {
  int seed = -1;
  if (!first_seed_done) {
    int two = -1, one = -1;
    for (int t = 0; t < N_FL; ++t) {
      if (SFFN->N_Neighb[t] == 3) {
        seed = t;
        break;
      }
      if (SFFN->N_Neighb[t] == 2) two = t;
      if (SFFN->N_Neighb[t] == 1) one = t;
    }
    if (seed < 0) seed = two >= 0 ? two : one;
    if (seed >= 0) first_seed_done = true;
    return seed;
  }
  int one = -1;
  for (int t = 0; t < N_FL; ++t) {
    if (!visited[t] || SFFN->N_Neighb[t] == 0) continue;
    int unvisited = 0;
    for (int i = 0; i < SFFN->N_Neighb[t]; ++i)
      if (!visited[SFFN->FirstNeighb[t][i]]) ++unvisited;
    if (unvisited == 2) return t;
    if (unvisited == 1) one = t;
  }
  return one;
}
