/*
 * Holds two independent helpers that work on voxel grids around a given head centre. The first
 * turns the volume to a fixed orientation, codes its voxels by their place in the axial plane,
 * takes statistics of the non-zero ones outside an ellipse and brings the codes back to the input
 * grid. The second grows a connected region from one voxel, using a single linked list both as the
 * queue of voxels to expand and as the result.
 */
#include "surface/skullstrip/head_neighbourhoods.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/editing/edit_coerce.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/extract.h"
#include "dataset/series/mask.h"
#include "dataset/slicing/resample_dataset.h"
#include "image/mri_image.h"
#include "numeric/order_stats.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/polygon_tests.h"
#include "surface/objects/volume_parent_coordinates.h"

int PLIV_CrudeNonHeadMask(THD_3DIM_DATASET *dset, const float *cm, unsigned char **mask, float *mean, float *stdv) {
  static const char FuncName[] = "PLIV_CrudeNonHeadMask";
  if (dset == nullptr || cm == nullptr) {
    PLIV_S_Err("Need dset and its com");
    return 0;
  }
  // The code below tests mean alone before it writes both, so a lone pointer has to be turned away
  // here.
  if ((mean == nullptr) != (stdv == nullptr)) {
    PLIV_S_Err("Need both mean and stdv or neither");
    return 0;
  }
  // In a fixed RAI orientation i and j run in the axial plane whatever the input's axis order, so
  // one slice pattern can serve the whole volume.
  THD_3DIM_DATASET *rai = r_new_resam_dset(dset, nullptr, 0.0, 0.0, 0.0, "RAI", RESAM_NN_TYPE, nullptr, 1, 0);
  if (rai == nullptr) {
    PLIV_S_Err("Failed to reorient the volume");
    return 0;
  }
  const int nx = DSET_NX(rai), ny = DSET_NY(rai), nz = DSET_NZ(rai);
  const size_t nxy = static_cast<size_t>(nx) * ny, nvox = nxy * nz;
  // A range whose bottom lies above its top selects all non-zero voxels.
  uint8_t *nonzero = THD_makemask(rai, 0, 1.0f, 0.0f);
  float *vals = THD_extract_to_float(0, rai);
  if (nonzero == nullptr || vals == nullptr) {
    PLIV_S_Err("Failed to read the volume");
    std::free(nonzero);
    std::free(vals);
    THD_free_dataset(rai);
    return 0;
  }
  float c[3];
  PLIV_THD_dicomm_to_3dfind(rai, cm[0], cm[1], cm[2], c);
  // Half-widths of 100 mm in voxels, 50 for a 2 mm spacing. Spacings can be negative, hence the
  // absolute value.
  const float Rx = 100.0f / std::fabs(DSET_DX(rai)), Ry = 100.0f / std::fabs(DSET_DY(rai));
  std::vector<uint8_t> pattern(nxy);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const bool rows = c[1] - Ry < 0.8695652f * j && 0.8695652f * j < c[1] + Ry;
      const bool cols = c[0] - Rx < i && i < c[0] + Rx;
      uint8_t code = 2;
      if (rows && cols) {
        const float di = i - c[0], dj = j - c[1];
        // The weight 0.7561436 is 0.8695652 squared, which stretches the circle to about 115 along
        // j: an offset of 114 gives 9827 and is inside, 116 gives 10175 and is outside.
        code = di * di + 0.7561436f * dj * dj < 10000.0f ? 0 : 1;
      }
      pattern[i + static_cast<size_t>(nx) * j] = code;
    }
  std::vector<short> codes(nvox, 0);
  std::vector<float> bg;
  for (size_t v = 0; v < nvox; ++v) {
    // The index runs fastest over i, then j, then slices, so the remainder by nxy is the place
    // within the slice. Voxels that are zero in the volume keep code 0, just like those inside the
    // ellipse.
    const uint8_t code = pattern[v % nxy];
    if (code != 0 && nonzero[v]) {
      codes[v] = code;
      if (mean) bg.push_back(vals[v]);
    }
  }
  if (mean) {
    float med = 0.0f, mad = 0.0f;
    // The factor 1.4826 makes the median absolute deviation comparable to a standard deviation for
    // normally distributed values. Both results are set before the mask is built and remain valid
    // if that fails.
    if (!bg.empty()) median_mad_float(static_cast<int>(bg.size()), bg.data(), &med, &mad);
    *mean = med;
    *stdv = 1.4826f * mad;
  }
  int ok = 1;
  // The array is allocated with malloc because the dataset takes it over as its brick and releases
  // it with itself; it must not be freed below.
  auto *arr = mask != nullptr ? static_cast<short *>(std::malloc(sizeof(short) * nvox)) : nullptr;
  if (mask != nullptr && arr == nullptr) {
    PLIV_S_Crit("Failed to allocate");
    ok = 0;
  }
  if (arr != nullptr) {
    std::memcpy(arr, codes.data(), sizeof(short) * nvox);
    EDIT_substitute_brick(rai, 0, MRI_short, arr);
    // A factor of 0 means unscaled; a factor left from the input brick would otherwise apply to
    // the codes.
    EDIT_dset_items(rai, EKV_brick_fac_one + 0, 0.0, EKV_none);
    // The input serves as the master grid, and nearest-neighbour sampling keeps the codes from
    // being blended into values in between.
    THD_3DIM_DATASET *back = r_new_resam_dset(rai, dset, 0.0, 0.0, 0.0, nullptr, RESAM_NN_TYPE, nullptr, 1, 0);
    if (back == nullptr) {
      PLIV_S_Err("Failed to resample the mask back");
      ok = 0;
    } else {
      const size_t n = static_cast<size_t>(DSET_NVOX(back));
      *mask = static_cast<unsigned char *>(std::malloc(n));
      if (*mask == nullptr) {
        PLIV_S_Crit("Failed to allocate");
        ok = 0;
      } else {
        EDIT_coerce_type(static_cast<int>(n), DSET_BRICK_TYPE(back, 0), DSET_ARRAY(back, 0), MRI_byte, *mask);
      }
      THD_free_dataset(back);
    }
  }
  std::free(nonzero);
  std::free(vals);
  THD_free_dataset(rai);
  return ok;
}

