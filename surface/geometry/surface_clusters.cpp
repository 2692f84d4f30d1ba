/*
 * Groups the valued nodes of a surface into clusters kept in a linked list, and sorts, ranks and
 * looks up that list. PLIV_FindClusters copies the input values into a work array, picks a seed
 * and lets one of two builders grow a cluster, zeroing joined entries and counting down the nodes
 * left. A finished cluster is tested against the size limits, gets its variance and, if asked, its
 * central nodes, then joins the list. The chosen method and a progress mark are file-level state
 * that outlives a call. Ranks follow list order, so sort before making the rank array.
 */
#include "surface/geometry/surface_clusters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "runtime/trace.h"
#include "surface/geometry/node_areas.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/objects/geodesic_offsets.h"
#include "surface/objects/neighbour_offsets.h"

namespace {

// PLIV_SetClusterMethod stores any number here unchecked. An unknown one is refused in
// PLIV_FindClusters, and only once there is a cluster to build.
int cluster_method = 3;
// Unassigned count at the last progress dot of the breadth-first builder.
int progress_mark = -1;

// The nodes that node c reaches after a propagation into OffS, in ring and
// discovery order.
void reached_nodes(const PLIV_LAYERED_OFFSETS *OffS, float MinDistance, std::vector<int> &out) {
  // Reading starts at layer 1 because layer 0 is the start node. A negative MinDistance counts
  // edge rings and is truncated: -2.7 gives R = 2, so layers 1 and 2 are read, while -0.5 gives R
  // = 0 and nothing is reached.
  out.clear();
  int last = OffS->N_layers - 1;
  if (MinDistance < 0) {
    const int R = static_cast<int>(-MinDistance);
    if (R < last) last = R;
  }
  for (int k = 1; k <= last; ++k)
    for (int i = 0; i < OffS->layers[k].N_Nodes; ++i) {
      const int v = OffS->layers[k].Nodes[i];
      // With a distance limit the layers alone do not decide, so the distance of the node itself
      // is tested; a node exactly at the limit counts as reached.
      if (MinDistance < 0 || OffS->OffVect[v] <= MinDistance) out.push_back(v);
    }
}

// A new record seeded at node seed (value x) with room for `room` nodes.
PLIV_CLUST_DATUM *new_cluster(int seed, float x, int room) {
  // The zeroed record lets add_node accumulate its sums from nothing and lets PLIV_FreeClustDatum
  // release a half-built record. The seed is not joined here: only the extremes are preset from
  // it, so the builder must still pass it to add_node.
  auto *cd = static_cast<PLIV_CLUST_DATUM *>(std::calloc(1, sizeof(PLIV_CLUST_DATUM)));
  if (cd == nullptr) return nullptr;
  // At least one slot is asked for, so that a null from malloc means lack of memory and not a
  // request for zero bytes.
  const size_t n = static_cast<size_t>(room > 0 ? room : 1);
  cd->NodeList = static_cast<int *>(std::malloc(sizeof(int) * n));
  cd->ValueList = static_cast<float *>(std::malloc(sizeof(float) * n));
  if (cd->NodeList == nullptr || cd->ValueList == nullptr) {
    PLIV_FreeClustDatum(cd);
    return nullptr;
  }
  cd->MinValue = cd->MaxValue = x;
  cd->MinAbsValue = cd->MaxAbsValue = std::fabs(x);
  cd->MinNode = cd->MaxNode = cd->MinAbsNode = cd->MaxAbsNode = seed;
  return cd;
}

// Adds node v with its work value to the record, all in single precision.
void add_node(PLIV_CLUST_DATUM *cd, int v, float *work, int *N_left, const float *area, const PLIV_SurfaceObject *SO) {
  // The value has to be read before the work entry is cleared at the end. The caller must pass a
  // node that is still unassigned, since the record has room only for the nodes that were left
  // when it was made.
  const float x = work[v];
  const float ax = std::fabs(x);
  cd->NodeList[cd->N_Node] = v;
  cd->TotalArea += area[v];
  cd->TotalValue += x;
  cd->TotalAbsValue += ax;
  if (x < cd->MinValue) {
    cd->MinValue = x;
    cd->MinNode = v;
  }
  if (x > cd->MaxValue) {
    cd->MaxValue = x;
    cd->MaxNode = v;
  }
  if (ax < cd->MinAbsValue) {
    cd->MinAbsValue = ax;
    cd->MinAbsNode = v;
  }
  if (ax > cd->MaxAbsValue) {
    cd->MaxAbsValue = ax;
    cd->MaxAbsNode = v;
  }
  cd->ValueList[cd->N_Node] = x;
  // At most three coordinates are summed, but the index steps by the full NodeDim, so a surface
  // with more values per node is still read at the right place.
  const int dims = SO->NodeDim < 3 ? SO->NodeDim : 3;
  for (int d = 0; d < dims; ++d) {
    const float c = SO->NodeList[SO->NodeDim * v + d];
    cd->CenterOfMass[d] += x * c;
    cd->Centroid[d] += c;
  }
  ++cd->N_Node;
  // Zero is the mark for "taken or without value" that both builders test. Clearing the entry and
  // lowering the count belong together: the first keeps a node from joining twice, the second ends
  // the search.
  work[v] = 0.0f;
  --*N_left;
}

// Nodes reached from n by the recursive methods, whatever their values.
bool recursive_reach(const char *FuncName, int n, const PLIV_SurfaceObject *SO, float MinDistance,
                     std::vector<int> &out) {
  // Method 2 walks a list of offsets; any other method goes through the layered offsets. Both
  // leave out the start node and apply the same limits, so the caller needs no knowledge of the
  // method.
  out.clear();
  if (cluster_method == 2) {
    DList *ll = PLIV_getoffsets_ll(n, SO, MinDistance, nullptr, 0);
    if (ll == nullptr) {
      PLIV_SL_Err("Failed to get offsets.\nNo cleanup done.");
      return false;
    }
    bool ok = true;
    if (ll->head == nullptr || static_cast<PLIV_OFFSET_LL_DATUM *>(ll->head->data)->layer != 0) {
      PLIV_SL_Err("Unexpected non zero layer for first element.");
      ok = false;
    } else {
      const int R = MinDistance < 0 ? static_cast<int>(-MinDistance) : 0;
      // The walk begins after the head, which was just checked to be the start node at layer 0.
      for (DListElmt *e = ll->head->next; e != nullptr; e = e->next) {
        const auto *d = static_cast<PLIV_OFFSET_LL_DATUM *>(e->data);
        if (MinDistance >= d->off || (MinDistance < 0 && R >= d->layer)) out.push_back(d->node);
      }
    }
    // dlist_destroy empties the list but leaves the list record itself, which is released
    // separately.
    dlist_destroy(ll);
    std::free(ll);
    return ok;
  }
  // A fresh offsets record is made and released on each call, whereas the breadth-first builder
  // keeps one and recycles it.
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(SO->N_Node);
  if (OffS == nullptr || !PLIV_getoffsets2(n, SO, MinDistance, OffS, nullptr, 0)) {
    PLIV_SL_Err("Failed to get the neighbourhood of node %d.", n);
    PLIV_Free_getoffsets(OffS);
    return false;
  }
  reached_nodes(OffS, MinDistance, out);
  PLIV_Free_getoffsets(OffS);
  return true;
}

// Length of a 3-vector in single precision.
float norm3(const float *a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

}  // namespace

void PLIV_SetClusterMethod(int method) { cluster_method = method; }
int PLIV_GetClusterMethod(void) { return cluster_method; }

PLIV_Brenlow_Opt *PLIV_create_Brenlow_Opt(const char *preset) {
  static const char FuncName[] = {"PLIV_create_Brenlow_Opt"};
  auto *o = static_cast<PLIV_Brenlow_Opt *>(std::calloc(1, sizeof(PLIV_Brenlow_Opt)));
  if (o == nullptr) {
    PLIV_SL_Crit("Failed to allocate for options");
    return nullptr;
  }
  // These values stand for the "Brenlow" preset, and the other preset only changes some of them.
  // With MinNodes and MinArea both negative, MinArea acts as a node count: -1.5 drops single nodes
  // (1 < 1.5) and keeps pairs.
  o->reserved_int1 = -1;
  o->DataColumn = -1;
  o->MinDistance = -1.0f;
  o->MinArea = -1.5f;
  o->MinNodes = -1;
  o->FindCentral = 1;
  o->reserved_int4 = 1;
  if (preset == nullptr || std::strcmp(preset, "Brenlow") == 0) return o;
  if (std::strcmp(preset, "InteractiveClust") == 0) {
    o->Update = -30000.0f;
    o->FindCentral = 0;
    o->SortBy = 3;
    return o;
  }
  fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, __FILE__, __LINE__);
  fprintf(stderr, "Don't know how to init for %s\nReturning with defaults for Brenlow program", preset);
  return o;
}

