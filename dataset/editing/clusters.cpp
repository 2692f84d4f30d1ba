/*
 * Builds neighbourhood lists by scanning a box of voxel offsets and keeping those whose physical
 * position passes a shape test. The scan limits come from dividing a length in mm by the voxel
 * sizes, and accepted offsets go through KDX_add_point, which grows the four parallel arrays on
 * demand. The ball comes without its centre, and the sorted ball adds it back, fills mag with
 * distances and sorts; the other shapes start from a list that already holds the centre. The two
 * sorts reorder whole points, so index p must keep meaning the same point in i, j, k and mag.
 */
#include "dataset/editing/clusters.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "numeric/sort.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Largest half-width (in voxels) that 16-bit offsets can hold.
constexpr int kMaxHalfWidth = 32767;

template <class T>
T *grow_array(T *p, int n) {
  // A null p makes realloc allocate afresh, so the zeroed pointers of a new list need no special
  // case.
  void *q = realloc(p, sizeof(T) * static_cast<size_t>(n));
  if (q == nullptr) ORNU_fatal_stop(__func__, "out of memory growing a neighbourhood list to %d points", n);
  return static_cast<T *>(q);
}

// The four arrays share one index and one capacity, so they are resized together; n must not be
// below num_points or stored points are lost.
void reserve_points(KDX_CLUSTER *cl, int n) {
  cl->num_allocated = n;
  cl->i = grow_array(cl->i, n);
  cl->j = grow_array(cl->j, n);
  cl->k = grow_array(cl->k, n);
  cl->mag = grow_array(cl->mag, n);
}

// Half-width in voxels of a length in mm: truncation toward zero, limited
// to what a 16-bit offset can hold (a non-finite or negative ratio gives 0).
int half_width(float len, float size) {
  // For example, 5 mm over 2 mm voxels is 2.5, giving 2 voxels, while 2 mm over 3 mm voxels gives
  // 0.
  const float r = len / size;
  // Written as a negated comparison so that a NaN ratio also ends here and never reaches the cast.
  if (!(r >= 1.0f)) return 0;
  if (r >= static_cast<float>(kMaxHalfWidth)) return kMaxHalfWidth;
  return static_cast<int>(r);
}

// Common set-up of the generating shapes: a radius that is not positive
// becomes 1.01 on a unit grid; otherwise non-positive sizes become 1.
struct Grid {
  float dx, dy, dz, radius;
  int ni, nj, nk;
};

// The fallback replaces the voxel sizes as well as the radius: 1.01 on a unit grid gives
// half-widths of 1, enough to reach the six face neighbours. Callers must go on with the sizes
// returned here, not with their own arguments.
Grid shape_grid(float dx, float dy, float dz, float radius) {
  Grid g{};
  if (!(radius > 0.0f)) {
    g = Grid{1.0f, 1.0f, 1.0f, 1.01f, 0, 0, 0};
  } else {
    g.dx = (dx > 0.0f) ? dx : 1.0f;
    g.dy = (dy > 0.0f) ? dy : 1.0f;
    g.dz = (dz > 0.0f) ? dz : 1.0f;
    g.radius = radius;
  }
  // Done after both branches, because the fallback leaves these three at 0.
  g.ni = half_width(g.radius, g.dx);
  g.nj = half_width(g.radius, g.dy);
  g.nk = half_width(g.radius, g.dz);
  return g;
}

// Visits dk (outermost), dj, di (innermost), each ascending, with the
// physical position of the offset.
template <class F>
void visit(int ni, int nj, int nk, float dx, float dy, float dz, F &&f) {
  // This order is also the order of the points in the unsorted lists, so changing the nesting
  // reorders the results of the shape builders.
  for (int dk = -nk; dk <= nk; dk++) {
    const float z = static_cast<float>(dk) * dz;
    for (int dj = -nj; dj <= nj; dj++) {
      const float y = static_cast<float>(dj) * dy;
      for (int di = -ni; di <= ni; di++) {
        const float x = static_cast<float>(di) * dx;
        f(di, dj, dk, x, y, z);
      }
    }
  }
}

