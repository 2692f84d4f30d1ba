/*
 * Moves values between sub-brick arrays and per-voxel series. Readers check the dataset and index,
 * convert the stored kind to float and apply the sub-brick factors; the writer goes the other way,
 * dividing by the factors, then rounding and clamping to the stored kind. THD_extract_voxel_array
 * is the base of the constancy test, the single series image and the full 2-D image, while the
 * list forms walk sub-brick by sub-brick for many voxels at once. The time functions at the end
 * supply the slice-dependent origin that set_series_time stores in extracted images.
 */
#include "dataset/series/series.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/open_one.h"
#include "dataset/purge.h"
#include "dataset/series/mask.h"
#include "image/mri_to_float.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// The datum kinds that voxel_float and the copy loops can decode; the extraction functions refuse
// a series whose tested sub-brick has another kind.
bool series_kind_ok(int kind) {
  return kind == MRI_byte || kind == MRI_short || kind == MRI_float || kind == MRI_complex;
}

// Stored value of one voxel of one sub-brick as a float (complex: magnitude
// or real part).
inline float voxel_float(MRI_IMAGE *im, int64_t ind, bool complex_real) {
  // The caller must already have checked that the data are present and that ind is below nvox.
  const void *arr = mri_data_pointer(im);
  switch (im->kind) {
    case MRI_byte: return static_cast<const uint8_t *>(arr)[ind];
    case MRI_short: return static_cast<const int16_t *>(arr)[ind];
    case MRI_float: return static_cast<const float *>(arr)[ind];
    case MRI_complex: {
      complex c = static_cast<const complex *>(arr)[ind];
      // The list extractors ask for the real part, the single-voxel readers for the magnitude: a
      // stored 3+4i reads as 3 in the former and 5 in the latter.
      return complex_real ? c.r : complex_abs(c);
    }
    default: return 0.0f;
  }
}

bool all_loaded(THD_3DIM_DATASET *dset) { return THD_count_databricks(dset->dblk) == DSET_NVALS(dset); }

// Time origin and step of an extracted series, in seconds.
void set_series_time(MRI_IMAGE *im, int64_t ind, THD_3DIM_DATASET *dset) {
  if (HAS_TIMEAXIS(dset)) {
    const int64_t nxy = DSET_NXY(dset);
    // x runs fastest, then y, so dividing by the slice size gives the slice: with 64x64 slices,
    // index 10000 / 4096 is slice 2.
    const int slice = (nxy > 0) ? (int)(ind / nxy) : 0;
    const float zz = slice * dset->daxes->zzdel + dset->daxes->zzorg;
    im->xo = THD_time_of_slice_z(0, dset->taxis, zz);
    im->dx = dset->taxis->ttdel;
    // Both the origin and the step have to be converted, or the series would mix milliseconds and
    // seconds.
    if (dset->taxis->units == UNITS_MSEC_TYPE) {
      im->xo *= 0.001f;
      im->dx *= 0.001f;
    }
  } else {
    im->xo = 0.0f;
    im->dx = 1.0f;
  }
}

// Failed loads counted over the whole process, not per dataset; THD_extract_many_series reports
// the first two and then fails silently.
int can_not_load_count = 0;

}  // namespace

