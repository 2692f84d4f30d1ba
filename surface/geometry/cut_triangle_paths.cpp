/*
 * Turns a path of nodes into a list of neighbouring triangles that a cutting plane passes through.
 * One routine walks from cut edge to cut edge in both directions and keeps the shorter way,
 * another gathers the hit triangles beside each edge of the path, and a third follows a ready-made
 * branch of triangles. They share the edge list, in which an edge has one row per hosting
 * triangle, and the plane's hit flags for triangles and edges. Results are malloc'd arrays for the
 * caller to free; on failure the result is null and the count 0.
 */
#include "surface/geometry/cut_triangle_paths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/mesh/incidence.h"

namespace {

// Reads three nodes per triangle whatever the surface's FaceSetDim says; t is not checked.
const int *tri_nodes(const PLIV_SurfaceObject *SO, int t) { return SO->FaceSetList + 3 * static_cast<size_t>(t); }

bool holds(const int *T, int n) { return T[0] == n || T[1] == n || T[2] == n; }

// The first of T's three rows (edge-list triangle table order) that is not
// the edge E and is crossed, or -1.
int exit_edge(const PLIV_EDGE_LIST *EL, const PLIV_SURF_PLANE_INTERSECT *SPI, int T, int E) {
  for (int j = 0; j < 3; ++j) {
    const int r = EL->Tri_limb[T][j];
    // The entry edge is excluded by its nodes and not by its row number, because the neighbouring
    // triangle may list the same edge under another row.
    if (!PLIV_isSameEdge(EL, r, E) && SPI->EdgeCut[r]) return r;
  }
  return -1;
}

int *to_c_array(const std::vector<int> &v, int *N) {
  // The spare element keeps the request above zero bytes, so an empty path gives a valid pointer
  // with count 0 and null means lack of memory.
  int *out = static_cast<int *>(std::malloc(sizeof(int) * (v.size() + 1)));
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate.\n", "PLIV_cut_triangle_paths");
    *N = 0;
    return nullptr;
  }
  if (!v.empty()) std::memcpy(out, v.data(), sizeof(int) * v.size());
  *N = static_cast<int>(v.size());
  return out;
}

}  // namespace

// Compares the two stored nodes in order, so rows 12 and 13 that both hold (4, 9) count as one
// edge. It relies on every row storing its nodes in the same order.
bool PLIV_isSameEdge(const PLIV_EDGE_LIST *EL, int E1, int E2) {
  return EL->EL[E1][0] == EL->EL[E2][0] && EL->EL[E1][1] == EL->EL[E2][1];
}

