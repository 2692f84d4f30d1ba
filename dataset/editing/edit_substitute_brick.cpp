// Attaching computed arrays to the sub-bricks of an in-memory dataset.
#include "dataset/editing/edit_substitute_brick.h"

#include <cmath>
#include <cstdlib>

#include "dataset/auxiliary_data.h"
#include "dataset/editing/edit_coerce.h"
#include "dataset/editing/edit_items.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Shared gate of both entry points. The order matters: each test makes the next dereference valid,
// so the brick array is known to exist before its count is read. k must lie below both nvals and
// the array's own count, which are kept separately.
static bool subst_ok(THD_3DIM_DATASET *dset, int k, int kind) {
  if (!ISVALID_DSET(dset)) return false;
  THD_DATABLOCK *db = dset->dblk;
  if (db->brick == nullptr) return false;
  if (db->malloc_type != DATABLOCK_MEM_MALLOC) return false;
  if (k < 0 || k >= db->nvals || k >= db->brick->num) return false;
  if (kind < 0 || kind > MRI_rgba) return false;
  return true;
}

void EDIT_substitute_brick(THD_3DIM_DATASET *dset, int k, int kind, void *arr) {
  ENTRY("EDIT_substitute_brick");
  if (!subst_ok(dset, k, kind)) EXRETURN;
  THD_DATABLOCK *db = dset->dblk;
  MRI_IMAGE *old = DBLK_BRICK(db, k);
  if (old == nullptr) EXRETURN;

  // The new image takes its dimensions from the old one, so it has to be built before the old one
  // is freed.
  MRI_IMAGE *nim = mri_new_7D_generic(old->nx, old->ny, old->nz, old->nt, old->nu, old->nv, old->nw, kind, 0);
  int64_t nbytes = nim->nvox * (int64_t)nim->pixel_size;
  mri_free(old);
  // The slot is cleared at once so that it never points at a freed image, even if the allocation
  // below stops the program.
  DBLK_BRICK(db, k) = nullptr;
  if (arr == nullptr) {
    // At least one byte is requested, because calloc may return null for a zero size and that
    // would be taken for lack of memory.
    arr = calloc(1, (size_t)(nbytes > 0 ? nbytes : 1));
    if (arr == nullptr) ORNU_fatal_stop(nullptr, "malloc (out of memory) error for dataset sub-brick #%d", k);
  }
  mri_set_data_pointer(arr, nim);
  DBLK_BRICK(db, k) = nim;

  if (db->brick_bytes != nullptr) {
    // The total moves by the difference, so it must be updated before the old size is overwritten.
    // Replacing 2000 bytes of shorts by 4000 bytes of floats adds 2000.
    db->total_bytes += nbytes - db->brick_bytes[k];
    db->brick_bytes[k] = nbytes;
  }
  THD_STATISTICS *st = dset->statistics;
  if (ISVALID_DSET(dset) && ISVALID_STATISTIC(st) && k < st->nbstat && st->bstat != nullptr &&
      st->bstat[k].max >= st->bstat[k].min) {
    // The recorded range described the old data. A minimum above the maximum marks it as unset,
    // the same convention the condition above tests.
    st->bstat[k].min = 1.0f;
    st->bstat[k].max = -1.0f;
  }
  THD_set_brick_voxel_sizes(dset, k);
  EXRETURN;
}

static void set_fac(THD_3DIM_DATASET *dset, int k, double f) {
  EDIT_dset_items(dset, EKV_brick_fac_one + k, f, EKV_none);
}

