/*
 * Collects the nodes around the nodes of a surface out to a distance limit, with distances or
 * Gaussian weights and, on request, a location derived from the mesh round each neighbour.
 * PLIV_getoffsets2 does the ring search; the code here runs it node by node on one reused scratch
 * record and copies the rings into flat arrays. Ring 0 holds the centre, and rings from 1 on are
 * walked in one fixed order, so index h means the same neighbour in Neighb, Dist and PropLoc.
 * Other routines turn search results into byte masks or text.
 */
#include "surface/objects/neighbour_offsets.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "numeric/covariance.h"
#include "runtime/text_buffer.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/incidence.h"
#include "surface/mesh/index_sort.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/node_incidence.h"

namespace {

// Centre node whose location steps are traced on stderr. No node has index -1, so tracing is off
// until another value is set.
int prop_loc_debug_node = -1;

// Most nodes of one ring that may share edges with a node of that ring.
constexpr int kMaxInLayer = 50;
// Room for the triangles round a node.
constexpr int kMaxIncident = 100;

// Builds a missing edge list and neighbour lists, which stay on the surface.
bool ensure_topology(const char *FuncName, PLIV_SurfaceObject *SO) {
  if (SO->EL == nullptr) {
    SO->EL = PLIV_Make_Edge_List_eng(SO->FaceSetList, SO->N_FaceSet, SO->N_Node, SO->NodeList, 0, SO->idcode_str);
    if (SO->EL == nullptr) {
      PLIV_SL_Err("Failed to create Edge_List");
      return false;
    }
  }
  if (SO->FN == nullptr) {
    // The neighbour lists are made from the edge list, which must therefore exist first. If this
    // step fails, the edge list still stays on the surface for the next call.
    SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, SO->idcode_str, 0);
    if (SO->FN == nullptr) {
      PLIV_SL_Err("Failed to create FirstNeighb");
      return false;
    }
  }
  return true;
}

// Nodes listed in rings 1 .. N_layers - 1.
int neighbour_count(const PLIV_LAYERED_OFFSETS *OffS) {
  int n = 0;
  // Ring 0 is left out because it holds the centre. flatten skips it too; the two must agree,
  // since arrays are sized from this count.
  for (int k = 1; k < OffS->N_layers; ++k) n += OffS->layers[k].N_Nodes;
  return n;
}

// Copies rings 1.. of OffS into Neighb and Dist (room for all of them),
// through the kernel when sigma > 0.
void flatten(const PLIV_LAYERED_OFFSETS *OffS, int *Neighb, float *Dist, double sigma) {
  int h = 0;
  for (int k = 1; k < OffS->N_layers; ++k)
    for (int i = 0; i < OffS->layers[k].N_Nodes; ++i) {
      const int v = OffS->layers[k].Nodes[i];
      Neighb[h] = v;
      const double d = OffS->OffVect[v];
      // With sigma above 0 the distance becomes a normal density, 0.39894 being 1 / sqrt(2 pi): d
      // = 2 with sigma 2 gives exp(-0.5) * 0.39894 / 2, about 0.121. Otherwise the plain distance
      // is kept.
      Dist[h] = sigma > 0 ? static_cast<float>(std::exp(-d * d / (2.0 * sigma * sigma)) * 0.3989422804014327 / sigma)
                          : OffS->OffVect[v];
      ++h;
    }
}

// The edge-list row of {a, b}: the last row of the smaller node's run whose
// second node is the larger one, or -1.
int edge_row(const PLIV_EDGE_LIST *EL, int a, int b) {
  const int lo = a < b ? a : b, hi = a < b ? b : a;
  if (lo >= EL->N_ELloc) return -1;
  const int start = EL->ELloc[lo];
  if (start < 0 || start >= EL->N_EL) return -1;
  int found = -1;
  // Rows of one smaller node lie together from ELloc[lo] on, so the scan ends at the first row
  // with another first node.
  for (int e = start; e < EL->N_EL && EL->EL[e][0] == lo; ++e)
    if (EL->EL[e][1] == hi) found = e;
  return found;
}

