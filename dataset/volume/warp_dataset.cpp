/*
 * Resamples a dataset by pulling: each output voxel index is turned into output coordinates, taken
 * through the inverse point map to input coordinates and then to an input index, where the image
 * warp interpolates. THD_warp3D does the work, and the matrix and template entry points only
 * choose the two point maps. The image warp takes a bare function pointer, so the maps travel in
 * the file-wide g_state, which must be filled before sampling starts and serves one warp at a
 * time. The input is consumed sub-brick by sub-brick as the output is built.
 */
#include "dataset/volume/warp_dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dataset/auxiliary_data.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/orientation.h"
#include "dataset/purge.h"
#include "dataset/statistics.h"
#include "dataset/volume/flip_scale.h"
#include "dataset/zero_pad.h"
#include "image/mri_nonfinite.h"
#include "image/mri_to_float.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Inverse of an affine map; false when the matrix is singular or not finite.
bool invert_affine(const THD_affine_map &a, THD_affine_map *out) {
  const float(*m)[3] = a.mm.m;
  // Cofactors of the first row. They give the determinant and, divided by it, the first column of
  // the inverse.
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  if (!std::isfinite(det) || det == 0.0f) return false;
  const float f = 1.0f / det;
  // A determinant can be nonzero and still too small to invert: 1e-40 passes the test above, but
  // its reciprocal overflows a float to infinity.
  if (!std::isfinite(f)) return false;
  float(*r)[3] = out->mm.m;
  r[0][0] = c00 * f;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * f;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * f;
  r[1][0] = c01 * f;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * f;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * f;
  r[2][0] = c02 * f;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * f;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * f;
  for (int i = 0; i < 3; ++i) {
    // Solving q = M p + v for p gives p = R q - R v, so a shift of +2 becomes -2 in the inverse.
    // On a false return *out may be partly written and must not be used.
    out->vv.xyz[i] = -(r[i][0] * a.vv.xyz[0] + r[i][1] * a.vv.xyz[1] + r[i][2] * a.vv.xyz[2]);
    for (int j = 0; j < 3; ++j)
      if (!std::isfinite(r[i][j])) return false;
  }
  return true;
}

void apply_affine(const THD_affine_map &a, float x, float y, float z, float *xo, float *yo, float *zo) {
  const float(*m)[3] = a.mm.m;
  *xo = m[0][0] * x + m[0][1] * y + m[0][2] * z + a.vv.xyz[0];
  *yo = m[1][0] * x + m[1][1] * y + m[1][2] * z + a.vv.xyz[1];
  *zo = m[2][0] * x + m[2][1] * y + m[2][2] * z + a.vv.xyz[2];
}

// The index-to-coordinate map of a grid: T * (o + d * ijk).
THD_affine_map index_to_coords(const THD_DATAXES *axes) {
  // The direction matrix is filled in on a local copy, so the dataset's own axes are not changed.
  THD_DATAXES ax = *axes;
  THD_daxes_fill_to_dicomm(&ax);
  const float d[3] = {ax.xxdel, ax.yydel, ax.zzdel};
  const float o[3] = {ax.xxorg, ax.yyorg, ax.zzorg};
  THD_affine_map a{};
  for (int r = 0; r < 3; ++r) {
    a.vv.xyz[r] = 0.0f;
    for (int c = 0; c < 3; ++c) {
      // Column c is the step in coordinates for one index along axis c. With an identity direction
      // matrix, spacing 2 and origin 0.5, index 3 lands at 0.5 + 3 * 2 = 6.5.
      a.mm.m[r][c] = ax.to_dicomm.m[r][c] * d[c];
      a.vv.xyz[r] += ax.to_dicomm.m[r][c] * o[c];
    }
  }
  return a;
}

// State of the call in progress, read by warp3D_index_map.
struct warp_state {
  // THD_warp3D sets the three grid maps and the inverse pointer. The matrix pair is set by
  // THD_warp3D_by_matrix before it calls THD_warp3D and is read only by the two matrix wrappers.
  THD_affine_map in_ijk_to_xyz{}, in_xyz_to_ijk{}, out_ijk_to_xyz{};
  warp3D_point_map inverse = nullptr;
  THD_affine_map matrix{}, matrix_inv{};
};
warp_state g_state;

