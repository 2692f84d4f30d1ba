/*
 * Measures how far points or voxels lie below the top of an object, and masks a volume by that
 * depth or by a plane. PLIV_NodeDepth measures along the principal direction of a point cloud, and
 * PLIV_VoxelDepth feeds it the centres of the masked voxels and spreads the answers back over the
 * grid. PLIV_VoxelDepth_Z measures along DICOM z from a percentile level instead, and
 * PLIV_VoxelPlaneCut keeps one side of a plane. These four return the number of kept items, or -1
 * on failure. PLIV_WriteNodeDepth prints the projection and depths from PLIV_NodeDepth as a table.
 */
#include "surface/geometry/node_voxel_depth.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/series/mask.h"
#include "image/mri_image.h"
#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "runtime/prefilter.h"
#include "surface/geometry/geometric_primitives.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/index_sort.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/volume_parent_coordinates.h"

namespace {

// The outputs are allocated by the callee, so a pointer that is already set is refused;
// overwriting it would lose the caller's block.
bool outputs_empty(float **dpth, unsigned char **cmaskp, const char *FuncName) {
  if (dpth != nullptr && *dpth != nullptr) {
    PLIV_S_Err("If passing dpth, *dpth must be NULL");
    return false;
  }
  if (cmaskp != nullptr && *cmaskp != nullptr) {
    PLIV_S_Err("If passing cmaskp, *cmaskp must be NULL");
    return false;
  }
  return true;
}

// DICOM centre of voxel (i, j, k) of the dataset, single precision.
THD_fvec3 voxel_centre(const THD_3DIM_DATASET *dset, int i, int j, int k) {
  const THD_DATAXES *ax = dset->daxes;
  // The position is first formed along the dataset's own axes, then turned into DICOM order. With
  // xxorg = -90 and xxdel = 3, column 10 lies at -60.
  THD_fvec3 mm{{ax->xxorg + i * ax->xxdel, ax->yyorg + j * ax->yydel, ax->zzorg + k * ax->zzdel}};
  THD_fvec3 dc = mm;
  PLIV_THD_3dmm_to_dicomm(ax->xxorient, ax->yyorient, ax->zzorient, mm, &dc);
  return dc;
}

// Zeroes sub-brick 0 where keep is 0 among the voxels of `inside`.
void zero_outside(THD_3DIM_DATASET *dset, const unsigned char *inside, const unsigned char *keep, long nvox,
                  const char *FuncName) {
  MRI_IMAGE *im = DSET_BRICK(dset, 0);
  void *arr = mri_data_pointer(im);
  const int kind = DSET_BRICK_TYPE(dset, 0);
  // An unsupported type is reported and the data left as it is; the function returns nothing, so
  // its callers carry on and still return their count.
  if (kind != MRI_float && kind != MRI_short && kind != MRI_byte) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Dset type %d not supported\n", kind);
    return;
  }
  if (arr == nullptr) return;
  for (long v = 0; v < nvox; ++v) {
    // Voxels outside the starting mask are skipped too, so their values stay untouched.
    if (!inside[v] || keep[v]) continue;
    switch (kind) {
      case MRI_float: static_cast<float *>(arr)[v] = 0.0f; break;
      case MRI_short: static_cast<short *>(arr)[v] = 0; break;
      default: static_cast<unsigned char *>(arr)[v] = 0; break;
    }
  }
}

}  // namespace

