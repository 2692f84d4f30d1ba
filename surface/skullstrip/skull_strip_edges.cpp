/*
 * Computes an edge-strength volume and keeps points inside a dataset's grid. The edge routine
 * fills the caller's buffer first and then, on request, wraps the same values in a new dataset,
 * converts them to the input's datum and writes the result to disk. The clamping routine is
 * independent of it: it looks its limits up in a one-entry cache shared by all calls and refills
 * that entry when the dataset's key no longer matches.
 */
#include "surface/skullstrip/skull_strip_edges.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/editing/edit_coerce.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/statistics.h"
#include "dataset/volume/gradient_maxima.h"
#include "dataset/volume/recursive_filter_buffer.h"
#include "dataset/write.h"
#include "image/mri_image.h"
#include "runtime/messages.h"
#include "surface/log/printed_reports.h"

int PLIV_3dedge3(THD_3DIM_DATASET *dset, float *emask, THD_3DIM_DATASET **dsetout) {
  static const char FuncName[] = "PLIV_3dedge3";
  if (dset == nullptr || emask == nullptr || DSET_BRICK(dset, 0) == nullptr) {
    PLIV_S_Err("NULL array");
    return 0;
  }
  void *data = mri_data_pointer(DSET_BRICK(dset, 0));
  if (data == nullptr) {
    PLIV_S_Err("NULL array");
    return 0;
  }
  const int dims[3] = {DSET_NX(dset), DSET_NY(dset), DSET_NZ(dset)};
  const int borders[3] = {50, 50, 50};
  const float coefs[3] = {1.0f, 1.0f, 1.0f};
  const float fac = DSET_BRICK_FACTOR(dset, 0);
  const size_t nvox = static_cast<size_t>(DSET_NVOX(dset));
  // Declared outside the switch because `in` may point into it until the extraction has run.
  std::vector<float> scaled;
  int in_type;
  const void *in = data;
  switch (DSET_BRICK_TYPE(dset, 0)) {
    case MRI_byte:
    case MRI_short:
      in_type = DSET_BRICK_TYPE(dset, 0) == MRI_byte ? BUF_U8 : BUF_S16;
      if (fac != 0.0f) INFO_message("Ignoring brick factor of %f for Gradient Extraction", fac);
      break;
    case MRI_float:
      in_type = BUF_F32;
      if (fac != 0.0f) {
        const float *f = static_cast<const float *>(data);
        scaled.assign(f, f + nvox);
        for (float &v : scaled) v *= fac;
        in = scaled.data();
      }
      break;
    default: std::fprintf(stderr, "ERROR: illegal input sub-brick datum\n"); return 0;
  }
  if (!Extract_Gradient_Maxima_3D(in, in_type, emask, BUF_F32, dims, borders, coefs, 1)) {
    std::fprintf(stderr, "ERROR: gradient extraction failed.\n");
    return 0;
  }
  // emask is complete at this point, so a later failure returns 0 with the edges already in the
  // caller's buffer.
  if (dsetout == nullptr) return 1;
  const int datum = DSET_BRICK_TYPE(dset, 0), nvals = DSET_NVALS(dset);
  THD_3DIM_DATASET *out = EDIT_empty_copy(dset);
  EDIT_dset_items(out, EKV_prefix, "DoRezUva", EKV_datum_all, datum, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_none);
  if (datum != MRI_float)
    std::fprintf(stderr, "  ++ Scaling output to type %s brick(s)\n", datum == MRI_byte ? "byte" : "short");
  // Largest value the integer output type can hold; float output moves on to the next sub-brick
  // before using it.
  const float top = datum == MRI_byte ? 255.0f : 32767.0f;
  for (int b = 0; b < nvals; ++b) {
    auto *fl = static_cast<float *>(std::calloc(nvox, sizeof(float)));
    if (fl == nullptr) {
      std::fprintf(stderr, "*** malloc fails at output\n");
      THD_free_dataset(out);
      return 0;
    }
    // Sub-brick 0 gets the edges; the calloc above leaves the later ones all zero.
    if (b == 0) std::copy(emask, emask + nvox, fl);
    if (datum == MRI_float) {
      // The array now belongs to `out`, so fl is not freed on this path.
      EDIT_substitute_brick(out, b, MRI_float, fl);
      EDIT_dset_items(out, EKV_brick_fac_one + b, 0.0, EKV_none);
      continue;
    }
    const float a = KDX_vol_amax(dims[0], dims[1], dims[2], MRI_float, fl);
    if (a == 0.0f) std::fprintf(stderr, "  -- Warning: output sub-brick %d is all zeros!\n", b);
    float f = 0.0f;
    // Scale when the peak would overflow the type, or when it is at most 1 and integer rounding
    // would destroy the detail. For short output a peak of 65534 gives f = 32767 / 65534 = 0.5; a
    // peak of 200 fits and leaves f at 0, meaning unscaled.
    if (a > top || (a > 0 && a <= 1)) {
      f = top / a;
      std::fprintf(stderr, "  ++ Sub-brick %d scale factor = %f\n", b, f);
    } else {
      std::fprintf(stderr, "  ++ Sub-brick %d: no scale factor\n", b);
    }
    void *arr = std::calloc(nvox, datum == MRI_byte ? 1 : sizeof(short));
    if (arr == nullptr) {
      std::free(fl);
      std::fprintf(stderr, "*** malloc fails at output\n");
      THD_free_dataset(out);
      return 0;
    }
    EDIT_coerce_scale_type(static_cast<int>(nvox), f, MRI_float, fl, datum, arr);
    std::free(fl);
    EDIT_substitute_brick(out, b, datum, arr);
    // The recorded factor is the inverse of f, so stored value times factor gives the edge
    // strength back: f = 0.5 is recorded as 2.0. Zero marks a brick without scaling.
    EDIT_dset_items(out, EKV_brick_fac_one + b, f != 0.0f ? 1.0 / f : 0.0, EKV_none);
  }
  std::fprintf(stderr, "  ++ Computing output statistics\n");
  THD_refresh_brick_stats(out);
  if (!THD_write_3dim_dataset(nullptr, nullptr, out, true)) {
    PLIV_S_Err("Failed to write %s", DSET_HEADNAME(out));
    THD_free_dataset(out);
    return 0;
  }
  std::fprintf(stderr, "  ++ Wrote output: %s\n", DSET_HEADNAME(out));
  *dsetout = out;
  return 1;
}