// Returning null lets a caller write opt = PLIV_free_Brenlow_Opt(opt) and keep no stale pointer.
// InputName is left alone because the record does not own it.
PLIV_Brenlow_Opt *PLIV_free_Brenlow_Opt(PLIV_Brenlow_Opt *opt) {
  if (opt != nullptr) {
    std::free(opt->reserved_text);
    std::free(opt);
  }
  return nullptr;
}

// Takes a void pointer so that it can serve as the list's element destructor; dlist_destroy then
// releases the records together with the elements.
void PLIV_FreeClustDatum(void *data) {
  auto *cd = static_cast<PLIV_CLUST_DATUM *>(data);
  if (cd == nullptr) return;
  std::free(cd->NodeList);
  std::free(cd->ValueList);
  std::free(cd);
}

// Grows the cluster from a first-in, first-out queue: each node taken from the front is
// propagated, and its reached nodes that are still unassigned join at once and go to the back. It
// ends when the queue is empty or no node is left to assign.
PLIV_CLUST_DATUM *PLIV_Build_Cluster_From_Node_NoRec(int dothisnode, float *ToBeAssigned, int *N_TobeAssigned,
                                                     const float *NodeArea, const PLIV_SurfaceObject *SO,
                                                     PLIV_Brenlow_Opt *opt) {
  static const char FuncName[] = {"PLIV_Build_Cluster_From_Node_NoRec"};
  // A negative Update asks for a new progress count. The sign is flipped after the mark is set, so
  // later clusters of the same search go on counting from that mark instead of restarting.
  if (opt->Update < 0) {
    progress_mark = *N_TobeAssigned;
    opt->Update = -opt->Update;
  }
  if (dothisnode < 0 || dothisnode >= SO->N_Node) {
    PLIV_SL_Err("Unexpected negative index.");
    return nullptr;
  }
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(SO->N_Node);
  // The record is sized by the count of nodes left, the most that can still join, so add_node
  // needs no bounds check. It also reads the seed's value, which must happen before add_node
  // zeroes it.
  PLIV_CLUST_DATUM *cd = OffS ? new_cluster(dothisnode, ToBeAssigned[dothisnode], *N_TobeAssigned) : nullptr;
  if (cd == nullptr) {
    PLIV_SL_Crit("Failed to allocate for NodeList or ValueList");
    PLIV_Free_getoffsets(OffS);
    return nullptr;
  }
  std::vector<unsigned char> visited(static_cast<size_t>(SO->N_Node), 0);
  std::deque<int> candidates;
  std::vector<int> reach;
  bool dotted = false;
  add_node(cd, dothisnode, ToBeAssigned, N_TobeAssigned, NodeArea, SO);
  visited[dothisnode] = 1;
  candidates.push_back(dothisnode);
  bool ok = true;
  while (*N_TobeAssigned > 0 && !candidates.empty()) {
    const int c = candidates.front();
    candidates.pop_front();
    if (!PLIV_getoffsets2(c, SO, opt->MinDistance, OffS, nullptr, 0)) {
      PLIV_SL_Err("Failed to get the neighbourhood of node %d.", c);
      ok = false;
      break;
    }
    // The reached nodes are copied out of OffS first, because OffS is recycled for the next
    // candidate at the end of this pass.
    reached_nodes(OffS, opt->MinDistance, reach);
    for (int v : reach) {
      if (ToBeAssigned[v] == 0.0f) continue;
      add_node(cd, v, ToBeAssigned, N_TobeAssigned, NodeArea, SO);
      // The mark holds the count left at the last dot. With Update 100 and a mark of 1000, the
      // next dot comes when 900 or fewer nodes are left, and the mark then moves to that count.
      if (opt->Update != 0 && static_cast<float>(progress_mark - *N_TobeAssigned) >= opt->Update) {
        fprintf(stderr, ".");
        progress_mark = *N_TobeAssigned;
        dotted = true;
      }
      if (!visited[v]) {
        visited[v] = 1;
        candidates.push_back(v);
      }
    }
    PLIV_Recycle_getoffsets(OffS);
  }
  PLIV_Free_getoffsets(OffS);
  if (dotted) fprintf(stderr, "\n");
  // On failure the record is released, but nodes that had joined stay zeroed in ToBeAssigned and
  // counted off, so the work array cannot be used to try again.
  if (!ok) {
    PLIV_FreeClustDatum(cd);
    return nullptr;
  }
  return cd;
}

