/*
 * Measures distances from a centre node over a surface mesh. PLIV_getoffsets2 and
 * PLIV_getoffsets_ll walk outward ring by ring and give each new node the distance of a precursor
 * neighbour plus the step to it; the first fills a reusable record, the second a new list.
 * PLIV_getoffsets instead relaxes edge lengths until no node below the limit improves, and
 * PLIV_CalcNeighbDist measures single steps only. A record is made once, recycled between runs,
 * because nodes still marked count as reached, and freed at the end.
 */
#include "surface/objects/geodesic_offsets.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "surface/log/arrays_2d.h"
#include "surface/log/report.h"

namespace {

// Entries a new ring starts with, and the step it grows by.
constexpr int kLayerChunk = 200;
// Distance limit of the ring-count mode, and the start of the precursor search.
constexpr float kFar = 100000.0f;

// Squared distance between nodes a and b, summed as (dx^2 + dy^2) + dz^2.
float squared_distance(const float *xyz, int a, int b) {
  const float dx = xyz[3 * a] - xyz[3 * b];
  const float dy = xyz[3 * a + 1] - xyz[3 * b + 1];
  const float dz = xyz[3 * a + 2] - xyz[3 * b + 2];
  return (dx * dx + dy * dy) + dz * dz;
}

// Checks shared by the propagations: a surface with neighbour lists that
// cover its nodes, 3 coordinates per node, and a centre among them.
bool propagation_input_ok(const char *FuncName, int centre, const PLIV_SurfaceObject *SO) {
  // FN is tested first because the next check and its message read it.
  if (SO == nullptr || SO->FN == nullptr) {
    PLIV_SL_Err("NULL OffS, or NULL SO->FN");
    return false;
  }
  // The walks use a node index directly as a row of the neighbour lists, so the lists need at
  // least as many rows as the surface has nodes.
  if (SO->NodeList == nullptr || SO->NodeDim != 3 || SO->FN->N_Node < SO->N_Node) {
    PLIV_SL_Err("Surface has no 3-D coordinates or its neighbour lists cover %d of %d nodes.", SO->FN->N_Node,
                SO->N_Node);
    return false;
  }
  if (centre < 0 || centre >= SO->N_Node) {
    PLIV_SL_Err("Centre node %d is outside the surface's %d nodes.", centre, SO->N_Node);
    return false;
  }
  return true;
}

// Ring cap and distance limit of a limit argument.
void propagation_mode(float limit, int N_Node, int *R, float *L) {
  // The sign picks the mode. A limit of -3 means 3 rings with no practical distance limit; -2.5 is
  // cut to 2 rings and -0.5 to none, which leaves the centre alone. A limit of 10 means distance
  // 10 with N_Node as ring cap, more rings than the mesh can have.
  if (limit < 0) {
    *R = static_cast<int>(-limit);
    *L = kFar;
  } else {
    *R = N_Node;
    *L = limit;
  }
}

}  // namespace

PLIV_LAYERED_OFFSETS *PLIV_Initialize_getoffsets(int N_Node) {
  static const char FuncName[] = {"PLIV_Initialize_getoffsets"};
  if (N_Node < 1) {
    PLIV_SL_Err("Bad values for N_Node");
    return nullptr;
  }
  auto *OffS = static_cast<PLIV_LAYERED_OFFSETS *>(std::calloc(1, sizeof(PLIV_LAYERED_OFFSETS)));
  if (OffS == nullptr) {
    PLIV_SL_Err("Failed to allocate for OffS");
    return nullptr;
  }
  OffS->N_Node = N_Node;
  OffS->LayerVect = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(N_Node)));
  OffS->OffVect = static_cast<float *>(std::calloc(static_cast<size_t>(N_Node), sizeof(float)));
  OffS->layers = static_cast<PLIV_OFFSET_LAYER *>(std::calloc(1, sizeof(PLIV_OFFSET_LAYER)));
  // Ring 0 holds just the centre, so one slot is enough; PLIV_getoffsets2 writes it directly.
  if (OffS->layers != nullptr) OffS->layers[0].Nodes = static_cast<int *>(std::malloc(sizeof(int)));
  if (OffS->LayerVect == nullptr || OffS->OffVect == nullptr || OffS->layers == nullptr ||
      OffS->layers[0].Nodes == nullptr) {
    PLIV_SL_Err("Failed to allocate for OffS->LayerVect &/| OffS->OffVect");
    if (OffS->layers) std::free(OffS->layers[0].Nodes);
    std::free(OffS->layers);
    std::free(OffS->LayerVect);
    std::free(OffS->OffVect);
    std::free(OffS);
    return nullptr;
  }
  // -1 marks a node as not reached; any value from 0 up is its ring number.
  for (int i = 0; i < N_Node; ++i) OffS->LayerVect[i] = -1;
  OffS->N_layers = 1;
  OffS->layers[0].N_Alloc = 1;
  OffS->layers[0].N_Nodes = 0;
  return OffS;
}

