/*
 * Labels the voxels of a grid by their position relative to a closed surface, in two ways. The
 * fast way marks the voxels that hold nodes, then voxels in the bounding box of each triangle, and
 * floods the inside from a seed found by ray casting, with every marked voxel acting as a wall.
 * The slow way casts a ray from each voxel in the nodes' bounding box and goes by whether the
 * number of hits is odd. Both work on a copy of the nodes in index units unless the caller
 * supplies one, and both return a new array of shorts.
 */
#include "surface/geometry/voxels_in_surface.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/editing/edit_coerce.h"
#include "dataset/volume/automask.h"
#include "image/mri_image.h"
#include "surface/geometry/geometric_primitives.h"
#include "surface/geometry/voxel_flood_fill.h"
#include "surface/geometry/voxel_triangle_intersection.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/ray_intersection.h"
#include "surface/objects/volume_parent_coordinates.h"

namespace {

// Index coordinates of the nodes in a new array (caller frees), or null
// after a message.
float *index_copy(const PLIV_SurfaceObject *SO, const PLIV_VOLPAR *VP, const char *FuncName) {
  // Asks for room for at least one node, because malloc(0) may return null and would then be
  // reported as lack of memory.
  auto *ijk =
      static_cast<float *>(std::malloc(sizeof(float) * 3 * static_cast<size_t>(SO->N_Node > 0 ? SO->N_Node : 1)));
  if (ijk == nullptr) {
    PLIV_SL_Crit("Faile to allocate");
    return nullptr;
  }
  std::memcpy(ijk, SO->NodeList, sizeof(float) * 3 * static_cast<size_t>(SO->N_Node));
  if (!PLIV_vec_dicomm_to_3dfind(ijk, SO->N_Node, VP)) {
    PLIV_SL_Err("Failed to effectuate coordinate transform.");
    std::free(ijk);
    return nullptr;
  }
  return ijk;
}

// Fill-limit bytes from sub-brick 0 of the dataset (empty after a message).
bool fill_limit_bytes(THD_3DIM_DATASET *ds, int64_t nxyz, std::vector<uint8_t> &out, const char *FuncName) {
  MRI_IMAGE *im = DSET_BRICK(ds, 0);
  void *data = im ? mri_data_pointer(im) : nullptr;
  // The limit is later read with the surface grid's 1-D index, so the voxel counts have to agree.
  if (data == nullptr || DSET_NVOX(ds) != nxyz) {
    PLIV_SL_Err("Fill-limit dataset has no data on the surface's grid");
    return false;
  }
  try {
    out.assign(static_cast<size_t>(nxyz), 0);
  } catch (...) {
    PLIV_SL_Crit("Failed to allocate fillmaskvec");
    return false;
  }
  // Applies the sub-brick's scale factor while converting to bytes; later code only asks whether a
  // byte is zero.
  EDIT_coerce_scale_type(static_cast<int>(nxyz), DSET_BRICK_FACTOR(ds, 0), DSET_BRICK_TYPE(ds, 0), data, MRI_byte,
                         out.data());
  return true;
}

}  // namespace