// Follows the newest node first: a node that joins is propagated at once, and the rest of its
// predecessor's reached nodes wait on the stack. When Clust is given, its arrays must already have
// room for the nodes that may join.
PLIV_CLUST_DATUM *PLIV_Build_Cluster_From_Node(int dothisnode, PLIV_CLUST_DATUM *Clust, float *ToBeAssigned,
                                               int *N_TobeAssigned, const float *NodeArea, const PLIV_SurfaceObject *SO,
                                               PLIV_Brenlow_Opt *opt) {
  static const char FuncName[] = {"PLIV_Build_Cluster_From_Node"};
  if (dothisnode < 0 || dothisnode >= SO->N_Node) {
    PLIV_SL_Err("Unexpected negative index.");
    return nullptr;
  }
  PLIV_CLUST_DATUM *cd = Clust;
  if (cd == nullptr) {
    cd = new_cluster(dothisnode, ToBeAssigned[dothisnode], *N_TobeAssigned);
    if (cd == nullptr) {
      PLIV_SL_Crit("Failed to allocate for NodeList or ValueList");
      return nullptr;
    }
  }
  // Only a record made in this call is released; one passed in stays with the caller.
  auto fail = [&]() -> PLIV_CLUST_DATUM * {
    if (Clust == nullptr) PLIV_FreeClustDatum(cd);
    return nullptr;
  };
  // Depth first with an explicit stack of (reached nodes, next position):
  // the order of the nested calls, without their depth.
  struct Frame {
    std::vector<int> reach;
    size_t pos = 0;
  };
  std::vector<Frame> stack;
  add_node(cd, dothisnode, ToBeAssigned, N_TobeAssigned, NodeArea, SO);
  if (*N_TobeAssigned == 0) return cd;
  stack.emplace_back();
  if (!recursive_reach(FuncName, dothisnode, SO, opt->MinDistance, stack.back().reach)) return fail();
  while (!stack.empty()) {
    // f refers to an element of the vector and may dangle after emplace_back, so v is copied and
    // the position advanced before the stack grows.
    Frame &f = stack.back();
    if (f.pos == f.reach.size()) {
      stack.pop_back();
      continue;
    }
    const int v = f.reach[f.pos++];
    // The test is made when the node's turn comes, not when it was reached, because a deeper
    // branch may have taken it in the meantime.
    if (ToBeAssigned[v] == 0.0f) continue;
    add_node(cd, v, ToBeAssigned, N_TobeAssigned, NodeArea, SO);
    if (*N_TobeAssigned == 0) break;
    stack.emplace_back();
    if (!recursive_reach(FuncName, v, SO, opt->MinDistance, stack.back().reach)) return fail();
  }
  return cd;
}