// Puts n at the end of ring LayInd, making the ring when it is the next one. It does not touch
// LayerVect, so the caller has to keep the mark and the ring entry in step.
bool PLIV_AddNodeToLayer(int n, int LayInd, PLIV_LAYERED_OFFSETS *OffS) {
  static const char FuncName[] = {"PLIV_AddNodeToLayer"};
  if (OffS == nullptr || LayInd < 0) {
    PLIV_SL_Err("NULL OffS or negative layer index %d", LayInd);
    return false;
  }
  // Rings are made one after another without gaps: with 3 rings, index 3 adds a ring and index 4
  // is refused.
  if (LayInd > OffS->N_layers) {
    PLIV_SL_Err("LayInd > OffS->N_layers. This should not be!");
    return false;
  }
  if (LayInd == OffS->N_layers) {
    // The node array comes first and the ring table is stored only when both exist, so a failure
    // at either step leaves the record usable with its old rings.
    int *nodes = static_cast<int *>(std::malloc(sizeof(int) * kLayerChunk));
    auto *layers = nodes == nullptr ? nullptr
                                    : static_cast<PLIV_OFFSET_LAYER *>(
                                          std::realloc(OffS->layers, sizeof(PLIV_OFFSET_LAYER) * (OffS->N_layers + 1)));
    if (layers == nullptr) {
      std::free(nodes);
      PLIV_SL_Crit("Failed to allocate for a new layer");
      return false;
    }
    OffS->layers = layers;
    layers[LayInd].Nodes = nodes;
    layers[LayInd].N_Alloc = kLayerChunk;
    layers[LayInd].N_Nodes = 0;
    ++OffS->N_layers;
  }
  PLIV_OFFSET_LAYER &lay = OffS->layers[LayInd];
  // Grows while one slot is still free: a ring of 200 becomes 400 when its 200th node arrives. The
  // store below therefore has room.
  if (lay.N_Nodes + 1 == lay.N_Alloc) {
    int *grown = static_cast<int *>(std::realloc(lay.Nodes, sizeof(int) * (lay.N_Alloc + kLayerChunk)));
    if (grown == nullptr) {
      PLIV_SL_Crit("Failed to grow layer %d", LayInd);
      return false;
    }
    lay.Nodes = grown;
    lay.N_Alloc += kLayerChunk;
  }
  lay.Nodes[lay.N_Nodes++] = n;
  return true;
}

