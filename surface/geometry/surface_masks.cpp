/*
 * Turns a surface into volume datasets on the grid of a given dataset, either as voxel codes or as
 * signed distances to the surface. PLIV_MaskizeSurface stores the codes of a voxel finder
 * directly. PLIV_VoxelizeSurface first selects voxels by mask, by codes or not at all, passes them
 * to PLIV_VoxelToSurfaceDistances and converts the float result to shorts. The volume description
 * made from the dataset is needed only by the finders and is released on every path.
 */
#include "surface/geometry/surface_masks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/notes.h"
#include "image/mri_image.h"
#include "surface/geometry/mesh_checks.h"
#include "surface/geometry/volume_from_node_values.h"
#include "surface/geometry/voxel_flood_fill.h"
#include "surface/geometry/voxel_triangle_intersection.h"
#include "surface/geometry/voxels_in_surface.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/distances.h"
#include "surface/mesh/ray_intersection.h"
#include "surface/objects/volume_parent.h"
#include "surface/objects/volume_parent_coordinates.h"

namespace {

// True when the surface has no border; otherwise prints why it is refused.
// The voxel finders tell inside from outside, which a surface with holes
// does not have: such a surface is refused rather than given a wrong mask.
bool is_closed(PLIV_SurfaceObject *SO, const char *FuncName) {
  // The edge list is looked at after the call, and a count of 0 is accepted as "closed" only if
  // that list exists.
  const int nb = PLIV_BoundaryTriangles(SO, nullptr, 0);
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

// The caller owns the result and has to release it with PLIV_Free_VolPar, on its error returns
// too.
PLIV_VOLPAR *volpar_of(THD_3DIM_DATASET *dset, const char *FuncName) {
  PLIV_VOLPAR *vp = PLIV_VolParFromDset(dset);
  if (vp == nullptr) PLIV_S_Err("Failed to create volpar");
  return vp;
}

}  // namespace

THD_3DIM_DATASET *PLIV_MaskizeSurface(PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset, int method) {
  static const char FuncName[] = "PLIV_MaskizeSurface";
  if (SO == nullptr || dset == nullptr) return nullptr;
  PLIV_VOLPAR *vp = volpar_of(dset, FuncName);
  if (vp == nullptr) return nullptr;
  short *codes = nullptr;
  int count = 0;
  // The closed-surface check runs before the finder, so a refused surface also ends up with null
  // codes and takes the same exit as one without voxels.
  if (method == 2) {
    codes = (is_closed(SO, FuncName) ? PLIV_FindVoxelsInSurface_SLOW(SO, vp, &count, 0) : nullptr);
  } else if (method == 1) {
    codes = (is_closed(SO, FuncName) ? PLIV_FindVoxelsInSurface(SO, vp, &count, 1, nullptr) : nullptr);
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
                  EKV_datum_all, MRI_short, EKV_nvals, 1, EKV_ntt, 0, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_none);
  // The new brick takes over the codes array, which is why it is not freed here.
  EDIT_substitute_brick(out, 0, MRI_short, codes);
  PLIV_Free_VolPar(vp);
  return out;
}

// Collects the centres of the selected voxels, gets their squared distances to the triangles in
// one call and writes them back as signed values. The sign comes from the codes when inside_thr is
// non-zero, otherwise from the triangle normals, which are then required.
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
  if (SO->N_FaceSet < 1 || SO->FaceSetList == nullptr || SO->NodeList == nullptr) {
    PLIV_S_Err("Surface has no triangles to measure distances to");
    return nullptr;
  }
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
        // v advances for skipped voxels too, since the loop header increments it, and so stays in
        // step with i running fastest. Codes decide the selection when given, then the mask; with
        // neither, every voxel is taken.
        if (voxcodes != nullptr ? voxcodes[v] == 0 : (mask != nullptr && mask[v] == 0)) continue;
        // Voxel indices become dataset millimetres and then DICOM coordinates, the frame in which
        // the points are compared with the surface nodes.
        const THD_fvec3 mm = THD_3dind_to_3dmm(dset, THD_ivec3{{i, j, k}});
        const THD_fvec3 dc = THD_3dmm_to_dicomm(dset, mm);
        xyz.insert(xyz.end(), {dc.xyz[0], dc.xyz[1], dc.xyz[2]});
        // Pushed only for selected voxels, so entry n matches point n in xyz. With inside_thr 2,
        // code 1 gives side 1 and code 2 or more gives side 2.
        if (sides_from_codes) code_side.push_back(voxcodes[v] < inside_thr ? 1 : 2);
      }
  const int N = static_cast<int>(xyz.size() / 3);
  float *dist = nullptr;
  unsigned char *side = nullptr;
  if (!PLIV_Shortest_Point_To_Triangles_Distance(xyz.data(), N, SO->NodeList, SO->FaceSetList, SO->N_FaceSet,
                                                 sides_from_codes ? nullptr : SO->FaceNormList, &dist, nullptr,
                                                 sides_from_codes ? nullptr : &side, 0)) {
    PLIV_S_Err("Failed to get shortys");
    std::free(dist);
    std::free(side);
    return nullptr;
  }
  std::vector<float> vals(static_cast<size_t>(N));
  for (int n = 0; n < N; ++n) {
    const unsigned char s = sides_from_codes ? code_side[n] : side[n];
    // The distances arrive squared. A value of 9 becomes 3 on side 2 and -3 on any other side.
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
  // dset belongs to the caller, so the pointer is cleared before the options are released.
  opt->mset = nullptr;
  PLIV_Free_FormOrnuDset_Opt(opt);
  if (out == nullptr) PLIV_SL_Err("Failed to create output dataset!");
  return out;
}

