/*
 * Runs a list of neighbourhood statistics over the voxels of a dataset and returns the results as
 * a new dataset. For each input sub-brick, THD_localstat allocates one float array per list entry,
 * gathers the neighbours of each output voxel, and fills the arrays through the kernels or the
 * image-based routines. A code with several results occupies that many consecutive entries, and
 * records_ok walks the list beforehand to check that they fit. The output may lie on a coarser
 * grid and be resampled back at the end. Datum and verbosity are file-level settings that must be
 * set before the run.
 */
#include "dataset/local_statistics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/extract.h"
#include "dataset/local_statistic_kernels.h"
#include "dataset/series/mask.h"
#include "dataset/neighbourhood_smoothness.h"
#include "dataset/neighbourhoods.h"
#include "dataset/slicing/resample_dataset.h"
#include "numeric/percentate.h"
#include "runtime/messages.h"

namespace {

int g_datum = MRI_float;
int g_verb = 0;
int g_counter = 0;

// Floats per list entry in params: a count followed by up to 16 values. Records are indexed by
// entry, so the entries a multi-result code spans have records too, though only its first one is
// read.
constexpr int kRecord = 17;

// The number of outputs of the entry at cc.
int outputs_of(int code, const float *rec, int npt) {
  // These counts must match how far the voxel loop in THD_localstat advances for the same code;
  // otherwise the fit check in records_ok would not protect its array writes.
  switch (code) {
    case 19: return rec != nullptr ? (int)rec[0] : 1;
    case 27:
    case 36:
    case 39:
    case 63: return 3;
    case 30: return 4;
    case 42: return npt;
    case 43: return rec != nullptr ? (int)rec[3] : 1;
    default: return 1;
  }
}

// Checks what the parameter records of codes 19 and 43 say; false after a
// message.
bool records_ok(int ncode, const int *code, const float *params) {
  // Only the first entry of a multi-result code is examined. If entry 0 is code 19 with three
  // percentiles, entries 1 and 2 merely receive results and the next code is read at entry 3.
  for (int cc = 0; cc < ncode;) {
    const float *rec = params != nullptr ? params + (size_t)cc * kRecord : nullptr;
    if (code[cc] == 19 || code[cc] == 43) {
      if (rec == nullptr || rec[0] < 1.0f) {
        ERROR_message(code[cc] == 19 ? "THD_localstat: No percentile parameters set!"
                                     : "THD_localstat: No histogram parameters set!");
        return false;
      }
      // The limit equals the size of the percentile buffers in THD_localstat.
      if (code[cc] == 19 && (int)rec[0] > 16) {
        ERROR_message("THD_localstat: Cannot exceed %d params but have %d!", 16, (int)rec[0]);
        return false;
      }
      // The four parameters are low bound, high bound, number of bins and the outlier flag.
      if (code[cc] == 43 && (int)rec[0] != 4) {
        ERROR_message("THD_localstat: Expecting only 4 params, have %d!", (int)rec[0]);
        return false;
      }
      // Guarantees a positive bin width in histogram. The negated comparison rejects NaN bounds as
      // well.
      if (code[cc] == 43 && ((int)rec[3] < 1 || !(rec[2] > rec[1]))) {
        ERROR_message("THD_localstat: histogram needs at least one bin and a low bound below the high one");
        return false;
      }
    }
    const int no = outputs_of(code[cc], rec, 0);
    // Code 42 is exempt because it fills whatever entries remain, however few. The neighbourhood
    // size is not known here, so the walk moves past it by one entry.
    if (code[cc] != 42 && cc + no > ncode) {
      ERROR_message("THD_localstat: code %d at entry %d needs %d entries, the list has %d", code[cc], cc, no,
                    ncode - cc);
      return false;
    }
    cc += code[cc] == 42 ? 1 : std::max(no, 1);
  }
  return true;
}

// Writes for voxel v the fraction of values in each bin, one output array per bin. With bounds 0
// and 10 and five bins the width is 2: a value of 5 falls in bin 2, and 10 computes as bin 5 and
// is moved into bin 4.
void histogram(int n, const float *x, const float *rec, float *const *out, int v) {
  const double lo = rec[1], hi = rec[2];
  const int nb = (int)rec[3];
  // A nonzero flag drops values outside the bounds; zero counts them in the first or last bin.
  const bool outliers_out = (int)rec[4] != 0;
  const double w = (hi - lo) / nb;
  std::vector<float> bins(nb, 0.0f);
  int count = 0;
  for (int a = 0; a < n; ++a) {
    const double val = x[a];
    int b;
    if (outliers_out) {
      if (val < lo || val > hi) continue;
      b = (int)((val - lo) / w);
      if (b >= nb) b = nb - 1;
    } else {
      b = (int)((val - lo) / w);
      if (b < 0) b = 0;
      if (b >= nb) b = nb - 1;
    }
    bins[b] += 1.0f;
    ++count;
  }
  // Dividing by the values counted, not by n, makes the fractions add up to 1 even when outliers
  // were dropped. If nothing was counted the bins are 0.
  for (int b = 0; b < nb; ++b) out[b][v] = count > 0 ? bins[b] / count : 0.0f;
}

}  // namespace