// The centre goes in first at index 0, which is why the shape loops that use this list skip offset
// (0,0,0); otherwise it would appear twice.
KDX_CLUSTER *list_with_centre() {
  KDX_CLUSTER *cl = KDX_new_cluster();
  reserve_points(cl, 32);
  KDX_add_point(cl, 0, 0, 0, 0.0f);
  return cl;
}

float offset_length(int di, int dj, int dk, float dx, float dy, float dz) {
  const float x = static_cast<float>(di) * dx;
  const float y = static_cast<float>(dj) * dy;
  const float z = static_cast<float>(dk) * dz;
  const float xy = x * x + y * y;
  return std::sqrt(xy + z * z);
}

// Holds a point's offsets while its mag serves as the sort key.
struct Triple {
  short i, j, k;
};
// Also carries mag, for the sort whose key is the distance instead.
struct Point {
  float mag;
  short i, j, k;
};

}  // namespace

KDX_CLUSTER *KDX_new_cluster(void) {
  auto *cl = static_cast<KDX_CLUSTER *>(calloc(1, sizeof(KDX_CLUSTER)));
  if (cl == nullptr) ORNU_fatal_stop(__func__, "out of memory making a neighbourhood list");
  return cl;
}

void KDX_add_point(KDX_CLUSTER *cl, short i, short j, short k, float mag) {
  if (cl == nullptr) return;
  // Capacity runs 0, 32, 96, 224 and so on; the added 32 is what lets an empty list grow at all.
  if (cl->num_points == cl->num_allocated) reserve_points(cl, 2 * cl->num_points + 32);
  const int n = cl->num_points;
  cl->i[n] = i;
  cl->j[n] = j;
  cl->k[n] = k;
  cl->mag[n] = mag;
  cl->num_points = n + 1;
}

void KDX_free_cluster(KDX_CLUSTER *cl) {
  if (cl == nullptr) return;
  free(cl->i);
  free(cl->j);
  free(cl->k);
  free(cl->mag);
  free(cl);
}

KDX_CLUSTER *KDX_build_mask(float dx, float dy, float dz, float radius) {
  ENTRY("KDX_build_mask");
  const Grid g = shape_grid(dx, dy, dz, radius);
  // One axis with a half-width of 1 or more is enough to go on, so thick slices give a flat mask
  // within the slice plane.
  if (g.ni <= 0 && g.nj <= 0 && g.nk <= 0) {
    WARNING_message("Illegal input to KDX_build_mask: dx=%g dy=%g dz=%g max_dist=%g", g.dx, g.dy, g.dz, g.radius);
    RETURN(nullptr);
  }
  const float r2 = g.radius * g.radius;
  KDX_CLUSTER *cl = KDX_new_cluster();
  visit(g.ni, g.nj, g.nk, g.dx, g.dy, g.dz, [&](int di, int dj, int dk, float x, float y, float z) {
    const float d = x * x + (y * y + z * z);
    // The limit is inclusive, and the test for a positive distance drops the centre. On a unit
    // grid with radius 1.5, r2 is 2.25, so the 6 face and 12 edge neighbours (1 and 2) stay and
    // the corners (3) go.
    if (d <= r2 && d > 0.0f)
      KDX_add_point(cl, static_cast<short>(di), static_cast<short>(dj), static_cast<short>(dk), 0.0f);
  });
  if (cl->num_points == 0) {
    KDX_free_cluster(cl);
    WARNING_message("KDX_build_mask error: mask has only %d elements!", 0);
    RETURN(nullptr);
  }
  RETURN(cl);
}