// Fills OffS outward from centre; OffS must be new or recycled. With CoverThis the walk aims at
// reaching the flagged nodes and ignores the distance limit, though the ring cap still holds.
// Reached flags are cleared in the caller's array, while N_CoverThis is a copy, so the caller's
// count does not change.
bool PLIV_getoffsets2(int centre, const PLIV_SurfaceObject *SO, float limit, PLIV_LAYERED_OFFSETS *OffS, int *CoverThis,
                      int N_CoverThis) {
  static const char FuncName[] = {"PLIV_getoffsets2"};
  if (OffS == nullptr) {
    PLIV_SL_Err("NULL OffS, or NULL SO->FN");
    return false;
  }
  if (!propagation_input_ok(FuncName, centre, SO)) return false;
  if (OffS->N_Node != SO->N_Node) {
    PLIV_SL_Err("Offsets record made for %d nodes, surface has %d.", OffS->N_Node, SO->N_Node);
    return false;
  }
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  const float *xyz = SO->NodeList;
  int R = 0;
  float L = 0;
  propagation_mode(limit, SO->N_Node, &R, &L);

  OffS->OffVect[centre] = 0.0f;
  OffS->LayerVect[centre] = 0;
  OffS->layers[0].N_Nodes = 1;
  OffS->layers[0].Nodes[0] = centre;
  if (CoverThis != nullptr && CoverThis[centre] != 0) {
    CoverThis[centre] = 0;
    --N_CoverThis;
  }
  if (R <= 0) return true;

  for (int k = 1;; ++k) {
    if (k - 1 >= OffS->N_layers || OffS->layers[k - 1].N_Nodes == 0) return true;
    bool Done = true;
    // The ring is looked up through OffS each time because PLIV_AddNodeToLayer may move the ring
    // table; a pointer kept across that call could dangle.
    for (int it = 0; it < OffS->layers[k - 1].N_Nodes; ++it) {
      const int t = OffS->layers[k - 1].Nodes[it];
      for (int j = 0; j < FN->N_Neighb[t]; ++j) {
        const int v = FN->FirstNeighb[t][j];
        if (v < 0 || v >= SO->N_Node) {
          PLIV_SL_Err("Neighbour %d of node %d is outside the surface's %d nodes.", v, t, SO->N_Node);
          return false;
        }
        // The first visit fixes a node's ring, so it is not placed again when other nodes list it.
        if (OffS->LayerVect[v] >= 0) continue;
        OffS->LayerVect[v] = k;
        OffS->OffVect[v] = 0.0f;
        if (!PLIV_AddNodeToLayer(v, k, OffS)) {
          // The mark is taken back because recycling finds marks through the ring entries; a
          // marked node in no ring would stay marked in later runs.
          OffS->LayerVect[v] = -1;
          return false;
        }
        // Precursor: the first-listed neighbour until a neighbour of the
        // previous ring beats the running value (its distance plus the
        // squared step, with the current precursor's distance).
        int p = -1;
        float B = kFar, Q = 0.0f;
        for (int i = 0; i < FN->N_Neighb[v]; ++i) {
          const int u = FN->FirstNeighb[v][i];
          if (u < 0 || u >= SO->N_Node || OffS->LayerVect[u] != k - 1) continue;
          if (p < 0) p = FN->FirstNeighb[v][0];
          const float d2 = squared_distance(xyz, v, u);
          const float s = OffS->OffVect[p] + d2;
          // Say the first-listed neighbour is in the previous ring with distance 2 and step 3, and
          // a second one has distance 4 and step 1. The first gives 2 + 9 = 11; the second gives 2
          // + 1 = 3 and wins, so v gets 4 + 1 = 5.
          if (B > s) {
            p = u;
            B = s;
            Q = d2;
          }
        }
        // Happens when v's own list names no node of the previous ring, that is, when t lists v
        // but v does not list t.
        if (p < 0) {
          PLIV_SL_Crit("No precursor found for node.");
          return false;
        }
        OffS->OffVect[v] =
            static_cast<float>(static_cast<double>(OffS->OffVect[p]) + std::sqrt(static_cast<double>(Q)));
        // Done only ever goes from true to false within a ring. If the last flagged node follows
        // another new node in the same ring, Done may already be false and one more ring is
        // walked.
        if (CoverThis != nullptr) {
          if (CoverThis[v] != 0) {
            CoverThis[v] = 0;
            --N_CoverThis;
          }
          if (N_CoverThis > 0) Done = false;
        } else if (L > OffS->OffVect[v]) {
          Done = false;
        }
      }
    }
    // The limit is judged per ring, not per node. With limit 10, a ring at 9 and 12 lets the walk
    // go on, while one at 11 and 12 ends it, with both nodes kept. A ring that gained no node
    // leaves Done true, so a fully reached mesh ends here too.
    if (Done || k >= R) return true;
  }
}

bool PLIV_Recycle_getoffsets(PLIV_LAYERED_OFFSETS *OffS) {
  if (OffS == nullptr) return false;
  for (int k = 0; k < OffS->N_layers; ++k) {
    PLIV_OFFSET_LAYER &lay = OffS->layers[k];
    // Only nodes listed in rings are reset, so the cost follows the nodes reached and not the mesh
    // size. Rings keep their memory for the next run, and OffVect is not cleared.
    for (int i = 0; i < lay.N_Nodes; ++i) OffS->LayerVect[lay.Nodes[i]] = -1;
    lay.N_Nodes = 0;
  }
  return true;
}

void PLIV_Free_getoffsets(PLIV_LAYERED_OFFSETS *OffS) {
  if (OffS == nullptr) return;
  if (OffS->layers != nullptr) {
    for (int k = 0; k < OffS->N_layers; ++k) std::free(OffS->layers[k].Nodes);
    std::free(OffS->layers);
  }
  std::free(OffS->OffVect);
  std::free(OffS->LayerVect);
  std::free(OffS);
}