void THD_localstat_set_datum(int datum) {
  // The unsigned cast turns a negative datum into a large number, so one comparison rejects both
  // ends.
  if ((unsigned)datum > 3u || datum == 2) {
    std::fprintf(stderr, "Warning: Datum can only be one of MRI_byte, MRI_short or MRI_float\n"
                         "Setting datum to float default.\n");
    datum = MRI_float;
  }
  g_datum = datum;
}

// Also restarts the progress digits, which otherwise run on from one sub-brick or call to the
// next.
void THD_localstat_set_verb(int verb) {
  g_verb = verb;
  g_counter = 0;
}

// The factors multiply the voxel size: spacing 3 with factor 2 gives 6. Absolute values are passed
// because an axis spacing can be negative. The caller owns the returned dataset.
THD_3DIM_DATASET *THD_localstat_reduced_grid(THD_3DIM_DATASET *dset, const float *reduce) {
  if (dset == nullptr) return nullptr;
  if (reduce == nullptr) return EDIT_empty_copy(dset);
  if (g_verb) INFO_message("Reducing output grid by %f %f %f", reduce[0], reduce[1], reduce[2]);
  THD_3DIM_DATASET *out =
      r_new_resam_dset(dset, dset, std::fabs(dset->daxes->xxdel * reduce[0]), std::fabs(dset->daxes->yydel * reduce[1]),
                       std::fabs(dset->daxes->zzdel * reduce[2]), nullptr, RESAM_NN_TYPE, nullptr, 0, 0);
  if (out == nullptr) ERROR_message("Failed to reduce output grid");
  return out;
}

int THD_localstat_out_to_in_ijk(THD_3DIM_DATASET *out, int ijk, THD_3DIM_DATASET *in, int *i, int *j, int *k) {
  const int nx = DSET_NX(out), ny = DSET_NY(out);
  // Splits the linear index with x running fastest: on a 10 by 10 slice, 345 becomes 5, 4, 3.
  THD_ivec3 oi{{ijk % nx, (ijk / nx) % ny, ijk / (nx * ny)}};
  const THD_fvec3 mm = THD_3dind_to_3dmm(out, oi);
  // The two grids share only the DICOM coordinate frame, so the position goes through it on the
  // way to the input's own axes and indices.
  const THD_fvec3 dic = THD_3dmm_to_dicomm(out, mm);
  const THD_fvec3 inmm = THD_dicomm_to_3dmm(in, dic);
  const THD_ivec3 ii = THD_3dmm_to_3dind(in, inmm);
  *i = ii.ijk[0];
  *j = ii.ijk[1];
  *k = ii.ijk[2];
  return 1;
}

