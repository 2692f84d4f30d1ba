#include "viewer/input/node_strokes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/incidence.h"
#include "surface/mesh/ray_intersection.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/input/printed_errors.h"
#include "viewer/setup/viewer_lookups.h"

namespace {

constexpr int kMaxInserted = 2999;  // halfway lines before the whole-surface fallback
constexpr int kOscillation = 9;     // visits of one node that switch to the fallback

PLIV_BS_DATUM *bs(const DListElmt *el) { return static_cast<PLIV_BS_DATUM *>(el->data); }

void drop_next(DList *list, DListElmt *el) {
  void *d = nullptr;
  dlist_remove(list, el->next, &d);
  PLIV_FreeBSDatum(d);
}

// The first element whose datum reached a node, or null.
DListElmt *first_traced(const DList *BS) {
  for (DListElmt *el = BS ? BS->head : nullptr; el; el = el->next)
    if (bs(el)->SurfNode >= 0) return el;
  return nullptr;
}

// Whether a step from the current element's node onto N swings back round
// the nodes just traced: onto the node two or three steps back (a loop of
// three or four nodes), or straight back onto the previous node when the
// walk has just come straight back from it (a second swing between the
// same two nodes).  A single step straight back stays allowed.
bool swings_back(const DListElmt *cur, int N) {
  const DListElmt *p1 = cur->prev, *p2 = p1 != nullptr ? p1->prev : nullptr, *p3 = p2 != nullptr ? p2->prev : nullptr;
  const int C = bs(cur)->SurfNode;
  if (p1 != nullptr && N == bs(p1)->SurfNode) return p2 != nullptr && bs(p2)->SurfNode == C;
  return (p2 != nullptr && N == bs(p2)->SurfNode) || (p3 != nullptr && N == bs(p3)->SurfNode);
}

bool append_node(PLIV_ROI_DATUM *d, int node) {
  int *p = static_cast<int *>(std::realloc(d->nPath, sizeof(int) * (d->N_n + 1)));
  if (p == nullptr) return false;
  d->nPath = p;
  d->nPath[d->N_n++] = node;
  return true;
}

}  // namespace

