/*
 * Reduces the series at each voxel to one or two numbers and returns them as float images. The
 * dataset routines first validate and load through prepare, then each_voxel hands one series at a
 * time to a small function that writes the result. With a single sub-brick, the one-image
 * statistics other than the MAD return a scaled copy of it, while those that measure spread return
 * null. IMARR_medmad_bricks does the same work on a stack of images, without a dataset or prepare.
 */
#include "dataset/volume/brick_stats.h"

#include <cmath>
#include <vector>

#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/series/mask.h"
#include "dataset/series/series.h"
#include "image/mri_to_float.h"
#include "numeric/order_stats.h"
#include "runtime/trace.h"

namespace {

// Names the change that gives a statistic's answer for a series of one value: the median and mean
// of x are x, the rms, mean and maximum of magnitudes are |x|, and the positive average is max(x,
// 0). It must agree with the function passed to one_brick.
enum class Shortcut { None, Plain, Abs, Pos };

// The float image of sub-brick 0 (scaled), changed per the shortcut.
MRI_IMAGE *scaled_brick0(THD_3DIM_DATASET *dset, Shortcut s) {
  MRI_IMAGE *im = mri_scale_to_float(DSET_BRICK_FACTOR(dset, 0), DSET_BRICK(dset, 0));
  if (im == nullptr) return nullptr;
  float *far = mri_float_ptr(im);
  // The smaller of the two counts bounds the loops, so they stay inside the image whichever is
  // larger.
  const int64_t n = (DSET_NVOX(dset) < im->nvox) ? DSET_NVOX(dset) : im->nvox;
  if (s == Shortcut::Abs)
    for (int64_t i = 0; i < n; i++) far[i] = std::fabs(far[i]);
  else if (s == Shortcut::Pos)
    for (int64_t i = 0; i < n; i++)
      if (far[i] < 0.0f) far[i] = 0.0f;
  return im;
}

// The lengths come from sub-brick 0, while each_voxel writes DSET_NVOX values, so the two sizes
// must agree.
MRI_IMAGE *new_like_brick0(THD_3DIM_DATASET *dset) {
  const MRI_IMAGE *b = DSET_BRICK(dset, 0);
  return mri_new_7D_generic(b->nx, b->ny, b->nz, b->nt, b->nu, b->nv, b->nw, MRI_float, 1);
}

// Steps common to every dataset summary; returns false when the result is null.
bool prepare(THD_3DIM_DATASET *dset, bool need_many) {
  if (!THD_mask_dset_ok(dset) || DSET_NVALS(dset) < 1) return false;
  // This refusal comes before the load, so a lone sub-brick is not read in for a spread that would
  // be null.
  if (need_many && DSET_NVALS(dset) == 1) return false;
  THD_load_datablock(dset->dblk);
  // Comparing the counts after the load catches a dataset of which only some sub-bricks arrived.
  return THD_count_databricks(dset->dblk) == DSET_NVALS(dset);
}

// Runs f(series, n, out0, out1) for every voxel; out1 may be null.
template <class F>
void each_voxel(THD_3DIM_DATASET *dset, float *out0, float *out1, F f) {
  const int nv = DSET_NVALS(dset);
  const int64_t nvox = DSET_NVOX(dset);
  std::vector<float> buf((size_t)nv + 1, 0.0f);
  for (int64_t v = 0; v < nvox; v++) {
    // buf is filled afresh for each voxel, so f may reorder or overwrite the series, as the
    // in-place median does.
    THD_extract_voxel_array(v, dset, 0, buf.data());
    f(buf.data(), nv, &out0[v], out1 ? &out1[v] : nullptr);
  }
}

// The order of the adds fixes the slots: callers find the location in slot 0 and the spread in
// slot 1.
MRI_IMARR *pair(MRI_IMAGE *a, MRI_IMAGE *b) {
  MRI_IMARR *ar = mri_imarr_new();
  mri_imarr_add(ar, a);
  mri_imarr_add(ar, b);
  return ar;
}

template <class F>
MRI_IMAGE *one_brick(THD_3DIM_DATASET *dset, Shortcut s, F f) {
  if (!prepare(dset, false)) return nullptr;
  // This must follow prepare, because scaled_brick0 needs the loaded sub-brick.
  if (DSET_NVALS(dset) == 1) return scaled_brick0(dset, s);
  MRI_IMAGE *out = new_like_brick0(dset);
  each_voxel(dset, mri_float_ptr(out), nullptr, f);
  return out;
}

}  // namespace

MRI_IMAGE *THD_median_brick(THD_3DIM_DATASET *dset) {
  ENTRY("THD_median_brick");
  RETURN(one_brick(dset, Shortcut::Plain, [](float *x, int n, float *o, float *) { *o = median_float_inplace(n, x); }));
}

MRI_IMAGE *THD_mad_brick(THD_3DIM_DATASET *dset) {
  ENTRY("THD_mad_brick");
  if (!prepare(dset, true)) RETURN(nullptr);
  MRI_IMAGE *out = new_like_brick0(dset);
  each_voxel(dset, mri_float_ptr(out), nullptr, [](float *x, int n, float *o, float *) {
    float med = 0, mad = 0;
    // The median comes out along with the MAD and is dropped here; THD_medmad_bricks keeps both.
    median_mad_float(n, x, &med, &mad);
    *o = mad;
  });
  RETURN(out);
}