int THD_extract_voxel_array(int64_t ival, THD_3DIM_DATASET *dset, int raw, void *uar) {
  if (dset == nullptr || uar == nullptr || ival < 0) return -1;
  if (!THD_mask_dset_ok(dset) || ival >= DSET_NVOX(dset)) return -1;
  const int nv = DSET_NVALS(dset);
  if (nv < 1) return -1;
  // Sub-brick 0 stands for the whole datablock in this test. Later sub-bricks that are still
  // absent are handled in the copy loop.
  if (mri_data_pointer(DSET_BRICK(dset, 0)) == nullptr) {
    THD_load_datablock(dset->dblk);
    if (mri_data_pointer(DSET_BRICK(dset, 0)) == nullptr) return -1;
  }
  const int kind = DSET_BRICK_TYPE(dset, 0);
  if (!series_kind_ok(kind)) return -1;
  const int psz = mri_kind_bytes(kind);
  // Zero filled, so that a sub-brick skipped below, for want of data, for another kind or for
  // being too short, contributes the value 0.
  std::vector<uint8_t> buf((size_t)(nv + 1) * psz, 0);
  for (int iv = 0; iv < nv; iv++) {
    MRI_IMAGE *im = DSET_BRICK(dset, iv);
    const uint8_t *arr = static_cast<const uint8_t *>(mri_data_pointer(im));
    if (arr == nullptr || im->kind != kind || ival >= im->nvox) continue;
    memcpy(&buf[(size_t)iv * psz], arr + (size_t)ival * psz, psz);
  }
  // Raw output takes the stored bytes as they are, before the zeroing of non-finite values and the
  // scaling. uar must have room for nv values of the kind of sub-brick 0.
  if (raw) {
    memcpy(uar, buf.data(), (size_t)nv * psz);
    return 0;
  }
  float *far = static_cast<float *>(uar);
  for (int iv = 0; iv < nv; iv++) {
    const uint8_t *p = &buf[(size_t)iv * psz];
    switch (kind) {
      case MRI_byte: far[iv] = *p; break;
      case MRI_short: {
        int16_t s;
        // memcpy reads a typed value from the byte buffer without breaking the aliasing rules.
        memcpy(&s, p, 2);
        far[iv] = s;
      } break;
      case MRI_float: memcpy(&far[iv], p, 4); break;
      default: {
        complex c;
        memcpy(&c, p, 8);
        far[iv] = complex_abs(c);
      } break;
    }
  }
  THD_zero_nonfinite_floats(nv, far);
  if (THD_dset_is_scaled(dset)) {
    for (int iv = 0; iv < nv; iv++) {
      const float f = DSET_BRICK_FACTOR(dset, iv);
      // A factor of 0 means the sub-brick is unscaled, so its values must not be multiplied.
      if (f > 0.0f) far[iv] *= f;
    }
  }
  return 0;
}

int THD_extract_voxel_floats(int64_t ival, THD_3DIM_DATASET *dset, float *far) {
  if (dset == nullptr || far == nullptr || ival < 0) return -1;
  if (!THD_mask_dset_ok(dset) || ival >= DSET_NVOX(dset)) return -1;
  const int nv = DSET_NVALS(dset);
  const int kind = DSET_BRICK_TYPE(dset, 0);
  if (!series_kind_ok(kind)) return -1;
  for (int iv = 0; iv < nv; iv++) {
    MRI_IMAGE *im = DSET_BRICK(dset, iv);
    // No data in memory and none on disk: the entry is passed over. The caller should fill far
    // beforehand, since the loops after this one read all nv entries.
    if (im->data == nullptr && im->fondisk == 0) continue;
    if (mri_data_pointer(im) == nullptr || ival >= im->nvox) continue;
    far[iv] = voxel_float(im, ival, false);
  }
  THD_zero_nonfinite_floats(nv, far);
  if (THD_dset_is_scaled(dset)) {
    for (int iv = 0; iv < nv; iv++) {
      const float f = DSET_BRICK_FACTOR(dset, iv);
      if (f > 0.0f) far[iv] *= f;
    }
  }
  return 0;
}

float THD_get_voxel_value(int64_t ival, int iv, THD_3DIM_DATASET *dset) {
  if (dset == nullptr || ival < 0 || !THD_mask_dset_ok(dset) || ival >= DSET_NVOX(dset)) return 0.0f;
  if (iv < 0 || iv >= DSET_NVALS(dset)) return 0.0f;
  MRI_IMAGE *im = DSET_BRICK(dset, iv);
  if (mri_data_pointer(im) == nullptr || ival >= im->nvox) return 0.0f;
  float v = voxel_float(im, ival, false);
  const float f = DSET_BRICK_FACTOR(dset, iv);
  if (f > 0.0f) v *= f;
  // Tested after scaling, so a product that overflows to infinity also comes back as 0.
  if (!std::isfinite(v)) v = 0.0f;
  return v;
}

int THD_voxel_series_is_constant(int64_t ival, THD_3DIM_DATASET *dset) {
  if (dset == nullptr || !THD_mask_dset_ok(dset)) return 1;
  const int nv = DSET_NVALS(dset);
  if (nv <= 1) return 1;
  float *far = static_cast<float *>(calloc((size_t)nv + 1, sizeof(float)));
  if (far == nullptr) ORNU_fatal_stop("THD_voxel_series_is_constant", "malloc failure: out of RAM?");
  int result = 1;
  // When the extraction fails, for example for an index outside the grid, result keeps its value
  // 1. The comparison is exact, on the scaled floats.
  if (THD_extract_voxel_array(ival, dset, 0, far) == 0) {
    for (int i = 1; i < nv; i++)
      if (far[i] != far[0]) {
        result = 0;
        break;
      }
  }
  free(far);
  return result;
}