KDX_CLUSTER *KDX_sorted_ball_mask(float dx, float dy, float dz, float radius) {
  ENTRY("KDX_sorted_ball_mask");
  // A radius of 0 must bypass KDX_build_mask, which would replace it with the 1.01 default ball;
  // here it means the centre alone. A ball too small to reach a neighbour ends the same way.
  KDX_CLUSTER *cl = (radius != 0.0f) ? KDX_build_mask(dx, dy, dz, radius) : nullptr;
  if (cl == nullptr) cl = KDX_new_cluster();
  KDX_add_point(cl, 0, 0, 0, 0.0f);
  if (!(dx > 0.0f)) dx = 1.0f;
  if (!(dy > 0.0f)) dy = 1.0f;
  if (!(dz > 0.0f)) dz = 1.0f;
  // KDX_build_mask stores 0 in mag, so the distances are filled in before the sort that uses them
  // as keys. The centre, appended last, has distance 0 and moves to the front.
  for (int p = 0; p < cl->num_points; p++) cl->mag[p] = offset_length(cl->i[p], cl->j[p], cl->k[p], dx, dy, dz);
  KDX_sort_cluster(cl);
  RETURN(cl);
}

KDX_CLUSTER *KDX_box_mask(float dx, float dy, float dz, float rx, float ry, float rz) {
  ENTRY("KDX_box_mask");
  if (!(dx > 0.0f)) dx = 1.0f;
  if (!(dy > 0.0f)) dy = 1.0f;
  if (!(dz > 0.0f)) dz = 1.0f;
  if (!(rx > 0.0f)) rx = 0.0f;
  if (!(ry > 0.0f)) ry = 0.0f;
  if (!(rz > 0.0f)) rz = 0.0f;
  const int ni = half_width(rx, dx), nj = half_width(ry, dy), nk = half_width(rz, dz);
  KDX_CLUSTER *cl = list_with_centre();
  // Only the half-widths limit the box, so its corners are kept: half-widths of 1 on the three
  // axes give 27 points.
  visit(ni, nj, nk, dx, dy, dz, [&](int di, int dj, int dk, float, float, float) {
    if (di == 0 && dj == 0 && dk == 0) return;
    KDX_add_point(cl, static_cast<short>(di), static_cast<short>(dj), static_cast<short>(dk), 0.0f);
  });
  RETURN(cl);
}

KDX_CLUSTER *KDX_rhombic_dodecahedron_mask(float dx, float dy, float dz, float radius) {
  ENTRY("KDX_rhombic_dodecahedron_mask");
  const Grid g = shape_grid(dx, dy, dz, radius);
  const float r = g.radius;
  KDX_CLUSTER *cl = list_with_centre();
  visit(g.ni, g.nj, g.nk, g.dx, g.dy, g.dz, [&](int di, int dj, int dk, float x, float y, float z) {
    if (di == 0 && dj == 0 && dk == 0) return;
    // Six absolute values stand for the twelve faces. With r = 2 on a unit grid, (1,1,1) and
    // (2,0,0) pass, but (2,1,0) fails because x + y is 3.
    if (std::fabs(y + x) > r || std::fabs(x - y) > r || std::fabs(z + x) > r || std::fabs(x - z) > r ||
        std::fabs(z + y) > r || std::fabs(y - z) > r)
      return;
    KDX_add_point(cl, static_cast<short>(di), static_cast<short>(dj), static_cast<short>(dk), 0.0f);
  });
  RETURN(cl);
}

KDX_CLUSTER *KDX_truncated_octahedron_mask(float dx, float dy, float dz, float radius) {
  ENTRY("KDX_truncated_octahedron_mask");
  const Grid g = shape_grid(dx, dy, dz, radius);
  const float r = g.radius;
  const float h = 1.5f * r;
  KDX_CLUSTER *cl = list_with_centre();
  visit(g.ni, g.nj, g.nk, g.dx, g.dy, g.dz, [&](int di, int dj, int dk, float x, float y, float z) {
    if (std::fabs(z) > r || std::fabs(y) > r) return;
    if (di == 0 && dj == 0 && dk == 0) return;
    if (std::fabs(x) > r) return;
    // The axis limits above give the six square faces, and these four absolute values the eight
    // hexagonal ones. With r = 2, h is 3, so (2,1,0) passes and (2,2,0) fails.
    if (std::fabs(z + (y + x)) > h || std::fabs(z + (x - y)) > h || std::fabs((y + x) - z) > h ||
        std::fabs((x - y) - z) > h)
      return;
    KDX_add_point(cl, static_cast<short>(di), static_cast<short>(dj), static_cast<short>(dk), 0.0f);
  });
  RETURN(cl);
}

