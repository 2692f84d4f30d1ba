/*
 * Relates the voxels of a volume to a triangulated surface, giving either a code for where each
 * voxel lies or its signed distance. Two finders label voxels: one casts rays from the voxels in
 * the bounding box, the other marks voxels crossed by triangles and flood-fills from the grid's
 * faces. PLIV_MaskizeSurface stores those codes unchanged, while PLIV_VoxelizeSurface uses them to
 * choose voxels for PLIV_VoxelToSurfaceDistances, which measures the distances. The voxel arrays
 * share one order, with i fastest, then j, then k.
 */
#include "surface/surface_masks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/edit_empty_copy.h"
#include "dataset/edit_items.h"
#include "dataset/edit_substitute_brick.h"
#include "dataset/notes.h"
#include "image/mri_image.h"
#include "surface/distances.h"
#include "surface/mesh_checks.h"
#include "surface/printed_reports.h"
#include "surface/ray_intersection.h"
#include "surface/report.h"
#include "surface/voxel_flood_fill.h"
#include "surface/voxel_triangle_intersection.h"
#include "surface/volume_parent.h"
#include "surface/volume_from_node_values.h"
#include "surface/volume_parent_coordinates.h"

namespace {

// The voxel finders below stand in for the skull-strip module's finders
// until that module is built; they give the same codes.

// True when the surface has no border; otherwise prints why it is refused.
bool is_closed(PLIV_SurfaceObject *SO, const char *FuncName) {
  const int nb = PLIV_BoundaryTriangles(SO, nullptr, 0);
  // The edge list is tested before the count is used, because without edges the count says nothing
  // about holes.
  if (SO->EL == nullptr) {
    PLIV_S_Err("Surface has no edge list; cannot tell whether it is closed");
    return false;
  }
  if (nb > 0) {
    PLIV_S_Err("Surface is not closed: %d triangles lie on the border of a hole", nb);
    return false;
  }
  return true;
}

// Node coordinates in voxel index units (a new vector), or empty after a
// message.
std::vector<float> index_nodes(const PLIV_SurfaceObject *SO, const PLIV_VOLPAR *vp, const char *FuncName) {
  // Works on a copy, because the conversion is done in place and SO->NodeList has to keep its
  // DICOM coordinates.
  std::vector<float> ijk(SO->NodeList, SO->NodeList + 3 * static_cast<long>(SO->N_Node));
  if (!PLIV_vec_dicomm_to_3dfind(ijk.data(), SO->N_Node, vp)) {
    PLIV_SL_Err("Failed to effectuate coordinate transform.");
    ijk.clear();
  }
  return ijk;
}

// Slow finder: 0 outside the nodes' bounding box, 1 inside it, and (unless
// box_only) 2 where a ray from the voxel centre toward increasing i crosses
// the surface an odd number of times.  *count: box voxels (box_only) or
// inside voxels.  New array (free), or null after a message.
short *find_voxels_slow(PLIV_SurfaceObject *SO, const PLIV_VOLPAR *vp, int *count, int box_only) {
  static const char FuncName[] = "PLIV_FindVoxelsInSurface_SLOW";
  *count = 0;
  // The bounding box needs only the nodes, so an open surface is accepted with box_only. Counting
  // ray crossings tells inside from outside only when the surface is closed.
  if (!box_only && !is_closed(SO, FuncName)) return nullptr;
  std::vector<float> ijk = index_nodes(SO, vp, FuncName);
  if (ijk.empty()) return nullptr;
  const long nxyz = static_cast<long>(vp->nx) * vp->ny * vp->nz;
  auto *codes = static_cast<short *>(std::calloc(static_cast<size_t>(nxyz), sizeof(short)));
  if (codes == nullptr) {
    PLIV_SL_Crit("Faile to allocate");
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
    // Half width and centre of the box along each axis. For nodes from 10 to 20, h is 5 and m is
    // 15: index 10 gives 5 - 5 = 0 and is in, index 21 gives 5 - 6 = -1 and is out.
    h[d] = (mx[d] - mn[d]) * 0.5f;
    m[d] = mn[d] + h[d];
  }
  // Handed back to each intersection call, so that one record serves all the voxels. It starts
  // null and is freed once, after the loops.
  PLIV_MT_INTERSECT_TRIANGLE *mti = nullptr;
  // Advances in the loop header together with i, so the continue statements below cannot put it
  // out of step with the voxel indices.
  long v = 0;
  for (int k = 0; k < vp->nz; ++k)
    for (int j = 0; j < vp->ny; ++j)
      for (int i = 0; i < vp->nx; ++i, ++v) {
        if (!(h[0] - std::fabs(i - m[0]) >= 0 && h[1] - std::fabs(j - m[1]) >= 0 && h[2] - std::fabs(k - m[2]) >= 0))
          continue;
        codes[v] = 1;
        if (box_only) {
          ++*count;
          continue;
        }
        const float P0[3] = {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
        const float P1[3] = {P0[0] + 1000.0f, P0[1], P0[2]};
        mti = PLIV_MT_intersect_triangle(P0, P1, ijk.data(), SO->N_Node, SO->FaceSetList, SO->N_FaceSet, mti, 1);
        if (mti == nullptr) {
          std::free(codes);
          return nullptr;
        }
        // A ray that starts inside a closed surface crosses it an odd number of times, 1 for a
        // simple shape or 3 past a fold, and one from outside 0 or 2 times. A voxel with an even
        // count keeps the code 1 set above.
        if (mti->N_posHit % 2) {
          codes[v] = 2;
          ++*count;
        }
      }
  PLIV_Free_MT_intersect_triangle(mti);
  return codes;
}

// Fast finder: 2 or 4 for voxels a triangle crosses (centre on the outer or
// inner side of its plane), 6 for voxels enclosed by them (not reached by a
// face-connected fill from the grid's faces).  *count: crossed voxels.
// New array (free), or null after a message.
short *find_voxels_fast(PLIV_SurfaceObject *SO, const PLIV_VOLPAR *vp, int *count) {
  static const char FuncName[] = "PLIV_FindVoxelsInSurface";
  *count = 0;
  if (!is_closed(SO, FuncName)) return nullptr;
  PLIV_VTI *vti = PLIV_CreateVTI(SO->N_FaceSet, nullptr);
  if (vti == nullptr) return nullptr;
  if (PLIV_GetVoxelsIntersectingTriangle(SO, vp, nullptr, vti) == nullptr) {
    PLIV_FreeVTI(vti);
    return nullptr;
  }
  const int nx = vp->nx, ny = vp->ny, nz = vp->nz;
  const long nxyz = static_cast<long>(nx) * ny * nz;
  auto *codes = static_cast<short *>(std::calloc(static_cast<size_t>(nxyz), sizeof(short)));
  std::vector<unsigned char> barrier, outside;
  // calloc reports failure with null but the vectors throw, so the handler frees codes and sets it
  // to null. The branch below then cleans up for both cases.
  try {
    barrier.assign(static_cast<size_t>(nxyz), 0);
    outside.assign(static_cast<size_t>(nxyz), 0);
  } catch (const std::bad_alloc &) {
    std::free(codes);
    codes = nullptr;
  }
  if (codes == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    PLIV_FreeVTI(vti);
    return nullptr;
  }
  for (int t = 0; t < vti->N_Tri; ++t)
    for (int q = 0; q < vti->N_HitVoxels[t]; ++q) {
      const int v = vti->HitVoxels[t][q];
      // A negative distance means that the centre lies on the inner side of the triangle's plane;
      // a centre exactly on the plane counts as outer.
      const short c = vti->HitDistance[t][q] < 0.0f ? 4 : 2;
      // Several triangles can cross one voxel. It is counted at its first hit only, and the larger
      // code stays: hits giving 2, 4 and 2 leave code 4 and add 1 to the count.
      if (codes[v] == 0) ++*count;
      if (c > codes[v]) codes[v] = c;
      barrier[v] = 1;
    }
  PLIV_FreeVTI(vti);
  // Everything reachable from a voxel of the grid's faces lies outside.
  long v = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++v) {
        const bool on_face = i == 0 || j == 0 || k == 0 || i == nx - 1 || j == ny - 1 || k == nz - 1;
        // The surface can cut the outside into separate parts, so each face voxel that no earlier
        // fill has reached starts one of its own. The fills gather in the same outside array,
        // which is what lets the later seeds be skipped.
        if (!on_face || barrier[v] || outside[v]) continue;
        int reached = 0;
        if (PLIV_FillToVoxelMask(barrier.data(), static_cast<int>(v), nx, ny, nz, &reached, outside.data()) ==
            nullptr) {
          std::free(codes);
          return nullptr;
        }
      }
  // A voxel neither crossed nor reached is enclosed. This holds only once all the fills are done;
  // crossed voxels keep their 2 or 4.
  for (long w = 0; w < nxyz; ++w)
    if (!barrier[w] && !outside[w]) codes[w] = 6;
  return codes;
}

// The result belongs to the caller, who releases it with PLIV_Free_VolPar on each way out.
PLIV_VOLPAR *volpar_of(THD_3DIM_DATASET *dset, const char *FuncName) {
  PLIV_VOLPAR *vp = PLIV_VolParFromDset(dset);
  if (vp == nullptr) PLIV_S_Err("Failed to create volpar");
  return vp;
}

}  // namespace