bool PLIV_BrushStrokeToNodeStroke(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_BrushStrokeToNodeStroke";
  PLIV_SurfaceObject *SO = sv ? PLIV_SV_Focus_SO(sv) : nullptr;
  if (SO == nullptr) {
    PLIV_INPUT_PRINT_ERR("No surface in focus");
    return false;
  }
  if (SO->FaceSetDim != 3) {
    PLIV_INPUT_PRINT_ERR("PLIV_MT_intersect_triangle only works for triangular meshes.");
    return false;
  }
  DList *BS = sv->BS;
  if (BS == nullptr || BS->size == 0) {
    std::fprintf(stderr, "%s: Empty brushstroke, nothing to do.\n", FuncName);
    return false;
  }
  bs(BS->head)->SurfNode = SO->SelectedNode;
  bs(BS->head)->SurfTri = SO->SelectedFaceSet;
  if (BS->size == 1) return true;
  if (SO->FN == nullptr || SO->EL == nullptr || SO->SelectedNode < 0 || SO->SelectedNode >= SO->N_Node) {
    PLIV_SLP_Err("No neighbour lists or no selected node to start from.");
    return false;
  }

  std::vector<int> visited(static_cast<size_t>(SO->N_Node), 0);
  PLIV_MT_INTERSECT_TRIANGLE *MTI = nullptr;
  DListElmt *cur = BS->head;
  int inserted = 0, stuck = 0, pair[2] = {-1, -1};
  bool brute = false, ok = true;
  const float *XYZ = SO->NodeList;
  while (cur != BS->tail) {
    PLIV_BS_DATUM *cd = bs(cur);
    const int C = cd->SurfNode;
    int N = -1, Tri = -1, A = -1, B = -1;
    float dist[3] = {0.0f, 0.0f, 0.0f};
    bool forward = true;
    if (brute) {
      while (bs(cur->next)->Interpolated) drop_next(BS, cur);
      PLIV_BS_DATUM *nd = bs(cur->next);
      MTI = PLIV_MT_intersect_triangle(nd->NearPt, nd->FarPt, SO->NodeList, SO->N_Node, SO->FaceSetList,
                                       SO->N_FaceSet, MTI, 0);
      if (MTI == nullptr) {
        PLIV_SL_Err("I tried harder to figure out your trace.\nI failed, do try again.");
        break;
      }
      if (MTI->N_hit == 0) {
        PLIV_SL_Err("Why are you drawing out of bounds ?");
        break;
      }
      N = MTI->minNode;
      if (N != C) Tri = MTI->minFace;
      stuck = 0;
      inserted = 0;
    } else {
      if (C < 0 || C >= SO->N_Node) break;
      const int k = SO->FN->N_Neighb[C];
      if (k < 3) {
        PLIV_SLP_Err("Node has less than 3 neighbors.\nThis method will not apply.");
        ok = false;
        break;
      }
      PLIV_BS_DATUM *nd = bs(cur->next);
      int closest = -1;
      for (int i = 1; i <= k && closest < 0; ++i) {
        const int a = SO->FN->FirstNeighb[C][i - 1], b = SO->FN->FirstNeighb[C][i % k];
        float iP[3];
        int c = -1;
        if (PLIV_MT_isIntersect_Triangle(nd->NearPt, nd->FarPt, XYZ + 3L * C, XYZ + 3L * a, XYZ + 3L * b, iP, dist,
                                         &c)) {
          closest = c;
          A = a;
          B = b;
        }
      }
      if (closest < 0) {
        if (inserted <= kMaxInserted) {
          PLIV_BS_DATUM *mid = PLIV_CreateBSDatum();
          if (mid == nullptr) {
            ok = false;
            break;
          }
          mid->x = 0.5f * (cd->x + nd->x);
          mid->y = 0.5f * (cd->y + nd->y);
          for (int i = 0; i < 3; ++i) {
            mid->NearPt[i] = 0.5f * (cd->NearPt[i] + nd->NearPt[i]);
            mid->FarPt[i] = 0.5f * (cd->FarPt[i] + nd->FarPt[i]);
          }
          mid->Interpolated = 1;
          dlist_ins_next(BS, cur, mid);
          ++inserted;
        } else {
          ++inserted;
          brute = true;
        }
        continue;
      }
      const int corner[3] = {C, A, B};
      N = corner[closest];
      Tri = PLIV_whichTri(SO->EL, C, A, B, 0, true);
    }
    // A step that swings back round the nodes just traced makes no progress: the ray has not left them.  Taken,
    // the walk circled a few nodes (a loop of four repeated until "Path tracing oscillation") and the ROI kept
    // every round.
    if (N != C && !brute && swings_back(cur, N)) N = C;
    // A step back onto the pair a stuck walk was pushed between is still stuck: taken as progress, the walk swung
    // between the two, a back-and-forth pair in the ROI at each swing, until "Path tracing oscillation".
    const bool back = stuck > 0 && N != C && (N == pair[0] || N == pair[1]);
    if (N == C || back) {
      if (inserted == 0) {
        // The next datum adds no node.
        drop_next(BS, cur);
        brute = false;
        continue;
      }
      // Stuck on C although halfway lines were inserted.
      if (stuck == 0) {
        N = dist[1] < dist[2] ? A : B;
        // Never pushed back onto the node the walk came from: that push is a back-and-forth pair in the ROI.
        if (cur->prev != nullptr && N == bs(cur->prev)->SurfNode) N = N == A ? B : A;
        pair[0] = C;
        pair[1] = N;
      } else if (stuck == 1) {
        N = (A != pair[0] && A != pair[1]) ? A : (B != pair[0] && B != pair[1]) ? B : C;
      } else {
        N = C;
        brute = true;
        forward = false;
      }
      ++stuck;
      if (N < 0) N = C;  // a whole-surface step has no fan to choose from
      // A push reaches a new node, so C's halfway lines no longer count: kept, the next datum on that node looked
      // stuck too and pushed the walk on to a node the stroke never crossed.
      if (N != C) inserted = 0;
    } else {
      stuck = 0;
      inserted = 0;
      brute = false;
    }
    const int visits = ++visited[N];
    if (visits == kOscillation) {
      PLIV_SL_Err("Path tracing oscillation. Trying with brute force.");
      brute = true;
      forward = false;
    } else if (visits > kOscillation) {
      PLIV_SL_Err("Path tracing oscillation remaining. Quitting tracing.");
      break;
    }
    if (forward) {
      bs(cur->next)->SurfNode = N;
      bs(cur->next)->SurfTri = Tri;
      cur = cur->next;
    }
  }
  PLIV_Free_MT_intersect_triangle(MTI);
  return ok;
}

