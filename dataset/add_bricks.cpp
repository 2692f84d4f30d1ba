/*
 * Grows a dataset by whole sub-bricks and turns float volumes into stored bricks, with a thin
 * entry to the volume blur and its process-wide FIR flag beside them. Growing keeps the
 * per-sub-brick arrays of a datablock (sizes, factors, labels, keywords, statistics, curves) at
 * the same length as its sub-brick count. Conversion works on sub-bricks the dataset already has:
 * it picks a scale, coerces the floats, stores the result and records the inverse scale as the
 * brick factor.
 */
#include "dataset/add_bricks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/dataset.h"
#include "dataset/volume/gaussian_blur_volume.h"
#include "runtime/runtime.h"
#include "runtime/messages.h"

namespace {
int g_allow_fir = 1;

// The per-sub-brick array p grown to n entries.  The count of sub-bricks is
// already raised when these are grown, and its readers index them up to it:
// a failed growth stops the program rather than leave a short array.
template <typename T>
T *grown(T *p, int n) {
  T *q = static_cast<T *>(std::realloc(p, sizeof(T) * static_cast<size_t>(n)));
  if (q == nullptr) ORNU_fatal_stop("EDIT_add_bricklist", "out of memory for %d sub-bricks", n);
  return q;
}
}  // namespace

void EDIT_blur_allow_fir(int flag) { g_allow_fir = flag; }
int EDIT_blur_fir_allowed(void) { return g_allow_fir; }

// Isotropic case: the one sigma is passed for all three axes, whatever the voxel sizes.
int EDIT_blur_volume(int nx, int ny, int nz, float dx, float dy, float dz, int ftype, void *vfim, float sigma) {
  return EDIT_blur_volume_3d(nx, ny, nz, dx, dy, dz, ftype, vfim, sigma, sigma, sigma);
}

// Appends nbr sub-bricks after the existing ones. Each input array may be null: types then default
// to short, factors to 0, and the new bricks get no data. An invalid dataset, a count below 1 or a
// datablock not held in malloc memory returns silently with nothing changed.
void EDIT_add_bricklist(THD_3DIM_DATASET *dset, int nbr, int *tbr, float *fbr, void **sbr) {
  ENTRY("EDIT_add_bricklist");
  if (!ISVALID_DSET(dset) || nbr <= 0) EXRETURN;
  THD_DATABLOCK *dblk = dset->dblk;
  if (dblk->brick == nullptr || dblk->malloc_type != DATABLOCK_MEM_MALLOC) EXRETURN;
  const int g = dblk->nvals, nnew = g + nbr;
  int64_t *bb = static_cast<int64_t *>(std::realloc(dblk->brick_bytes, sizeof(int64_t) * nnew));
  float *bf = static_cast<float *>(std::realloc(dblk->brick_fac, sizeof(float) * nnew));
  if (bb == nullptr || bf == nullptr) {
    // A successful realloc may have moved its block and freed the old one, so its pointer is kept
    // even when the other failed. The count is still the old one, so the longer array does no
    // harm.
    if (bb != nullptr) dblk->brick_bytes = bb;
    if (bf != nullptr) dblk->brick_fac = bf;
    ERROR_message("EDIT_add_bricklist: out of memory");
    EXRETURN;
  }
  dblk->brick_bytes = bb;
  dblk->brick_fac = bf;
  dblk->nvals = nnew;
  if (dblk->diskptr != nullptr) dblk->diskptr->nvals = nnew;
  const int nx = dblk->diskptr ? dblk->diskptr->dimsizes[0] : DSET_NX(dset);
  const int ny = dblk->diskptr ? dblk->diskptr->dimsizes[1] : DSET_NY(dset);
  const int nz = dblk->diskptr ? dblk->diskptr->dimsizes[2] : DSET_NZ(dset);
  for (int i = 0; i < nbr; ++i) {
    const int kind = tbr ? tbr[i] : MRI_short;
    MRI_IMAGE *im = mri_new_3D_nodata(nx, ny, nz, kind);
    if (sbr != nullptr && sbr[i] != nullptr) mri_set_data_pointer(sbr[i], im);
    mri_imarr_add(dblk->brick, im);
    bf[g + i] = fbr ? fbr[i] : 0.0f;
    // The size is counted even when no data is attached.
    bb[g + i] = im->nvox * im->pixel_size;
    dblk->total_bytes += bb[g + i];
  }
  // labels and keywords
  if (dblk->brick_lab != nullptr) {
    char **lab = grown(dblk->brick_lab, nnew);
    dblk->brick_lab = lab;
    // realloc leaves the added tail indeterminate, so it is nulled before anything reads it; the
    // arrays below need the same.
    for (int i = g; i < nnew; ++i) lab[i] = nullptr;
  } else {
    THD_init_brick_labels(dblk);
  }
  for (int i = g; i < nnew; ++i) THD_store_brick_label(dblk, i, "");
  if (dblk->brick_keywords != nullptr) {
    char **kw = grown(dblk->brick_keywords, nnew);
    dblk->brick_keywords = kw;
    for (int i = g; i < nnew; ++i) kw[i] = nullptr;
  } else {
    THD_init_brick_keywords(dblk);
  }
  for (int i = g; i < nnew; ++i) THD_store_brick_keywords(dblk, i, nullptr);
  // statistics
  if (dblk->brick_statcode != nullptr) {
    int *sc = grown(dblk->brick_statcode, nnew);
    dblk->brick_statcode = sc;
    float **sa = grown(dblk->brick_stataux, nnew);
    dblk->brick_stataux = sa;
    for (int i = g; i < nnew; ++i) {
      sc[i] = 0;
      sa[i] = nullptr;
    }
  }
  if (dblk->brick_fdrcurve != nullptr) {
    floatvec **fc = grown(dblk->brick_fdrcurve, nnew);
    dblk->brick_fdrcurve = fc;
    for (int i = g; i < nnew; ++i) fc[i] = nullptr;
  }
  if (dblk->brick_mdfcurve != nullptr) {
    floatvec **mc = grown(dblk->brick_mdfcurve, nnew);
    dblk->brick_mdfcurve = mc;
    for (int i = g; i < nnew; ++i) mc[i] = nullptr;
  }
  EXRETURN;
}