// The third projected coordinate of each point is its position along the principal direction, and
// depth is the distance from the top point in that coordinate. Returned arrays are malloc'd and
// belong to the caller, as does *pcpu, which is released with PLIV_Free_PC_XYZ_Proj.
int PLIV_NodeDepth(const float *xyz, int N, int prjdir, float **dpth, unsigned char **cmaskp, float *dmax,
                   float maxdepth, PLIV_PC_XYZ_PROJ **pcpu) {
  static const char FuncName[] = "PLIV_NodeDepth";
  if (pcpu != nullptr && *pcpu != nullptr) {
    PLIV_S_Err("Need an empty pointer to *pcpu, or a NULL pcpu");
    return -1;
  }
  if (!outputs_empty(dpth, cmaskp, FuncName)) return -1;
  if (prjdir != 6 && prjdir != 9) {
    PLIV_S_Err("Not tested for prjdir = %d", prjdir);
    return -1;
  }
  if (xyz == nullptr || N < 1) {
    PLIV_S_Err("NULL input or no points (N = %d)", N);
    return -1;
  }
  PLIV_PC_XYZ_PROJ *pcp = PLIV_Project_Coords_PCA(xyz, N, -1, nullptr, prjdir, 1, 0);
  if (pcp == nullptr) return -1;
  int imax = 0, imin = 0;
  // The strict comparisons give ties to the lowest index.
  for (int n = 1; n < N; ++n) {
    const float t = pcp->xyzp[3 * n + 2];
    if (t > pcp->xyzp[3 * imax + 2]) imax = n;
    if (t < pcp->xyzp[3 * imin + 2]) imin = n;
  }
  int top = imax, bottom = imin;
  float s = 1.0f;
  // The principal direction may point either way, so the end with the larger original z is taken
  // as the top. The sign s then makes depths grow downward: if the top is at -40 and the other end
  // at 60, s is -1 and the far end has depth (-40 - 60) * -1 = 100.
  if (xyz[3 * imin + 2] > xyz[3 * imax + 2]) {
    top = imin;
    bottom = imax;
    s = -1.0f;
  }
  pcp->top_node = top;
  pcp->bottom_node = bottom;
  float ends[6];
  for (int d = 0; d < 3; ++d) {
    ends[d] = pcp->xyzp[3 * top + d];
    ends[3 + d] = pcp->xyzp[3 * bottom + d];
  }
  double xform[12];
  // Flattens the matrix by rows, so element (1, 2) lands at index 6.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) xform[4 * r + c] = pcp->RotMat[r][c];
  PLIV_Apply_Coord_xform(ends, 2, 3, xform, 1, nullptr);
  for (int d = 0; d < 3; ++d) {
    // Adding the centre CM puts the two end points back into the original space.
    pcp->top_proj[d] = static_cast<float>(ends[d] + pcp->CM[d]);
    pcp->bottom_proj[d] = static_cast<float>(ends[3 + d] + pcp->CM[d]);
  }
  const float ttop = pcp->xyzp[3 * top + 2];
  // Both arrays are made even when the caller wants neither, because the count is taken from them.
  // Each is later handed over or freed.
  float *depth = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(N)));
  auto *mask = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(N)));
  if (depth == nullptr || mask == nullptr) {
    std::free(depth);
    std::free(mask);
    PLIV_S_Crit("Failed to allocate");
    PLIV_Free_PC_XYZ_Proj(pcp);
    return -1;
  }
  int count = 0;
  for (int n = 0; n < N; ++n) {
    depth[n] = (ttop - pcp->xyzp[3 * n + 2]) * s;
    // The limit is inclusive. The top node has depth 0, so any maxdepth of 0 or more keeps at
    // least one node.
    mask[n] = depth[n] <= maxdepth ? 1 : 0;
    count += mask[n];
  }
  // The bottom node is the far extreme, so this is the largest depth of all nodes.
  if (dmax != nullptr) *dmax = (ttop - pcp->xyzp[3 * bottom + 2]) * s;
  if (dpth != nullptr)
    *dpth = depth;
  else
    std::free(depth);
  if (cmaskp != nullptr)
    *cmaskp = mask;
  else
    std::free(mask);
  if (pcpu != nullptr)
    *pcpu = pcp;
  else
    PLIV_Free_PC_XYZ_Proj(pcp);
  return count;
}