// Each step adds the straight distance between the cut points of E1 and E2 inside T, then crosses
// E2 into the next hit triangle. It adds to d and N_tPath rather than setting them, so the caller
// starts both at 0, clears Visited, and gives tPath room for every triangle of the surface.
bool PLIV_FromIntEdgeToIntEdge(int T, int E1, int E2, const PLIV_EDGE_LIST *EL, const PLIV_SURF_PLANE_INTERSECT *SPI,
                               int Ny, float dmax, unsigned char *Visited, float *d, int *tPath, int *N_tPath) {
  static const char FuncName[] = "PLIV_FromIntEdgeToIntEdge";
  // One step per triangle, as a loop so that long contours cannot exhaust the stack.  A failure is reported by
  // the failing step and then once by each step before it, as the steps would unwind.
  int steps = 0;
  auto failed = [&] {
    for (int i = 1; i < steps; ++i) std::fprintf(stderr, "Error %s: Failed in PLIV_FromIntEdgeToIntEdge.\n", FuncName);
    return false;
  };
  for (;;) {
    ++steps;
    if (T < 0 || E1 < 0 || E2 < 0) {
      std::fprintf(stderr, "Error %s: Tri (%d) or E1 (%d) or E2 (%d) is negative!\n", FuncName, T, E1, E2);
      return failed();
    }
    const float *a = SPI->CutPoints + 3 * static_cast<size_t>(E1), *b = SPI->CutPoints + 3 * static_cast<size_t>(E2);
    float s = 0.0f;
    for (int k = 0; k < 3; ++k) s += (b[k] - a[k]) * (b[k] - a[k]);
    *d = static_cast<float>(static_cast<double>(*d) + std::sqrt(static_cast<double>(s)));
    // Stopping here counts as success, but T is not added and d stays above dmax. A walk that
    // reached Ny within dmax therefore wins the caller's comparison of lengths.
    if (*d > dmax) {
      std::fprintf(stderr, "%s: Path longer than dmax. Returning.\n", FuncName);
      return true;
    }
    // The walk ends as soon as the exit edge touches the goal node. The test stands before the
    // visited check, so arriving in a marked triangle is no error here.
    if (EL->EL[E2][0] == Ny || EL->EL[E2][1] == Ny) {
      std::fprintf(stderr, "%s: Found Ny, d = %f\n", FuncName, *d);
      if (!Visited[T]) tPath[(*N_tPath)++] = T;
      return true;
    }
    // Later triangles are picked among unvisited ones, so this can only trip on the first step,
    // when the caller passes a start triangle already marked. Marking each triangle once also
    // bounds the loop and the length of tPath.
    if (Visited[T]) {
      std::fprintf(stderr, "Error %s: Triangle %d already visited.\n", FuncName, T);
      return failed();
    }
    Visited[T] = 1;
    tPath[(*N_tPath)++] = T;
    int hosts[PLIV_MAX_EDGE_HOSTS], nh = 0;
    if (!PLIV_Get_Incident(EL->EL[E2][0], EL->EL[E2][1], EL, hosts, &nh, PLIV_MAX_EDGE_HOSTS, 0, false)) {
      std::fprintf(stderr, "Error %s: Failed to get Incident triangles.\n", FuncName);
      return failed();
    }
    int next = -1;
    // Takes the first triangle on the other side of E2 that the plane hits and the walk has not
    // used; a border edge has none, which ends the walk as a failure.
    for (int i = 0; i < nh && next < 0; ++i)
      if (hosts[i] != T && SPI->TriHit[hosts[i]] && !Visited[hosts[i]]) next = hosts[i];
    if (next < 0) {
      std::fprintf(stderr, "Error %s: Could not find next triangle.\n", FuncName);
      return failed();
    }
    const int E3 = exit_edge(EL, SPI, next, E2);
    if (E3 < 0) {
      std::fprintf(stderr, "Error %s: No E2 found.\n", FuncName);
      return failed();
    }
    // The exit edge of this triangle becomes the entry edge of the next, so E1 must take E2 before
    // E2 is replaced.
    T = next;
    E1 = E2;
    E2 = E3;
  }
}

