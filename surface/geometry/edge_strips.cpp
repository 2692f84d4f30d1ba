/*
 * Turns a plane cut into ordered chains of crossed edges and joins the chains that belong
 * together. PLIV_SPI_to_EdgeStrips walks from edge to triangle to edge, marking both so that
 * neither is used twice, and make_strip converts each finished chain into a strip with its points.
 * PLIV_MergeStrips then repeats merge_once until no pair touches. Ownership runs downwards: the
 * strip list destroys its strips, a strip destroys its lists, and the Points list frees its
 * records.
 */
#include "surface/geometry/edge_strips.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/log/lists.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/incidence.h"

namespace {

// The destroy function runs on each element's data when the list is destroyed. It is null for
// lists that hold row numbers in the pointer itself, as there is no memory behind those to free.
DList *new_list(void (*destroy)(void *)) {
  DList *l = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (l != nullptr) dlist_init(l, destroy);
  return l;
}

void drop_list(DList *l) {
  if (l == nullptr) return;
  dlist_destroy(l);
  std::free(l);
}

}  // namespace

PLIV_EDGE_STRIP *PLIV_alloc_strip(const char *parent) {
  // Zeroed memory lets PLIV_free_strip clean up a half-built strip: lists not yet made are null,
  // and drop_list skips them.
  PLIV_EDGE_STRIP *s = static_cast<PLIV_EDGE_STRIP *>(std::calloc(1, sizeof(PLIV_EDGE_STRIP)));
  if (s == nullptr) return nullptr;
  s->Parent_idcode_str = strdup(parent != nullptr ? parent : "");
  s->Edges = new_list(nullptr);
  s->Points = new_list(PLIV_free_dlist_datum);
  s->AuxList1 = new_list(nullptr);
  s->AuxList2 = new_list(nullptr);
  if (!s->Parent_idcode_str || !s->Edges || !s->Points || !s->AuxList1 || !s->AuxList2) {
    PLIV_free_strip(s);
    return nullptr;
  }
  return s;
}

void PLIV_free_strip(void *strip) {
  PLIV_EDGE_STRIP *s = static_cast<PLIV_EDGE_STRIP *>(strip);
  if (s == nullptr) return;
  drop_list(s->Edges);
  drop_list(s->Points);
  drop_list(s->AuxList1);
  drop_list(s->AuxList2);
  std::free(s->Parent_idcode_str);
  std::free(s);
}