// Only masked voxels enter the projection. With applymask the dataset is changed in place: masked
// voxels deeper than maxdepth are set to 0 in sub-brick 0.
int PLIV_VoxelDepth(THD_3DIM_DATASET *dset, int prjdir, float **dpth, unsigned char **cmaskp, int applymask,
                    float maxdepth) {
  static const char FuncName[] = "PLIV_VoxelDepth";
  if (dset == nullptr) {
    PLIV_S_Err("NULL input");
    return -1;
  }
  if (!outputs_empty(dpth, cmaskp, FuncName)) return -1;
  if (prjdir != 6 && prjdir != 9) {
    PLIV_S_Err("Not tested for prjdir = %d", prjdir);
    return -1;
  }
  uint8_t *cmask = THD_makemask(dset, 0, 1.0f, 0.0f);
  if (cmask == nullptr) {
    PLIV_S_Err("Failed to get mask");
    return -1;
  }
  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  const long nvox = DSET_NVOX(dset);
  std::vector<float> xyz;
  std::vector<long> where;
  long v = 0;
  // Runs with i fastest, so v equals i + nx * (j + ny * k) without being computed: with nx = ny =
  // 64, voxel (3, 2, 1) is 4227. The vector where records v for each collected point, which leads
  // the compact results back to the grid.
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++v) {
        if (!cmask[v]) continue;
        const THD_fvec3 c = voxel_centre(dset, i, j, k);
        xyz.insert(xyz.end(), {c.xyz[0], c.xyz[1], c.xyz[2]});
        where.push_back(v);
      }
  const int n = static_cast<int>(where.size());
  float *d = nullptr;
  unsigned char *dm = nullptr;
  // An empty mask gives n = 0, which PLIV_NodeDepth rejects, so the call ends with -1. The mask dm
  // is requested in any case because keep is built from it.
  const int count =
      PLIV_NodeDepth(xyz.data(), n, prjdir, dpth != nullptr ? &d : nullptr, &dm, nullptr, maxdepth, nullptr);
  if (count < 0) {
    std::free(cmask);
    return -1;
  }
  std::vector<unsigned char> keep(static_cast<size_t>(nvox), 0);
  for (int q = 0; q < n; ++q) keep[where[q]] = dm[q];
  if (applymask) zero_outside(dset, cmask, keep.data(), nvox, FuncName);
  if (dpth != nullptr) {
    // Voxels outside the mask read 0, the same as the topmost voxel; the depth grid alone cannot
    // tell them apart.
    auto *grid = static_cast<float *>(std::calloc(static_cast<size_t>(nvox), sizeof(float)));
    if (grid != nullptr)
      for (int q = 0; q < n; ++q) grid[where[q]] = d[q];
    *dpth = grid;
  }
  if (cmaskp != nullptr) {
    auto *grid = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(nvox)));
    if (grid != nullptr) std::memcpy(grid, keep.data(), static_cast<size_t>(nvox));
    *cmaskp = grid;
  }
  std::free(d);
  std::free(dm);
  std::free(cmask);
  return count;
}