THD_3DIM_DATASET *PLIV_VoxelizeSurface(PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset, int automask,
                                       const unsigned char *mask) {
  static const char FuncName[] = "PLIV_VoxelizeSurface";
  if (SO == nullptr || dset == nullptr) return nullptr;
  PLIV_VOLPAR *vp = volpar_of(dset, FuncName);
  if (vp == nullptr) return nullptr;
  THD_3DIM_DATASET *out = nullptr;
  int count = 0;
  // A given mask takes precedence, and automask is then not even checked for a valid value.
  if (mask != nullptr) {
    out = PLIV_VoxelToSurfaceDistances(SO, dset, mask, nullptr, 0);
  } else if (automask == 0) {
    out = PLIV_VoxelToSurfaceDistances(SO, dset, nullptr, nullptr, 0);
  } else if (automask == 1 || automask == 2) {
    short *codes = automask == 1
                       ? (is_closed(SO, FuncName) ? PLIV_FindVoxelsInSurface(SO, vp, &count, 1, nullptr) : nullptr)
                       : (is_closed(SO, FuncName) ? PLIV_FindVoxelsInSurface_SLOW(SO, vp, &count, 0) : nullptr);
    if (codes == nullptr) {
      PLIV_S_Err("No voxels in closed surface!");
      PLIV_Free_VolPar(vp);
      return nullptr;
    }
    // For automask 1 the threshold 0 makes the codes a selection only, with the sides taken from
    // the normals. For automask 2 the codes also set the sign, split at 2.
    out = PLIV_VoxelToSurfaceDistances(SO, dset, nullptr, codes, automask == 1 ? 0 : 2);
    std::free(codes);
  } else if (automask == 3) {
    // No closed-surface check here: the codes only choose which voxels to measure, and the sides
    // come from the normals.
    short *codes = PLIV_FindVoxelsInSurface_SLOW(SO, vp, &count, 1);
    if (codes == nullptr) {
      PLIV_S_Err("No voxels in closed surface!");
      PLIV_Free_VolPar(vp);
      return nullptr;
    }
    // The cast comes first so that the product is formed in long and not in int.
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
  auto *copy = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(nvox)));
  if (copy == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    THD_free_dataset(out);
    return nullptr;
  }
  // The conversion replaces brick 0 of this same dataset, so it is given a separate copy of the
  // floats to read from.
  std::memcpy(copy, DSET_ARRAY(out, 0), sizeof(float) * static_cast<size_t>(nvox));
  EDIT_substscale_brick(out, 0, MRI_float, copy, MRI_short, -1.0f);
  // If the brick has taken the copy as its own array, it must not be freed; comparing the pointers
  // settles who owns it.
  if (DSET_ARRAY(out, 0) != copy) std::free(copy);
  return out;
}