// The stored values depend on the method: 0, 1 and 2 from method 2, but 0, 2, 4 and 6 from method
// 1. Code that reads the volume has to know which was used, since 2 means inside for the first and
// a crossed voxel for the second.
THD_3DIM_DATASET *PLIV_MaskizeSurface(PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset, int method) {
  static const char FuncName[] = "PLIV_MaskizeSurface";
  if (SO == nullptr || dset == nullptr) return nullptr;
  PLIV_VOLPAR *vp = volpar_of(dset, FuncName);
  if (vp == nullptr) return nullptr;
  short *codes = nullptr;
  int count = 0;
  if (method == 2) {
    codes = find_voxels_slow(SO, vp, &count, 0);
  } else if (method == 1) {
    codes = find_voxels_fast(SO, vp, &count);
  } else {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Bad method of %d\n", method);
    PLIV_Free_VolPar(vp);
    return nullptr;
  }
  if (codes == nullptr) {
    PLIV_S_Err("No voxels in closed surface!");
    PLIV_Free_VolPar(vp);
    return nullptr;
  }
  THD_3DIM_DATASET *out = EDIT_empty_copy(dset);
  THD_copy_history_note(dset, out);
  EDIT_dset_items(out, EKV_prefix, "PLIV_MaskizeSurface", EKV_type, HEAD_ANAT_TYPE, EKV_func_type, ANAT_BUCK_TYPE,
                  EKV_datum_all, MRI_short, EKV_nvals, 1, EKV_ntt, 0, EKV_malloc_type, DATABLOCK_MEM_MALLOC,
                  EKV_none);
  // codes becomes the brick of the new dataset and is therefore not freed here. It was allocated
  // with calloc, in line with the malloc storage type set above.
  EDIT_substitute_brick(out, 0, MRI_short, codes);
  PLIV_Free_VolPar(vp);
  return out;
}

