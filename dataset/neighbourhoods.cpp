/*
 * Collects the values or linear indices of the voxels around a centre. The point routines share
 * one path: check the arguments, test the centre with centre_ok, list the usable points with kept,
 * then copy them out in that order. The dataset forms pick a sub-brick's image, use the image
 * forms, and apply the sub-brick's scale factor to the result. The one piece of shared state is
 * the switch that lets a centre lie outside the mask; it affects every later call until it is set
 * again.
 */
#include "dataset/neighbourhoods.h"

#include <cstring>
#include <vector>

#include "dataset/purge.h"
#include "image/mri_to_float.h"
#include "runtime/trace.h"

namespace {

// Waives the mask test for the centre alone. kept still drops each masked-out point, the centre's
// own value included.
uint8_t allow_unmasked_center = 0;

bool centre_ok(int nx, int ny, int nz, const uint8_t *mask, int i, int j, int k, int n) {
  // Only the linear index is tested; the points are bounds-checked per axis when gathered.
  const int64_t t = i + (int64_t)j * nx + (int64_t)k * nx * ny;
  // Must precede the mask test, which uses t as an index.
  if (t < 0 || t >= (int64_t)nx * ny * nz || n <= 0) return false;
  if (!allow_unmasked_center && mask != nullptr && !mask[t]) return false;
  return true;
}

// Linear indices of the kept points, in list order.
std::vector<int64_t> kept(int nx, int ny, int nz, const uint8_t *mask, int i, int j, int k, const THD_nbhd_points &nb) {
  std::vector<int64_t> q;
  for (int p = 0; p < nb.n; p++) {
    const int a = i + nb.di[p];
    // Each axis is tested separately because a linear index would hide an overrun: a equal to nx
    // would land on the first voxel of the next row.
    if (a < 0 || a >= nx) continue;
    const int b = j + nb.dj[p];
    if (b < 0 || b >= ny) continue;
    const int c = k + nb.dk[p];
    if (c < 0 || c >= nz) continue;
    // The products are formed in 64 bits, so a large grid does not overflow int.
    const int64_t qq = a + (int64_t)b * nx + (int64_t)c * nx * ny;
    if (mask != nullptr && !mask[qq]) continue;
    q.push_back(qq);
  }
  return q;
}

bool gather_kind_ok(int kind) {
  return kind == MRI_byte || kind == MRI_short || kind == MRI_float || kind == MRI_complex || kind == MRI_rgb;
}

// The value image of the kept points (kind of the source), or null.
MRI_IMAGE *gather(MRI_IMAGE *im, const std::vector<int64_t> &q, int n) {
  // Sized for the whole list, since at most n points are kept; the header is cut to the real count
  // at the end.
  MRI_IMAGE *out = mri_new(n, 1, im->kind);
  const uint8_t *src = static_cast<const uint8_t *>(mri_data_pointer(im));
  uint8_t *dst = static_cast<uint8_t *>(mri_data_pointer(out));
  const int ps = im->pixel_size;
  // Copying by pixel size serves every accepted kind without converting.
  for (size_t m = 0; m < q.size(); m++) memcpy(dst + m * ps, src + q[m] * ps, ps);
  const int m = (int)q.size();
  if (im->kind == MRI_float) THD_zero_nonfinite_floats(m, mri_float_ptr(out));
  else if (im->kind == MRI_complex) THD_zero_nonfinite_complex(m, mri_complex_ptr(out));
  // Only the header shrinks, not the allocation. With 19 offsets of which 7 fall outside, the
  // image reports 12 values.
  out->nx = m;
  out->nvox = m;
  out->nxy = m;
  out->nxyz = m;
  out->nxyzt = m;
  return out;
}

// Takes over im: the caller must use the returned image, because im is freed when a scaled float
// image replaces it. A factor of 0 or 1 means no scaling and returns im itself, as does a null im.
MRI_IMAGE *scale_values(THD_3DIM_DATASET *dset, int ival, MRI_IMAGE *im) {
  const float fac = DSET_BRICK_FACTOR(dset, ival);
  if (im == nullptr || fac == 0.0f || fac == 1.0f) return im;
  MRI_IMAGE *s = mri_scale_to_float(fac, im);
  mri_free(im);
  return s;
}

}  // namespace

void mri_nbhd_allow_unmasked_center(int flag) { allow_unmasked_center = (uint8_t)flag; }

MRI_IMAGE *mri_get_nbhd_pts(MRI_IMAGE *im, const uint8_t *mask, int i, int j, int k, THD_nbhd_points nb) {
  ENTRY("mri_get_nbhd");
  if (im == nullptr || nb.n <= 0 || nb.di == nullptr) RETURN(nullptr);
  if (!centre_ok(im->nx, im->ny, im->nz, mask, i, j, k, nb.n) || mri_data_pointer(im) == nullptr) RETURN(nullptr);
  if (!gather_kind_ok(im->kind)) RETURN(nullptr);
  const std::vector<int64_t> q = kept(im->nx, im->ny, im->nz, mask, i, j, k, nb);
  // No usable point gives null, never an image of length 0.
  if (q.empty()) RETURN(nullptr);
  RETURN(gather(im, q, nb.n));
}