MRI_IMAGE *THD_extract_series(int64_t ind, THD_3DIM_DATASET *dset, int raw) {
  if (!THD_mask_dset_ok(dset) || DSET_NVALS(dset) < 1) return nullptr;
  const int nv = DSET_NVALS(dset);
  // A raw series takes the kind of sub-brick 0, which fixes the size of the image that the
  // extraction writes into.
  const int kind = raw ? DSET_BRICK_TYPE(dset, 0) : MRI_float;
  if (raw && !series_kind_ok(kind)) return nullptr;
  MRI_IMAGE *im = mri_new(nv, 1, kind);
  if (THD_extract_voxel_array(ind, dset, raw, mri_data_pointer(im)) != 0) {
    mri_free(im);
    return nullptr;
  }
  set_series_time(im, ind, dset);
  // Raw float and complex data have not been checked for non-finite values yet. For scaled floats
  // this pass catches a value that overflowed when multiplied by its factor.
  if (kind == MRI_float)
    THD_zero_nonfinite_floats(nv, mri_float_ptr(im));
  else if (kind == MRI_complex)
    THD_zero_nonfinite_complex(nv, mri_complex_ptr(im));
  return im;
}

MRI_IMARR *THD_extract_many_series(int ns, const int *ind, THD_3DIM_DATASET *dset) {
  if (dset == nullptr || ind == nullptr || ns < 1 || !ISVALID_DATABLOCK(dset->dblk) || dset->daxes == nullptr)
    return nullptr;
  const int nv = DSET_NVALS(dset);
  const int64_t nvox = DSET_NVOX(dset);
  // Indices outside the grid would read past the sub-brick arrays.
  for (int k = 0; k < ns; k++)
    if (ind[k] < 0 || ind[k] >= nvox) return nullptr;
  if (nv < 1) return nullptr;
  if (mri_data_pointer(DSET_BRICK(dset, 0)) == nullptr) {
    THD_load_datablock(dset->dblk);
    if (mri_data_pointer(DSET_BRICK(dset, 0)) == nullptr) {
      if (can_not_load_count < 2) {
        const char *nm = (dset->tcat_list != nullptr)       ? dset->tcat_list
                         : (dset->dblk->diskptr != nullptr) ? dset->dblk->diskptr->header_name
                                                            : "";
        ERROR_message("Can't load dataset %s", nm);
      }
      can_not_load_count++;
      return nullptr;
    }
  }
  MRI_IMARR *imar = mri_imarr_new();
  // Direct pointers into the new images, so the inner loop can store without going through imar.
  // They refer to the unscaled images and are not used again once an image has been replaced.
  std::vector<float *> out((size_t)ns);
  for (int k = 0; k < ns; k++) {
    MRI_IMAGE *im = mri_new(nv, 1, MRI_float);
    mri_imarr_add(imar, im);
    out[k] = mri_float_ptr(im);
  }
  // The sub-brick loop is the outer one, so each stored array is fetched once and then serves all
  // listed voxels.
  for (int iv = 0; iv < nv; iv++) {
    MRI_IMAGE *bim = DSET_BRICK(dset, iv);
    const void *arr = mri_data_pointer(bim);
    if (arr == nullptr) continue;
    // Checked for each sub-brick, as kinds may differ between them. The array already holds the
    // new images, so it is destroyed whole before giving up.
    if (!series_kind_ok(bim->kind) || bim->nvox < nvox) {
      mri_imarr_destroy(imar);
      return nullptr;
    }
    for (int k = 0; k < ns; k++) out[k][iv] = voxel_float(bim, ind[k], true);
  }
  const bool scaled = THD_dset_is_scaled(dset) != 0;
  for (int k = 0; k < ns; k++) {
    THD_zero_nonfinite_floats(nv, out[k]);
    if (scaled && dset->dblk->brick_fac != nullptr) {
      MRI_IMAGE *old = imar->imarr[k];
      // The product is a separate image: it takes the old one's place in the array before the old
      // one is freed, so the array does not point at freed memory.
      MRI_IMAGE *nim = mri_mult_to_float(dset->dblk->brick_fac, old);
      imar->imarr[k] = nim;
      mri_free(old);
    }
    // Set on the image that stays in the array, hence after the swap.
    set_series_time(imar->imarr[k], ind[k], dset);
  }
  return imar;
}