// The addresses of the by-value parameters serve as one-element arrays; a null arr gives a brick
// without data.
void EDIT_add_one_brick(THD_3DIM_DATASET *dset, int kind, float fac, void *arr) {
  EDIT_add_bricklist(dset, 1, &kind, &fac, &arr);
}

// Replaces sub-bricks 0 to nbr-1 rather than appending. On success the float volumes are consumed
// and each far[i] is null; a return of 0 comes before any is touched. Modes: 'N' never scales, 'F'
// scales each brick to the full range, 'G' uses one factor for all, 'A' scales a brick only where
// plain integers would lose too much.
int EDIT_add_bricks_from_far(THD_3DIM_DATASET *dset, float **far, int nbr, int otype, char scaleopt, int verb) {
  ENTRY("EDIT_add_bricks_from_far");
  if (scaleopt != 'A' && scaleopt != 'F' && scaleopt != 'G' && scaleopt != 'N') {
    ERROR_message("Bad scaleopt value of %c", scaleopt);
    RETURN(0);
  }
  if (dset == nullptr) {
    ERROR_message("NULL input");
    RETURN(0);
  }
  if (otype == MRI_float) {
    for (int i = 0; i < nbr; ++i) {
      // Float output needs no copy: the volume itself becomes the brick, so the caller's pointer
      // is cleared.
      EDIT_substitute_brick(dset, i, MRI_float, far[i]);
      EDIT_dset_items(dset, EKV_brick_fac_one + i, 0.0, EKV_none);
      far[i] = nullptr;
    }
    RETURN(1);
  }
  if (otype != MRI_byte && otype != MRI_short) {
    ERROR_message("Somehow ended up with otype = %d\n", otype);
    RETURN(0);
  }
  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  const int64_t N = static_cast<int64_t>(nx) * ny * nz;
  const float M = (otype == MRI_byte) ? 255.0f : 32767.0f;
  if (verb) std::fprintf(stderr, "  ++ Scaling output to type %s brick(s)\n", otype == MRI_byte ? "byte" : "short");
  float gtop = 0.0f;
  // The common maximum has to be found before the main loop, which frees each volume as it goes.
  if (scaleopt == 'G') {
    for (int i = 0; i < nbr; ++i) {
      const float t = KDX_vol_amax(nx, ny, nz, MRI_float, far[i]);
      if (t == 0.0f) WARNING_message("output sub-brick %d is all zeros!\n", i);
      gtop = std::max(gtop, t);
    }
  }
  for (int i = 0; i < nbr; ++i) {
    float top = 0.0f;
    if (scaleopt == 'G') {
      top = gtop;
    } else if (scaleopt == 'A' || scaleopt == 'F') {
      top = KDX_vol_amax(nx, ny, nz, MRI_float, far[i]);
      if (top == 0.0f) WARNING_message("output sub-brick %d is all zeros!\n", i);
    }
    float f = 0.0f;
    if (scaleopt == 'F' || scaleopt == 'G') {
      // An all-zero brick keeps f at 0, meaning unscaled, which also avoids dividing by zero.
      f = (top > 0.0f) ? M / top : 0.0f;
    } else if (scaleopt == 'A') {
      // Beyond M the values would not fit, and below 1 they would round to 0 or 1. For bytes, a
      // maximum of 300 gives f = 255/300 = 0.85 and a stored factor of about 1.176.
      if (top > M || (top > 0.0f && top < 1.0f)) {
        f = M / top;
      } else if (top > 0.0f) {
        // In between, one value at least 0.01 from a whole number is enough to scale: 2.5 triggers
        // it, 2.995 does not.
        for (int64_t k = 0; k < N; ++k)
          if (std::fabs(far[i][k] - std::rint(far[i][k])) >= 0.01f) {
            f = M / top;
            break;
          }
      }
    }
    if (verb) {
      if (f != 0.0f)
        INFO_message("Sub-brick %d scale factor = %f\n", i, static_cast<double>(f));
      else
        INFO_message("Sub-brick %d: no scale factor\n", i);
    }
    void *out = std::malloc(static_cast<size_t>(N) * mri_kind_bytes(otype));
    if (out == nullptr) {
      ORNU_fatal_stop(__func__, "malloc fails at output");
    }
    EDIT_coerce_scale_type(static_cast<int>(N), f, MRI_float, far[i], otype, out);
    // The misfit check compares the shorts with the source floats, so it must run before they are
    // freed.
    if (otype == MRI_short) {
      const char *lab = (dset->dblk->diskptr != nullptr) ? dset->dblk->diskptr->filecode : "";
      EDIT_warn_scale_misfit(lab, i, static_cast<int>(N), f != 0.0f ? 1.0f / f : 0.0f, static_cast<short *>(out),
                             far[i]);
    }
    std::free(far[i]);
    far[i] = nullptr;
    EDIT_substitute_brick(dset, i, otype, out);
    // The stored factor is the inverse of f, as it takes stored integers back to the original
    // values; 0 marks an unscaled brick.
    EDIT_dset_items(dset, EKV_brick_fac_one + i, f != 0.0f ? 1.0 / f : 0.0, EKV_none);
  }
  RETURN(1);
}