// Measures the voxels with a non-zero code, or those in the mask, or all of them when both are
// null. With codes and a non-zero inside_thr the side comes from the codes and no normals are
// needed; otherwise the triangle normals decide it. Side 2 gives a positive distance and any other
// side a negative one.
THD_3DIM_DATASET *PLIV_VoxelToSurfaceDistances(PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset,
                                               const unsigned char *mask, const short *voxcodes, short inside_thr) {
  static const char FuncName[] = "PLIV_VoxelToSurfaceDistances";
  if (SO == nullptr || dset == nullptr || dset->daxes == nullptr) {
    PLIV_S_Err("NULL input");
    return nullptr;
  }
  if (mask != nullptr && voxcodes != nullptr) {
    PLIV_S_Err("Not supposed to mix the two ");
    return nullptr;
  }
  const bool sides_from_codes = voxcodes != nullptr && inside_thr != 0;
  if (!sides_from_codes && SO->FaceNormList == nullptr) {
    PLIV_S_Err("Surface has no triangle normals to tell the sides apart");
    return nullptr;
  }
  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  std::vector<float> xyz;
  std::vector<unsigned char> code_side;
  long v = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++v) {
        if (voxcodes != nullptr ? voxcodes[v] == 0 : (mask != nullptr && mask[v] == 0)) continue;
        const THD_fvec3 mm = THD_3dind_to_3dmm(dset, THD_ivec3{{i, j, k}});
        // The points have to be in DICOM millimetres, the frame of SO->NodeList, before they can
        // be compared with the triangles.
        const THD_fvec3 dc = THD_3dmm_to_dicomm(dset, mm);
        xyz.insert(xyz.end(), {dc.xyz[0], dc.xyz[1], dc.xyz[2]});
        // Added in step with xyz, so that code_side[n] belongs to point n. With a threshold of 2,
        // code 1 gives side 1 and code 2 gives side 2.
        if (sides_from_codes) code_side.push_back(voxcodes[v] < inside_thr ? 1 : 2);
      }
  const int N = static_cast<int>(xyz.size() / 3);
  if (N == 0) {
    PLIV_S_Err("No voxels chosen");
    return nullptr;
  }
  float *dist = nullptr;
  unsigned char *side = nullptr;
  if (!PLIV_Shortest_Point_To_Triangles_Distance(xyz.data(), N, SO->NodeList, SO->FaceSetList, SO->N_FaceSet,
                                                 sides_from_codes ? nullptr : SO->FaceNormList, &dist, nullptr,
                                                 sides_from_codes ? nullptr : &side, 0)) {
    PLIV_S_Err("Failed to get shortys");
    // free accepts null, so this works whether or not the failed call had allocated its outputs.
    std::free(dist);
    std::free(side);
    return nullptr;
  }
  std::vector<float> vals(static_cast<size_t>(N));
  for (int n = 0; n < N; ++n) {
    const unsigned char s = sides_from_codes ? code_side[n] : side[n];
    // The distances come back squared: 9 becomes 3 for side 2 and -3 for side 1.
    const float d = std::sqrt(dist[n]);
    vals[n] = s == 2 ? d : -d;
  }
  std::free(dist);
  std::free(side);
  PLIV_FormOrnuDset_Opt *opt = PLIV_New_FormOrnuDset_Opt();
  opt->prefix = strdup("Tolvaret");
  opt->prefix_path = strdup("./");
  opt->datum = MRI_float;
  opt->index_coords = 0;
  opt->mset = dset;
  opt->full_list = 0;
  opt->fval = 0.0f;
  opt->reorder_coords = 0;
  THD_3DIM_DATASET *out = PLIV_FormOrnudset(xyz.data(), vals.data(), N, opt);
  // The grid dataset belongs to the caller, so it is detached before the options are freed.
  opt->mset = nullptr;
  PLIV_Free_FormOrnuDset_Opt(opt);
  if (out == nullptr) PLIV_SL_Err("Failed to create output dataset!");
  return out;
}

