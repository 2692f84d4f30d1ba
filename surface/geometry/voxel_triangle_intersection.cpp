/*
 * Finds the grid voxels that each triangle of a surface passes through and folds these hits into
 * one volume. A record with empty per-triangle lists is made first. The search then works in voxel
 * index units: it lists the whole voxels of a triangle's bounding box, keeps those whose unit cube
 * meets the triangle, and stores their 1-D index with a signed plane value. The volume step runs
 * this over the whole surface, keeps per voxel the value nearest zero and writes the result as
 * scaled shorts.
 */
#include "surface/geometry/voxel_triangle_intersection.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/editing/edit_coerce.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "image/mri_image.h"
#include "surface/geometry/geometric_primitives.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/ray_intersection.h"
#include "surface/objects/volume_parent_coordinates.h"

PLIV_VTI *PLIV_CreateVTI(int N, const int *TriIndex) {
  static const char FuncName[] = "PLIV_CreateVTI";
  if (N < 1) {
    PLIV_SL_Err("Nothing to do !");
    return nullptr;
  }
  // Zeroed so that PLIV_FreeVTI can take a half-built record: arrays not yet allocated are null
  // there.
  auto *vti = static_cast<PLIV_VTI *>(std::calloc(1, sizeof(PLIV_VTI)));
  if (vti == nullptr) {
    PLIV_SL_Crit("Failed to allocate for vti->TriIndex");
    return nullptr;
  }
  vti->N_Tri = N;
  vti->TriIndex = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(N)));
  if (vti->TriIndex == nullptr) {
    PLIV_SL_Crit("Failed to allocate for vti->TriIndex");
    return PLIV_FreeVTI(vti);
  }
  for (int t = 0; t < N; ++t) vti->TriIndex[t] = TriIndex != nullptr ? TriIndex[t] : t;
  vti->N_HitVoxels = static_cast<int *>(std::calloc(static_cast<size_t>(N), sizeof(int)));
  // Null row pointers mark triangles without stored lists, which lets the release loop free every
  // row whether or not it was filled.
  vti->HitVoxels = static_cast<int **>(std::calloc(static_cast<size_t>(N), sizeof(int *)));
  vti->HitDistance = static_cast<float **>(std::calloc(static_cast<size_t>(N), sizeof(float *)));
  if (vti->N_HitVoxels == nullptr || vti->HitVoxels == nullptr || vti->HitDistance == nullptr) {
    PLIV_SL_Crit("Failed to allocate for vti's innerds");
    return PLIV_FreeVTI(vti);
  }
  return vti;
}

PLIV_VTI *PLIV_FreeVTI(PLIV_VTI *vti) {
  if (vti == nullptr) return nullptr;
  for (int t = 0; t < vti->N_Tri; ++t) {
    // The outer arrays are tested because PLIV_CreateVTI also comes here when one of its
    // allocations failed.
    if (vti->HitVoxels != nullptr) std::free(vti->HitVoxels[t]);
    if (vti->HitDistance != nullptr) std::free(vti->HitDistance[t]);
  }
  std::free(vti->HitVoxels);
  std::free(vti->HitDistance);
  std::free(vti->N_HitVoxels);
  std::free(vti->TriIndex);
  std::free(vti);
  return nullptr;
}

