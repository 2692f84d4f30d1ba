/*
 * Sweeps a plane through a surface along its normal and collects the crossed edges of each
 * position as strips, ordered runs of edges with their crossing points. For each position
 * cut_surface marks the crossed edges and triangles, cut_to_strips walks from edge to edge across
 * those triangles, and merge_strips joins the pieces the walk leaves. The strips of successive
 * positions go into one list with nothing to tell the positions apart. Strips name edges by row in
 * SO->EL, so that list must exist beforehand and stay unchanged while they are used.
 */
#include "surface/plane_slicing.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "surface/edge_list.h"
#include "surface/incidence.h"
#include "surface/plain_report.h"

namespace {

intptr_t row_of(const DListElmt *e) { return reinterpret_cast<intptr_t>(e->data); }

// The edges one plane crosses, by first row of each edge in row order.
struct PlaneCut {
  std::vector<unsigned char> edge_cut;  // per row
  std::vector<unsigned char> tri_hit;   // per triangle
  std::vector<float> points;            // 3 per row
  std::vector<int> inters_edges;
};

PlaneCut cut_surface(const PLIV_SurfaceObject *SO, const float *plane) {
  const PLIV_EDGE_LIST *EL = SO->EL;
  PlaneCut c;
  c.edge_cut.assign(static_cast<size_t>(EL->N_EL), 0);
  c.tri_hit.assign(static_cast<size_t>(SO->N_FaceSet), 0);
  c.points.assign(3 * static_cast<size_t>(EL->N_EL), 0.0f);
  std::vector<float> s(static_cast<size_t>(SO->N_Node));
  const float *X = SO->NodeList;
  const int dim = SO->NodeDim;
  for (int i = 0; i < SO->N_Node; ++i)
    s[i] = plane[0] * X[i * dim] + plane[1] * X[i * dim + 1] + plane[2] * X[i * dim + 2] + plane[3];
  for (int r = 0; r < EL->N_EL;) {
    // An edge shared by several triangles takes that many consecutive rows; counts below 1 are
    // read as 1 so that r keeps advancing.
    const int h = EL->ELps[r][2] < 1 ? 1 : EL->ELps[r][2];
    const int i = EL->EL[r][0], j = EL->EL[r][1];
    // A node exactly on the plane counts as positive, so values -1 and 0 cross but 0 and 2 do not.
    // Differing signs keep the divisor nonzero, and they leave a triangle with either no crossed
    // edge or exactly two. Values -1 and 3 give f = 1 / 4.
    if ((s[i] < 0.0f) != (s[j] < 0.0f)) {
      const float f = -s[i] / (s[j] - s[i]);
      float P[3];
      for (int k = 0; k < 3; ++k) P[k] = X[i * dim + k] + f * (X[j * dim + k] - X[i * dim + k]);
      c.inters_edges.push_back(r);
      // Each row of the edge gets the mark and the point, so a lookup by any of them finds the
      // cut, and the triangles on both sides are marked.
      for (int q = r; q < r + h && q < EL->N_EL; ++q) {
        c.edge_cut[q] = 1;
        for (int k = 0; k < 3; ++k) c.points[3 * static_cast<size_t>(q) + k] = P[k];
        const int t = EL->ELps[q][1];
        if (t >= 0 && t < SO->N_FaceSet) c.tri_hit[t] = 1;
      }
    }
    r += h;
  }
  return c;
}

void destroy_list(DList *l) {
  if (l == nullptr) return;
  dlist_destroy(l);
  std::free(l);
}

DList *new_strip_list() {
  DList *l = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (l != nullptr) dlist_init(l, PLIV_free_strip);
  return l;
}

// Moves every element of from into to: at the tail (at_tail) or before the
// head, taking from's elements first to last (forward) or last to first.
void move_entries(DList *to, DList *from, bool at_tail, bool forward) {
  // Data pointers are moved, not copied. With 1 2 in to and 3 4 in from, the tail gives 1 2 3 4
  // forward and 1 2 4 3 backward, the head 4 3 1 2 forward and 3 4 1 2 backward.
  while (from->size > 0) {
    DListElmt *e = forward ? from->head : from->tail;
    void *data = nullptr;
    if (dlist_remove(from, e, &data) != 0) return;
    if (at_tail)
      dlist_ins_next(to, to->tail, data);
    else
      dlist_ins_prev(to, to->head, data);
  }
}

bool edges_touch(const PLIV_EDGE_LIST *EL, intptr_t e1, intptr_t e2) {
  return e1 == e2 || PLIV_whichTri_e(EL, static_cast<int>(e1), static_cast<int>(e2), 0, true) >= 0;
}

// Joins strips whose ends touch until no pair does.
void merge_strips(DList *strips, const PLIV_EDGE_LIST *EL) {
  static const char FuncName[] = {"PLIV_MergeStrips"};
  bool merged = true;
  // A merge removes b from the list and ends both loops, because the scan must restart on the
  // shortened list. Each merge leaves one strip fewer, so the repetition ends.
  while (merged && strips->size >= 2) {
    merged = false;
    for (DListElmt *a = strips->head; a != nullptr && !merged; a = a->next) {
      PLIV_EDGE_STRIP *S = static_cast<PLIV_EDGE_STRIP *>(a->data);
      for (DListElmt *b = a->next; b != nullptr && !merged; b = b->next) {
        PLIV_EDGE_STRIP *T = static_cast<PLIV_EDGE_STRIP *>(b->data);
        if (S->Edges->size == 0 || T->Edges->size == 0) continue;
        const intptr_t f = row_of(S->Edges->head), g = row_of(S->Edges->tail);
        const intptr_t tb = row_of(T->Edges->head), ta = row_of(T->Edges->tail);
        bool at_tail = false, forward = false;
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
        // The four lists move in the same order so that Points stays parallel to Edges.
        move_entries(S->Edges, T->Edges, at_tail, forward);
        move_entries(S->Points, T->Points, at_tail, forward);
        move_entries(S->AuxList1, T->AuxList1, at_tail, forward);
        move_entries(S->AuxList2, T->AuxList2, at_tail, forward);
        void *data = nullptr;
        dlist_remove(strips, b, &data);
        PLIV_free_strip(data);
        merged = true;
      }
    }
  }
}

// The strips of one cut, or null (no crossed edge, or after a message).
DList *cut_to_strips(const PLIV_SurfaceObject *SO, const PlaneCut &c, bool *failed) {
  static const char FuncName[] = {"PLIV_SPI_to_EdgeStrips"};
  const PLIV_EDGE_LIST *EL = SO->EL;
  std::vector<unsigned char> placed(static_cast<size_t>(EL->N_EL), 0);
  std::vector<unsigned char> visited(static_cast<size_t>(SO->N_FaceSet), 0);
  DList *strips = nullptr;
  std::vector<int> chain;
  // A walk leaves its start edge on one side only. On an open cut that starts in the middle, the
  // rest becomes a later strip, and merge_strips joins the two.
  for (const int start : c.inters_edges) {
    if (placed[start]) continue;
    chain.assign(1, start);
    placed[start] = 1;
    int cur = start;
    for (;;) {
      const int h = EL->ELps[cur][2] < 1 ? 1 : EL->ELps[cur][2];
      if (h >= 3) {
        PLR_Err("Surface not 2 manifold. Will not proceed.\n");
        destroy_list(strips);
        *failed = true;
        return nullptr;
      }
      int tri = -1;
      for (int q = cur; q < cur + h && q < EL->N_EL; ++q) {
        const int t = EL->ELps[q][1];
        if (t >= 0 && t < SO->N_FaceSet && c.tri_hit[t] && !visited[t]) {
          tri = t;
          break;
        }
      }
      if (tri < 0) break;
      visited[tri] = 1;
      const int *T = SO->FaceSetList + 3 * static_cast<size_t>(tri);
      // The marks in placed and the row count are read at the row returned here, so it has to be
      // the first row of the edge, as the starts are.
      const int cand[3] = {PLIV_FindEdge(EL, T[0], T[1]), PLIV_FindEdge(EL, T[0], T[2]),
                           PLIV_FindEdge(EL, T[1], T[2])};
      int next = -1;
      for (const int e : cand)
        if (e >= 0 && c.edge_cut[e] && !placed[e]) {
          next = e;
          break;
        }
      // On a closed cut the last triangle leads back to the start edge, already placed, so the
      // first edge is not repeated at the end of the chain.
      if (next < 0) break;
      placed[next] = 1;
      chain.push_back(next);
      cur = next;
    }
    PLIV_EDGE_STRIP *strip = PLIV_alloc_strip(SO->idcode_str);
    if (strips == nullptr) strips = new_strip_list();
    if (strip == nullptr || strips == nullptr) {
      PLIV_free_strip(strip);
      PLR_Crit("Failed to allocate strips");
      destroy_list(strips);
      *failed = true;
      return nullptr;
    }
    for (const int e : chain) {
      float *pt = static_cast<float *>(std::malloc(4 * sizeof(float)));
      if (pt == nullptr) continue;
      const float *X = c.points.data() + 3 * static_cast<size_t>(e);
      const float *A = SO->NodeList + static_cast<size_t>(SO->NodeDim) * EL->EL[e][0];
      const float *B = SO->NodeList + static_cast<size_t>(SO->NodeDim) * EL->EL[e][1];
      float dxa = 0.0f, dba = 0.0f;
      for (int k = 0; k < 3; ++k) {
        pt[k] = X[k];
        dxa += (X[k] - A[k]) * (X[k] - A[k]);
        dba += (B[k] - A[k]) * (B[k] - A[k]);
      }
      // Position of the crossing along the edge from its first node: 1 unit along an edge of
      // length 4 gives 0.25, an edge of no length gives 0.
      pt[3] = dba > 0.0f ? std::sqrt(dxa) / std::sqrt(dba) : 0.0f;
      dlist_ins_next(strip->Edges, strip->Edges->tail, reinterpret_cast<void *>(static_cast<intptr_t>(e)));
      dlist_ins_next(strip->Points, strip->Points->tail, pt);
    }
    dlist_ins_next(strips, strips->tail, strip);
  }
  if (strips != nullptr) merge_strips(strips, EL);
  return strips;
}

}  // namespace

