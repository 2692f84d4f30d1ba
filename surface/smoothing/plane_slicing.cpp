/*
 * Sweeps a plane through a surface and gathers the edge strips of the successive cuts in one list,
 * and tests whether a strip's ends meet. PLIV_SliceAlongPlane finds the range of offsets from the
 * nodes, cuts at each step through cut_to_strips and joins the lists with append_strips. The
 * caller's Plane array serves as the loop variable and is changed by the sweep.
 */
#include "surface/smoothing/plane_slicing.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "surface/geometry/surface_plane_intersection.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/edge_list.h"

namespace {

// The list stores the edge row in the data pointer itself, so that pointer must not be
// dereferenced or freed.
intptr_t row_of(const DListElmt *e) { return reinterpret_cast<intptr_t>(e->data); }

void destroy_list(DList *l) {
  if (l == nullptr) return;
  dlist_destroy(l);
  std::free(l);
}

// Moves every strip of from to the tail of to, in order.
void append_strips(DList *to, DList *from) {
  // Only the data pointers move; the strips are not copied. The source ends up empty, so
  // destroying it afterwards leaves the moved strips alive.
  while (from->size > 0) {
    void *data = nullptr;
    if (dlist_remove(from, from->head, &data) != 0) return;
    dlist_ins_next(to, to->tail, data);
  }
}

// The strips of one cut, or null (no crossed edge, or after the failing
// routine's message).
DList *cut_to_strips(const PLIV_SurfaceObject *SO, const float *plane) {
  PLIV_SURF_PLANE_INTERSECT *SPI = PLIV_Surf_Plane_Intersect(SO, plane);
  if (SPI == nullptr) return nullptr;
  // The strips are built from the intersection, so it can be freed only after this step.
  DList *strips = SPI->N_IntersEdges > 0 ? PLIV_SPI_to_EdgeStrips(SO, SPI) : nullptr;
  PLIV_free_SPI(SPI);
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
  // The negated test also catches a step that is not a number.
  if (!(step > 0.0f)) step = SO->EL->AvgLe;
  float hi = 0.0f, lo = 0.0f;
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *X = SO->NodeList + static_cast<size_t>(SO->NodeDim) * i;
    const float v = Plane[0] * X[0] + Plane[1] * X[1] + Plane[2] * X[2] + Plane[3];
    if (i == 0 || v > hi) hi = v;
    if (i == 0 || v < lo) lo = v;
  }
  // Offsets scale with the length of the normal. For a normal of (0, 0, 2), a spatial step of 0.5
  // has to change Plane[3] by 1.
  step *= std::sqrt(Plane[0] * Plane[0] + Plane[1] * Plane[1] + Plane[2] * Plane[2]);
  if (!(step > 0.0f)) {
    PLR_Err("Plane has no direction or the surface no edge length");
    return nullptr;
  }
  // Must be computed before Plane[3] changes, since lo and hi include the old offset. With
  // Plane[3] = -2, lo = -3 and hi = 5 the sweep runs from -7 to 1.
  const float end = Plane[3] - lo;
  Plane[3] = Plane[3] - hi;
  DList *result = nullptr;
  do {
    // A plane that yields no list adds nothing; the sweep goes on.
    DList *strips = cut_to_strips(SO, Plane);
    if (strips != nullptr) {
      if (result == nullptr) {
        result = strips;
      } else {
        append_strips(result, strips);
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
  if (edges->size < 2) return false;
  const intptr_t e0 = row_of(edges->head), e1 = row_of(edges->tail);
  if (e0 < 0 || e1 < 0 || e0 >= SO->EL->N_EL || e1 >= SO->EL->N_EL) {
    PLR_Err("Edge %d or %d is >= than SO->EL->N_EL (%d)\n", static_cast<int>(e0), static_cast<int>(e1), SO->EL->N_EL);
    return false;
  }
  const int *a = SO->EL->EL[e0], *b = SO->EL->EL[e1];
  // Any shared node counts: edges (4, 9) and (12, 4) meet at node 4.
  return a[0] == b[0] || a[0] == b[1] || a[1] == b[0] || a[1] == b[1];
}