// Takes an output voxel index to a fractional input index. With equal 1 mm grids and an inverse
// that adds (2, 0, -1), index (1, 2, 3) gives (3, 2, 2).
void warp3D_index_map(float a, float b, float c, float *x, float *y, float *z) {
  float p, q, r, u, v, w;
  apply_affine(g_state.out_ijk_to_xyz, a, b, c, &p, &q, &r);
  g_state.inverse(p, q, r, &u, &v, &w);
  apply_affine(g_state.in_xyz_to_ijk, u, v, w, x, y, z);
}

// The caller's matrix runs from output to input, so the forward direction needs the inverted one.
void warp3D_matrix_in2out(float x, float y, float z, float *xo, float *yo, float *zo) {
  apply_affine(g_state.matrix_inv, x, y, z, xo, yo, zo);
}

void warp3D_matrix_out2in(float x, float y, float z, float *xo, float *yo, float *zo) {
  apply_affine(g_state.matrix, x, y, z, xo, yo, zo);
}

// The box of the warped working grid: its eight outer corners mapped to
// coordinates and through the forward map.
void warp3D_bounding_box(THD_3DIM_DATASET *ds, warp3D_point_map fwd, float lo[3], float hi[3]) {
  const THD_affine_map a = index_to_coords(ds->daxes);
  const float n[3] = {static_cast<float>(DSET_NX(ds)), static_cast<float>(DSET_NY(ds)),
                      static_cast<float>(DSET_NZ(ds))};
  // The three low bits of corner pick the low or high face of each axis. Voxel centres sit at
  // whole indices, so the faces are at -0.5 and n - 0.5.
  for (int corner = 0; corner < 8; ++corner) {
    const float ii = (corner & 1) ? n[0] - 0.5f : -0.5f;
    const float jj = (corner & 2) ? n[1] - 0.5f : -0.5f;
    const float kk = (corner & 4) ? n[2] - 0.5f : -0.5f;
    float p[3], q[3];
    apply_affine(a, ii, jj, kk, &p[0], &p[1], &p[2]);
    fwd(p[0], p[1], p[2], &q[0], &q[1], &q[2]);
    for (int e = 0; e < 3; ++e) {
      // Corner 0 sets the bounds, so the caller need not initialise lo and hi.
      lo[e] = corner == 0 ? q[e] : std::min(lo[e], q[e]);
      hi[e] = corner == 0 ? q[e] : std::max(hi[e], q[e]);
    }
  }
}

// The new dataset on a grid of cubic voxels of size d enclosing the box;
// null after a message.
THD_3DIM_DATASET *voxel_grid_dataset(THD_3DIM_DATASET *work, warp3D_point_map fwd, float d) {
  float lo[3], hi[3];
  warp3D_bounding_box(work, fwd, lo, hi);
  int n[3];
  THD_fvec3 org;
  for (int e = 0; e < 3; ++e) {
    // Adding 0.999 and truncating rounds up, but forgives an excess of under about 0.001 voxel: 20
    // mm at size 2 gives 10 cells and 21 mm gives 11.
    const double cells = static_cast<double>(hi[e] - lo[e]) / d + 0.999;
    // An added refusal: a box that is not finite or past the int range would give a nonsense grid size.
    if (!std::isfinite(cells) || cells > 2147483647.0) {
      fprintf(stderr, "** ERROR: THD_warp3D: warped box is not finite or too large\n");
      return nullptr;
    }
    n[e] = std::max(1, static_cast<int>(cells));
    // Centres the grid on the box. A box from -0.5 to 20.5 at size 2 has 11 cells, middle 10 and
    // origin 10 - 5 * 2 = 0, so the voxels cover -1 to 21.
    org.xyz[e] = 0.5f * (lo[e] + hi[e]) - 0.5f * static_cast<float>(n[e] - 1) * d;
  }
  // The product is formed in double, since three int counts can overflow int.
  const double nvox = static_cast<double>(n[0]) * n[1] * n[2];
  if (nvox <= 1.0) {
    fprintf(stderr, "** ERROR: THD_warp3D has nxout=%d nyout=%d nzout=%d!\n", n[0], n[1], n[2]);
    return nullptr;
  }
  // An added refusal: an output grid past the image limit could not be allocated.
  if (nvox > static_cast<double>(MRI_MAX_NVOX)) {
    fprintf(stderr, "** ERROR: THD_warp3D: output grid %d x %d x %d is too large\n", n[0], n[1], n[2]);
    return nullptr;
  }
  THD_3DIM_DATASET *out = EDIT_empty_copy(nullptr);
  THD_ivec3 nn{{n[0], n[1], n[2]}};
  THD_fvec3 dd{{d, d, d}};
  // The box is in coordinate order, so the new axes follow R-L, A-P and I-S whatever the input's
  // orientation was.
  THD_ivec3 orient{{0, 3, 4}};
  EDIT_dset_items(out, EKV_nxyz, nn, EKV_xyzdel, dd, EKV_xyzorg, org, EKV_xyzorient, orient, EKV_malloc_type, 2,
                  EKV_nvals, DSET_NVALS(work), EKV_type, work->type, EKV_view_type, work->view_type, EKV_func_type,
                  work->func_type, EKV_none);
  return out;
}