// Finds a hit triangle at the start of the path and the two cut edges by which the contour enters
// and leaves it, then walks the contour both ways towards the last node. Of nPath only the ends
// and the second node steer the search; the others are merely range-checked.
int *PLIV_IntersectionStrip(const PLIV_SurfaceObject *SO, const PLIV_SURF_PLANE_INTERSECT *SPI, const int *nPath,
                            int N_nPath, float *dinters, int *N_tPath, float dmax) {
  static const char FuncName[] = "PLIV_IntersectionStrip";
  int dummy_n = 0;
  float dummy_d = 0.0f;
  if (N_tPath == nullptr) N_tPath = &dummy_n;
  if (dinters == nullptr) dinters = &dummy_d;
  *N_tPath = 0;
  if (SO == nullptr || SO->EL == nullptr || SO->FaceSetList == nullptr || SPI == nullptr || nPath == nullptr ||
      N_nPath < 2) {
    std::fprintf(stderr, "Error %s: NULL input or a path of fewer than two nodes.\n", FuncName);
    return nullptr;
  }
  const PLIV_EDGE_LIST *EL = SO->EL;
  int hosts[PLIV_MAX_EDGE_HOSTS], nh = 0;
  int Nx = nPath[0], Ny = nPath[N_nPath - 1], T = -1;
  for (int i = 0; i < N_nPath; ++i)
    if (nPath[i] < 0 || nPath[i] >= SO->N_Node) {
      std::fprintf(stderr, "Error %s: Node %d is outside the surface.\n", FuncName, nPath[i]);
      return nullptr;
    }
  if (PLIV_Get_Incident(nPath[0], nPath[1], EL, hosts, &nh, PLIV_MAX_EDGE_HOSTS, 0, false)) {
    for (int i = 0; i < nh && T < 0; ++i)
      if (SPI->TriHit[hosts[i]]) T = hosts[i];
  } else {
    std::fprintf(stderr, "%s: No triangle contains nodes [%d %d].\n", FuncName, nPath[0], nPath[1]);
    // With the ends exchanged the search below starts at the other end and both walks aim for
    // nPath[0], so the triangles come out in backward order.
    if (nPath[0] == SO->N_Node - 1) {
      std::fprintf(stderr, "Warning %s: 1st node is last node of surface, traversing path backwards.\n", FuncName);
      Nx = nPath[N_nPath - 1];
      Ny = nPath[0];
    }
    // ELloc gives the first row whose first node is Nx, negative if there is none, and the rows of
    // that node follow one another. The scan stops at the first hit triangle.
    if (Nx < EL->N_ELloc && EL->ELloc[Nx] >= 0)
      for (int r = EL->ELloc[Nx]; r < EL->N_EL && EL->EL[r][0] == Nx && T < 0; ++r)
        if (SPI->TriHit[EL->ELps[r][1]]) T = EL->ELps[r][1];
  }
  if (T < 0) {
    std::fprintf(stderr, "Error %s: Starting Edge could not be found.\n", FuncName);
    return nullptr;
  }
  const int *tn = tri_nodes(SO, T);
  if (!holds(tn, Nx)) {
    std::fprintf(stderr, "Error %s: Triangle %d does not contain Nx %d.\n", FuncName, T, Nx);
    return nullptr;
  }
  int others[2], no = 0;
  for (int j = 0; j < 3; ++j)
    if (tn[j] != Nx) others[no++] = tn[j];
  // Prefers a cut edge at Nx: the edge to the first other node is tried, and the one to the second
  // is taken if that is missing or not cut.
  int E1 = PLIV_FindEdgeInTri(EL, Nx, others[0], T);
  if (E1 < 0 || !SPI->EdgeCut[E1]) E1 = PLIV_FindEdgeInTri(EL, Nx, others[1], T);
  const int E2 = E1 >= 0 ? exit_edge(EL, SPI, T, E1) : -1;
  if (E2 < 0) {
    std::fprintf(stderr, "Error %s: No E2 found.\n", FuncName);
    return nullptr;
  }
  std::vector<unsigned char> visited(static_cast<size_t>(SO->N_FaceSet), 0);
  std::vector<int> path1(static_cast<size_t>(SO->N_FaceSet) + 1), path2(static_cast<size_t>(SO->N_FaceSet) + 1);
  int n1 = 0, n2 = 0;
  float d1 = 0.0f, d2 = 0.0f;
  const bool ok1 = PLIV_FromIntEdgeToIntEdge(T, E1, E2, EL, SPI, Ny, dmax, visited.data(), &d1, path1.data(), &n1);
  // Both walks begin in T, so without this reset the second would stop at once with T already
  // visited.
  std::fill(visited.begin(), visited.end(), 0);
  const bool ok2 = PLIV_FromIntEdgeToIntEdge(T, E2, E1, EL, SPI, Ny, dmax, visited.data(), &d2, path2.data(), &n2);
  // Both directions have to succeed; a contour that runs into a border one way gives no strip even
  // if the other way reached the goal.
  if (!ok1 || !ok2) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_FromIntEdgeToIntEdge.\n", FuncName);
    return nullptr;
  }
  // A tie keeps the first walk. Lengths of 42.5 and 17 select path2, which is then trimmed from
  // its full size to the n2 triangles used, and 17 goes to dinters.
  const bool second = d2 < d1;
  std::vector<int> &best = second ? path2 : path1;
  best.resize(static_cast<size_t>(second ? n2 : n1));
  int *out = to_c_array(best, N_tPath);
  if (out != nullptr) *dinters = second ? d2 : d1;
  return out;
}