namespace {

// The box of the last grid seen.  The key holds the dataset's identity code
// and its grid as well as its address, so a new dataset that happens to
// reuse a released one's address never meets a stale box.
struct GridKey {
  const THD_3DIM_DATASET *dset;
  char id[MAX_IDCODE];
  int n[3], orient[3];
  float org[3], del[3];
  bool operator==(const GridKey &o) const {
    // Floats are compared byte by byte, so any changed bit counts as another grid; the cost is one
    // refill.
    return dset == o.dset && std::memcmp(id, o.id, sizeof id) == 0 && std::memcmp(n, o.n, sizeof n) == 0 &&
           std::memcmp(orient, o.orient, sizeof orient) == 0 && std::memcmp(org, o.org, sizeof org) == 0 &&
           std::memcmp(del, o.del, sizeof del) == 0;
  }
};

GridKey key_of(THD_3DIM_DATASET *d) {
  GridKey k{};
  k.dset = d;
  std::memcpy(k.id, d->idcode.str, sizeof k.id);
  const THD_DATAXES *ax = d->daxes;
  k.n[0] = ax->nxx, k.n[1] = ax->nyy, k.n[2] = ax->nzz;
  k.orient[0] = ax->xxorient, k.orient[1] = ax->yyorient, k.orient[2] = ax->zzorient;
  k.org[0] = ax->xxorg, k.org[1] = ax->yyorg, k.org[2] = ax->zzorg;
  k.del[0] = ax->xxdel, k.del[1] = ax->yydel, k.del[2] = ax->zzdel;
  return k;
}

struct GridBox {
  bool valid = false;
  GridKey key{};
  float lo[3][3], hi[3][3];  // [units - 1][axis], ordered
};
// Holds a single entry: callers that alternate between two datasets refill it at each switch.
GridBox box_cache;

// Carries two opposite corner voxels through index, dataset-order and DICOM coordinates and keeps
// the smaller and larger value per axis. The limits are voxel centres, not outer faces. An axis of
// 64 voxels with origin 90 and step -3 ends at 90 - 189 = -99, giving lo = -99 and hi = 90.
void fill_box(THD_3DIM_DATASET *dset) {
  const THD_ivec3 i0{{0, 0, 0}};
  const THD_ivec3 i1{{DSET_NX(dset) - 1, DSET_NY(dset) - 1, DSET_NZ(dset) - 1}};
  const THD_fvec3 m0 = THD_3dind_to_3dmm(dset, i0), m1 = THD_3dind_to_3dmm(dset, i1);
  const THD_fvec3 d0 = THD_3dmm_to_dicomm(dset, m0), d1 = THD_3dmm_to_dicomm(dset, m1);
  for (int a = 0; a < 3; ++a) {
    const float pairs[3][2] = {
        {static_cast<float>(i0.ijk[a]), static_cast<float>(i1.ijk[a])}, {m0.xyz[a], m1.xyz[a]}, {d0.xyz[a], d1.xyz[a]}};
    for (int u = 0; u < 3; ++u) {
      box_cache.lo[u][a] = std::min(pairs[u][0], pairs[u][1]);
      box_cache.hi[u][a] = std::max(pairs[u][0], pairs[u][1]);
    }
  }
  box_cache.key = key_of(dset);
  box_cache.valid = true;
}

}  // namespace

int PLIV_LimitCoordToVolume(float *xyz, THD_3DIM_DATASET *dset, int units, int *clamped) {
  static const char FuncName[] = "PLIV_LimitCoordToVolume";
  if (xyz == nullptr || dset == nullptr || clamped == nullptr) return 0;
  // The key is rebuilt at each call, so a grid edited in place under the same address is noticed.
  if (!box_cache.valid || !(box_cache.key == key_of(dset))) fill_box(dset);
  *clamped = 0;
  if (units < 1 || units > 3) {
    PLIV_S_Err("Bad units");
    return 0;
  }
  // Axes are clamped separately, which yields the nearest point of the box. With limits -99 and
  // 90, 95 becomes 90 and sets the flag, while exactly 90 stays and does not. A NaN fails both
  // comparisons and passes through unchanged.
  for (int a = 0; a < 3; ++a) {
    if (xyz[a] < box_cache.lo[units - 1][a]) {
      xyz[a] = box_cache.lo[units - 1][a];
      *clamped = 1;
    } else if (xyz[a] > box_cache.hi[units - 1][a]) {
      xyz[a] = box_cache.hi[units - 1][a];
      *clamped = 1;
    }
  }
  return 1;
}