// A padded working copy belongs to this call and is freed whole. Without padding the working
// dataset is the caller's own, so only its data are dropped.
void release_working(THD_3DIM_DATASET *work, THD_3DIM_DATASET *inset) {
  if (work != inset)
    THD_free_dataset(work);
  else
    THD_purge_datablock(inset->dblk, 6);
}

}  // namespace

THD_3DIM_DATASET *THD_warp3D(THD_3DIM_DATASET *inset, warp3D_point_map fwd, warp3D_point_map inv, void *grid,
                             const char *prefix, int zpad, int flag) {
  ENTRY("THD_warp3D");
  const int gflag = flag & 7;
  float vsize = 0.0f;
  bool use_voxel = false;
  THD_3DIM_DATASET *tmpl = nullptr;
  if (gflag == WARP3D_GRID_VOXEL && grid != nullptr) {
    float *d = static_cast<float *>(grid);
    THD_zero_nonfinite_floats(1, d);  // a non-finite size becomes 0 in the caller's variable, and is dropped
    vsize = *d;
    use_voxel = vsize > 0.0f;
  } else if (gflag == WARP3D_GRID_TEMPLATE && grid != nullptr) {
    THD_3DIM_DATASET *t = static_cast<THD_3DIM_DATASET *>(grid);
    if (ISVALID_DSET(t)) tmpl = t;
  }
  if (!ISVALID_DSET(inset) || inv == nullptr || (use_voxel && fwd == nullptr)) {
    fprintf(stderr, "** ERROR: THD_warp3D has bad inputs!\n");
    RETURN(nullptr);
  }
  THD_3DIM_DATASET *work = inset;
  if (zpad > 0) {
    // The working copy's name does not reach the result, whose prefix is set explicitly further
    // down. The input's data are purged before the null test, so they are released even when
    // padding fails.
    work = THD_zeropad(inset, zpad, zpad, zpad, zpad, zpad, zpad, "Quetzalcoatl", ZEROPAD_PURGE_INPUT);
    THD_purge_datablock(inset->dblk, 6);
    if (work == nullptr) {
      fprintf(stderr, "** ERROR: THD_warp3D can't zeropad!\n");
      RETURN(nullptr);
    }
  }
  // A partial load counts as a failure, because the loop below reads each sub-brick in turn.
  if (!THD_load_datablock(work->dblk) || THD_count_databricks(work->dblk) != DSET_NVALS(work)) {
    fprintf(stderr, "** ERROR: THD_warp3D can't load input dataset!\n");
    release_working(work, inset);
    RETURN(nullptr);
  }
  const int nxin = DSET_NX(work), nyin = DSET_NY(work), nzin = DSET_NZ(work);
  if (static_cast<int64_t>(nxin) * nyin * nzin <= 1) {
    fprintf(stderr, "** ERROR: THD_warp3D has nxin=%d nyin=%d nzin=%d!\n", nxin, nyin, nzin);
    release_working(work, inset);
    RETURN(nullptr);
  }
  // Taken from the working grid after padding, so that padded indices still map to the original
  // coordinates.
  g_state.in_ijk_to_xyz = index_to_coords(work->daxes);
  // An added refusal: a singular index-to-coordinate map would map every point to NaN or infinity.
  if (!invert_affine(g_state.in_ijk_to_xyz, &g_state.in_xyz_to_ijk)) {
    fprintf(stderr, "** ERROR: THD_warp3D: input grid has a zero or non-finite voxel size\n");
    release_working(work, inset);
    RETURN(nullptr);
  }

  THD_3DIM_DATASET *out = nullptr;
  const int nvals = DSET_NVALS(work);
  if (tmpl != nullptr) {
    out = EDIT_empty_copy(tmpl);
    // The template supplies the grid; the sub-brick count and the dataset types have to come from
    // the input.
    EDIT_dset_items(out, EKV_nvals, nvals, EKV_type, inset->type, EKV_view_type, inset->view_type, EKV_func_type,
                    inset->func_type, EKV_malloc_type, 2, EKV_none);
  } else if (use_voxel) {
    out = voxel_grid_dataset(work, fwd, vsize);
    if (out == nullptr) {
      release_working(work, inset);
      RETURN(nullptr);
    }
  } else {
    out = EDIT_empty_copy(work);
  }
  if (tmpl != nullptr || use_voxel) {
    // These two kinds of output were not started from the input, so its time axis, auxiliary data
    // and statistic parameters are carried over here.
    if (work->taxis != nullptr && work->taxis->ntt > 1)
      EDIT_dset_items(out, EKV_ntt, nvals, EKV_tunits, work->taxis->units, EKV_ttorg,
                      static_cast<double>(work->taxis->ttorg), EKV_ttdel, static_cast<double>(work->taxis->ttdel),
                      EKV_ttdur, static_cast<double>(work->taxis->ttdur), EKV_none);
    THD_copy_datablock_auxdata(work->dblk, out->dblk);
    std::memcpy(out->stat_aux, work->stat_aux, sizeof(out->stat_aux));
  }
  // Must follow the choice of grid, since it fixes where each output index lies.
  g_state.out_ijk_to_xyz = index_to_coords(out->daxes);
  EDIT_dset_items(out, EKV_prefix, (prefix != nullptr && THD_filename_is_safe(prefix)) ? prefix : "warped", EKV_none);
  g_state.inverse = inv;

  const int nxo = DSET_NX(out), nyo = DSET_NY(out), nzo = DSET_NZ(out);
  for (int k = 0; k < nvals; ++k) {
    MRI_IMAGE *b = DSET_BRICK(work, k);
    const float c = DSET_BRICK_FACTOR(work, k);
    // A factor that is not positive, or is exactly 1, leaves the stored values as they are.
    // Otherwise they are scaled to float first: a short 322 with factor 0.5 is sampled as 161.
    MRI_IMAGE *src = (c > 0.0f && c != 1.0f) ? mri_scale_to_float(c, b) : b;
    MRI_IMAGE *w = src != nullptr ? mri_warp3D(src, nxo, nyo, nzo, warp3D_index_map) : nullptr;
    float fac = 0.0f;
    if (w != nullptr && src != b) {
      mri_free(src);
      // Integer kinds are converted back, with the old factor as the starting value for the new
      // one. A float sub-brick stays float and fac stays 0, because its values already include the
      // factor. A null from the conversion reaches the failure branch below.
      if (w->kind == MRI_float && (b->kind == MRI_byte || b->kind == MRI_short || b->kind == MRI_int)) {
        fac = c;
        MRI_IMAGE *sc = mri_scalize(w, b->kind, &fac);
        mri_free(w);
        w = sc;
      }
    } else if (src != b) {
      mri_free(src);
    }
    // Sub-bricks before k have already been purged from the input, so a failure discards the
    // partial output and the remaining input data alike.
    if (w == nullptr) {
      fprintf(stderr, "** ERROR: THD_warp3D fails at ival=%d\n", k);
      THD_free_dataset(out);
      release_working(work, inset);
      RETURN(nullptr);
    }
    EDIT_dset_items(out, EKV_brick_fac_one + k, static_cast<double>(fac), EKV_none);
    void *arr = mri_data_pointer(w);
    EDIT_substitute_brick(out, k, w->kind, arr);
    // An added check: a refused substitution would otherwise return a dataset without that sub-brick.
    if (arr == nullptr || DSET_ARRAY(out, k) != arr) {
      fprintf(stderr, "** ERROR: THD_warp3D can't store sub-brick %d\n", k);
      mri_free(w);
      THD_free_dataset(out);
      release_working(work, inset);
      RETURN(nullptr);
    }
    // The array now belongs to the output. Detaching it makes the next call free only the image
    // header; otherwise the output would point at freed memory.
    mri_set_data_pointer(nullptr, w);
    mri_free(w);
    // Dropping each input sub-brick once it is used keeps input and output from being held in full
    // together.
    THD_purge_one_brick(work->dblk, k);
  }
  release_working(work, inset);
  // Statistics are computed from the new data, so this waits until the last sub-brick is in place.
  THD_refresh_brick_stats(out);
  RETURN(out);
}