// Takes the edges of the path in turn, appends the hit triangles beside each, and fills in one
// triangle where two successive ones meet only at a node.
int *PLIV_NodePath_to_TriPath_Inters(const PLIV_SurfaceObject *SO, const PLIV_SURF_PLANE_INTERSECT *SPI,
                                     const int *nPath, int N_nPath, int *N_tPath) {
  static const char FuncName[] = "PLIV_NodePath_to_TriPath_Inters";
  int dummy = 0;
  if (N_tPath == nullptr) N_tPath = &dummy;
  *N_tPath = 0;
  if (SO == nullptr || SO->EL == nullptr || SO->FaceSetList == nullptr || SPI == nullptr || nPath == nullptr ||
      N_nPath < 1) {
    std::fprintf(stderr, "Error %s: NULL input or empty path.\n", FuncName);
    return nullptr;
  }
  const PLIV_EDGE_LIST *EL = SO->EL;
  // The path grows as it needs: no fixed room of 2·N triangles, so the
  // "N_tPath = %d > %d allocated." overflow has no case.
  std::vector<int> path;
  path.reserve(2 * static_cast<size_t>(N_nPath));
  // A path of one node has no edges, so it yields an empty array and not an error.
  for (int i = 0; i + 1 < N_nPath; ++i) {
    const int a = nPath[i], b = nPath[i + 1];
    // The nodes are range-checked first because the edge lookup is only asked about nodes that the
    // location table covers.
    const int E = (a >= 0 && b >= 0 && a < EL->N_ELloc && b < EL->N_ELloc) ? PLIV_FindEdge(EL, a, b) : -1;
    if (E < 0) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_FindEdge.\n", FuncName);
      return nullptr;
    }
    const int h = EL->ELps[E][2];
    if (h < 1) {
      std::fprintf(stderr, "\aWarning %s: Nodes %d and %d of edge %d had no intersected hosting triangle.\n", FuncName,
                   a, b, E);
      continue;
    }
    if (h > 2)
      std::fprintf(stderr, "Warning %s: Surface is not a surface, Edge %d has more than %d hosting triangles.\n",
                   FuncName, E, h);
    bool any = false;
    // The rows of one edge lie together, one per hosting triangle, starting at E. With E = 40 and
    // h = 2, rows 40 and 41 name the two triangles.
    for (int r = E; r < E + h && r < EL->N_EL; ++r) {
      const int t = EL->ELps[r][1];
      if (!SPI->TriHit[t]) continue;
      any = true;
      if (path.empty()) {
        path.push_back(t);
        continue;
      }
      const int p = path.back();
      const int *P = tri_nodes(SO, p), *Tn = tri_nodes(SO, t);
      int common[3] = {-1, -1, -1};
      const int nc = PLIV_isTriLinked(P, Tn, common);
      // The link count stops at two shared nodes, so the same triangle is known by its index.
      if (nc == 3 || p == t) {
        std::fprintf(stderr, "Error %s: Triangles %d and %d are identical.\n", FuncName, p, t);
        return nullptr;
      }
      // Two shared nodes mean the triangles are already neighbours, so neither branch applies and
      // t is simply appended.
      if (nc == 0) {
        std::fprintf(stderr, "Warning %s: Triangles %d and %d are not linked.\nAdding triangle %d anyway.\n", FuncName,
                     p, t, t);
      } else if (nc == 1) {
        // The gap is closed by a triangle holding the shared node and one further node of each
        // side. For {1,2,3} and {1,4,5} the candidates are {1,2,4}, {1,2,5}, {1,3,4} and {1,3,5};
        // the first that exists goes in before t, and if none does, t follows after a warning.
        const int n = common[0];
        int po[2], to[2], np = 0, nt = 0;
        for (int j = 0; j < 3; ++j) {
          if (P[j] != n) po[np++] = P[j];
          if (Tn[j] != n) to[nt++] = Tn[j];
        }
        int bridge = -1;
        for (int x = 0; x < 2 && bridge < 0; ++x)
          for (int y = 0; y < 2 && bridge < 0; ++y) bridge = PLIV_whichTri(EL, n, po[x], to[y], 0, false);
        if (bridge >= 0)
          path.push_back(bridge);
        else
          std::fprintf(stderr, "Warning %s: Failed to find missing triangle.\n", FuncName);
      }
      path.push_back(t);
    }
    if (!any)
      std::fprintf(stderr, "\aWarning %s: Nodes %d and %d of edge %d had no intersected hosting triangle.\n", FuncName,
                   a, b, E);
  }
  return to_c_array(path, N_tPath);
}