namespace {
void free_wedge_voxel(void *p) { std::free(p); }
}  // namespace

int PLIV_THD_WedgeNeighborhood(THD_3DIM_DATASET *dset, const unsigned char *cmask, unsigned char **visited,
                               const float *Pv, const float *cm, DList **hood, float thickness, float aperture) {
  static const char FuncName[] = "PLIV_THD_WedgeNeighborhood";
  if (dset == nullptr || visited == nullptr || Pv == nullptr || cm == nullptr) return -1;
  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  const size_t nvox = static_cast<size_t>(nx) * ny * nz;
  // The first member is the voxel of Pv, found clamped to the grid of the
  // coordinate routines; a NaN has no voxel (its index would be a cast of
  // a NaN), and neither has a point those routines place beyond the grid
  // the voxels are counted on.
  if (std::isnan(Pv[0]) || std::isnan(Pv[1]) || std::isnan(Pv[2])) {
    PLIV_S_Err("Point has a NaN coordinate");
    return -1;
  }
  int ijk3[3];
  const int64_t v0 = PLIV_THD_dicomm_to_1dind(dset, Pv[0], Pv[1], Pv[2], ijk3);
  if (ijk3[0] < 0 || ijk3[0] >= nx || ijk3[1] < 0 || ijk3[1] >= ny || ijk3[2] < 0 || ijk3[2] >= nz) {
    PLIV_S_Err("Point outside the volume");
    return -1;
  }
  // An array made here belongs to the caller even when a later step returns -1. One passed in must
  // hold a byte for every voxel of this grid, since it is cleared in full below.
  if (*visited == nullptr) {
    *visited = static_cast<unsigned char *>(std::malloc(nvox));
    if (*visited == nullptr) {
      PLIV_S_Err("Something bad is afoot");
      return -1;
    }
  }
  if (hood != nullptr && *hood != nullptr) {
    PLIV_S_Err("Initialize *Hoodu to NULL if you want list back");
    return -1;
  }
  std::memset(*visited, 0, nvox);
  auto *list = static_cast<DList *>(std::malloc(sizeof(DList)));
  if (list == nullptr) {
    PLIV_S_Crit("Failed to allocate");
    return -1;
  }
  dlist_init(list, free_wedge_voxel);
  const float d[3] = {Pv[0] - cm[0], Pv[1] - cm[1], Pv[2] - cm[2]};
  const float G = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // When Pv coincides with the centre the axis is left at zero instead of being divided by a zero
  // length.
  const float axis[3] = {G > 0 ? d[0] / G : 0.0f, G > 0 ? d[1] / G : 0.0f, G > 0 ? d[2] / G : 0.0f};
  // A member that cannot be allocated drops the list built so far.
  auto append = [&](int64_t v, int i, int j, int k, float d2, float cs) {
    auto *w = static_cast<PLIV_WEDGE_VOXEL *>(std::malloc(sizeof(PLIV_WEDGE_VOXEL)));
    if (w != nullptr) {
      *w = PLIV_WEDGE_VOXEL{static_cast<int>(v), i, j, k, d2, cs};
      if (dlist_ins_next(list, list->tail, w) == 0) return true;
      std::free(w);
    }
    PLIV_S_Crit("Failed to allocate");
    dlist_destroy(list);
    std::free(list);
    return false;
  };
  // The starting voxel joins without being tested against the mask or the wedge, so a successful
  // call counts at least 1.
  if (!append(v0, ijk3[0], ijk3[1], ijk3[2], G * G, 1.0f)) return -1;
  (*visited)[v0] = 1;
  // The shell bounds are squared to compare with squared distances: G = 80 and thickness 4 give 78
  // and 82, that is 6084 and 6724. The aperture is the full angle, so 40 degrees compares with the
  // cosine of 20.
  const float dmin2 = (G - thickness / 2) * (G - thickness / 2), dmax2 = (G + thickness / 2) * (G + thickness / 2);
  const float cosmin = std::cos(aperture * 0.5f * static_cast<float>(M_PI) / 180.0f);
  int count = 1;
  static const int off[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Members are appended at the tail while the walk goes on, which makes it breadth-first and ends
  // it once nothing new is added. Only members are expanded, so each one is joined to the start
  // through faces. Rejected voxels are marked visited as well and are tested just once.
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    const auto *m = static_cast<const PLIV_WEDGE_VOXEL *>(el->data);
    for (const auto &o : off) {
      const int i = m->i + o[0], j = m->j + o[1], k = m->k + o[2];
      if (i < 0 || i >= nx || j < 0 || j >= ny || k < 0 || k >= nz) continue;
      const int64_t v = i + static_cast<int64_t>(nx) * (j + static_cast<int64_t>(ny) * k);
      if ((cmask != nullptr && cmask[v] == 0) || (*visited)[v]) continue;
      float P[3], d2 = 0, cs = 0;
      PLIV_THD_3dfind_to_dicomm(dset, static_cast<float>(i), static_cast<float>(j), static_cast<float>(k), P);
      if (PLIV_is_in_wedge(Pv, cm, P, axis, &d2, &cs, dmin2, dmax2, cosmin)) {
        if (!append(v, i, j, k, d2, cs)) return -1;
        ++count;
      }
      (*visited)[v] = 1;
    }
  }
  // During the growth the marks also cover voxels that failed the wedge test, so they are rebuilt
  // from the list here. With hood given they are left as they are, and only the list tells the
  // members.
  if (hood == nullptr) {
    std::memset(*visited, 0, nvox);
    for (DListElmt *el = list->head; el != nullptr; el = el->next)
      (*visited)[static_cast<const PLIV_WEDGE_VOXEL *>(el->data)->ijk] = 1;
    dlist_destroy(list);
    std::free(list);
  } else {
    *hood = list;
  }
  return count;
}