void THD_extract_many_arrays(int ns, const int *ind, THD_3DIM_DATASET *dset, float *far) {
  if (dset == nullptr || ind == nullptr || far == nullptr || ns < 1 || !ISVALID_DATABLOCK(dset->dblk) ||
      dset->daxes == nullptr)
    return;
  const int nv = DSET_NVALS(dset);
  const int64_t nvox = DSET_NVOX(dset);
  for (int k = 0; k < ns; k++)
    if (ind[k] < 0 || ind[k] >= nvox) return;
  THD_load_datablock(dset->dblk);
  if (!all_loaded(dset)) return;
  // All sub-bricks are checked before the first store, which is what leaves far untouched on
  // failure.
  for (int iv = 0; iv < nv; iv++) {
    MRI_IMAGE *bim = DSET_BRICK(dset, iv);
    if (!series_kind_ok(bim->kind) || bim->nvox < nvox) return;
  }
  for (int iv = 0; iv < nv; iv++) {
    MRI_IMAGE *bim = DSET_BRICK(dset, iv);
    // Series lie one after another: with nv = 100, entry k = 2 at iv = 5 goes to far[205]. The
    // cast keeps k * nv from overflowing an int for long lists.
    for (int k = 0; k < ns; k++) far[(int64_t)k * nv + iv] = voxel_float(bim, ind[k], true);
  }
  for (int iv = 0; iv < nv; iv++) {
    const float f = DSET_BRICK_FACTOR(dset, iv);
    if (f > 0.0f && f != 1.0f)
      for (int k = 0; k < ns; k++) far[(int64_t)k * nv + iv] *= f;
  }
  // Done last, so it also covers values that became infinite through scaling.
  THD_zero_nonfinite_floats((int64_t)ns * nv, far);
}

MRI_IMAGE *THD_dset_to_1D(THD_3DIM_DATASET *dset) {
  ENTRY("THD_dset_to_1D");
  if (!THD_mask_dset_ok(dset)) RETURN(nullptr);
  THD_load_datablock(dset->dblk);
  if (!all_loaded(dset)) RETURN(nullptr);
  const int nv = DSET_NVALS(dset);
  const int64_t nvox = DSET_NVOX(dset);
  MRI_IMAGE *im = mri_new(nv, (int)nvox, MRI_float);
  float *far = mri_float_ptr(im);
  // Row v starts at v * nv, and the 64-bit v keeps that offset from overflowing for large grids.
  for (int64_t v = 0; v < nvox; v++) THD_extract_voxel_array(v, dset, 0, far + v * nv);
  RETURN(im);
}