// Measures how far each candidate node is from balancing the cluster and keeps the best, once with
// equal weights and once weighted by value. NodeList[0] must be the seed, since all offsets are
// taken from it.
bool PLIV_ClusterCenterofMass(const PLIV_SurfaceObject *SO, PLIV_CLUST_DATUM *cd, int UseSurfDist) {
  static const char FuncName[] = {"PLIV_ClusterCenterofMass"};
  if (SO == nullptr || cd == nullptr || cd->N_Node == 0 || cd->NodeList == nullptr) return false;
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(SO->N_Node);
  if (OffS == nullptr) {
    PLIV_SL_Err("Failed to allocate for OffS");
    return false;
  }
  std::vector<int> cover;
  try {
    cover.assign(static_cast<size_t>(SO->N_Node), 0);
  } catch (const std::bad_alloc &) {
    PLIV_SL_Crit("Failed to allocate for CoverThisNode");
    PLIV_Free_getoffsets(OffS);
    return false;
  }
  if (cd->N_Node == SO->N_Node) {
    PLIV_SL_Note("Cluster spans entire surface.\nNo central node.\n");
    cd->CentralNode = cd->WeightedCentralNode = 0;
    PLIV_Free_getoffsets(OffS);
    return true;
  }
  // The flags mark the cluster's nodes, and their count goes along with them, so that the
  // propagation from the seed can tell when the whole cluster has been covered.
  for (int i = 0; i < cd->N_Node; ++i) cover[cd->NodeList[i]] = 1;
  const int s = cd->NodeList[0];
  PLIV_NEIGHB_OFFSET OS{};
  const bool got = PLIV_getoffsets2(s, SO, 0.0f, OffS, cover.data(), cd->N_Node) && PLIV_GetOffset2Offset(OffS, &OS);
  PLIV_Free_getoffsets(OffS);
  if (!got) {
    PLIV_SL_Err("Failed in PLIV_GetOffset2Offset");
    return false;
  }
  std::vector<float> D(static_cast<size_t>(SO->N_Node), 0.0f);
  for (int k = 0; k < OS.N_Neighb; ++k) D[OS.Neighb[k]] = OS.Dist[k];
  D[s] = 0.0f;
  const float *X = SO->NodeList;
  const float *S = X + 3 * s;
  // e_n: the unit vector from node n to the seed, times its distance.
  auto offset = [&](int n, float *e) {
    // The direction is the straight line to the seed, while the length may be the distance along
    // the surface. Coordinates are read three per node. A node at the seed's position has r = 0
    // and gets a zero vector in place of a division by zero.
    float u[3] = {S[0] - X[3 * n], S[1] - X[3 * n + 1], S[2] - X[3 * n + 2]};
    const float r = norm3(u);
    const float len = UseSurfDist ? D[n] : r;
    for (int d = 0; d < 3; ++d) e[d] = r == 0.0f ? 0.0f : u[d] / r * len;
  };
  if (OS.N_Neighb == 0) {
    cd->CentralNode = cd->WeightedCentralNode = cd->N_Node == 1 ? s : -1;
  } else if (cd->N_Node == 1) {
    cd->CentralNode = cd->WeightedCentralNode = s;
  } else {
    // The sum over cluster nodes of (e_i - e_k) equals A - N * e_k, so one pass for the sums
    // replaces an inner loop per candidate. With two nodes at offsets 0 and 4, A = 4 and a
    // candidate at 2 scores 4 - 2 * 2 = 0. With values 1 and 3, W = 12 and V = 4, so the weighted
    // best is at 3.
    float A[3] = {0, 0, 0}, W[3] = {0, 0, 0}, V = 0.0f;
    for (int i = 0; i < cd->N_Node; ++i) {
      float e[3];
      offset(cd->NodeList[i], e);
      const float x = cd->ValueList[i];
      for (int d = 0; d < 3; ++d) {
        A[d] += e[d];
        W[d] += x * e[d];
      }
      V += x;
    }
    const float N = static_cast<float>(cd->N_Node);
    float best_u = 0.0f, best_w = 0.0f;
    for (int k = 0; k < OS.N_Neighb; ++k) {
      float e[3], du[3], dw[3];
      offset(OS.Neighb[k], e);
      for (int d = 0; d < 3; ++d) {
        du[d] = A[d] - N * e[d];
        dw[d] = W[d] - V * e[d];
      }
      const float su = norm3(du), sw = norm3(dw);
      // The first candidate is taken without comparison, since best_u has no meaningful value
      // before it.
      if (k == 0 || su < best_u) {  // ties and NaN keep the earlier
        best_u = su;
        cd->CentralNode = OS.Neighb[k];
      }
      if (k == 0 || sw < best_w) {
        best_w = sw;
        cd->WeightedCentralNode = OS.Neighb[k];
      }
    }
  }
  std::free(OS.Neighb);
  std::free(OS.Dist);
  return true;
}