DList *PLIV_SliceAlongPlane(PLIV_SurfaceObject *SO, float *Plane, float step) {
  static const char FuncName[] = {"PLIV_SliceAlongPlane"};
  if (SO == nullptr || SO->EL == nullptr || Plane == nullptr || SO->NodeList == nullptr || SO->NodeDim < 3 ||
      SO->FaceSetList == nullptr) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if (!(step > 0.0f)) step = SO->EL->AvgLe;
  float hi = 0.0f, lo = 0.0f;
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *X = SO->NodeList + static_cast<size_t>(SO->NodeDim) * i;
    const float v = Plane[0] * X[0] + Plane[1] * X[1] + Plane[2] * X[2] + Plane[3];
    if (i == 0 || v > hi) hi = v;
    if (i == 0 || v < lo) lo = v;
  }
  // Plane[3] changes by the normal's length for each unit of distance: a step of 0.5 with normal
  // (0, 0, 2) becomes 1.
  step *= std::sqrt(Plane[0] * Plane[0] + Plane[1] * Plane[1] + Plane[2] * Plane[2]);
  if (!(step > 0.0f)) {
    PLR_Err("Plane has no direction or the surface no edge length");
    return nullptr;
  }
  // Must be computed before Plane[3] changes, since lo includes the old offset. For plane (0, 0,
  // 1, 0) and nodes with z from 2 to 5, the offset runs from -5 to -2, from the highest node to
  // the lowest. The caller's Plane is altered and ends beyond the last position.
  const float end = Plane[3] - lo;
  Plane[3] = Plane[3] - hi;
  DList *result = nullptr;
  do {
    bool failed = false;
    DList *strips = cut_to_strips(SO, cut_surface(SO, Plane), &failed);
    if (failed) {
      // A failed position discards the strips of the earlier ones too, whereas a plane that
      // crosses no edge is passed over.
      destroy_list(result);
      return nullptr;
    }
    if (strips != nullptr) {
      if (result == nullptr) {
        result = strips;
      } else {
        move_entries(result, strips, true, true);
        destroy_list(strips);
      }
    }
    Plane[3] += step;
  } while (Plane[3] <= end);
  return result;
}

