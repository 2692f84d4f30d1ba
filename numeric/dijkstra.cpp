/*
 * Finds the cheapest route from Nx to Ny by repeatedly picking the reached node with the smallest
 * tentative distance, trying its outgoing edges, and then retiring it. The generic entry point
 * only forwards to the named one, which does the whole search. A node's mask byte says whether it
 * may still be entered, L holds its tentative distance, and path holds the link back towards the
 * start. Once the target is picked, those links are walked backwards to fill the returned array.
 * The order of choosing, edge updates and retirement must stay, because the updates still read the
 * distance that retirement wipes.
 */
#include "numeric/dijkstra.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Stands for "no distance": nodes not yet reached hold it, and so do settled nodes, which keeps
// both out of the minimum search.
constexpr float kLarge = 1e38f;

// Path record of one node: predecessor and edges from the start.
struct PathStep {
  int node;
  int steps;
  // Points into the path vector of the running search, so that vector must not be resized once
  // links are set.
  const PathStep *prev;
};

}  // namespace

int *PLIV_Dijkstra_generic(int N_Node, const float *NodeList, int NodeDim, int dist_metric, const int *N_Neighb,
                           int *const *FirstNeighb, float *const *FirstNeighbDist, int Nx, int Ny,
                           unsigned char *isNodeInMesh, int *N_isNodeInMesh, int Method_Number, float *finalDistance,
                           int *N_Path, int verbose) {
  // single_differences is left at its default of false, so coordinates are subtracted in double.
  return PLIV_Dijkstra_named("PLIV_Dijkstra_generic", N_Node, NodeList, NodeDim, dist_metric, N_Neighb, FirstNeighb,
                             FirstNeighbDist, Nx, Ny, isNodeInMesh, N_isNodeInMesh, Method_Number, finalDistance,
                             N_Path, verbose);
}