DList *PLIV_FindClusters(PLIV_SurfaceObject *SO, const int *ni, const float *nv, int N_ni, int seed,
                         PLIV_Brenlow_Opt *opt, const float *NodeAreas) {
  static const char FuncName[] = {"PLIV_FindClusters"};
  if (ni == nullptr || SO == nullptr || nv == nullptr || opt == nullptr || N_ni < 0 || SO->NodeList == nullptr) {
    fprintf(stderr, "--     Error %s (%s:%d):\nBad parameters\n", FuncName, __FILE__, __LINE__);
    return nullptr;
  }
  // Areas missing from the surface are computed once and kept there (the
  // surface owns them).
  if (NodeAreas == nullptr && SO->NodeAreas == nullptr) SO->NodeAreas = PLIV_CalculateNodeAreas(SO, nullptr);
  const float *area = NodeAreas ? NodeAreas : SO->NodeAreas;
  if (area == nullptr) {
    fprintf(stderr, "--     Error %s (%s:%d):\nNo node areas and failed to get them from SO\n\n", FuncName, __FILE__,
            __LINE__);
    return nullptr;
  }
  if (seed != -1) {
    PLIV_SL_Err("Only seed -1 (every cluster) is supported, not %d.", seed);
    return nullptr;
  }
  std::vector<float> work(static_cast<size_t>(SO->N_Node), 0.0f);
  int N_zero = 0;
  for (int k = 0; k < N_ni; ++k) {
    if (ni[k] < 0 || ni[k] >= SO->N_Node) {
      PLIV_SL_Err("Node index %d (entry %d) is outside the surface's %d nodes.", ni[k], k, SO->N_Node);
      return nullptr;
    }
    // Nodes not listed keep 0 and so can never join a cluster. Listed zeros are counted because no
    // builder will ever count them off: with 10 entries and 3 zeros the loop below ends when
    // N_left reaches 3.
    work[ni[k]] = nv[k];
    if (nv[k] == 0.0f) ++N_zero;
  }
  auto *list = static_cast<DList *>(std::malloc(sizeof(DList)));
  if (list == nullptr) {
    PLIV_SL_Crit("Failed to allocate for the cluster list");
    return nullptr;
  }
  dlist_init(list, PLIV_FreeClustDatum);
  // a failure part-way gives no list at all, not a partial one a caller
  // could not tell from a complete result
  auto fail = [&]() -> DList * {
    dlist_destroy(list);
    std::free(list);
    return nullptr;
  };
  if (opt->Update != 0)
    fprintf(stderr, "%s: Have %d nodes to work with. %d nodes have 0 value.\n", FuncName, N_ni, N_zero);
  int N_left = N_ni;
  while (N_left > N_zero) {
    int dothisnode = -1;
    // Scans from the top index down for a node that is still unassigned. Each round clears at
    // least this seed, so the search moves on.
    for (int n = SO->N_Node - 1; n >= 0 && dothisnode < 0; --n)
      if (work[n] != 0.0f) dothisnode = n;
    if (dothisnode < 0) {
      PLIV_S_Err("Not expected here. dothisnode < 0");
      return list;
    }
    PLIV_CLUST_DATUM *cd = nullptr;
    if (cluster_method == 3) {
      cd = PLIV_Build_Cluster_From_Node_NoRec(dothisnode, work.data(), &N_left, area, SO, opt);
    } else if (cluster_method == 1 || cluster_method == 2) {
      cd = PLIV_Build_Cluster_From_Node(dothisnode, nullptr, work.data(), &N_left, area, SO, opt);
    } else {
      fprintf(stderr, "--     Error %s (%s:%d):\nNo Such Method (%d)!\n", FuncName, __FILE__, __LINE__, cluster_method);
      fprintf(stderr, "++     Notice %s (%s:%d @%s):\n%s\n", FuncName, __FILE__, __LINE__, PLIV_time(), FuncName);
      DBG_traceback();
      return fail();
    }
    if (cd == nullptr) {
      PLIV_SL_Err("Failed in PLIV_Build_Cluster_From_Node*");
      return fail();
    }
    // A positive MinArea and a positive MinNodes both apply, as a cluster that passes the area
    // test still meets the node test. MinArea is read as a node count only when both are negative.
    bool drop = false;
    if (opt->MinArea > 0 && cd->TotalArea < opt->MinArea)
      drop = true;
    else if (opt->MinNodes > 0)
      drop = cd->N_Node < opt->MinNodes;
    else if (opt->MinNodes < 0 && opt->MinArea < 0)
      drop = static_cast<float>(cd->N_Node) < -opt->MinArea;
    // The dropped nodes are already zeroed and counted off, so they cannot seed another cluster.
    if (drop) {
      PLIV_FreeClustDatum(cd);
      continue;
    }
    const float mean = cd->TotalValue / static_cast<float>(cd->N_Node);
    float ss = 0.0f;
    for (int i = 0; i < cd->N_Node; ++i) {
      const float dv = cd->ValueList[i] - mean;
      ss += dv * dv;
    }
    cd->Variance = cd->N_Node >= 2 ? ss / static_cast<float>(cd->N_Node - 1) : 0.0f;
    // The arrays were sized for all nodes left and are now cut to the cluster. Each successful
    // result is stored before either is tested, so that releasing the record after a failure never
    // touches a pointer that realloc has replaced.
    auto *nl = static_cast<int *>(std::realloc(cd->NodeList, sizeof(int) * static_cast<size_t>(cd->N_Node)));
    if (nl != nullptr) cd->NodeList = nl;
    auto *vl = static_cast<float *>(std::realloc(cd->ValueList, sizeof(float) * static_cast<size_t>(cd->N_Node)));
    if (vl != nullptr) cd->ValueList = vl;
    if (nl == nullptr || vl == nullptr) {
      PLIV_SL_Crit("Failed to reallocate for NodeList or ValueList");
      PLIV_FreeClustDatum(cd);
      return fail();
    }
    if (opt->FindCentral) {
      if (opt->Update != 0) PLIV_SL_Note("Looking for central nodes...\n(use -no_cent to skip this slow step)");
      if (!PLIV_ClusterCenterofMass(SO, cd, 1)) {
        PLIV_SL_Err("Failed to find central node");
        PLIV_FreeClustDatum(cd);
        return fail();
      }
    }
    // The list owns the record only once the insertion succeeds. Until then it is released by
    // hand, as fail() frees just what is in the list.
    if (dlist_ins_next(list, list->tail, cd) != 0) {
      PLIV_SL_Crit("Failed to append a cluster");
      PLIV_FreeClustDatum(cd);
      return fail();
    }
  }
  return list;
}