// A mask passed in is only read and stays the caller's; a null one is replaced by a mask made and
// freed here. Depths are taken from the chosen level, not from the highest voxel.
int PLIV_VoxelDepth_Z(THD_3DIM_DATASET *dset, const unsigned char *cmask, float **dpth, unsigned char **cmaskp,
                      int applymask, float *zmax, float maxdepth, float zpercentile) {
  static const char FuncName[] = "PLIV_VoxelDepth_Z";
  if (dset == nullptr) {
    PLIV_S_Err("NULL input");
    return -1;
  }
  if (!outputs_empty(dpth, cmaskp, FuncName)) return -1;
  uint8_t *made = nullptr;
  const unsigned char *mask = cmask;
  if (mask == nullptr) {
    made = THD_makemask(dset, 0, 1.0f, 0.0f);
    if (made == nullptr) {
      PLIV_S_Err("Failed to get mask");
      return -1;
    }
    mask = made;
  }
  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  const long nvox = DSET_NVOX(dset);
  std::vector<float> z;
  std::vector<long> where;
  long v = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++v) {
        if (!mask[v]) continue;
        z.push_back(voxel_centre(dset, i, j, k).xyz[2]);
        where.push_back(v);
      }
  const long n = static_cast<long>(where.size());
  if (n == 0) {
    // No voxel: there is no level to measure from.
    PLIV_S_Err("No voxels in mask");
    std::free(made);
    return -1;
  }
  // Sorting works on a copy, because z has to stay in step with where.
  std::vector<float> sorted = z;
  std::qsort(sorted.data(), static_cast<size_t>(n), sizeof(float), PLIV_compare_float);
  const float from_top = 100.0f - zpercentile;
  // Turns the percentile from the top into a position in the sorted heights: 25 with 201 voxels
  // gives 0.75 * 200 = 150, and 0 gives the last entry. The clamps below catch percentiles outside
  // 0 to 100.
  long idx = static_cast<long>(std::trunc(static_cast<double>(from_top) / 100.0 * static_cast<double>(n - 1)));
  if (idx < 0) idx = 0;
  if (idx >= n) idx = n - 1;
  const float level = sorted[idx];
  if (zmax != nullptr) *zmax = level;
  std::vector<float> depth(static_cast<size_t>(nvox), 0.0f);
  std::vector<unsigned char> keep(static_cast<size_t>(nvox), 0), inside(static_cast<size_t>(nvox), 0);
  int count = 0;
  for (long q = 0; q < n; ++q) {
    // Voxels above the level get negative depths and pass the limit. With level 50 and maxdepth
    // 20, a voxel at 60 has depth -10 and is kept, while one at 25 has depth 25 and is dropped.
    const float d = level - z[q];
    depth[where[q]] = d;
    inside[where[q]] = 1;
    if (d <= maxdepth) {
      keep[where[q]] = 1;
      ++count;
    }
  }
  if (applymask) zero_outside(dset, inside.data(), keep.data(), nvox, FuncName);
  if (dpth != nullptr) {
    *dpth = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(nvox)));
    if (*dpth != nullptr) std::memcpy(*dpth, depth.data(), sizeof(float) * static_cast<size_t>(nvox));
  }
  if (cmaskp != nullptr) {
    *cmaskp = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(nvox)));
    if (*cmaskp != nullptr) std::memcpy(*cmaskp, keep.data(), static_cast<size_t>(nvox));
  }
  std::free(made);
  return count;
}

// Keeps masked voxels with plane[0]*x + plane[1]*y + plane[2]*z >= plane[3], so those lying on the
// plane stay.
int PLIV_VoxelPlaneCut(THD_3DIM_DATASET *dset, float *plane, unsigned char **cmaskp, int applymask) {
  static const char FuncName[] = "PLIV_VoxelPlaneCut";
  if (dset == nullptr || plane == nullptr) {
    PLIV_S_Err("NULL input");
    return -1;
  }
  if (cmaskp != nullptr && *cmaskp != nullptr) {
    PLIV_S_Err("If passing cmaskp, *cmaskp must be NULL");
    return -1;
  }
  uint8_t *cmask = THD_makemask(dset, 0, 1.0f, 0.0f);
  if (cmask == nullptr) {
    PLIV_S_Err("Failed to get mask");
    return -1;
  }
  const THD_DATAXES *ax = dset->daxes;
  THD_fvec3 dic{{plane[0], plane[1], plane[2]}}, mm = dic;
  PLIV_THD_dicomm_to_3dmm(ax->xxorient, ax->yyorient, ax->zzorient, dic, &mm);
  // The normal is converted once to the dataset's axis order, which spares converting every voxel
  // centre. The caller's array is changed by this, and a second call with the same array would
  // convert it again.
  for (int d = 0; d < 3; ++d) plane[d] = mm.xyz[d];
  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  int count = 0;
  long v = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++v) {
        if (!cmask[v]) continue;
        const float x = ax->xxorg + i * ax->xxdel, y = ax->yyorg + j * ax->yydel, z = ax->zzorg + k * ax->zzdel;
        // If the normal ends up as (0, 0, 1) with plane[3] = 20, a voxel at z = 25 is counted and
        // one at z = 15 is cleared.
        if (plane[0] * x + plane[1] * y + plane[2] * z < plane[3])
          cmask[v] = 0;
        else
          ++count;
      }
  // By now cmask holds only the voxels that were in the mask and on the kept side.
  if (applymask) THD_applydsetmask(dset, cmask);
  if (cmaskp != nullptr)
    *cmaskp = cmask;
  else
    std::free(cmask);
  return count;
}

