// Fixtures of the mesh-geometry tests: volume datasets on a 1 mm grid
// (stored in DICOM order unless told otherwise), surfaces made from node
// and triangle lists, and text dumps of arrays for the numpy oracles.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "image/mri_image.h"
#include "surface/objects/surface_object.h"

namespace mesh_fixture {

// nx x ny x nz voxels of 1 mm, first voxel centre at org, orientation codes
// orient (0 3 4: x right to left, y anterior to posterior, z inferior to
// superior, the DICOM order), one sub-brick of `datum` holding vals (or
// zeros).  Caller frees with THD_free_dataset.
inline THD_3DIM_DATASET *grid(int nx, int ny, int nz, THD_ivec3 orient = THD_ivec3{{0, 3, 4}},
                              THD_fvec3 org = THD_fvec3{{0, 0, 0}}, int datum = MRI_float,
                              const std::vector<float> &vals = {}) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 nxyz{{nx, ny, nz}};
  THD_fvec3 del{{1, 1, 1}};
  EDIT_dset_items(ds, EKV_prefix, "grid", EKV_datum_all, datum, EKV_nxyz, nxyz, EKV_xyzdel, del, EKV_xyzorg, org,
                  EKV_xyzorient, orient, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals, 1, EKV_none);
  const size_t n = static_cast<size_t>(nx) * ny * nz;
  const size_t sz = datum == MRI_float ? sizeof(float) : (datum == MRI_short ? sizeof(short) : 1);
  void *arr = std::calloc(n, sz);
  for (size_t i = 0; i < vals.size() && i < n; ++i) {
    if (datum == MRI_float) static_cast<float *>(arr)[i] = vals[i];
    else if (datum == MRI_short) static_cast<short *>(arr)[i] = static_cast<short>(vals[i]);
    else static_cast<unsigned char *>(arr)[i] = static_cast<unsigned char>(vals[i]);
  }
  EDIT_substitute_brick(ds, 0, datum, arr);
  return ds;
}

// A surface owning copies of the nodes and triangles; null on bad input.
inline PLIV_SurfaceObject *surface(const std::vector<float> &nodes, const std::vector<int> &tris) {
  auto *nl = static_cast<float *>(std::malloc(sizeof(float) * nodes.size()));
  auto *fl = static_cast<int *>(std::malloc(sizeof(int) * (tris.empty() ? 1 : tris.size())));
  for (size_t i = 0; i < nodes.size(); ++i) nl[i] = nodes[i];
  for (size_t i = 0; i < tris.size(); ++i) fl[i] = tris[i];
  PLIV_SurfaceObject *SO =
      PLIV_NewSO(&nl, static_cast<int>(nodes.size() / 3), &fl, static_cast<int>(tris.size() / 3), nullptr);
  std::free(nl);  // null when the surface took them
  std::free(fl);
  return SO;
}

// Whitespace-separated values, one per line.
template <typename T>
std::string lines(const T *v, size_t n) {
  std::ostringstream out;
  out.precision(9);
  for (size_t i = 0; i < n; ++i) out << v[i] << '\n';
  return out.str();
}

}  // namespace mesh_fixture