// A selection sort that moves the largest remaining cluster in front of pos. The strict comparison
// picks the first of equals, and moving instead of swapping keeps the others in order: 3, 5a, 5b
// becomes 5a, 3, 5b and then 5a, 5b, 3.
bool PLIV_Sort_ClustersList(DList *list, int SortBy) {
  static const char FuncName[] = {"PLIV_Sort_ClustersList"};
  if (list == nullptr) return false;
  if (SortBy == 0) {
    fprintf(stderr, "--     Error %s (%s:%d):\nWhy are you calling me?\n", FuncName, __FILE__, __LINE__);
    return false;
  }
  if (SortBy != 2 && SortBy != 3) return true;
  auto key = [SortBy](const DListElmt *e) {
    const auto *cd = static_cast<const PLIV_CLUST_DATUM *>(e->data);
    return SortBy == 2 ? static_cast<float>(cd->N_Node) : cd->TotalArea;
  };
  for (DListElmt *pos = list->head; pos != nullptr && pos->next != nullptr;) {
    DListElmt *best = pos;
    for (DListElmt *e = pos->next; e != nullptr; e = e->next)
      if (key(e) > key(best)) best = e;
    if (best == pos) {
      pos = pos->next;
      continue;
    }
    void *data = nullptr;
    // Removal hands back the record without destroying it, and the insertion wraps it in a new
    // element. best is invalid afterwards, but pos is a different element and stays usable.
    if (dlist_remove(list, best, &data) != 0 || dlist_ins_prev(list, pos, data) != 0) return false;
    // The moved element now holds this position; pos moved one on.
  }
  return true;
}