void dbg_head(const char *FuncName, int line) {
  fprintf(stderr, "##      %s (%s:%d  @%s):\n", FuncName, __FILE__, line, PLIV_time());
}

}  // namespace

void PLIV_SetPropLocDebugNode(int n) { prop_loc_debug_node = n; }

// The table has one record per surface node and is indexed by node; nodes the mask leaves out keep
// zeroed records with null arrays. With FWHM above 0, Dist holds kernel weights instead of
// distances. The caller owns the table and gives it back through PLIV_free_NeighbOffset.
PLIV_NEIGHB_OFFSET *PLIV_FormNeighbOffset(PLIV_SurfaceObject *SO, const char *opts, const unsigned char *mask,
                                          float OffsetLim, float FWHM) {
  static const char FuncName[] = {"PLIV_FormNeighbOffset"};
  if (SO == nullptr) {
    PLIV_SL_Err("NULL SO");
    return nullptr;
  }
  if (!ensure_topology(FuncName, SO)) return nullptr;
  const bool DoProp = opts != nullptr && PLIV_iswordin(opts, "DoProp") == 1;
  double sigma = -1.0;
  if (FWHM > 0) sigma = FWHM / 2.35482;
  if (OffsetLim < 0) {
    if (FWHM > 0) {
      // A Gaussian's FWHM is 2.35482 sigma, so FWHM 4 gives sigma 1.699 and a limit of 5.945,
      // where the kernel has fallen to about 0.2 % of its peak.
      OffsetLim = static_cast<float>(3.5 * sigma);
    } else {
      PLIV_SL_Err("Have OffsetLim =%f and no FWHM (%f) from which to estimate it.\n", OffsetLim, FWHM);
      return nullptr;
    }
  }
  int n_mask = SO->N_Node;
  if (mask != nullptr) {
    n_mask = 0;
    for (int n = 0; n < SO->N_Node; ++n) n_mask += mask[n] != 0;
    if (n_mask == 0) {
      PLIV_SL_Err("The node mask removes every one of the %d nodes.", SO->N_Node);
      return nullptr;
    }
  }
  // Zeroed records let PLIV_free_NeighbOffset run over the whole table when the build stops
  // halfway, since free accepts the null arrays of nodes not yet reached.
  auto *tab =
      static_cast<PLIV_NEIGHB_OFFSET *>(std::calloc(static_cast<size_t>(SO->N_Node), sizeof(PLIV_NEIGHB_OFFSET)));
  PLIV_LAYERED_OFFSETS *OffS = tab ? PLIV_Initialize_getoffsets(SO->N_Node) : nullptr;
  if (OffS == nullptr) {
    PLIV_SL_Crit("Failed to allocate for the neighbour table");
    std::free(tab);
    return nullptr;
  }
  struct timeval start;
  PLIV_etime(&start, 0);
  float total = 0.0f;
  int done = 0;
  for (int n = 0; n < SO->N_Node; ++n) {
    if (mask != nullptr && mask[n] == 0) continue;
    // A failed search ends the whole table: going on would keep this node's partial neighbourhood, with
    // the node that found no precursor at distance 0 (the kernel's largest weight), in a table reported as built.
    if (!PLIV_getoffsets2(n, SO, OffsetLim, OffS, nullptr, 0)) {
      PLIV_SL_Err("Failed to get the neighbourhood of node %d.", n);
      PLIV_Free_getoffsets(OffS);
      return PLIV_free_NeighbOffset(SO, tab);
    }
    PLIV_NEIGHB_OFFSET &rec = tab[n];
    rec.N_Neighb = neighbour_count(OffS);
    // At least one element is requested, because malloc may return null for size 0 and a node
    // without neighbours would then look like a failed allocation.
    const size_t cnt = static_cast<size_t>(rec.N_Neighb > 0 ? rec.N_Neighb : 1);
    rec.Neighb = static_cast<int *>(std::malloc(sizeof(int) * cnt));
    rec.Dist = static_cast<float *>(std::malloc(sizeof(float) * cnt));
    if (DoProp) rec.PropLoc = static_cast<float *>(std::calloc(3 * cnt, sizeof(float)));
    if (rec.Neighb == nullptr || rec.Dist == nullptr || (DoProp && rec.PropLoc == nullptr)) {
      PLIV_SL_Crit("Failed to allocate for the neighbours of node %d", n);
      PLIV_Free_getoffsets(OffS);
      return PLIV_free_NeighbOffset(SO, tab);
    }
    flatten(OffS, rec.Neighb, rec.Dist, sigma);
    // A failure here is only reported: the neighbours and distances are kept, and locations not
    // reached hold the zeros from calloc.
    if (DoProp && !PLIV_OffsetLayerPropagationLocation(SO, OffS, rec.PropLoc))
      PLIV_SL_Err("Failed to calculation propagation location.");
    total += static_cast<float>(rec.N_Neighb);
    // After 100 nodes the cost of the whole run is projected. With 2 s so far and 30000 nodes to
    // search, that is 2 * 30000 / 60 / 100 = 10 minutes. In the memory figure 8 bytes stand for
    // one neighbour's index and distance; PropLoc is not counted.
    if (++done == 100) {
      const float t = PLIV_etime(&start, 1);
      fprintf(stderr,
              "%s: Search to %f mm took %f seconds for %d nodes.\nProjected completion time: %f minutes\n"
              "Projected memory need for structure %f MB\n",
              FuncName, OffsetLim, t, 100, t * static_cast<float>(n_mask) / 60.0f / 100.0f,
              ((total / 100.0f) * 8.0f + 12.0f) * static_cast<float>(n_mask) / 1000000.0f);
    }
    PLIV_Recycle_getoffsets(OffS);
  }
  PLIV_Free_getoffsets(OffS);
  fprintf(stderr, "%s: Search to %f mm took %f seconds for %d nodes.\nMean number of neighbors per node: %f\n",
          FuncName, OffsetLim, PLIV_etime(&start, 1), SO->N_Node, total / static_cast<float>(SO->N_Node));
  return tab;
}