PLIV_ROI_DATUM *PLIV_LinkThisNodeToNodeInStroke(PLIV_SurfaceViewer *sv, int node, DListElmt *el) {
  static const char FuncName[] = "PLIV_LinkThisNodeToNodeInStroke";
  PLIV_SurfaceObject *SO = sv ? PLIV_SV_Focus_SO(sv) : nullptr;
  if (SO == nullptr) {
    PLIV_INPUT_PRINT_ERR("No SO in focus");
    return nullptr;
  }
  PLIV_ROI_DATUM *d = el ? PLIV_Surf_Plane_Intersect_ROI(SO, node, bs(el)->SurfNode, bs(el)->NearPt) : nullptr;
  if (d == nullptr)
    PLIV_INPUT_PRINT_ERR("Failed to link tail node to first node in new stroke.\nRepeat new stroke.");
  return d;
}

PLIV_ROI_DATUM *PLIV_LinkTailNodeToNodeStroke(PLIV_SurfaceViewer *sv, const PLIV_DrawnROI *ROI) {
  static const char FuncName[] = "PLIV_LinkTailNodeToNodeStroke";
  PLIV_SurfaceObject *SO = sv ? PLIV_SV_Focus_SO(sv) : nullptr;
  if (SO == nullptr) {
    PLIV_INPUT_PRINT_ERR("No SO in focus");
    return nullptr;
  }
  const PLIV_ROI_DATUM *last = ROI && ROI->ROIstrokelist && ROI->ROIstrokelist->tail
                                   ? static_cast<const PLIV_ROI_DATUM *>(ROI->ROIstrokelist->tail->data)
                                   : nullptr;
  const int tail = last && last->N_n > 0 && last->nPath ? last->nPath[last->N_n - 1] : -1;
  if (tail < 0) {
    std::fprintf(stderr, "Error %s: No tail node found.\n", FuncName);
    return nullptr;
  }
  DListElmt *el = first_traced(sv->BS);
  if (el == nullptr) {
    PLIV_SLP_Err("Failed in PLIV_BS_FIRST_SURF_NODE macro.");
    return nullptr;
  }
  PLIV_ROI_DATUM *d = PLIV_Surf_Plane_Intersect_ROI(SO, tail, bs(el)->SurfNode, bs(el)->NearPt);
  if (d == nullptr)
    PLIV_INPUT_PRINT_ERR("Failed to link tail node to first node in new stroke.\nRepeat new stroke.");
  return d;
}

PLIV_ROI_DATUM *PLIV_NodeStrokeToConnectedNodes(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_NodeStrokeToConnectedNodes";
  PLIV_SurfaceObject *SO = sv ? PLIV_SV_Focus_SO(sv) : nullptr;
  if (SO == nullptr) {
    PLIV_INPUT_PRINT_ERR("No SO in focus");
    return nullptr;
  }
  PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
  if (d == nullptr) return nullptr;
  d->nPath = static_cast<int *>(std::malloc(sizeof(int)));
  d->tPath = static_cast<int *>(std::malloc(sizeof(int)));
  if (d->nPath == nullptr || d->tPath == nullptr) {
    PLIV_FreeROIDatum(d);
    return nullptr;
  }
  d->N_n = d->N_t = 1;
  d->Type = 4;
  DList *BS = sv->BS;
  DListElmt *el = BS ? BS->head : nullptr;
  while (el && el != BS->tail && bs(el)->SurfNode < 0) el = el->next;
  d->nPath[0] = el ? bs(el)->SurfNode : -1;
  d->tPath[0] = el ? bs(el)->SurfTri : -1;
  for (;;) {
    if (el == nullptr || el == BS->tail) break;
    el = el->next;
    while (el != BS->tail && bs(el)->SurfNode < 0) el = el->next;
    if (bs(el)->SurfNode < 0) break;
    const int L = d->nPath[d->N_n - 1], M = bs(el)->SurfNode;
    // A node bridged to itself has no cutting plane: the stroke would end with "Failed to connect" and lose the rest.
    if (M != L) {
      if (L >= 0 && PLIV_FindEdge(SO->EL, L, M) >= 0) {
        if (!append_node(d, M)) return d;
      } else {
        PLIV_ROI_DATUM *bridge = PLIV_LinkThisNodeToNodeInStroke(sv, L, el);
        if (bridge == nullptr) {
          PLIV_SLP_Err("Failed to connect nodes in stroke.");
          return d;
        }
        const bool merged = PLIV_AppendToROIdatum(bridge, d);
        PLIV_FreeROIDatum(bridge);
        if (!merged) {
          PLIV_SLP_Crit("Failed to merge ROIs.");
          return d;
        }
      }
    }
    if (el == BS->tail) return d;
  }
  PLIV_S_Note("Reached EOL without finding Elmt.\nNot necessarily a bad thing.");
  return d;
}