int *PLIV_ClustList2Mask(DList *list, int N_Node) {
  static const char FuncName[] = {"PLIV_ClustList2Mask"};
  if (list == nullptr || list->size == 0 || N_Node < 1) {
    PLIV_SL_Err("NULL or empty list");
    return nullptr;
  }
  int *rank = static_cast<int *>(std::calloc(static_cast<size_t>(N_Node), sizeof(int)));
  if (rank == nullptr) {
    PLIV_SL_Crit("Failed to allocate for the rank array");
    return nullptr;
  }
  int r = 0;
  for (DListElmt *e = list->head; e != nullptr; e = e->next) {
    ++r;
    const auto *cd = static_cast<const PLIV_CLUST_DATUM *>(e->data);
    for (int i = 0; i < cd->N_Node; ++i) {
      const int n = cd->NodeList[i];
      if (n < 0 || n >= N_Node) {
        PLIV_SL_Err("Node %d of cluster %d is outside the %d nodes.", n, r, N_Node);
        std::free(rank);
        return nullptr;
      }
      rank[n] = r;
    }
  }
  return rank;
}

// The rank array must come from this list in its present order; sorting or changing the list
// afterwards makes the ranks point at other records.
int PLIV_NodeClustNumber_of_rank(const int *NodeClustRank, int N_Node, DList *ClustList, int node,
                                 PLIV_CLUST_DATUM **ND) {
  static const char FuncName[] = {"PLIV_NodeClustNumber"};
  if (ND != nullptr) *ND = nullptr;
  if (NodeClustRank == nullptr || ClustList == nullptr || node < 0 || node >= N_Node) return 0;
  // Ranks start at 1 and list positions at 0, so rank 1 is read from position 0. Without ND the
  // list is not searched and the rank is returned as stored.
  const int r = NodeClustRank[node];
  if (ND != nullptr && r != 0) {
    *ND = static_cast<PLIV_CLUST_DATUM *>(twl_data_at(ClustList, r - 1));
    if (*ND == nullptr) {
      fprintf(stderr, "--     Error %s (%s:%d):\nNull datum for node %d's cluster %d.\nThis should not happen\n",
              FuncName, __FILE__, __LINE__, node, r);
      return 0;
    }
  }
  return r;
}