// Stored values are input times m, and the recorded factor is 1/m, or 0 when m is 1. The array
// must hold nxx*nyy*nzz values of type itype. The error returns leave the dataset as it was.
void EDIT_substscale_brick(THD_3DIM_DATASET *dset, int k, int itype, void *arr, int stype, float fac) {
  ENTRY("EDIT_substscale_brick");
  if (!subst_ok(dset, k, itype)) EXRETURN;

  if (stype < 0 || stype > MRI_rgba || stype == itype) {
    EDIT_substitute_brick(dset, k, itype, arr);
    set_fac(dset, k, 0.0);
    EXRETURN;
  }
  if (arr == nullptr) {
    EDIT_substitute_brick(dset, k, stype, nullptr);
    set_fac(dset, k, 0.0);
    EXRETURN;
  }
  if (itype != MRI_float && itype != MRI_double) {
    ERROR_message("EDIT_substscale_brick: non-float and non-double input! (%d %d %d)", itype, stype, 1);
    EXRETURN;
  }
  if (stype != MRI_byte && stype != MRI_short) {
    ERROR_message("EDIT_substscale_brick: non-short/byte output!");
    EXRETURN;
  }

  const int64_t n64 = (int64_t)dset->daxes->nxx * dset->daxes->nyy * dset->daxes->nzz;
  const int n = (int)n64;
  float *far = (itype == MRI_float) ? static_cast<float *>(arr) : nullptr;
  double *dar = (itype == MRI_double) ? static_cast<double *>(arr) : nullptr;

  float m = 1.0f;
  // A positive fac is used as given. Otherwise m comes from the data's range, and stays 1 for
  // empty or all-zero data.
  if (fac > 0.0f) {
    m = fac;
  } else if (n > 0) {
    double vmin, vmax;
    if (far != nullptr) {
      float a = far[0], b = far[0];
      for (int i = 1; i < n; i++) {
        if (far[i] < a) a = far[i];
        if (far[i] > b) b = far[i];
      }
      vmin = a;
      vmax = b;
    } else {
      vmin = vmax = dar[0];
      for (int i = 1; i < n; i++) {
        if (dar[i] < vmin) vmin = dar[i];
        if (dar[i] > vmax) vmax = dar[i];
      }
    }
    double top = std::fabs(vmin) > std::fabs(vmax) ? std::fabs(vmin) : std::fabs(vmax);
    if (top != 0.0) {
      if (stype == MRI_short) {
        // The largest magnitude is mapped to 32767. A range of -50 to 20 gives m = 655.34, so -50
        // is stored as -32767. Integral data that already fits keeps m = 1 and is stored exactly.
        m = (far != nullptr) ? 32767.0f / (float)top : (float)(32767.0 / top);
        if (top <= 32767.0 && is_integral_data(n, itype, arr)) m = 1.0f;
      } else {
        // Bytes hold no negatives, so these are zeroed in the caller's array and only the maximum
        // sets the scale. With a maximum of 51, m is 5, 51 becomes 255 and the factor is 0.2.
        if (vmin < 0.0) {
          for (int i = 0; i < n; i++) {
            if (far != nullptr && far[i] < 0.0f) far[i] = 0.0f;
            if (dar != nullptr && dar[i] < 0.0) dar[i] = 0.0;
          }
        }
        if (vmax > 0.0) {
          m = (far != nullptr) ? 255.0f / (float)vmax : (float)(255.0 / vmax);
          if (vmax <= 255.0 && is_integral_data(n, itype, arr)) m = 1.0f;
        } else {
          WARNING_message("EDIT_substscale_brick: no positive data for -> byte");
          m = 1.0f;
        }
      }
    }
  }

  auto value = [&](int i) -> double {
    if (far != nullptr) return (m == 1.0f) ? (double)far[i] : (double)(far[i] * m);
    return (m == 1.0f) ? dar[i] : dar[i] * (double)m;
  };

  if (stype == MRI_short) {
    STATUS(m != 1.0f ? "scaling to shorts" : "storing to shorts");
    short *sar = static_cast<short *>(malloc(sizeof(short) * (size_t)(n > 0 ? n : 1)));
    if (sar == nullptr) {
      ERROR_message("EDIT_substscale_brick: can't allocate %d shorts for sub-brick %d", n, k);
      EXRETURN;
    }
    for (int i = 0; i < n; i++) {
      double v = value(i);
      // Clipping comes before the cast, since converting an out-of-range double to short is
      // undefined. It matters with a given fac: 400 times 100 is stored as 32767. Only NaN fails v
      // == v, and it becomes 0.
      if (v < -32767.0)
        sar[i] = -32767;
      else if (v > 32767.0)
        sar[i] = 32767;
      else if (v == v)
        sar[i] = (short)std::nearbyint(v);
      else
        sar[i] = 0;
    }
    STATUS("putting into dataset");
    // The dataset owns sar from here on, but the pointer stays valid for the misfit check below.
    // The factor is set separately because the substitution leaves it alone.
    EDIT_substitute_brick(dset, k, MRI_short, sar);
    STATUS("setting scale factor");
    float sf = (m != 1.0f) ? 1.0f / m : 0.0f;
    set_fac(dset, k, sf);
    if (far != nullptr) {
      const char *fc = (dset->dblk != nullptr && dset->dblk->diskptr != nullptr) ? dset->dblk->diskptr->filecode : "";
      EDIT_warn_scale_misfit(fc, k, n, sf, sar, far);
    }
  } else {
    uint8_t *bar = static_cast<uint8_t *>(malloc((size_t)(n > 0 ? n : 1)));
    if (bar == nullptr) {
      ERROR_message("EDIT_substscale_brick: can't allocate %d bytes for sub-brick %d", n, k);
      EXRETURN;
    }
    for (int i = 0; i < n; i++) {
      double v = value(i);
      if (!(v >= 0.0))
        bar[i] = 0;  // negatives and NaN
      else if (v > 255.0)
        bar[i] = 255;
      else
        bar[i] = (uint8_t)nearbyintf((float)v);
    }
    EDIT_substitute_brick(dset, k, MRI_byte, bar);
    set_fac(dset, k, (m != 1.0f) ? 1.0f / m : 0.0f);
  }
  EXRETURN;
}