// Treats the branch as a ring that starts at L[0], picks the direction that meets a guide node
// sooner, and collects triangles until one holds the last node of the path.
int *PLIV_NodePath_to_TriPath_Inters_OLD(const PLIV_SurfaceObject *SO, const PLIV_TRI_BRANCH *B, const int *nPath,
                                         int N_nPath, int *N_tPath) {
  static const char FuncName[] = "PLIV_NodePath_to_TriPath_Inters_OLD";
  int dummy = 0;
  if (N_tPath == nullptr) N_tPath = &dummy;
  *N_tPath = 0;
  if (SO == nullptr || SO->FaceSetList == nullptr || B == nullptr || B->TriList == nullptr || B->N_TriList < 1 ||
      nPath == nullptr || N_nPath < 2) {
    std::fprintf(stderr, "Error %s: NULL input, empty branch or a path of fewer than two nodes.\n", FuncName);
    return nullptr;
  }
  const int *L = B->TriList;
  const int n = B->N_TriList;
  const int first = nPath[0], last = nPath[N_nPath - 1];
  if (!holds(tri_nodes(SO, L[0]), first)) {
    std::fprintf(stderr, "Error %s: Did not find node %d in first triangle in branch.\n", FuncName, first);
    return nullptr;
  }
  // The third node of the path shows the direction, or the second if there are only two. L[0] is
  // left out of the search, as it belongs to both directions.
  const int guide = N_nPath < 3 ? nPath[1] : nPath[2];
  int f = -1;
  for (int i = 1; i < n && f < 0; ++i)
    if (holds(tri_nodes(SO, L[i]), guide)) f = i;
  if (f < 0) {
    std::fprintf(stderr, "Error %s: Did not find next node %d in branch.\n", FuncName, guide);
    return nullptr;
  }
  // Counts triangles going backwards from L[0], itself included, to match f + 1 going forwards.
  // With n = 10 and the guide in L[3] and L[8], forwards gives 4 and backwards 3, so the walk goes
  // backwards. Equal counts go forwards.
  int b = n + 1;
  for (int i = n - 1, counted = 1; i >= 1; --i) {
    ++counted;
    if (holds(tri_nodes(SO, L[i]), guide)) {
      b = counted;
      break;
    }
  }
  std::vector<int> path(1, L[0]);
  // If the first triangle already holds the last node, neither loop runs and the path is that one
  // triangle.
  bool done = holds(tri_nodes(SO, L[0]), last);
  if (b < f + 1) {
    for (int i = n - 1; i >= 1 && !done; --i) {
      path.push_back(L[i]);
      done = holds(tri_nodes(SO, L[i]), last);
    }
  } else {
    for (int i = 1; i < n && !done; ++i) {
      path.push_back(L[i]);
      done = holds(tri_nodes(SO, L[i]), last);
    }
  }
  // Reached when no triangle of the branch holds the last node; the partial path is dropped rather
  // than returned.
  if (!done) {
    std::fprintf(stderr, "Error %s: Path not completed.\n", FuncName);
    return nullptr;
  }
  return to_c_array(path, N_tPath);
}