int PLIV_VoxelsInBox(int *voxelsijk, int *N_in, const float *boxmin, const float *boxmax) {
  static const char FuncName[] = "PLIV_VoxelsInBox";
  if (N_in == nullptr) {
    PLIV_SL_Err("NULL N_in");
    return 0;
  }
  // The argument is capacity and result in one, so the capacity is saved before the count restarts
  // at 0.
  const int N_alloc = *N_in;
  *N_in = 0;
  if (voxelsijk == nullptr) {
    PLIV_SL_Err("NULL voxelsijk");
    return 0;
  }
  if (boxmin == nullptr || boxmax == nullptr) {
    PLIV_SL_Err("NULL box");
    return 0;
  }
  int lo[3], hi[3];
  for (int d = 0; d < 3; ++d) {
    // A side from 2.3 to 4.1 gives voxels 2 to 5, and one from 3.0 to 3.0 gives voxel 3 alone. A
    // negative minimum moves up: -0.7 gives 0.
    lo[d] = static_cast<int>(boxmin[d]);  // toward zero
    hi[d] = static_cast<int>(std::ceil(boxmax[d]));
  }
  for (int k = lo[2]; k <= hi[2]; ++k)
    for (int j = lo[1]; j <= hi[1]; ++j)
      for (int i = lo[0]; i <= hi[0]; ++i) {
        // Tested before the write, so exactly N_alloc voxels fit and the first one beyond that
        // ends the listing with 0.
        if (N_alloc != 0 && *N_in >= N_alloc) {
          std::fprintf(stderr, "Error %s: More voxels inbox than allocated (%d)\n", FuncName, N_alloc);
          return 0;
        }
        int *v = voxelsijk + 3 * static_cast<long>(*N_in);
        v[0] = i;
        v[1] = j;
        v[2] = k;
        ++*N_in;
      }
  return 1;
}