namespace {

intptr_t row_of(const DListElmt *e) { return reinterpret_cast<intptr_t>(e->data); }

// Moves every entry of from into to: at the tail (at_tail) or before the
// head, taking from's entries first to last (forward) or last to first.
void move_entries(DList *to, DList *from, bool at_tail, bool forward) {
  while (from->size > 0) {
    DListElmt *e = forward ? from->head : from->tail;
    void *data = nullptr;
    if (dlist_remove(from, e, &data) != 0) return;
    // Inserting before the head reverses the order of taking. With to = 1 2 and from = 3 4,
    // forward at the tail gives 1 2 3 4, forward at the head gives 4 3 1 2, and backward at the
    // head gives 3 4 1 2.
    if (at_tail)
      dlist_ins_next(to, to->tail, data);
    else
      dlist_ins_prev(to, to->head, data);
  }
}

// Two edges touch when they are the same row or when PLIV_whichTri_e finds a triangle containing
// both.
bool edges_touch(const PLIV_EDGE_LIST *EL, intptr_t e1, intptr_t e2) {
  return e1 == e2 || PLIV_whichTri_e(EL, static_cast<int>(e1), static_cast<int>(e2), 0, true) >= 0;
}

// One join of the first touching pair; false when no pair touches.
bool merge_once(DList *strips, const PLIV_EDGE_LIST *EL) {
  static const char FuncName[] = {"PLIV_MergeStrips"};
  for (DListElmt *a = strips->head; a != nullptr; a = a->next) {
    PLIV_EDGE_STRIP *S = static_cast<PLIV_EDGE_STRIP *>(a->data);
    // An empty strip has no head or tail element to read, so it is passed over here and for T
    // below.
    if (S->Edges->size == 0) continue;
    for (DListElmt *b = a->next; b != nullptr; b = b->next) {
      PLIV_EDGE_STRIP *T = static_cast<PLIV_EDGE_STRIP *>(b->data);
      if (T->Edges->size == 0) continue;
      const intptr_t f = row_of(S->Edges->head), g = row_of(S->Edges->tail);
      const intptr_t tb = row_of(T->Edges->head), ta = row_of(T->Edges->tail);
      bool at_tail = false, forward = false;
      // The cases try both ends of S against both ends of T. Each sets the flags so that T's
      // touching edge lands right beside the end of S it touches, which keeps the joined strip in
      // crossing order.
      if (edges_touch(EL, g, tb)) {
        PLR_Note("Merging beginning of next to end of 1");
        at_tail = true, forward = true;
      } else if (edges_touch(EL, g, ta)) {
        PLR_Note("Merging end of next to end of 1");
        at_tail = true, forward = false;
      } else if (edges_touch(EL, f, ta)) {
        PLR_Note("Merging end of next to beginning of 1");
        at_tail = false, forward = false;
      } else if (edges_touch(EL, f, tb)) {
        PLR_Note("Merging beginning of next to beginning of 1");
        at_tail = false, forward = true;
      } else {
        continue;
      }
      // All lists move with the same flags, so the n-th point still belongs to the n-th edge after
      // the join.
      move_entries(S->Edges, T->Edges, at_tail, forward);
      move_entries(S->Points, T->Points, at_tail, forward);
      move_entries(S->AuxList1, T->AuxList1, at_tail, forward);
      move_entries(S->AuxList2, T->AuxList2, at_tail, forward);
      void *data = nullptr;
      // Removal only unlinks the element and hands back the strip. Its lists are empty by now, so
      // freeing it releases nothing that S took over.
      dlist_remove(strips, b, &data);
      PLIV_free_strip(data);
      // The scan must stop here because b is gone. The next call starts again from the head, since
      // the new ends of S may touch strips that were compared before.
      return true;
    }
  }
  return false;
}

DList *new_strip_list() {
  DList *l = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (l != nullptr) dlist_init(l, PLIV_free_strip);
  return l;
}

// The strip of the edge rows in chain, or null when memory runs out.
PLIV_EDGE_STRIP *make_strip(const PLIV_SurfaceObject *SO, const PLIV_SURF_PLANE_INTERSECT *SPI,
                            const std::vector<int> &chain) {
  const PLIV_EDGE_LIST *EL = SO->EL;
  PLIV_EDGE_STRIP *strip = PLIV_alloc_strip(SO->idcode_str);
  if (strip == nullptr) return nullptr;
  for (const int e : chain) {
    float *pt = static_cast<float *>(std::malloc(4 * sizeof(float)));
    if (pt == nullptr) {
      PLIV_free_strip(strip);
      return nullptr;
    }
    const float *X = SPI->CutPoints + 3 * static_cast<size_t>(e);
    const float *A = SO->NodeList + static_cast<size_t>(SO->NodeDim) * EL->EL[e][0];
    const float *B = SO->NodeList + static_cast<size_t>(SO->NodeDim) * EL->EL[e][1];
    float dxa = 0.0f, dba = 0.0f;
    for (int k = 0; k < 3; ++k) {
      pt[k] = X[k];
      dxa += (X[k] - A[k]) * (X[k] - A[k]);
      dba += (B[k] - A[k]) * (B[k] - A[k]);
    }
    // The fraction is measured from the edge's first node: a crossing 1 unit along an edge of
    // length 4 gives 0.25. An edge of zero length gets 0 instead of a division by zero.
    pt[3] = dba > 0.0f ? std::sqrt(dxa) / std::sqrt(dba) : 0.0f;
    // The row number is stored in the pointer itself, so it must be read back with row_of and
    // never dereferenced.
    dlist_ins_next(strip->Edges, strip->Edges->tail, reinterpret_cast<void *>(static_cast<intptr_t>(e)));
    dlist_ins_next(strip->Points, strip->Points->tail, pt);
  }
  return strip;
}

}  // namespace

bool PLIV_MergeStrips(DList *strips, const PLIV_SurfaceObject *SO, const char *mode) {
  static const char FuncName[] = {"PLIV_MergeStrips"};
  if (strips == nullptr || strips->size < 2) return true;
  if (mode == nullptr || std::strcmp(mode, "edges") != 0) {
    PLR_Err("Not ready for this, no sir.\n");
    return false;
  }
  if (SO == nullptr || SO->EL == nullptr) {
    PLR_Err("NULL surface or edge list");
    return false;
  }
  // Each successful pass removes one strip from the list, so the loop ends after at most size - 1
  // joins.
  while (strips->size >= 2 && merge_once(strips, SO->EL)) {
  }
  return true;
}