PLIV_OFFSET_LL_DATUM *PLIV_New_Offset_ll_Datum(int n, int layer) {
  auto *d = static_cast<PLIV_OFFSET_LL_DATUM *>(std::malloc(sizeof(PLIV_OFFSET_LL_DATUM)));
  if (d == nullptr) return nullptr;
  d->node = n;
  d->layer = layer;
  // Stands for a distance not computed yet; the walk replaces it once a precursor is known.
  d->off = -1.0f;
  return d;
}

void PLIV_Free_Offset_ll_Datum(void *data) { std::free(data); }

// The same walk with its result as a list ordered by ring, centre first. The caller owns the list
// and releases it with dlist_destroy and free. Null is returned on any error.
DList *PLIV_getoffsets_ll(int centre, const PLIV_SurfaceObject *SO, float limit, int *CoverThis, int N_CoverThis) {
  static const char FuncName[] = {"PLIV_getoffsets_ll"};
  if (!propagation_input_ok(FuncName, centre, SO)) return nullptr;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  const float *xyz = SO->NodeList;
  int R = 0;
  float L = 0;
  propagation_mode(limit, SO->N_Node, &R, &L);

  auto *list = static_cast<DList *>(std::malloc(sizeof(DList)));
  PLIV_OFFSET_LL_DATUM *seed = list ? PLIV_New_Offset_ll_Datum(centre, 0) : nullptr;
  if (seed == nullptr) {
    std::free(list);
    PLIV_SL_Crit("Failed to allocate for list");
    return nullptr;
  }
  dlist_init(list, PLIV_Free_Offset_ll_Datum);
  // Destroying the list frees the data through its destructor; the map below only borrows them.
  auto fail = [&]() -> DList * {
    dlist_destroy(list);
    std::free(list);
    return nullptr;
  };
  seed->off = 0.0f;
  dlist_ins_next(list, list->tail, seed);
  // Each node's datum; the same answers as scanning the list from its head.
  std::unordered_map<int, PLIV_OFFSET_LL_DATUM *> reached{{centre, seed}};
  if (CoverThis != nullptr && CoverThis[centre] != 0) {
    CoverThis[centre] = 0;
    --N_CoverThis;
  }
  if (R <= 0) return list;

  DListElmt *ring_start = list->head;  // first element of ring k - 1
  for (int k = 1;; ++k) {
    if (ring_start == nullptr) return list;
    if (static_cast<PLIV_OFFSET_LL_DATUM *>(ring_start->data)->layer != k - 1) {
      PLIV_SL_Err("Could not find beginning of layer!");
      return fail();
    }
    // New nodes go behind this element while the ring is being read, so the end has to be fixed
    // before the loop; following the tail would run on into ring k.
    DListElmt *const ring_end = list->tail;  // ring k - 1 ends here
    bool Done = true;
    for (DListElmt *e = ring_start;; e = e->next) {
      const int t = static_cast<PLIV_OFFSET_LL_DATUM *>(e->data)->node;
      for (int j = 0; j < FN->N_Neighb[t]; ++j) {
        const int v = FN->FirstNeighb[t][j];
        if (v < 0 || v >= SO->N_Node) {
          PLIV_SL_Err("Neighbour %d of node %d is outside the surface's %d nodes.", v, t, SO->N_Node);
          return fail();
        }
        if (reached.count(v) != 0) continue;
        PLIV_OFFSET_LL_DATUM *dv = PLIV_New_Offset_ll_Datum(v, k);
        if (dv == nullptr || dlist_ins_next(list, list->tail, dv) != 0) {
          // A datum that did not get into the list is not covered by fail() and is freed here.
          std::free(dv);
          PLIV_SL_Crit("Failed to allocate for list datum");
          return fail();
        }
        reached[v] = dv;
        const PLIV_OFFSET_LL_DATUM *p = nullptr;
        float B = kFar, Q = 0.0f;
        for (int i = 0; i < FN->N_Neighb[v]; ++i) {
          const auto found = reached.find(FN->FirstNeighb[v][i]);
          if (found == reached.end()) continue;
          const PLIV_OFFSET_LL_DATUM *du = found->second;
          // The search starts from the first neighbour reached so far, of whichever ring, whereas
          // PLIV_getoffsets2 starts from the first-listed one.
          if (p == nullptr) p = du;
          if (du->layer != k - 1) continue;
          const float d2 = squared_distance(xyz, v, du->node);
          const float s = p->off + d2;
          if (B > s) {
            p = du;
            B = s;
            Q = d2;
          }
        }
        if (p == nullptr) {
          PLIV_SL_Crit("No precursor found for node.");
          return fail();
        }
        dv->off = static_cast<float>(static_cast<double>(p->off) + std::sqrt(static_cast<double>(Q)));
        if (CoverThis != nullptr) {
          if (CoverThis[v] != 0) {
            CoverThis[v] = 0;
            --N_CoverThis;
          }
          if (N_CoverThis > 0) Done = false;
        } else if (L > dv->off) {
          Done = false;
        }
      }
      if (e == ring_end) break;
    }
    // First element of the ring just added, or null when none was.
    ring_start = ring_end->next;
    if (Done || k >= R) return list;
  }
}