THD_3DIM_DATASET *THD_warp3D_by_matrix(THD_3DIM_DATASET *inset, THD_affine_map out2in, void *grid, const char *prefix,
                                       int zpad, int flag) {
  ENTRY("THD_warp3D_by_matrix");
  THD_affine_map inv{};
  // An added refusal: a singular or non-finite matrix has no inverse map to warp with.
  if (!invert_affine(out2in, &inv)) {
    ERROR_message("THD_warp3D_by_matrix: the matrix is singular or not finite");
    RETURN(nullptr);
  }
  // Stored only once the inverse is known to exist, and before the call below, whose point maps
  // read both. A refused matrix leaves the input loaded.
  g_state.matrix = out2in;
  g_state.matrix_inv = inv;
  RETURN(THD_warp3D(inset, warp3D_matrix_in2out, warp3D_matrix_out2in, grid, prefix, zpad, flag));
}

void talairach_to_mni_point(float x, float y, float z, float *xo, float *yo, float *zo) {
  const double X = x, Y = y, Z = z;
  *xo = static_cast<float>(1.0101 * X);
  *yo = static_cast<float>(1.02962 * Y - 0.05154 * Z);
  double w = 0.05434 * Y + 1.08554 * Z;
  // Negative heights get a further stretch, matched by the smaller z factor in the other map. For
  // y = -20, z = -30, w is -33.65 and becomes -36.86.
  if (w < 0.0) w *= 1.09523;
  *zo = static_cast<float>(w);
}