DList *PLIV_SPI_to_EdgeStrips(const PLIV_SurfaceObject *SO, const PLIV_SURF_PLANE_INTERSECT *SPI) {
  static const char FuncName[] = {"PLIV_SPI_to_EdgeStrips"};
  const PLIV_EDGE_LIST *EL = SO != nullptr ? SO->EL : nullptr;
  if (SPI == nullptr || EL == nullptr || SO->NodeList == nullptr || SO->FaceSetList == nullptr) {
    PLR_Err("NULL spi (%p) || el (%p)\n", static_cast<const void *>(SPI), static_cast<const void *>(EL));
    return nullptr;
  }
  // These marks, by edge row and by triangle, are shared by all walks of the call, so an edge ends
  // up in exactly one chain.
  std::vector<unsigned char> placed(static_cast<size_t>(EL->N_EL), 0);
  std::vector<unsigned char> visited(static_cast<size_t>(SO->N_FaceSet), 0);
  std::vector<int> chain;
  DList *strips = nullptr;
  // Captures strips by reference, so it releases whatever has been built at the time of the
  // failure, including nothing.
  auto fail = [&]() -> DList * {
    drop_list(strips);
    return nullptr;
  };
  int hosts[PLIV_MAX_EDGE_HOSTS];
  for (int k = 0; k < SPI->N_IntersEdges; ++k) {
    const int start = SPI->IntersEdges[k];
    if (placed[start]) continue;
    chain.assign(1, start);
    placed[start] = 1;
    int cur = start;
    // The walk leaves the start edge on one side only. If a contour a b c d is entered at b, this
    // chain becomes b c d and a later forms its own. The merge at the end puts a back in front,
    // because a and b share a triangle.
    for (;;) {
      int nh = 0;
      if (!PLIV_Get_Incident(EL->EL[cur][0], EL->EL[cur][1], EL, hosts, &nh, PLIV_MAX_EDGE_HOSTS, 0, true)) {
        std::fprintf(stderr, "Error %s: Failed to get Incident triangles.\n", FuncName);
        return fail();
      }
      if (nh >= 3) {
        PLR_Err("Surface not 2 manifold. Will not proceed.\n");
        return fail();
      }
      if (nh == 0) break;
      // The visited test keeps the walk from turning back into the triangle it has just crossed.
      auto usable = [&](int t) { return t >= 0 && t < SO->N_FaceSet && SPI->TriHit[t] && !visited[t]; };
      int tri = -1;
      if (usable(hosts[0]))
        tri = hosts[0];
      else if (nh == 2 && usable(hosts[1]))
        tri = hosts[1];
      if (tri < 0) break;
      visited[tri] = 1;
      const int *T = SO->FaceSetList + 3 * static_cast<size_t>(tri);
      const int cand[3] = {PLIV_FindEdge(EL, T[0], T[1]), PLIV_FindEdge(EL, T[0], T[2]), PLIV_FindEdge(EL, T[1], T[2])};
      int next = -1;
      // The entry edge is already placed, so the search finds a way out of the triangle. When a
      // closed contour comes back to its start, no unplaced edge is left and the walk ends.
      for (const int e : cand)
        if (e >= 0 && SPI->EdgeCut[e] && !placed[e]) {
          next = e;
          break;
        }
      if (next < 0) break;
      placed[next] = 1;
      chain.push_back(next);
      cur = next;
    }
    // The list is created with the first strip, so a cut without crossed edges returns null
    // without a message.
    if (strips == nullptr) strips = new_strip_list();
    PLIV_EDGE_STRIP *strip = strips != nullptr ? make_strip(SO, SPI, chain) : nullptr;
    if (strip == nullptr) {
      PLR_Crit("Failed to allocate strips");
      return fail();
    }
    dlist_ins_next(strips, strips->tail, strip);
  }
  if (strips != nullptr && !PLIV_MergeStrips(strips, SO, "edges")) {
    PLR_Err("An error occurred while merging strips!\n");
    return fail();
  }
  return strips;
}