// The mask and neighbourhood refer to the input grid even when the output is reduced. On failure
// the partial output is freed and null returned; on success the caller owns the result.
THD_3DIM_DATASET *THD_localstat(THD_3DIM_DATASET *dset, const uint8_t *mask, const KDX_CLUSTER *nbhd, int ncode,
                                const int *code, const float *params, const float *reduce, int restore) {
  if (dset == nullptr || nbhd == nullptr || code == nullptr || ncode <= 0 || nbhd->num_pt <= 0) return nullptr;
  if (!records_ok(ncode, code, params)) return nullptr;
  // Factors below 1 on all three axes count as no reduction; a single one of 1 or more keeps the
  // whole set.
  if (reduce != nullptr && reduce[0] < 1.0f && reduce[1] < 1.0f && reduce[2] < 1.0f) reduce = nullptr;
  THD_3DIM_DATASET *out = THD_localstat_reduced_grid(dset, reduce);
  if (out == nullptr) {
    ERROR_message("Failed to create output dset");
    return nullptr;
  }
  const int nvin = DSET_NVALS(dset);
  // Output sub-brick iv * ncode + cc holds entry cc for input sub-brick iv: with two inputs and
  // three entries there are six, and entry 1 of the second input is number 4.
  EDIT_dset_items(out, EKV_nvals, nvin * ncode, EKV_ntt, 0, EKV_nsl, 0, EKV_datum_all, MRI_float, EKV_brick_fac,
                  nullptr, EKV_prefix, "localstat", EKV_none);
  const int N = (int)DSET_NVOX(out);
  const int npt = nbhd->num_pt;
  const int step = (g_verb && N >= 10000) ? N / 50 : 0;
  // Codes from 63 up work on the image directly, so gathering is skipped when the list has nothing
  // lower. Code 67 alone needs the work buffer.
  bool gather = false, workbuf = false;
  for (int cc = 0; cc < ncode; ++cc) {
    gather = gather || code[cc] < 63;
    workbuf = workbuf || code[cc] == 67;
  }
  const int nxin = DSET_NX(dset), nyin = DSET_NY(dset);

  for (int iv = 0; iv < nvin; ++iv) {
    std::vector<float *> arr(ncode, nullptr);
    bool failed = false;
    for (int cc = 0; cc < ncode && !failed; ++cc) {
      // Allocated with calloc because the arrays are later either released with free or left with
      // the output dataset.
      arr[cc] = static_cast<float *>(std::calloc((size_t)N, sizeof(float)));
      if (arr[cc] == nullptr) {
        ERROR_message("THD_localstat: out of memory at iv=%d cc=%d", iv, cc);
        failed = true;
      }
    }
    MRI_IMAGE *im = failed ? nullptr : THD_extract_float_brick(iv, dset);
    // Shared exit for a failed allocation and a failed read; entries not yet allocated are null,
    // which free accepts.
    if (im == nullptr) {
      for (float *a : arr) std::free(a);
      THD_free_dataset(out);
      if (!failed) ERROR_message("THD_localstat: cannot read sub-brick %d", iv);
      return nullptr;
    }
    // The smoothness routines receive the image but not the dataset, so any voxel size they use
    // has to come from here. A zero size is replaced by 1.
    im->dx = std::fabs(DSET_DX(dset)) > 0 ? std::fabs(DSET_DX(dset)) : 1.0f;
    im->dy = std::fabs(DSET_DY(dset)) > 0 ? std::fabs(DSET_DY(dset)) : 1.0f;
    im->dz = std::fabs(DSET_DZ(dset)) > 0 ? std::fabs(DSET_DZ(dset)) : 1.0f;
    if (step) std::fprintf(stderr, "++ voxel loop [%d]:", iv);
    std::vector<float> x(gather ? (size_t)npt : 0);
    std::vector<float> ws(workbuf ? (size_t)6 * npt : 0);
    const float *img = mri_float_ptr(im);
    for (int v = 0; v < N; ++v) {
      int i, j, k;
      if (reduce != nullptr) {
        THD_localstat_out_to_in_ijk(out, v, dset, &i, &j, &k);
      } else {
        i = v % nxin;
        j = (v / nxin) % nyin;
        k = v / (nxin * nyin);
      }
      // The index is formed in size_t so that large grids do not overflow int. The centre value is
      // read whether or not the mask includes the voxel.
      const float c = img[(size_t)i + (size_t)nxin * ((size_t)j + (size_t)nyin * k)];
      // Prints about 50 marks per sub-brick, cycling through the digits 0 to 9 with a dot after
      // each 9.
      if (step && v % step == step - 1) {
        std::fprintf(stderr, "%d", g_counter % 10);
        if (g_counter % 10 == 9) std::fputc('.', stderr);
        ++g_counter;
      }
      // n falls below npt where neighbours lie outside the grid or mask, and only the first n
      // places of x are then valid for this voxel.
      const int n = gather ? mri_nbhd_values_at(im, mask, i, j, k, nbhd, x.data()) : 0;
      for (int cc = 0; cc < ncode;) {
        const float *rec = params != nullptr ? params + (size_t)cc * kRecord : nullptr;
        switch (code[cc]) {
          case 19: {
            const int p = (int)rec[0];
            double frac[16], pv[16] = {0};
            // The record holds percentages while Percentate is given fractions: 25 becomes 0.25.
            for (int q = 0; q < p; ++q) frac[q] = rec[1 + q] / 100.0;
            if (n > 0 && Percentate(x.data(), nullptr, n, MRI_float, frac, p, 0, pv, 1, 1, 1) == nullptr) {
              ERROR_message("Failed to compute percentiles.");
              failed = true;
            }
            for (int q = 0; q < p; ++q) arr[cc + q][v] = n > 0 ? (float)pv[q] : 0.0f;
            cc += p;
            break;
          }
          case 27:
          case 30: {
            float st[5];
            float_stats_skew(n, x.data(), st, c);
            // Code 30 is code 27 with the mean in front. The standard deviation in st[2] is not
            // stored for either.
            if (code[cc] == 30) arr[cc++][v] = st[0];
            arr[cc++][v] = st[1];
            arr[cc++][v] = st[3];
            arr[cc++][v] = st[4];
            break;
          }
          case 36:
          case 39: {
            float d[6] = {0, 0, 0, 0, 0, 0};
            if (n >= 2) localstat_diff_stats(n, x.data(), d, code[cc] == 36 ? 0 : 1);
            for (int q = 0; q < 3; ++q) arr[cc + q][v] = d[q];
            cc += 3;
            break;
          }
          case 42: {
            // Copies the gathered values in list order and pads with zeros up to npt, stopping at
            // the end of the code list if that comes first.
            for (int q = 0; q < npt && cc + q < ncode; ++q) arr[cc + q][v] = q < n ? x[q] : 0.0f;
            cc += std::min(npt, ncode - cc);
            break;
          }
          case 43: {
            // Each histogram entry uses its own parameters, not the first entry's: with others its bins
            // would not match the sub-bricks it fills.
            histogram(n, x.data(), rec, &arr[cc], v);
            cc += (int)rec[3];
            break;
          }
          case 63: {
            const THD_fvec3 fw = mri_nbhd_FWHM_diff1(i, j, k, im, mask, nbhd);
            for (int q = 0; q < 3; ++q) arr[cc + q][v] = fw.xyz[q];
            cc += 3;
            break;
          }
          case 66: arr[cc++][v] = mri_nbhd_FWHM_diff1_mean(i, j, k, im, mask, nbhd); break;
          case 67: arr[cc++][v] = mri_nbhd_FWHM_diffmad_mean(i, j, k, im, mask, nbhd, ws.data()); break;
          default:
            arr[cc][v] = localstat_code_value(code[cc], n, gather ? x.data() : nullptr, nbhd, c);
            ++cc;
            break;
        }
      }
      // A percentile failure lets the remaining entries of this voxel finish, then leaves the
      // voxel loop for the cleanup below.
      if (failed) break;
    }
    if (step) std::fputc('\n', stderr);
    mri_free(im);
    if (failed) {
      for (float *a : arr) std::free(a);
      THD_free_dataset(out);
      return nullptr;
    }
    for (int cc = 0; cc < ncode; ++cc) {
      EDIT_substscale_brick(out, iv * ncode + cc, MRI_float, arr[cc], g_datum, -1.0f);
      // With a float datum the output keeps the array itself, so freeing it would leave the
      // dataset pointing at released memory. For other datums the values were converted and the
      // float array is no longer needed.
      if (g_datum != MRI_float) std::free(arr[cc]);
    }
  }

  // A negative restore keeps the output grid as it is; otherwise the value is the resampling mode
  // used to return to the input's grid.
  if (restore >= 0) {
    INFO_message("Restoring grid with %d resampling mode", restore);
    THD_3DIM_DATASET *back = r_new_resam_dset(out, dset, 0.0, 0.0, 0.0, nullptr, restore, nullptr, 1, 0);
    THD_free_dataset(out);
    if (back == nullptr) {
      ERROR_message("Failed to reduce output grid");
      return nullptr;
    }
    // Resampling can spread values to voxels outside the mask, so the mask is applied after it,
    // when the grid matches the input again.
    if (mask != nullptr) THD_applydsetmask(back, mask);
    return back;
  }
  return out;
}