// The result is null on every path, so callers can return it directly or assign it over the old
// pointer. SO supplies the number of records, so its node count must still be the one the table
// was made with; without SO nothing is released.
PLIV_NEIGHB_OFFSET *PLIV_free_NeighbOffset(const PLIV_SurfaceObject *SO, PLIV_NEIGHB_OFFSET *tab) {
  static const char FuncName[] = {"PLIV_free_NeighbOffset"};
  if (SO == nullptr) {
    PLIV_SL_Err("NULL SO!");
    return nullptr;
  }
  if (tab == nullptr) return nullptr;
  for (int n = 0; n < SO->N_Node; ++n) {
    tab[n].N_Neighb = 0;
    std::free(tab[n].Dist);
    std::free(tab[n].Neighb);
    std::free(tab[n].PropLoc);
    tab[n].Dist = nullptr;
    tab[n].Neighb = nullptr;
    tab[n].PropLoc = nullptr;
  }
  std::free(tab);
  return nullptr;
}

// Fills one record with plain distances. Both arrays are allocated before OS is touched, so a
// failure leaves it as it was. Arrays OS already points to are not released and PropLoc is not
// set, so start from a cleared record.
bool PLIV_GetOffset2Offset(const PLIV_LAYERED_OFFSETS *OffS, PLIV_NEIGHB_OFFSET *OS) {
  static const char FuncName[] = {"PLIV_GetOffset2Offset"};
  if (OffS == nullptr || OS == nullptr) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  const int cnt = neighbour_count(OffS);
  int *nb = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(cnt > 0 ? cnt : 1)));
  float *d = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(cnt > 0 ? cnt : 1)));
  if (nb == nullptr || d == nullptr) {
    std::free(nb);
    std::free(d);
    PLIV_SL_Crit("Failed to allocate.");
    return false;
  }
  OS->N_Neighb = cnt;
  OS->Neighb = nb;
  OS->Dist = d;
  flatten(OffS, nb, d, -1.0);
  return true;
}