// Returns a pair the caller owns: values first, then linear indices. Entry m of both belongs to
// the same voxel.
MRI_IMARR *mri_get_indexed_nbhd_pts(MRI_IMAGE *im, const uint8_t *mask, int i, int j, int k, THD_nbhd_points nb) {
  ENTRY("mri_get_indexed_nbhd");
  if (im == nullptr || nb.n <= 0 || nb.di == nullptr) RETURN(nullptr);
  if (!centre_ok(im->nx, im->ny, im->nz, mask, i, j, k, nb.n) || mri_data_pointer(im) == nullptr) RETURN(nullptr);
  if (!gather_kind_ok(im->kind)) RETURN(nullptr);
  const std::vector<int64_t> q = kept(im->nx, im->ny, im->nz, mask, i, j, k, nb);
  if (q.empty()) RETURN(nullptr);
  MRI_IMAGE *val = gather(im, q, nb.n);
  MRI_IMAGE *ind = mri_new(nb.n, 1, MRI_int);
  int32_t *ip = mri_int_ptr(ind);
  for (size_t m = 0; m < q.size(); m++) ip[m] = (int32_t)q[m];
  ind->nx = (int)q.size();
  ind->nvox = ind->nxy = ind->nxyz = ind->nxyzt = (int64_t)q.size();
  MRI_IMARR *ar = mri_imarr_new();
  mri_imarr_add(ar, val);
  mri_imarr_add(ar, ind);
  RETURN(ar);
}

MRI_IMAGE *THD_get_dset_nbhd_pts(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int i, int j, int k,
                                 THD_nbhd_points nb) {
  ENTRY("THD_get_dset_nbhd");
  if (dset == nullptr || dset->dblk == nullptr || nb.n <= 0 || ival < 0 || ival >= DSET_NVALS(dset)) RETURN(nullptr);
  RETURN(scale_values(dset, ival, mri_get_nbhd_pts(DSET_BRICK(dset, ival), mask, i, j, k, nb)));
}

MRI_IMARR *THD_get_dset_indexed_nbhd_pts(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int i, int j, int k,
                                         THD_nbhd_points nb) {
  ENTRY("THD_get_dset_indexed_nbhd");
  if (dset == nullptr || dset->dblk == nullptr || nb.n <= 0 || ival < 0 || ival >= DSET_NVALS(dset)) RETURN(nullptr);
  MRI_IMARR *ar = mri_get_indexed_nbhd_pts(DSET_BRICK(dset, ival), mask, i, j, k, nb);
  // The slot has to be overwritten, since scaling may have freed the image it held. The indices
  // need no scaling.
  if (ar != nullptr) ar->imarr[0] = scale_values(dset, ival, ar->imarr[0]);
  RETURN(ar);
}

// Missing arrays give -1, while a rejected centre or no usable point gives 0. The caller's ind
// needs room for nb.n entries.
int mri_load_nbhd_indices_pts(int nx, int ny, int nz, const uint8_t *mask, int i, int j, int k, THD_nbhd_points nb,
                              int *ind) {
  ENTRY("mri_load_nbhd_indices");
  if (nb.di == nullptr || ind == nullptr) RETURN(-1);
  if (!centre_ok(nx, ny, nz, mask, i, j, k, nb.n)) RETURN(0);
  const std::vector<int64_t> q = kept(nx, ny, nz, mask, i, j, k, nb);
  for (size_t m = 0; m < q.size(); m++) ind[m] = (int)q[m];
  RETURN((int)q.size());
}

// Writes into the caller's buffer, which needs room for nb.n pixels of the image's own kind.
// Values are not scaled, and kinds other than byte, short and float give 0.
int mri_nbhd_values_at_pts(MRI_IMAGE *im, const uint8_t *mask, int i, int j, int k, THD_nbhd_points nb, void *nar) {
  if (im == nullptr || nb.di == nullptr || nar == nullptr) return 0;
  if (im->kind != MRI_byte && im->kind != MRI_short && im->kind != MRI_float) return 0;
  if (!centre_ok(im->nx, im->ny, im->nz, mask, i, j, k, nb.n) || mri_data_pointer(im) == nullptr) return 0;
  const std::vector<int64_t> q = kept(im->nx, im->ny, im->nz, mask, i, j, k, nb);
  const uint8_t *src = static_cast<const uint8_t *>(mri_data_pointer(im));
  uint8_t *dst = static_cast<uint8_t *>(nar);
  const int ps = im->pixel_size;
  for (size_t m = 0; m < q.size(); m++) memcpy(dst + m * ps, src + q[m] * ps, ps);
  // The replacement happens in the caller's buffer, so the source image keeps its non-finite
  // values.
  if (im->kind == MRI_float) THD_zero_nonfinite_floats((int64_t)q.size(), static_cast<float *>(nar));
  return (int)q.size();
}