PLIV_VTI *PLIV_GetVoxelsIntersectingTriangle(const PLIV_SurfaceObject *SO, const PLIV_VOLPAR *VolPar,
                                             const float *NodeIJKlist, PLIV_VTI *vti) {
  static const char FuncName[] = "PLIV_GetVoxelsIntersectingTriangle";
  if (SO == nullptr || VolPar == nullptr || SO->FaceSetDim != 3 || SO->NodeDim != 3) {
    PLIV_SL_Err("SO->FaceSetDim != 3 || SO->NodeDim != 3");
    return nullptr;
  }
  if (vti == nullptr) {
    PLIV_SL_Err("vti must be non NULL");
    return nullptr;
  }
  if (vti->N_Tri < 1) {
    PLIV_SL_Err("vti must be initialized");
    return nullptr;
  }
  const int nx = VolPar->nx, ny = VolPar->ny, nz = VolPar->nz;
  std::vector<float> ijk;
  const float *nodes = NodeIJKlist;
  if (nodes != nullptr) {
    for (int n = 0; n < SO->N_Node; ++n) {
      const float *p = nodes + 3 * static_cast<long>(n);
      // Written as the negation of "inside", so a NaN coordinate is rejected too; every comparison
      // with NaN is false.
      if (!(p[0] >= 0 && p[0] < nx && p[1] >= 0 && p[1] < ny && p[2] >= 0 && p[2] < nz)) {
        PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__,
                            "Looks like NodeIJKlist is not in index units.\nAt node %d, have %f %f %f\n", n, p[0], p[1],
                            p[2]);
        return nullptr;
      }
    }
  } else {
    // The transform works in place, so it gets a copy and the surface keeps its own coordinates.
    ijk.assign(SO->NodeList, SO->NodeList + 3 * static_cast<long>(SO->N_Node));
    if (!PLIV_vec_dicomm_to_3dfind(ijk.data(), SO->N_Node, VolPar)) {
      PLIV_SL_Err("Failed to effectuate coordinate transform.");
      return nullptr;
    }
    nodes = ijk.data();
  }
  int N_alloc = 2000, N_realloc = 0;
  auto *voxelsijk = static_cast<int *>(std::malloc(sizeof(int) * 3 * static_cast<size_t>(N_alloc)));
  if (voxelsijk == nullptr) {
    PLIV_SL_Crit("Failed to Allocate!");
    return nullptr;
  }
  // In index units a voxel is a cube of edge 1, whatever its size in millimetres.
  const float dxyz[3] = {1.0f, 1.0f, 1.0f};
  PLIV_VTI *result = vti;
  for (int t = 0; t < vti->N_Tri; ++t) {
    const int tri = vti->TriIndex[t];
    if (tri < 0 || tri >= SO->N_FaceSet) {
      PLIV_SL_Err("Triangle %d of the list is not in the surface (%d triangles)", tri, SO->N_FaceSet);
      // Failures inside the loop break instead of returning, so the shared voxel buffer is
      // released at the one exit below.
      result = nullptr;
      break;
    }
    const int *f = SO->FaceSetList + 3 * static_cast<long>(tri);
    const float *p1 = nodes + 3 * static_cast<long>(f[0]);
    const float *p2 = nodes + 3 * static_cast<long>(f[1]);
    const float *p3 = nodes + 3 * static_cast<long>(f[2]);
    float bmin[3], bmax[3];
    for (int d = 0; d < 3; ++d) {
      bmin[d] = std::fmin(p1[d], std::fmin(p2[d], p3[d]));
      bmax[d] = std::fmax(p1[d], std::fmax(p2[d], p3[d]));
    }
    // Generous count of the voxels in the box. A side from 2.3 to 4.1 counts as trunc(6.8) = 6,
    // while the listing yields 4 (2 to 5). The product is taken in double because three long sides
    // could overflow an int.
    const double est =
        std::trunc(bmax[0] - bmin[0] + 5.0) * std::trunc(bmax[1] - bmin[1] + 5.0) * std::trunc(bmax[2] - bmin[2] + 5.0);
    if (est > N_alloc) {
      if (N_realloc >= 5)
        PLIV_SL_Warn("Reallocating, increase limit to improve speed.\nEither triangles too large or grid too small");
      // Keeps the doubled estimate within the range of int before it is converted. Doubling leaves
      // room, so slightly larger triangles later on need no new allocation.
      if (2.0 * est > 1e9) {
        PLIV_SL_Crit("Failed to Allocate!");
        result = nullptr;
        break;
      }
      N_alloc = static_cast<int>(2.0 * est);
      // Held in a second pointer because a failed realloc leaves the old buffer allocated, and it
      // still has to be freed after the loop.
      auto *grown = static_cast<int *>(std::realloc(voxelsijk, sizeof(int) * 3 * static_cast<size_t>(N_alloc)));
      if (grown == nullptr) {
        PLIV_SL_Crit("Failed to Allocate!");
        result = nullptr;
        break;
      }
      voxelsijk = grown;
      ++N_realloc;
    }
    // The capacity is passed so that a box larger than the estimate is
    // reported instead of written past the buffer.
    int N_inbox = N_alloc;
    if (!PLIV_VoxelsInBox(voxelsijk, &N_inbox, bmin, bmax)) {
      PLIV_SL_Err("Unexpected error!");
      result = nullptr;
      break;
    }
    if (N_inbox == 0) {
      PLIV_SL_Err("Unexpected error, no voxels in box!");
      result = nullptr;
      break;
    }
    if (N_inbox > N_alloc) {
      PLIV_SL_Err("Allocation trouble!");
      result = nullptr;
      break;
    }
    // Sized for every voxel of the box, the largest possible number of hits; only the first nhit
    // entries get values.
    auto *vox = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(N_inbox)));
    auto *dist = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(N_inbox)));
    if (vox == nullptr || dist == nullptr) {
      std::free(vox);
      std::free(dist);
      PLIV_SL_Crit("Failed to allocate voxels1d");
      result = nullptr;
      break;
    }
    float plane[4];
    PLIV_Plane_Equation(p1, p2, p3, plane);
    int nhit = 0;
    for (int v = 0; v < N_inbox; ++v) {
      const int *c = voxelsijk + 3 * static_cast<long>(v);
      // The box may reach past the grid: on an axis of 64 voxels a node at 63.4 is valid, but its
      // ceiling is 64. Without this test the 1-D index would point into another row or past the
      // volume.
      if (c[0] < 0 || c[0] >= nx || c[1] < 0 || c[1] >= ny || c[2] < 0 || c[2] >= nz) continue;
      const float centre[3] = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
      // Plane function at the voxel centre. Its sign tells the side of the plane and 0 means on
      // it; the size is a distance only as far as the normal (plane[0..2]) has unit length.
      const float p = plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] + plane[3];
      if (PLIV_isVoxelIntersect_Triangle(centre, dxyz, p1, p2, p3)) {
        vox[nhit] = c[0] + nx * (c[1] + ny * c[2]);
        dist[nhit] = p * static_cast<float>(VolPar->Hand);
        ++nhit;
      }
    }
    // The record takes ownership of both lists here, once the triangle is complete. After an early
    // exit the rows from t on are as they were on entry.
    vti->HitVoxels[t] = vox;
    vti->HitDistance[t] = dist;
    vti->N_HitVoxels[t] = nhit;
  }
  std::free(voxelsijk);
  return result;
}