void THD_insert_voxel_series(int64_t ind, THD_3DIM_DATASET *dset, int npt, int typ, const void *dar, int raw) {
  if (dset == nullptr || dar == nullptr || ind < 0 || npt < 1) return;
  if (!THD_mask_dset_ok(dset) || ind >= DSET_NVOX(dset)) return;
  // Sub-bricks held in any other kind of storage are not written to.
  if (dset->dblk->malloc_type != DATABLOCK_MEM_MALLOC) return;
  if (!all_loaded(dset)) {
    THD_load_datablock(dset->dblk);
    if (!all_loaded(dset)) return;
  }
  const int nv = DSET_NVALS(dset);
  // Surplus input values are ignored, and with too few the remaining sub-bricks keep their values.
  const int nn = (npt < nv) ? npt : nv;
  const bool scaled = !raw && THD_dset_is_scaled(dset);
  const int bkind = DSET_BRICK_TYPE(dset, 0);

  // The kind of sub-brick 0 chooses the path. Complex data need their own, because the float path
  // would lose the imaginary part.
  if (bkind == MRI_complex) {
    std::vector<complex> cv((size_t)nn);
    for (int i = 0; i < nn; i++) {
      switch (typ) {
        case MRI_byte: cv[i] = {(float)static_cast<const uint8_t *>(dar)[i], 0.0f}; break;
        case MRI_short: cv[i] = {(float)static_cast<const int16_t *>(dar)[i], 0.0f}; break;
        case MRI_float: cv[i] = {static_cast<const float *>(dar)[i], 0.0f}; break;
        case MRI_complex: cv[i] = static_cast<const complex *>(dar)[i]; break;
        // An unknown typ returns while only the local buffer has been filled, so no voxel has
        // changed. The float path below works the same way.
        default: return;
      }
      if (scaled) {
        const float f = DSET_BRICK_FACTOR(dset, i);
        // Inverse of the scaling on extraction: with factor 0.5 the value 10 is stored as 20 and
        // reads back as 10. A zero factor means unscaled and would divide by zero.
        if (f != 0.0f) cv[i].r /= f, cv[i].i /= f;
      }
    }
    for (int i = 0; i < nn; i++) {
      MRI_IMAGE *im = DSET_BRICK(dset, i);
      if (im->kind != MRI_complex || ind >= im->nvox) continue;
      mri_complex_ptr(im)[ind] = cv[i];
    }
    return;
  }

  std::vector<float> fv((size_t)nn);
  for (int i = 0; i < nn; i++) {
    switch (typ) {
      case MRI_byte: fv[i] = static_cast<const uint8_t *>(dar)[i]; break;
      case MRI_short: fv[i] = static_cast<const int16_t *>(dar)[i]; break;
      case MRI_float: fv[i] = static_cast<const float *>(dar)[i]; break;
      // Complex input going into real sub-bricks is reduced to its magnitude; the phase is lost.
      case MRI_complex: fv[i] = complex_abs(static_cast<const complex *>(dar)[i]); break;
      default: return;
    }
    if (scaled) {
      const float f = DSET_BRICK_FACTOR(dset, i);
      if (f != 0.0f) fv[i] /= f;
    }
  }
  for (int i = 0; i < nn; i++) {
    MRI_IMAGE *im = DSET_BRICK(dset, i);
    if (ind >= im->nvox) continue;
    const float v = fv[i];
    switch (im->kind) {
      // Clamping comes before the cast, because converting an out-of-range float to an integer
      // type is undefined. 300 becomes 255 and -4 becomes 0; in the default rounding mode ties go
      // to even, so 2.5 becomes 2.
      case MRI_byte: mri_byte_ptr(im)[ind] = (v < 0.0f) ? 0 : (v > 255.0f) ? 255 : (uint8_t)std::nearbyint(v); break;
      case MRI_short:
        // The lower limit is -32767, which keeps the range symmetric about zero.
        mri_short_ptr(im)[ind] = (v < -32767.0f) ? -32767 : (v > 32767.0f) ? 32767 : (int16_t)std::nearbyint(v);
        break;
      case MRI_float: mri_float_ptr(im)[ind] = v; break;
      case MRI_complex: mri_complex_ptr(im)[ind] = complex{v, 0.0f}; break;
      default: break;
    }
  }
}

float THD_time_of_slice_z(int it, const THD_TIMEAXIS *tax, float zz) {
  if (!ISVALID_TIMEAXIS(tax)) return 0.0f;
  float tt = tax->ttorg + it * tax->ttdel;
  if (tax->nsl > 0 && tax->toff_sl != nullptr && tax->dz_sl != 0.0f) {
    // Nearest slice to zz: with origin 0 and spacing 3, zz = 6.2 gives 2.07 + 0.5, truncated to
    // slice 2. The test for a nonzero dz_sl above guards this division.
    const int isl = (int)((zz - tax->zorg_sl) / tax->dz_sl + 0.5f);
    if (isl >= 0 && isl < tax->nsl) tt += tax->toff_sl[isl];
  }
  return tt;
}

float THD_time_of_voxel(int it, int64_t ind, THD_3DIM_DATASET *dset) {
  if (!THD_mask_dset_ok(dset) || !HAS_TIMEAXIS(dset)) return 0.0f;
  const int64_t nxy = DSET_NXY(dset);
  return THD_time_of_slice(it, (nxy > 0) ? (int)(ind / nxy) : 0, dset);
}

float THD_time_of_slice(int it, int isl, THD_3DIM_DATASET *dset) {
  if (!THD_mask_dset_ok(dset) || !HAS_TIMEAXIS(dset)) return 0.0f;
  const THD_TIMEAXIS *tax = dset->taxis;
  float tt = tax->ttorg + it * tax->ttdel;
  // A slice outside the offset table gets the plain time of the sub-brick, with no offset added.
  if (tax->nsl > 0 && tax->toff_sl != nullptr && isl >= 0 && isl < tax->nsl) tt += tax->toff_sl[isl];
  return tt;
}