int *PLIV_Dijkstra_named(const char *FuncName, int N_Node, const float *NodeList, int NodeDim, int dist_metric,
                         const int *N_Neighb, int *const *FirstNeighb, float *const *FirstNeighbDist, int Nx, int Ny,
                         unsigned char *isNodeInMesh, int *N_isNodeInMesh, int Method_Number, float *finalDistance,
                         int *N_Path, int verbose, bool single_differences) {
  float dummy_dist = 0.0f;
  int dummy_n = 0;
  if (finalDistance == nullptr) finalDistance = &dummy_dist;
  if (N_Path == nullptr) N_Path = &dummy_n;
  *finalDistance = -1.0f;
  *N_Path = 0;

  if (N_Node <= 0 || Nx < 0 || Nx >= N_Node || Ny < 0 || Ny >= N_Node) {
    std::fprintf(stderr, "\aError %s: Node %d (Nx) or %d (Ny) is outside range [0..%d[ \n", FuncName, Nx, Ny, N_Node);
    return nullptr;
  }
  std::vector<unsigned char> own_mask;
  int own_count = 0;
  if (isNodeInMesh == nullptr) {
    // Without a caller's mask every node is allowed. The search then uses up this private copy,
    // and any count the caller passed is left unchanged.
    own_mask.assign(N_Node, 1);
    own_count = N_Node;
    isNodeInMesh = own_mask.data();
    N_isNodeInMesh = &own_count;
  } else if (N_isNodeInMesh == nullptr) {
    std::fprintf(stderr, "Error %s: a node mask needs its count.\n", FuncName);
    return nullptr;
  }
  if (!isNodeInMesh[Nx]) {
    std::fprintf(stderr, "\aError %s: Node %d (Nx) is not in mesh.\n", FuncName, Nx);
    return nullptr;
  }
  if (!isNodeInMesh[Ny]) {
    std::fprintf(stderr, "\aError %s: Node %d (Ny) is not in mesh.\n", FuncName, Ny);
    return nullptr;
  }
  if (N_Neighb == nullptr || FirstNeighb == nullptr) {
    std::fprintf(stderr, "Error %s: missing N_Neighb or FirstNeighb.\n", FuncName);
    return nullptr;
  }
  if (FirstNeighbDist == nullptr && (NodeList == nullptr || NodeDim <= 0)) {
    std::fprintf(stderr, "Error %s: need at least NodeList or FirstNeighbDist.\n", FuncName);
    return nullptr;
  }
  if (Method_Number != 0 && Method_Number != 1) {
    std::fprintf(stderr, "Error %s: No such method (%d).\n", FuncName, Method_Number);
    return nullptr;
  }

  std::vector<float> L(N_Node, kLarge);
  std::vector<PathStep> path(N_Node);
  for (int i = 0; i < N_Node; ++i) path[i] = {i, 0, nullptr};
  // Method 1: the list of reached, unsettled nodes.
  std::vector<float> Lmins;
  // where is the inverse of mins: for a listed node w, mins[where[w]] == w, and -1 means not
  // listed. A node is listed at most once, so N_Node entries are enough.
  std::vector<int> mins, where;
  int NLmins = 0;
  if (Method_Number == 1) {
    Lmins.assign(N_Node, kLarge);
    mins.assign(N_Node, 0);
    where.assign(N_Node, -1);
    mins[0] = Nx;
    Lmins[0] = 0.0f;
    where[Nx] = 0;
    NLmins = 1;
  }
  L[Nx] = 0.0f;
  bool bad_neighbour_reported = false;

  for (;;) {
    int v = 0;
    float Lmin = kLarge;
    if (Method_Number == 0) {
      // When nothing reached is left, all entries equal kLarge and node 0 is chosen by default. If
      // it is still in the mesh it is retired without improving any neighbour (given non-negative
      // edges), and the next pass, choosing it again, ends as derailed.
      v = 0;
      Lmin = L[0];
      for (int i = 1; i < N_Node; ++i)
        if (L[i] < Lmin) {
          Lmin = L[i];
          v = i;
        }
    } else {
      v = mins[0];
      Lmin = Lmins[0];
      for (int k = 1; k < NLmins; ++k)
        if (Lmins[k] < Lmin) {
          Lmin = Lmins[k];
          v = mins[k];
        }
    }
    // An unreached target ends as derailed: taken as found, a one-node path of length 1e38 is reported as success.
    const bool derailed = !isNodeInMesh[v] || (v == Ny && L[v] >= kLarge);
    if (derailed) {
      // verbose governs this message alone; with verbose 0 an unreachable target gives null
      // silently.
      if (verbose) {
        if (Method_Number == 0)
          std::fprintf(stderr, "\aERROR %s: Dijkstra derailed. v = %d, Lmin = %f.\n Try another point.", FuncName, v,
                       Lmin);
        else
          std::fprintf(stderr, "\aERROR %s: \nDijkstra derailed. v = %d, Lmin = %f\n.Try another point.", FuncName, v,
                       Lmin);
      }
      return nullptr;
    }
    // The target counts as found only when it is picked, not when first reached. With edges
    // start-target 5, start-a 1 and a-target 1, it is first given 5, then lowered to 2 when a is
    // settled, and picked at 2.
    if (v == Ny) {
      *finalDistance = L[v];
      break;
    }
    const int nn = N_Neighb[v];
    if (nn > 0 && (FirstNeighb[v] == nullptr || (FirstNeighbDist != nullptr && FirstNeighbDist[v] == nullptr))) {
      std::fprintf(stderr, "Error %s: node %d has %d neighbours but no neighbour list.\n", FuncName, v, nn);
      return nullptr;
    }
    for (int j = 0; j < nn; ++j) {
      const int w = FirstNeighb[v][j];
      if (w < 0 || w >= N_Node) {
        if (!bad_neighbour_reported)
          std::fprintf(stderr, "Error %s: neighbour %d of node %d is outside range [0..%d[, skipped.\n", FuncName, w, v,
                       N_Node);
        bad_neighbour_reported = true;
        continue;
      }
      // This also skips settled nodes. Their L is back at kLarge, so without the test they would
      // look unreached and be opened again.
      if (!isNodeInMesh[w]) continue;
      double edge = 0.0;
      // Supplied lengths take precedence and dist_metric is then not looked at. Otherwise a
      // nonzero metric fails the call at the first usable neighbour, not at entry.
      if (FirstNeighbDist != nullptr) {
        edge = FirstNeighbDist[v][j];
      } else if (dist_metric == 0) {
        double s = 0.0;
        for (int d = 0; d < NodeDim; ++d) {
          const float a = NodeList[static_cast<size_t>(w) * NodeDim + d], b = NodeList[static_cast<size_t>(v) * NodeDim + d];
          const double dd = single_differences ? static_cast<double>(a - b) : static_cast<double>(a) - static_cast<double>(b);
          s += dd * dd;
        }
        edge = std::sqrt(s);
      } else {
        std::fprintf(stderr, "ERROR %s: Only Euclidean distance supported\n", FuncName);
        return nullptr;
      }
      // The sum is compared in double before being rounded to float, so a route shorter by less
      // than one float step still takes over the predecessor.
      const double through_v = static_cast<double>(L[v]) + edge;
      if (static_cast<double>(L[w]) > through_v) {
        L[w] = static_cast<float>(through_v);
        path[w].prev = &path[v];
        path[w].steps = path[v].steps + 1;
        if (Method_Number == 1) {
          if (where[w] < 0) {
            where[w] = NLmins;
            mins[NLmins] = w;
            ++NLmins;
          }
          Lmins[where[w]] = L[w];
        }
      }
    }
    // Settle v.
    isNodeInMesh[v] = 0;
    // The count before the decrement is tested below. With an exact count it is at least 2 here,
    // since v and the unsettled target are both included; a count passed in too low ends the
    // search early.
    const int count_before = *N_isNodeInMesh;
    --*N_isNodeInMesh;
    L[v] = kLarge;
    if (Method_Number == 1) {
      const int k = where[v];
      const int last = NLmins - 1;
      if (k >= 0) {
        // The last entry fills the freed slot, which avoids shifting the list but changes its
        // order, and with it which of several equal distances comes first. where[v] is cleared
        // last because, when v is itself the last entry, the line before has just written k for
        // it.
        Lmins[k] = Lmins[last];
        mins[k] = mins[last];
        where[mins[k]] = k;
        where[v] = -1;
        Lmins[last] = kLarge;
        // An emptied list still names v in entry 0, which is settled now, so
        // the next selection ends the search.
        NLmins = last;
      }
    }
    if (count_before <= 1) {
      if (Method_Number == 0)
        std::fprintf(stderr, "Error %s: No more nodes in mesh, failed to reach target.\n", FuncName);
      else
        std::fprintf(stderr, "Error %s: No more nodes in mesh, failed to reach target %d. NLmins = %d\n", FuncName, Ny,
                     NLmins);
      *finalDistance = -1.0f;
      return nullptr;
    }
  }

  // steps counts edges, so the path has one node more. With Nx equal to Ny the result is a single
  // node at distance 0.
  const int n = path[Ny].steps + 1;
  int *out = static_cast<int *>(std::malloc(sizeof(int) * n));
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    *finalDistance = -1.0f;
    return nullptr;
  }
  int iv = n - 1;
  // Links run from target to start, so the array is filled from its end. For two edges n is 3,
  // entries 2, 1 and 0 are written, and iv finishes at -1.
  for (const PathStep *s = &path[Ny]; s != nullptr && iv >= 0; s = s->prev) out[iv--] = s->node;
  if (iv != -1) std::fprintf(stderr, "Error %s: iv = %d. This should not be.\n", FuncName, iv);
  *N_Path = n;
  return out;
}