MRI_IMARR *THD_medmad_bricks(THD_3DIM_DATASET *dset) {
  ENTRY("THD_medmad_bricks");
  if (!prepare(dset, true)) RETURN(nullptr);
  MRI_IMAGE *a = new_like_brick0(dset), *b = new_like_brick0(dset);
  each_voxel(dset, mri_float_ptr(a), mri_float_ptr(b),
             [](float *x, int n, float *o0, float *o1) { median_mad_float(n, x, o0, o1); });
  RETURN(pair(a, b));
}

MRI_IMARR *THD_meansigma_bricks(THD_3DIM_DATASET *dset) {
  ENTRY("THD_meansigma_bricks");
  if (!prepare(dset, true)) RETURN(nullptr);
  MRI_IMAGE *a = new_like_brick0(dset), *b = new_like_brick0(dset);
  // The mean goes to the first image and the standard deviation to the second, both from one pass
  // over the series.
  each_voxel(dset, mri_float_ptr(a), mri_float_ptr(b),
             [](float *x, int n, float *o0, float *o1) { mean_stdev_float(n, x, o0, o1); });
  RETURN(pair(a, b));
}

MRI_IMAGE *THD_mean_brick(THD_3DIM_DATASET *dset) {
  ENTRY("THD_mean_brick");
  RETURN(one_brick(dset, Shortcut::Plain, [](float *x, int n, float *o, float *) {
    const float r = (float)(1.0 / n);
    float s = 0.0f;
    for (int i = 0; i < n; i++) s += x[i];
    *o = s * r;
  }));
}

MRI_IMAGE *THD_rms_brick(THD_3DIM_DATASET *dset) {
  ENTRY("THD_rms_brick");
  // The series 3, 4 gives sqrt(25 * 0.5), about 3.54.
  RETURN(one_brick(dset, Shortcut::Abs, [](float *x, int n, float *o, float *) {
    const float r = (float)(1.0 / n);
    float s = 0.0f;
    for (int i = 0; i < n; i++) s += x[i] * x[i];
    *o = std::sqrt(s * r);
  }));
}

MRI_IMAGE *THD_aveabs_brick(THD_3DIM_DATASET *dset) {
  ENTRY("THD_aveabs_brick");
  RETURN(one_brick(dset, Shortcut::Abs, [](float *x, int n, float *o, float *) {
    const float r = (float)(1.0 / n);
    float s = 0.0f;
    for (int i = 0; i < n; i++) s += std::fabs(x[i]);
    *o = s * r;
  }));
}

MRI_IMAGE *THD_maxabs_brick(THD_3DIM_DATASET *dset) {
  ENTRY("THD_maxabs_brick");
  // The search starts from 0, so an all-zero series gives 0.
  RETURN(one_brick(dset, Shortcut::Abs, [](float *x, int n, float *o, float *) {
    float m = 0.0f;
    for (int i = 0; i < n; i++)
      if (std::fabs(x[i]) > m) m = std::fabs(x[i]);
    *o = m;
  }));
}

MRI_IMAGE *THD_avepos_brick(THD_3DIM_DATASET *dset) {
  ENTRY("THD_avepos_brick");
  // The sum of the positive values is divided by the full length, not by the number of positives:
  // 4, -2, 6, 0 gives 10 / 4 = 2.5, not 5.
  RETURN(one_brick(dset, Shortcut::Pos, [](float *x, int n, float *o, float *) {
    const float r = (float)(1.0 / n);
    float s = 0.0f;
    for (int i = 0; i < n; i++)
      if (x[i] > 0.0f) s += x[i];
    *o = s * r;
  }));
}

MRI_IMARR *IMARR_medmad_bricks(MRI_IMARR *imar) {
  ENTRY("IMARR_medmad_bricks");
  if (imar == nullptr || imar->num < 2) RETURN(nullptr);
  MRI_IMAGE *first = imar->imarr[0];
  const int nim = imar->num;
  std::vector<const float *> ptrs((size_t)nim);
  for (int k = 0; k < nim; k++) {
    MRI_IMAGE *im = imar->imarr[k];
    // The null test comes first and k = 0 is the first image itself, so first->nvox is not read
    // through a null pointer. Images longer than the first are accepted, and their extra voxels
    // are ignored.
    if (im == nullptr || im->kind != MRI_float || im->nvox < first->nvox) RETURN(nullptr);
    ptrs[k] = mri_float_ptr(im);
    if (ptrs[k] == nullptr) RETURN(nullptr);
  }
  // Allocation waits until the whole stack has been checked, so the refusals above have nothing to
  // free.
  MRI_IMAGE *a =
      mri_new_7D_generic(first->nx, first->ny, first->nz, first->nt, first->nu, first->nv, first->nw, MRI_float, 1);
  MRI_IMAGE *b =
      mri_new_7D_generic(first->nx, first->ny, first->nz, first->nt, first->nu, first->nv, first->nw, MRI_float, 1);
  float *ma = mri_float_ptr(a), *mb = mri_float_ptr(b);
  std::vector<float> buf((size_t)nim + 1, 0.0f);
  for (int64_t v = 0; v < first->nvox; v++) {
    // Gathers voxel v across the stack into one series, refilled for each voxel because the
    // statistics routine gets a writable buffer.
    for (int k = 0; k < nim; k++) buf[k] = ptrs[k][v];
    median_mad_float(nim, buf.data(), &ma[v], &mb[v]);
  }
  RETURN(pair(a, b));
}