THD_3DIM_DATASET *PLIV_SurfaceIntersectionVolume(const PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset) {
  static const char FuncName[] = "PLIV_SurfaceIntersectionVolume";
  if (SO == nullptr || dset == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  PLIV_VOLPAR *vp = PLIV_VolParFromDset(dset);
  if (vp == nullptr) {
    PLIV_S_Err("Failed to create volpar");
    return nullptr;
  }
  PLIV_VTI *vti = PLIV_CreateVTI(SO->N_FaceSet, nullptr);
  // No node list is passed, so the nodes are converted from NodeList, and the record made with a
  // null index list covers all triangles in order.
  if (vti == nullptr || PLIV_GetVoxelsIntersectingTriangle(SO, vp, nullptr, vti) == nullptr) {
    PLIV_S_Err("Failed to get intersections");
    PLIV_FreeVTI(vti);
    PLIV_Free_VolPar(vp);
    return nullptr;
  }
  const long nxyz = static_cast<long>(vp->nx) * vp->ny * vp->nz;
  std::vector<float> vol(static_cast<size_t>(nxyz), 0.0f);
  for (int t = 0; t < vti->N_Tri; ++t)
    for (int h = 0; h < vti->N_HitVoxels[t]; ++h) {
      const int v = vti->HitVoxels[t][h];
      const float p = vti->HitDistance[t][h];
      // Hits of 0.4, -0.2 and 0.3 on one voxel leave -0.2: the first replaces the initial 0, later
      // ones only win with a smaller magnitude, and the sign is kept.
      if (vol[v] == 0.0f || std::fabs(vol[v]) > std::fabs(p)) vol[v] = p;
    }
  THD_3DIM_DATASET *out = EDIT_empty_copy(dset);
  EDIT_dset_items(out, EKV_prefix, "PLIV_SurfaceIntersectionVolume", EKV_datum_all, MRI_short, EKV_nvals, 1, EKV_ntt, 0,
                  EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_none);
  // Gives sub-brick 0 its array of shorts, which the scaling below fills through DSET_ARRAY, so it
  // has to come first.
  EDIT_substitute_brick(out, 0, MRI_short, nullptr);
  const float fac =
      EDIT_coerce_autoscale_new(static_cast<int>(nxyz), MRI_float, vol.data(), MRI_short, DSET_ARRAY(out, 0));
  // The stored factor is the inverse of the one applied: with fac = 20000 a value of 0.5 is stored
  // as 10000, and 10000 x 0.00005 gives 0.5 back. A fac of 0 is stored as 0, which also avoids the
  // division.
  EDIT_dset_items(out, EKV_brick_fac_one + 0, fac > 0.0f ? 1.0 / fac : 0.0, EKV_brick_label_one + 0, "minIJKdistance",
                  EKV_none);
  PLIV_FreeVTI(vti);
  PLIV_Free_VolPar(vp);
  return out;
}