// Needs pcp, dpth and dmax from the same PLIV_NodeDepth call, since dpth is read for N_xyz nodes.
// A null prefix sends the table to standard output.
bool PLIV_WriteNodeDepth(const char *prefix, const PLIV_PC_XYZ_PROJ *pcp, const float *dpth, float dmax) {
  static const char FuncName[] = "PLIV_WriteNodeDepth";
  if (pcp == nullptr || dpth == nullptr) return false;
  FILE *out = stdout;
  std::string name;
  char *text = nullptr;
  size_t len = 0;
  if (prefix != nullptr) {
    char *modified = PLIV_ModifyName(prefix, "append", ".pcdepth", nullptr);
    char *full = modified != nullptr ? PLIV_Extension(modified, ".1D.dset", 0) : nullptr;
    std::free(modified);
    if (full == nullptr) {
      PLIV_S_Err("Failed to form a file name from %s", prefix);
      return false;
    }
    name = full;
    std::free(full);
    // A name taken in any form (a dangling link included) is replaced only
    // when overwriting is allowed; the table is gathered in memory and
    // written beside the final name, then renamed into place.
    if (!THD_overwrite_allowed() && PLIV_output_name_taken(name.c_str())) {
      PLIV_S_Err("%s exists already, will not overwrite without -overwrite!", name.c_str());
      return false;
    }
    // The stream grows a buffer that text and len describe once it is flushed or closed; both are
    // passed to PLIV_write_memstream_whole at the end.
    out = open_memstream(&text, &len);
    if (out == nullptr) {
      PLIV_S_Err("No write permissions for %s?", name.c_str());
      return false;
    }
  }
  std::fprintf(out,
               "#Coordinates in original space for:\n#   Center Of Mass               :   %f %f %f\n#   Top node's "
               "projection    & ID:   %f %f %f    %d\n#   Bottom node's projection & ID:   %f %f %f    %d\n",
               pcp->CM[0], pcp->CM[1], pcp->CM[2], pcp->top_proj[0], pcp->top_proj[1], pcp->top_proj[2], pcp->top_node,
               pcp->bottom_proj[0], pcp->bottom_proj[1], pcp->bottom_proj[2], pcp->bottom_node);
  std::fprintf(out, "#   Principal Direction          :   %f %f %f\n", pcp->target_params[0], pcp->target_params[1],
               pcp->target_params[2]);
  std::fprintf(out, "#\n#Node depths along 1st principal direction\n");
  std::fprintf(
      out, "#   Col. 0 == Node Index\n#   Col. 1 == Node Depth (from top)\n#   Col. 2 == Node Height (from bottom)\n");
  // Height is the rest of the full extent: with dmax 100, a depth of 30 gives a height of 70.
  for (int n = 0; n < pcp->N_xyz; ++n) std::fprintf(out, "%d %f %f\n", n, dpth[n], dmax - dpth[n]);
  // Standard output is flushed but left open, as the process goes on using it.
  if (out == stdout) {
    std::fflush(out);
    return true;
  }
  return PLIV_write_memstream_whole(out, &text, &len, name.c_str(), FuncName, [](const char *path) {
    static const char FuncName[] = "PLIV_WriteNodeDepth";
    PLIV_S_Err("No write permissions for %s?", path);
  });
}