void mni_to_talairach_point(float x, float y, float z, float *xo, float *yo, float *zo) {
  const double X = x, Y = y, Z = z;
  *xo = static_cast<float>(0.99 * X);
  // At z = 0 the Z terms vanish and both branches give the same point, so the map has no jump
  // where they meet.
  if (z > 0.0f) {
    *yo = static_cast<float>(0.9688 * Y + 0.046 * Z);
    *zo = static_cast<float>(-0.0485 * Y + 0.9189 * Z);
  } else {
    *yo = static_cast<float>(0.9688 * Y + 0.042 * Z);
    *zo = static_cast<float>(-0.0485 * Y + 0.839 * Z);
  }
}

// Voxel values are fetched through the second map; the first matters only for the box of a
// voxel-size grid. The opposite conversion swaps the two.
THD_3DIM_DATASET *THD_warp3D_talairach_to_mni(THD_3DIM_DATASET *inset, void *grid, const char *prefix, int zpad,
                                              int flag) {
  return THD_warp3D(inset, talairach_to_mni_point, mni_to_talairach_point, grid, prefix, zpad, flag);
}

THD_3DIM_DATASET *THD_warp3D_mni_to_talairach(THD_3DIM_DATASET *inset, void *grid, const char *prefix, int zpad,
                                              int flag) {
  return THD_warp3D(inset, mni_to_talairach_point, talairach_to_mni_point, grid, prefix, zpad, flag);
}
