/*
 * Moves a list of points through a surface's chain of visual transforms, or back again.
 * PLIV_Apply_VisX_Chain checks its input, walks the list in the asked direction and hands each
 * datum to apply_datum, which changes the coordinates in place. The first datum that cannot be
 * applied stops the walk, and nothing is rolled back.
 */
#include "viewer/view/visual_transform_chain.h"

#include <cstring>

#include "surface/geometry/geometric_primitives.h"
#include "surface/log/report.h"

namespace {

// A null element or an element without data gives null, which the walk passes over without an
// error.
PLIV_VisXdatum *datum_of(DListElmt *el) { return el ? static_cast<PLIV_VisXdatum *>(el->data) : nullptr; }

// Offsets each point's coordinates by sign times the last column of Xform.
void shift_points(float *xyz, int N, const double (&X)[4][4], double sign) {
  for (long i = 0; i < static_cast<long>(N); ++i) {
    float *p = xyz + 3 * i;
    for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(p[k] + sign * X[k][3]);
  }
}

// Applies one datum; false for a displacement without offsets or an
// unknown kind.
bool apply_datum(float *xyz, int N, const PLIV_VisXdatum *xd, bool inverse) {
  const long n3 = 3L * N;
  switch (xd->XformType) {
    case PLIV_XF_IDENTITY:
      return true;
    case PLIV_XF_TRANSLATION:
      shift_points(xyz, N, xd->Xform, inverse ? -1.0 : 1.0);
      return true;
    case PLIV_XF_AFFINE:
      return PLIV_Apply_Coord_xform(xyz, N, 3, &xd->Xform[0][0], inverse ? 1 : 0, nullptr);
    case PLIV_XF_DISPLACEMENT:
      if (!xd->dxyz) return false;
      if (inverse) {
        for (long i = 0; i < n3; ++i) xyz[i] -= xd->dxyz[i];
      } else {
        for (long i = 0; i < n3; ++i) xyz[i] += xd->dxyz[i];
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

bool PLIV_Apply_VisX_Chain(float *xyz, int N, DList *dl, int inv) {
  static const char FuncName[] = {"PLIV_Apply_VisX_Chain"};
  if (!dl || !xyz) {
    PLIV_SL_Err("No list (%p) or coords (%p)\n", static_cast<void *>(dl), static_cast<void *>(xyz));
    return false;
  }
  if (dl->size == 0) {
    PLIV_SL_Err("Empty list");
    return false;
  }
  if (N < 0) {
    PLIV_SL_Err("Negative point count %d", N);
    return false;
  }
  // Undoing has to run in reverse order. With a shift of 10 followed by a scaling by 2, x = 1
  // becomes 22; backwards, 22 / 2 - 10 gives 1 again, while head to tail would give (22 - 10) / 2
  // = 6.
  if (inv) {
    for (DListElmt *el = dl->tail; el; el = el->prev)
      if (const PLIV_VisXdatum *xd = datum_of(el); xd && !apply_datum(xyz, N, xd, true)) return false;
  } else {
    for (DListElmt *el = dl->head; el; el = el->next)
      if (const PLIV_VisXdatum *xd = datum_of(el); xd && !apply_datum(xyz, N, xd, false)) return false;
  }
  return true;
}