bool PLIV_isEdgeStripClosed(const DList *edges, const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_isEdgeStripClosed"};
  if (edges == nullptr || SO == nullptr || SO->EL == nullptr) {
    if (SO != nullptr)
      PLR_Err("Null input edgestrip %p or SO %p or SO->EL %p\n", static_cast<const void *>(edges),
              static_cast<const void *>(SO), static_cast<const void *>(SO->EL));
    else
      PLR_Err("Null input edgestrip %p or SO %p\n", static_cast<const void *>(edges), static_cast<const void *>(SO));
    return false;
  }
  // A single edge would share its nodes with itself and pass the test below.
  if (edges->size < 2) return false;
  const intptr_t e0 = row_of(edges->head), e1 = row_of(edges->tail);
  if (e0 < 0 || e1 < 0 || e0 >= SO->EL->N_EL || e1 >= SO->EL->N_EL) {
    PLR_Err("Edge %d or %d is >= than SO->EL->N_EL (%d)\n", static_cast<int>(e0), static_cast<int>(e1),
            SO->EL->N_EL);
    return false;
  }
  const int *a = SO->EL->EL[e0], *b = SO->EL->EL[e1];
  return a[0] == b[0] || a[0] == b[1] || a[1] == b[0] || a[1] == b[1];
}