// A mask takes precedence, and automask is then not looked at. Otherwise 0 measures all voxels, 1
// those crossed or enclosed, and 2 and 3 those in the bounding box. Values 1 and 2 need a closed
// surface; only 2 takes the sides from the codes, and the rest rely on the triangle normals.
THD_3DIM_DATASET *PLIV_VoxelizeSurface(PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset, int automask,
                                       const unsigned char *mask) {
  static const char FuncName[] = "PLIV_VoxelizeSurface";
  if (SO == nullptr || dset == nullptr) return nullptr;
  PLIV_VOLPAR *vp = volpar_of(dset, FuncName);
  if (vp == nullptr) return nullptr;
  THD_3DIM_DATASET *out = nullptr;
  int count = 0;
  if (mask != nullptr) {
    out = PLIV_VoxelToSurfaceDistances(SO, dset, mask, nullptr, 0);
  } else if (automask == 0) {
    out = PLIV_VoxelToSurfaceDistances(SO, dset, nullptr, nullptr, 0);
  } else if (automask == 1 || automask == 2) {
    short *codes = automask == 1 ? find_voxels_fast(SO, vp, &count) : find_voxels_slow(SO, vp, &count, 0);
    if (codes == nullptr) {
      PLIV_S_Err("No voxels in closed surface!");
      PLIV_Free_VolPar(vp);
      return nullptr;
    }
    // Threshold 0 uses the fast finder's codes only to choose voxels and leaves the sides to the
    // normals. Threshold 2 fits the slow finder, where 1 means in the box and 2 inside the
    // surface.
    out = PLIV_VoxelToSurfaceDistances(SO, dset, nullptr, codes, automask == 1 ? 0 : 2);
    std::free(codes);
  } else if (automask == 3) {
    short *codes = find_voxels_slow(SO, vp, &count, 1);
    if (codes == nullptr) {
      PLIV_S_Err("No voxels in closed surface!");
      PLIV_Free_VolPar(vp);
      return nullptr;
    }
    const long nxyz = static_cast<long>(vp->nx) * vp->ny * vp->nz;
    std::vector<unsigned char> box(static_cast<size_t>(nxyz));
    for (long v = 0; v < nxyz; ++v) box[v] = codes[v] != 0;
    std::free(codes);
    out = PLIV_VoxelToSurfaceDistances(SO, dset, box.data(), nullptr, 0);
  } else {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Bad automask of %d\n", automask);
    PLIV_Free_VolPar(vp);
    return nullptr;
  }
  PLIV_Free_VolPar(vp);
  if (out == nullptr) return nullptr;
  const long nvox = DSET_NVOX(out);
  // The values are copied first because the call further down replaces the brick they are read
  // from. Reading them as floats relies on the MRI_float datum that PLIV_VoxelToSurfaceDistances
  // asks for.
  auto *copy = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(nvox)));
  if (copy == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    THD_free_dataset(out);
    return nullptr;
  }
  std::memcpy(copy, DSET_ARRAY(out, 0), sizeof(float) * static_cast<size_t>(nvox));
  EDIT_substscale_brick(out, 0, MRI_float, copy, MRI_short, -1.0f);
  // If the dataset has kept copy as its brick, freeing it would leave the dataset with a dangling
  // pointer. If it holds another array, copy is still ours and would leak.
  if (DSET_ARRAY(out, 0) != copy) std::free(copy);
  return out;
}