short *PLIV_FindVoxelsInSurface(PLIV_SurfaceObject *SO, PLIV_VOLPAR *VolPar, int *N_in, int hole_fill,
                                THD_3DIM_DATASET *fill_limit) {
  static const char FuncName[] = "PLIV_FindVoxelsInSurface";
  *N_in = 0;
  if (SO == nullptr || VolPar == nullptr || SO->NodeList == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  float *ijk = index_copy(SO, VolPar, FuncName);
  if (ijk == nullptr) return nullptr;
  int n = 0;
  // The engine adds to the count it is given, so n has to start at 0.
  short *v = PLIV_SurfGridIntersect(SO, ijk, VolPar, &n, hole_fill, fill_limit);
  *N_in = n;
  std::free(ijk);
  return v;
}

short *PLIV_SurfGridIntersect(PLIV_SurfaceObject *SO, const float *NodeIJKlist, PLIV_VOLPAR *VolPar, int *N_in,
                              int hole_fill, THD_3DIM_DATASET *fill_limit) {
  static const char FuncName[] = "PLIV_SurfGridIntersect";
  if (SO == nullptr || VolPar == nullptr || N_in == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  if (SO->FaceSetDim != 3 || SO->NodeDim != 3) {
    PLIV_SL_Err("SO->FaceSetDim != 3 || SO->NodeDim != 3");
    return nullptr;
  }
  const int nx = VolPar->nx, ny = VolPar->ny, nz = VolPar->nz;
  const int64_t nxy = static_cast<int64_t>(nx) * ny, nxyz = nxy * nz;
  float *own = nullptr;
  const float *ijk = NodeIJKlist;
  if (ijk == nullptr) {
    own = index_copy(SO, VolPar, FuncName);
    if (own == nullptr) return nullptr;
    ijk = own;
  } else {
    for (int n = 0; n < SO->N_Node; ++n) {
      const float *p = ijk + 3 * n;
      if (!(p[0] >= 0 && p[0] < static_cast<float>(nx) && p[1] >= 0 && p[1] < static_cast<float>(ny) && p[2] >= 0 &&
            p[2] < static_cast<float>(nz))) {
        PLIV_report_head(MLK_Error, FuncName, __FILE__, __LINE__);
        std::fprintf(stderr, "Looks like NodeIJKlist is not in index units.\nAt node %d, have %f %f %f\n", n, p[0],
                     p[1], p[2]);
        // Nothing has been allocated on this path yet, so a plain return is enough; later failures
        // go through `fail`.
        return nullptr;
      }
    }
  }
  auto *isin = static_cast<short *>(std::calloc(static_cast<size_t>(nxyz > 0 ? nxyz : 1), sizeof(short)));
  if (isin == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    std::free(own);
    return nullptr;
  }
  // `own` is null when the caller supplied the nodes, so the caller's list is never freed here.
  auto fail = [&]() -> short * {
    std::free(isin);
    std::free(own);
    return nullptr;
  };
  // Nodes.
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = ijk + 3 * n;
    // Coordinates are truncated: on a 10 x 10 x 10 grid a node at (2.7, 0.2, 1.9) marks voxel (2,
    // 0, 1), index 102. The range test matters for converted nodes, which have not been checked
    // against the grid.
    const int64_t v = static_cast<int64_t>(p[0]) + nx * static_cast<int64_t>(p[1]) + nxy * static_cast<int64_t>(p[2]);
    if (v >= 0 && v < nxyz && isin[v] == 0) {
      isin[v] = 3;
      ++*N_in;
    }
  }
  // Triangles.
  const float dxyz[3] = {1, 1, 1};
  std::vector<int> box(3 * 2000);
  int room = 2000, growths = 0;
  for (int f = 0; f < SO->N_FaceSet; ++f) {
    const float *p1 = ijk + 3 * SO->FaceSetList[3 * f];
    const float *p2 = ijk + 3 * SO->FaceSetList[3 * f + 1];
    const float *p3 = ijk + 3 * SO->FaceSetList[3 * f + 2];
    float mn[3], mx[3];
    for (int d = 0; d < 3; ++d) {
      mn[d] = std::fmin(p1[d], std::fmin(p2[d], p3[d]));
      mx[d] = std::fmax(p1[d], std::fmax(p2[d], p3[d]));
    }
    // Bounds the voxels in the box: the ceiling adds less than 1, truncation takes off less than
    // 1, and the end voxel adds 1, so a side has fewer than its length + 3. From 2.3 to 4.1 this
    // gives trunc(4.8) = 4, the voxels 2 to 5.
    const double est = std::trunc(mx[0] - mn[0] + 3) * std::trunc(mx[1] - mn[1] + 3) * std::trunc(mx[2] - mn[2] + 3);
    if (est > room) {
      if (growths >= 5)
        PLIV_SL_Warn("Reallocating, increase limit to improve speed.\nEither triangles too large or grid too small");
      room = static_cast<int>(2 * est);
      try {
        box.resize(3 * static_cast<size_t>(room));
      } catch (...) {
        PLIV_SL_Crit("Failed to Allocate!");
        return fail();
      }
      ++growths;
    }
    // Reset for each triangle, because the call replaces the capacity with the number of voxels
    // written.
    int nin = room;
    if (!PLIV_VoxelsInBox(box.data(), &nin, mn, mx)) {
      PLIV_SL_Err("Unexpected error!");
      return fail();
    }
    if (nin == 0) {
      PLIV_SL_Err("Unexpected error, no voxels in box!");
      return fail();
    }
    float plane[4];
    PLIV_Plane_Equation(p1, p2, p3, plane);
    for (int q = 0; q < nin; ++q) {
      const int i = box[3 * q], j = box[3 * q + 1], k = box[3 * q + 2];
      if (i < 0 || i >= nx || j < 0 || j >= ny || k < 0 || k >= nz) continue;
      const float c[3] = {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
      const float val = ((plane[0] * c[0] + plane[1] * c[1]) + plane[2] * c[2]) + plane[3];
      // Label for a box voxel the triangle does not cross: 1 on the side where the plane value
      // times Hand is positive, otherwise 0, which can never replace a mark.
      const short side = (val != 0.0f && VolPar->Hand * val > 0) ? 1 : 0;
      short cand = side;
      // A crossing overrides the side label; a centre exactly on the plane gets 2.
      if (PLIV_isVoxelIntersect_Triangle(c, dxyz, p1, p2, p3)) cand = val < 0 ? 4 : 2;
      const int64_t v = i + nx * static_cast<int64_t>(j) + nxy * k;
      // The highest label wins, so the result does not depend on the order of the triangles: a
      // node's 3 stays against a 2 but gives way to a 4. The count rises only at a voxel's first
      // mark, so it includes shell voxels.
      if (cand > isin[v]) {
        if (isin[v] == 0) ++*N_in;
        isin[v] = cand;
      }
    }
  }
  if (hole_fill < 0) {
    std::free(own);
    return isin;
  }
  std::vector<uint8_t> barrier, shell;
  try {
    barrier.assign(static_cast<size_t>(nxyz), 0);
    shell.assign(static_cast<size_t>(nxyz), 0);
  } catch (...) {
    PLIV_SL_Crit("Failed to allocate");
    return fail();
  }
  for (int64_t v = 0; v < nxyz; ++v) {
    // Every marked voxel blocks the flood, the shell included. The shell is also remembered on its
    // own because its labels are cleared before the flood and partly restored after it.
    barrier[v] = isin[v] != 0;
    shell[v] = isin[v] == 1;
  }
  // Seed: a point inside the surface along the rays from nodes to the centroid.
  float c[3] = {0, 0, 0};
  for (int n = 0; n < SO->N_Node; ++n)
    for (int d = 0; d < 3; ++d) c[d] += ijk[3 * n + d];
  for (int d = 0; d < 3; ++d) c[d] /= static_cast<float>(SO->N_Node);
  PLIV_MT_INTERSECT_TRIANGLE *mti = nullptr;
  int64_t seed = -1, fallback = -1;
  // Walks from each node towards the centroid in steps of one voxel until a point inside the
  // surface falls on an unmarked voxel. Trying many nodes matters because the centroid of a folded
  // surface may itself lie outside.
  for (int n = 0; n < SO->N_Node && seed < 0; ++n) {
    const float *p = ijk + 3 * n;
    const float dd[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
    const float L = std::sqrt(dd[0] * dd[0] + dd[1] * dd[1] + dd[2] * dd[2]);
    // A node less than one step from the centroid has no point to try, and skipping it also avoids
    // dividing by a zero length.
    if (L < 1) continue;
    const float u[3] = {dd[0] / L, dd[1] / L, dd[2] / L};
    for (int t = 1; t <= L && seed < 0; ++t) {
      const float P[3] = {p[0] + t * u[0], p[1] + t * u[1], p[2] + t * u[2]};
      mti = PLIV_MT_intersect_triangle(P, c, ijk, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, mti, 1);
      if (mti == nullptr) return fail();
      // A ray leaving a closed surface from inside crosses it an odd number of times, so an even
      // count means that P is outside.
      if (mti->N_posHit % 2 == 0) continue;
      int ix[3];
      // Rounds to the nearest voxel, halves away from zero: 3.5 gives 4 and -0.5 gives -1, which
      // the next test rejects.
      for (int d = 0; d < 3; ++d) ix[d] = static_cast<int>(P[d] >= 0 ? P[d] + 0.5 : P[d] - 0.5);
      if (ix[0] < 0 || ix[0] >= nx || ix[1] < 0 || ix[1] >= ny || ix[2] < 0 || ix[2] >= nz) continue;
      const int64_t v = ix[0] + nx * static_cast<int64_t>(ix[1]) + nxy * ix[2];
      // An unmarked voxel ends both loops. A marked one is only remembered, the first of them, for
      // surfaces so thin that no unmarked voxel inside is found.
      if (barrier[v] == 0)
        seed = v;
      else if (fallback < 0)
        fallback = v;
    }
  }
  PLIV_Free_MT_intersect_triangle(mti);
  if (seed < 0 && fallback >= 0) {
    seed = fallback;
    // PLIV_FillToVoxelMask refuses a seed that is set in its mask, so the wall is opened at this
    // one voxel.
    barrier[seed] = 0;
  }
  if (seed < 0) {
    PLIV_S_Note("Failed to find internal seed.");
    return fail();
  }
  // With label 1 gone, a shell voxel that ends up filled can become 6 below; the flood itself
  // still stops at the shell through `barrier`.
  for (int64_t v = 0; v < nxyz; ++v)
    if (shell[v]) isin[v] = 0;
  std::vector<uint8_t> limit;
  if (fill_limit != nullptr && !fill_limit_bytes(fill_limit, nxyz, limit, FuncName)) return fail();
  int nfilled = 0;
  unsigned char *filled = PLIV_FillToVoxelMask(barrier.data(), static_cast<int>(seed), nx, ny, nz, &nfilled, nullptr);
  if (filled == nullptr || nfilled == 0) {
    // A fill that reaches nothing gives no inside: a failure, not an empty mask.
    PLIV_SL_Err("Failed to FillToVoxelMask!");
    std::free(filled);
    return fail();
  }
  if (hole_fill > 0) {
    // Kept to tell what the fill-in pass adds: the limit removes only those additions and leaves
    // the flooded voxels alone.
    std::vector<uint8_t> before(filled, filled + nxyz);
    THD_mask_fillin_once(nx, ny, nz, filled, hole_fill);
    if (!limit.empty())
      for (int64_t v = 0; v < nxyz; ++v)
        if (!before[v] && filled[v] && !limit[v]) filled[v] = 0;
  }
  for (int64_t v = 0; v < nxyz; ++v) {
    // Only voxels without a label become 6, so node and crossing labels survive inside the filled
    // region. Shell voxels that were not filled then get their 1 back.
    if (filled[v] && isin[v] == 0) isin[v] = 6;
    if (shell[v] && !filled[v]) isin[v] = 1;
  }
  std::free(filled);
  std::free(own);
  return isin;
}

short *PLIV_FindVoxelsInSurface_SLOW(PLIV_SurfaceObject *SO, PLIV_VOLPAR *VolPar, int *N_in, int boxonly) {
  static const char FuncName[] = "PLIV_FindVoxelsInSurface_SLOW";
  *N_in = 0;
  if (SO == nullptr || VolPar == nullptr || SO->NodeList == nullptr || SO->N_Node < 1) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  float *ijk = index_copy(SO, VolPar, FuncName);
  if (ijk == nullptr) return nullptr;
  const int nx = VolPar->nx, ny = VolPar->ny, nz = VolPar->nz;
  const int64_t nxyz = static_cast<int64_t>(nx) * ny * nz;
  auto *isin = static_cast<short *>(std::calloc(static_cast<size_t>(nxyz > 0 ? nxyz : 1), sizeof(short)));
  if (isin == nullptr) {
    PLIV_SL_Crit("Faile to allocate");
    std::free(ijk);
    return nullptr;
  }
  float mn[3], mx[3], h[3], m[3];
  for (int d = 0; d < 3; ++d) mn[d] = mx[d] = ijk[d];
  for (int n = 1; n < SO->N_Node; ++n)
    for (int d = 0; d < 3; ++d) {
      mn[d] = std::fmin(mn[d], ijk[3 * n + d]);
      mx[d] = std::fmax(mx[d], ijk[3 * n + d]);
    }
  for (int d = 0; d < 3; ++d) {
    // Centre and half-width of the box, for the test h - |i - m| >= 0 below. Nodes from 2 to 7
    // give h = 2.5 and m = 4.5: voxel 2 yields 0 and is in, voxel 8 yields -1 and is out.
    h[d] = (mx[d] - mn[d]) * 0.5f;
    m[d] = mn[d] + h[d];
  }
  PLIV_MT_INTERSECT_TRIANGLE *mti = nullptr;
  int64_t v = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++v) {
        // v advances in the loop header together with i, so it stays equal to i + nx (j + ny k)
        // even when `continue` skips a voxel.
        isin[v] = 0;
        if (!(h[0] - std::fabs(i - m[0]) >= 0 && h[1] - std::fabs(j - m[1]) >= 0 && h[2] - std::fabs(k - m[2]) >= 0))
          continue;
        isin[v] = 1;
        if (boxonly) {
          ++*N_in;
          continue;
        }
        const float P0[3] = {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
        // Differs from P0 in i alone, so the ray runs along the grid's first axis.
        const float P1[3] = {P0[0] + 1000.0f, P0[1], P0[2]};
        // The record from one call is handed to the next and released once after the loops.
        mti = PLIV_MT_intersect_triangle(P0, P1, ijk, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, mti, 1);
        if (mti == nullptr) {
          std::free(isin);
          std::free(ijk);
          return nullptr;
        }
        // Three hits give 1 + 1 = 2, inside the surface; two hits or none give 1, in the box only.
        isin[v] = static_cast<short>(1 + mti->N_posHit % 2);
        if (mti->N_posHit % 2) ++*N_in;
      }
  PLIV_Free_MT_intersect_triangle(mti);
  std::free(ijk);
  return isin;
}