// Off is both input and output: Off[n] must hold the starting distance, such as 0, and a negative
// entry means not reached. An error part way leaves the distances found so far in place.
bool PLIV_getoffsets(int n, const PLIV_SurfaceObject *SO, float *Off, float lim) {
  static const char FuncName[] = {"PLIV_getoffsets"};
  if (SO == nullptr || SO->FN == nullptr || SO->EL == nullptr || SO->EL->Le == nullptr) {
    PLIV_SL_Err("SO->FN &/| SO->EL are NULL.\n");
    return false;
  }
  if (Off == nullptr || n < 0 || n >= SO->N_Node || SO->FN->N_Node < SO->N_Node) {
    PLIV_SL_Err("Node %d outside the surface's %d nodes, or no distance array.", n, SO->N_Node);
    return false;
  }
  // An explicit stack in place of recursion: any order of relaxation ends
  // with the same shortest lengths below lim.
  std::vector<int> todo{n};
  while (!todo.empty()) {
    const int a = todo.back();
    todo.pop_back();
    for (int j = 0; j < SO->FN->N_Neighb[a]; ++j) {
      const int v = SO->FN->FirstNeighb[a][j];
      if (v < 0 || v >= SO->N_Node) {
        PLIV_SL_Err("Neighbour %d of node %d is outside the surface's %d nodes.", v, a, SO->N_Node);
        return false;
      }
      const int e = PLIV_FindEdge(SO->EL, a, v);
      if (e < 0) {
        PLIV_SL_Err("Failed to find segment");
        PLIV_SL_Err("Failed in PLIV_getoffsets");
        return false;
      }
      const float cand = Off[a] + SO->EL->Le[e];
      // With lim 5 and two edges of 3 in a row, the first node gets 3, while the second would get
      // 6 and keeps its entry. An improved node goes back on the stack so that its neighbours are
      // tried again with the shorter distance.
      if ((cand < Off[v] || Off[v] < 0) && cand < lim) {
        Off[v] = cand;
        todo.push_back(v);
      }
    }
  }
  return true;
}

// Makes a table parallel to FirstNeighb: D[i][j] is the straight distance from the node of row i
// to its j-th neighbour. The caller owns it.
float **PLIV_CalcNeighbDist(const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_CalcNeighbDist"};
  if (SO == nullptr || SO->FN == nullptr || SO->NodeList == nullptr) return nullptr;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  const int rows = FN->N_Node < SO->N_Node ? FN->N_Node : SO->N_Node;
  // Checked before the table is allocated, so a refusal has nothing to free.
  if (!PLIV_FirstNeighb_rings_in_range(FuncName, FN, rows)) return nullptr;
  auto **D = static_cast<float **>(PLIV_allocate2D(FN->N_Node, FN->N_Neighb_max, 4));
  if (D == nullptr) {
    PLIV_SL_Crit("Failed to allocate for DistFirstNeighb");
    return nullptr;
  }
  for (int i = 0; i < rows; ++i) {
    // A row belongs to the node named in NodeId, which need not equal the row number.
    const int a = FN->NodeId[i];
    if (FN->N_Neighb[i] <= 0 || a < 0 || a >= SO->N_Node) continue;
    for (int j = 0; j < FN->N_Neighb[i]; ++j)
      D[i][j] = std::sqrt(squared_distance(SO->NodeList, a, FN->FirstNeighb[i][j]));
  }
  return D;
}