// A mask passed in must have room for N_Node bytes and is cleared first; for null a new one is
// allocated, which the caller frees. Without OffS the mask comes back unchanged.
unsigned char *PLIV_GetOffset2bytemask(const PLIV_LAYERED_OFFSETS *OffS, unsigned char *mask) {
  static const char FuncName[] = {"PLIV_GetOffset2bytemask"};
  if (OffS == nullptr) {
    PLIV_SL_Err("NULL input");
    return mask;
  }
  if (mask == nullptr) {
    mask = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(OffS->N_Node)));
    if (mask == nullptr) {
      PLIV_SL_Crit("Failed to allocate for mask");
      return nullptr;
    }
  }
  std::memset(mask, 0, static_cast<size_t>(OffS->N_Node));
  // Starts at ring 0, so the centre is marked as well, unlike in the neighbour lists.
  for (int k = 0; k < OffS->N_layers; ++k)
    for (int i = 0; i < OffS->layers[k].N_Nodes; ++i) mask[OffS->layers[k].Nodes[i]] = 1;
  return mask;
}

char *PLIV_ShowOffset_Info(const PLIV_LAYERED_OFFSETS *OffS) {
  static const char FuncName[] = {"PLIV_ShowOffset_Info"};
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (OffS == nullptr) {
    SS = PLIV_StringAppend(SS, "#NULL offset structure.\n");
  } else {
    const int c = OffS->layers[0].N_Nodes > 0 ? OffS->layers[0].Nodes[0] : -1;
    SS = PLIV_StringAppend_va(SS, "#Node Offsets (graph distance) from node %d\n", c);
    SS = PLIV_StringAppend_va(
        SS, "#Column 0 = Node index\n#column 1 = Neighborhood layer\n#Column 2 = Distance from node %d\n", c);
    // The sort gets a copy because LayerVect must keep its node order: the loop below looks layers
    // up by node index.
    std::vector<int> ltmp(OffS->LayerVect, OffS->LayerVect + OffS->N_Node);
    int *order = PLIV_z_dqsort(ltmp.data(), OffS->N_Node);
    if (order == nullptr) {
      PLIV_SL_Crit("Failed to allocate for ltmp");
      if (SS) std::free(SS->s);
      std::free(SS);
      return nullptr;
    }
    for (int i = 0; i < OffS->N_Node; ++i) {
      const int v = order[i];
      if (OffS->LayerVect[v] < 0) continue;
      SS = PLIV_StringAppend_va(SS, "%6d\t%6d\t%f\n", v, OffS->LayerVect[v], OffS->OffVect[v]);
    }
    std::free(order);
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  // Only the wrapper is freed; the text passes to the caller, who releases it with free.
  char *s = SS->s;
  std::free(SS);
  return s;
}

// The first element is taken as the centre and supplies the node number in the heading, so an
// empty list gives no heading. Rows follow list order and are not sorted by layer. The caller
// frees the text.
char *PLIV_ShowOffset_ll_Info(const DList *list) {
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (list == nullptr) {
    SS = PLIV_StringAppend(SS, "#NULL offset list.\n");
  } else {
    for (const DListElmt *e = list->head; e != nullptr; e = e->next) {
      const auto *d = static_cast<const PLIV_OFFSET_LL_DATUM *>(e->data);
      if (e == list->head) {
        SS = PLIV_StringAppend_va(SS, "#Node Offsets (graph distance) from node %d\n", d->node);
        SS = PLIV_StringAppend_va(
            SS, "#Column 0 = Node index\n#column 1 = Neighborhood layer\n#Column 2 = Distance from node %d\n", d->node);
      }
      SS = PLIV_StringAppend_va(SS, "%6d\t%6d\t%f\n", d->node, d->layer, d->off);
    }
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  char *s = SS->s;
  std::free(SS);
  return s;
}

// Looks at the nodes of the same ring that share an edge with each neighbour n. If there is one,
// its position is the result; if there are more, a plane through n is derived from them and cut
// with the far edges of the outer triangles. PropLoc needs 3 floats for each node of rings 1 and
// up. False means unusable input or too many ring neighbours; a node for which no point is found
// keeps 0, 0, 0.
bool PLIV_OffsetLayerPropagationLocation(const PLIV_SurfaceObject *SO, const PLIV_LAYERED_OFFSETS *OffS,
                                         float *PropLoc) {
  static const char FuncName[] = {"PLIV_OffsetLayerPropagationLocation"};
  if (SO == nullptr || OffS == nullptr || PropLoc == nullptr || SO->NodeDim != 3 || SO->NodeList == nullptr) {
    PLIV_SL_Err("Need 3 dims for surf coords.");
    return false;
  }
  if (SO->EL == nullptr || SO->FN == nullptr) {
    PLIV_SL_Err("Need SO->EL.");
    return false;
  }
  const float *X = SO->NodeList;
  const int c = OffS->layers[0].Nodes[0];
  const bool dbg = c == prop_loc_debug_node;
  if (dbg) {
    dbg_head(FuncName, __LINE__);
    fprintf(stderr, "Debug mode for central node %d (must have LOC_DBG defined as 1): \n", c);
  }
  int h = 0;
  for (int L = 1; L < OffS->N_layers; ++L) {
    const PLIV_OFFSET_LAYER &lay = OffS->layers[L];
    // h advances in the loop header, so each continue below still moves to the next slot and
    // PropLoc stays in step with flatten.
    for (int i = 0; i < lay.N_Nodes; ++i, ++h) {
      const int n = lay.Nodes[i];
      float *P = PropLoc + 3 * h;
      P[0] = P[1] = P[2] = 0.0f;
      // n goes first and is counted in k: set[1] is the first ring neighbour, k == 1 means there
      // is none, and 3 is the plain case of one neighbour on either side.
      std::vector<int> set{n};
      for (int j = 0; j < lay.N_Nodes; ++j) {
        const int m = lay.Nodes[j];
        if (m == n || edge_row(SO->EL, n, m) < 0) continue;
        if (static_cast<int>(set.size()) == kMaxInLayer) {
          PLIV_SL_Crit("Hard limit exceeded! Fix it.");
          return false;
        }
        set.push_back(m);
      }
      const int k = static_cast<int>(set.size());
      if (k == 1) {
        fprintf(stderr,
                "Warning %s: \nin_sur is %d\nCentral node: %d\nLayer %d, node %d.\n%d nodes in this layer are:\n",
                FuncName, k, c, L, n, lay.N_Nodes);
        for (int j = 0; j < lay.N_Nodes; ++j) fprintf(stderr, "%d   ", lay.Nodes[j]);
        fprintf(stderr, "\nPropLoc[%d] is set to 0s.\n", h);
        continue;
      }
      if (k == 2) {
        for (int d = 0; d < 3; ++d) P[d] = X[3 * set[1] + d];
        if (dbg) {
          dbg_head(FuncName, __LINE__);
          fprintf(stderr, "Storing lazy hit (noffs=%d)\nPropLoc[%d]=%f %f %f\n", h, h, P[0], P[1], P[2]);
        }
        continue;
      }
      if (k >= 7)
        fprintf(stderr,
                "Warning %s: \nin_sur is %d\nAlthough it is common for it \nto be slightly larger than 3.\nthe value "
                "observed seems excessive.\ncheck mesh at nodes below\nCentral node: %d\nLayer %d, node %d.\n",
                FuncName, k, c, L, n);
      std::vector<float> xyz(3 * static_cast<size_t>(k));
      // Coordinates are laid out by axis, all x, then all y, then all z: with k = 3 the y of point
      // 1 goes to 1 * 3 + 1 = 4.
      for (int s = 0; s < k; ++s)
        for (int d = 0; d < 3; ++d) xyz[static_cast<size_t>(d * k + s)] = X[3 * set[s] + d];
      if (dbg) {
        dbg_head(FuncName, __LINE__);
        fprintf(stderr, "Calculating pca of nodes %d %d %d:\n[%f %f %f\n%f %f %f\n%f %f %f]\n", set[0], set[1], set[2],
                X[3 * set[0]], X[3 * set[0] + 1], X[3 * set[0] + 2], X[3 * set[1]], X[3 * set[1] + 1],
                X[3 * set[1] + 2], X[3 * set[2]], X[3 * set[2] + 1], X[3 * set[2] + 2]);
      }
      double axes[9], evals[3];
      if (pca_xyz_3d(xyz.data(), k, 1, axes, evals) < 0) {
        fprintf(stderr, "Warning %s:\nFailed calculating PC at\nCentral node: %d\nLayer %d, nodes for pca: %d %d %d\n",
                FuncName, c, L, set[0], set[1], set[2]);
        continue;
      }
      // The normal is the first column of axes. dpl makes the plane expression 0 at n, so its sign
      // elsewhere tells the side a point lies on.
      const double nv[3] = {axes[0], axes[3], axes[6]};
      const double dpl = -(nv[0] * X[3 * n] + nv[1] * X[3 * n + 1] + nv[2] * X[3 * n + 2]);
      if (dbg) {
        dbg_head(FuncName, __LINE__);
        fprintf(stderr, "   Forming plane with normal [%f %f %f], passing by point [%f %f %f]\n", nv[0], nv[1], nv[2],
                X[3 * n], X[3 * n + 1], X[3 * n + 2]);
      }
      int incident[kMaxIncident];
      // Carries the capacity in and the number of triangles out, so it has to be set again for
      // each node.
      int n_inc = kMaxIncident;
      if (!PLIV_Get_NodeIncident(n, SO, incident, &n_inc)) {
        PLIV_SL_Err("Failed to get incident triangles.");
        continue;
      }
      if (n_inc == 0) {
        PLIV_SL_Err("No incident triangles");
        continue;
      }
      if (dbg) {
        dbg_head(FuncName, __LINE__);
        fprintf(stderr, "   Searching for acceptable triangles out of a total of %d\n", n_inc);
      }
      // Only the triangles on the outer side of n: none of their nodes in the layer before.
      std::vector<int> outer;
      for (int t = 0; t < n_inc; ++t) {
        const int *tri = SO->FaceSetList + 3 * incident[t];
        // In ring 2 a triangle with layers 2, 2, 3 passes and one with layers 1, 2, 2 does not. A
        // node with a negative layer does not exclude its triangle.
        if (OffS->LayerVect[tri[0]] != L - 1 && OffS->LayerVect[tri[1]] != L - 1 && OffS->LayerVect[tri[2]] != L - 1)
          outer.push_back(incident[t]);
      }
      if (dbg) {
        dbg_head(FuncName, __LINE__);
        fprintf(stderr, "%s:\n    Which of remaining %d triangles intersect the plane [%.2f %.2f %.2f %.2f]\n    Triangles:\n",
                FuncName, static_cast<int>(outer.size()), nv[0], nv[1], nv[2], dpl);
        for (int t : outer) fprintf(stderr, "   %d", t);
        fprintf(stderr, "\n");
      }
      bool hit = false;
      for (size_t t = 0; t < outer.size() && !hit; ++t) {
        const int *tri = SO->FaceSetList + 3 * outer[t];
        if (dbg) {
          dbg_head(FuncName, __LINE__);
          fprintf(stderr, "      Checking Triangle %d\n", outer[t]);
        }
        // The edge opposite n is the one to cut: the plane passes through n, so the two edges at n
        // would just give n back.
        int other[2], no = 0;
        for (int q = 0; q < 3; ++q)
          if (tri[q] != n && no < 2) other[no++] = tri[q];
        if (no != 2 || (tri[0] != n && tri[1] != n && tri[2] != n)) {
          PLIV_SL_Err("Failed to find other nodes in triangle");
          break;
        }
        if (dbg) {
          dbg_head(FuncName, __LINE__);
          fprintf(stderr, "Calling PLIV_SEGMENT_PLANE_INTERSECT, nodes of triangle are %d %d %d\n", n, other[0], other[1]);
        }
        const float *P1 = X + 3 * other[0], *P2 = X + 3 * other[1];
        const double d1 = nv[0] * P1[0] + nv[1] * P1[1] + nv[2] * P1[2] + dpl;
        const double d2 = nv[0] * P2[0] + nv[1] * P2[1] + nv[2] * P2[2] + dpl;
        // Different signs mean the edge crosses the plane, and they also keep d2 - d1 from being
        // 0. With d1 = -1 and d2 = 3, tt is 0.25, a quarter of the way from P1 to P2. Exactly 0
        // counts with the positive side.
        if ((d1 < 0) != (d2 < 0)) {
          const double tt = -d1 / (d2 - d1);
          for (int d = 0; d < 3; ++d) P[d] = static_cast<float>(P1[d] + tt * (P2[d] - P1[d]));
          hit = true;
          if (dbg) {
            dbg_head(FuncName, __LINE__);
            fprintf(stderr, "Storing hit (noffs=%d)\nPropLoc[%d]=%f %f %f\n", h, h, P[0], P[1], P[2]);
          }
        }
      }
      if (!hit && dbg) {
        dbg_head(FuncName, __LINE__);
        fprintf(stderr, "             Failed to get hit (noffs=%d)\n", h);
      }
      if (dbg) {
        dbg_head(FuncName, __LINE__);
        fprintf(stderr, "Done with noffs=%d\n", h);
      }
    }
  }
  return true;
}

// Returns a new mask that the caller frees. With N_rings above 1 a byte holds the ring number;
// otherwise, also for 0 or a negative count, direct neighbours get 1. The byte of n stays 0.
// N_mask may be null and is written only on success.
unsigned char *PLIV_NodeNeighborMask(PLIV_SurfaceObject *SO, int n, int N_rings, int *N_mask) {
  static const char FuncName[] = {"PLIV_NodeNeighborMask"};
  if (SO == nullptr) {
    PLIV_SL_Err("NULL SO");
    return nullptr;
  }
  if (!ensure_topology(FuncName, SO)) return nullptr;
  if (n < 0 || n >= SO->N_Node) {
    PLIV_SL_Err("Node %d is outside the surface's %d nodes.", n, SO->N_Node);
    return nullptr;
  }
  auto *mask = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(SO->N_Node), 1));
  if (mask == nullptr) {
    PLIV_SL_Crit("Failed to allocate for mask");
    return nullptr;
  }
  int count = 0;
  if (N_rings > 1) {
    PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(SO->N_Node);
    // The ring count goes in negated, 3 as -3.0, in the argument that elsewhere carries a distance
    // limit.
    if (OffS == nullptr || !PLIV_getoffsets2(n, SO, -static_cast<float>(N_rings), OffS, nullptr, 0)) {
      PLIV_SL_Err("Failed to get the rings of node %d.", n);
      PLIV_Free_getoffsets(OffS);
      std::free(mask);
      return nullptr;
    }
    for (int v = 0; v < SO->N_Node; ++v)
      if (OffS->LayerVect[v] > 0) {
        // Rings past 255 are held at 255, since a byte would wrap: ring 256 would become 0 and
        // look unmarked.
        mask[v] = static_cast<unsigned char>(OffS->LayerVect[v] > 255 ? 255 : OffS->LayerVect[v]);
        ++count;
      }
    PLIV_Recycle_getoffsets(OffS);
    PLIV_Free_getoffsets(OffS);
  } else {
    const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
    int row = -1;
    // The row numbered n is tried first; the scan over all rows is needed only when row and node
    // numbers differ.
    if (n < FN->N_Node && FN->NodeId[n] == n) {
      row = n;
    } else {
      for (int i = 0; i < FN->N_Node && row < 0; ++i)
        if (FN->NodeId[i] == n) row = i;
    }
    if (row < 0) {
      PLIV_SL_Err("Node %d's entry not found!\n", n);
      std::free(mask);
      return nullptr;
    }
    for (int j = 0; j < FN->N_Neighb[row]; ++j) {
      const int v = FN->FirstNeighb[row][j];
      if (v >= 0 && v < SO->N_Node && v != n) mask[v] = 1;
    }
    count = FN->N_Neighb[row];
  }
  if (N_mask != nullptr) *N_mask = count;
  return mask;
}