void KDX_sort_cluster(KDX_CLUSTER *cl) {
  ENTRY("KDX_sort_cluster");
  if (cl == nullptr || cl->num_points < 2) EXRETURN;
  const int n = cl->num_points;
  std::vector<float> key(cl->mag, cl->mag + n);
  std::vector<Triple> rec(static_cast<size_t>(n));
  std::vector<void *> ptr(static_cast<size_t>(n));
  for (int p = 0; p < n; p++) {
    // The sort moves pointers, not records, so rec keeps the old offsets intact while the arrays
    // of cl are overwritten below.
    rec[p] = Triple{cl->i[p], cl->j[p], cl->k[p]};
    ptr[p] = &rec[p];
  }
  qsort_floatptr(n, key.data(), ptr.data());
  for (int p = 0; p < n; p++) {
    const Triple *t = static_cast<const Triple *>(ptr[p]);
    cl->mag[p] = key[p];
    cl->i[p] = t->i;
    cl->j[p] = t->j;
    cl->k[p] = t->k;
  }
  EXRETURN;
}

void KDX_radsort_cluster(KDX_CLUSTER *cl, float dx, float dy, float dz) {
  ENTRY("KDX_radsort_cluster");
  if (cl == nullptr || cl->num_points < 2) EXRETURN;
  // Only an exact 0 is replaced; a negative size works as it stands, since offset_length squares
  // the products.
  if (dx == 0.0f) dx = 1.0f;
  if (dy == 0.0f) dy = 1.0f;
  if (dz == 0.0f) dz = 1.0f;
  const int n = cl->num_points;
  std::vector<float> key(static_cast<size_t>(n));
  std::vector<Point> rec(static_cast<size_t>(n));
  std::vector<void *> ptr(static_cast<size_t>(n));
  for (int p = 0; p < n; p++) {
    key[p] = offset_length(cl->i[p], cl->j[p], cl->k[p], dx, dy, dz);
    rec[p] = Point{cl->mag[p], cl->i[p], cl->j[p], cl->k[p]};
    ptr[p] = &rec[p];
  }
  qsort_floatptr(n, key.data(), ptr.data());
  for (int p = 0; p < n; p++) {
    const Point *t = static_cast<const Point *>(ptr[p]);
    // The distance was only the key and is dropped here; each point takes back its own mag.
    cl->mag[p] = t->mag;
    cl->i[p] = t->i;
    cl->j[p] = t->j;
    cl->k[p] = t->k;
  }
  EXRETURN;
}

void KDX_show_cluster(const KDX_CLUSTER *cl, const char *before, const char *after, FILE *fp) {
  if (fp == nullptr) fp = stdout;
  if (before != nullptr) fputs(before, fp);
  if (cl == nullptr) {
    fputs("NULL nbhd\n", fp);
  } else {
    // A new list has no arrays yet, so it is reported as without mag.
    const bool has_mag = cl->mag != nullptr;
    fprintf(fp, "Neighborhood of %d voxels (%d allocated), %s mag.\n", cl->num_points, cl->num_allocated,
            has_mag ? "with" : "without");
    for (int p = 0; p < cl->num_points; p++) {
      if (has_mag)
        fprintf(fp, "Offset[I J K]: %+03d %+03d %+03d, Mag: %f\n", cl->i[p], cl->j[p], cl->k[p],
                static_cast<double>(cl->mag[p]));
      else
        fprintf(fp, "Offset[I J K]: %+03d %+03d %+03d\n", cl->i[p], cl->j[p], cl->k[p]);
    }
  }
  if (after != nullptr) fputs(after, fp);
}
