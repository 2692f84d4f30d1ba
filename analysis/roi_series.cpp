#include "analysis/roi_series.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "dataset/series/detrend.h"
#include "dataset/load.h"
#include "dataset/formats/nifti_read.h"
#include "image/mri_image.h"

namespace {

float scale_of(THD_3DIM_DATASET *ds, int t) {
  float f = DSET_BRICK_FACTOR(ds, t);
  return (f <= 0.0f) ? 1.0f : f;
}

// Data pointer of sub-brick t, or null when it has none in memory.
void *brick_data(THD_3DIM_DATASET *ds, int t) {
  if (!ds->dblk->brick) return nullptr;
  MRI_IMAGE *im = DSET_BRICK(ds, t);
  return im ? mri_data_pointer(im) : nullptr;
}

int brick_kind(THD_3DIM_DATASET *ds, int t) { return DSET_BRICK(ds, t)->kind; }

// The means of nv rows (rowp[v] + t0, w floats each, 4 * NQ - 3 <= w <=
// 4 * NQ): every element's sum adds the rows in order from 0 in double
// precision, as the scalar loop does, then is divided by n and rounded to
// float; the NQ vectors' chains of additions run side by side.
template <int NQ>
__attribute__((target("avx2"))) void row_means_avx2(const float *const *rowp, int nv, int t0, int w, double n,
                                                    float *out) {
  __m256d acc[NQ];
  for (int k = 0; k < NQ; k++) acc[k] = _mm256_setzero_pd();
  const int last = w - 4 * (NQ - 1);  // lanes of the last vector, 1..4
  const __m128i mask = _mm_cmpgt_epi32(_mm_set1_epi32(last), _mm_setr_epi32(0, 1, 2, 3));
  for (int v = 0; v < nv; v++) {
    const float *row = rowp[v] + t0;
    for (int k = 0; k < NQ - 1; k++) acc[k] = _mm256_add_pd(acc[k], _mm256_cvtps_pd(_mm_loadu_ps(row + 4 * k)));
    const float *end = row + 4 * (NQ - 1);
    const __m128 tail = last == 4 ? _mm_loadu_ps(end) : _mm_maskload_ps(end, mask);
    acc[NQ - 1] = _mm256_add_pd(acc[NQ - 1], _mm256_cvtps_pd(tail));
  }
  const __m256d d = _mm256_set1_pd(n);
  for (int k = 0; k < NQ - 1; k++) _mm_storeu_ps(out + t0 + 4 * k, _mm256_cvtpd_ps(_mm256_div_pd(acc[k], d)));
  _mm_maskstore_ps(out + t0 + 4 * (NQ - 1), mask, _mm256_cvtpd_ps(_mm256_div_pd(acc[NQ - 1], d)));
}

// out[t] = (sum over v of rowp[v][t], in row order, in double) / nv for t < T.
void row_means(const float *const *rowp, int nv, int T, float *out) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const double n = (double)nv;
  if (avx2) {
    for (int t0 = 0; t0 < T; t0 += 32) {
      const int w = T - t0 < 32 ? T - t0 : 32;
      switch ((w + 3) / 4) {
        case 1: row_means_avx2<1>(rowp, nv, t0, w, n, out); break;
        case 2: row_means_avx2<2>(rowp, nv, t0, w, n, out); break;
        case 3: row_means_avx2<3>(rowp, nv, t0, w, n, out); break;
        case 4: row_means_avx2<4>(rowp, nv, t0, w, n, out); break;
        case 5: row_means_avx2<5>(rowp, nv, t0, w, n, out); break;
        case 6: row_means_avx2<6>(rowp, nv, t0, w, n, out); break;
        case 7: row_means_avx2<7>(rowp, nv, t0, w, n, out); break;
        default: row_means_avx2<8>(rowp, nv, t0, w, n, out); break;
      }
    }
    return;
  }
  // Every sum adds the rows in order; kBlock sums at a time stay in
  // registers.
  constexpr int kBlock = 16;
  int t0 = 0;
  for (; t0 + kBlock <= T; t0 += kBlock) {
    double acc[kBlock] = {};
    for (int v = 0; v < nv; v++) {
      const float *row = rowp[v] + t0;
      for (int j = 0; j < kBlock; j++) acc[j] += row[j];
    }
    for (int j = 0; j < kBlock; j++) out[t0 + j] = (float)(acc[j] / n);
  }
  for (int t = t0; t < T; t++) {
    double acc = 0.0;
    for (int v = 0; v < nv; v++) acc += rowp[v][t];
    out[t] = (float)(acc / n);
  }
}

// True when every index of the list lies on the dataset's grid; a list from
// another grid must never read outside the bricks.
bool list_fits(THD_3DIM_DATASET *ds, const THD_roi_vlist *vl) {
  if (!ds->daxes) return false;
  const int64_t nvox = DSET_NVOX(ds);
  for (int v = 0; v < vl->nvox; v++)
    if (vl->ijk[v] < 0 || vl->ijk[v] >= nvox) return false;
  return true;
}

// Means of float bricks t .. t+B-1 over the list, or false (nothing
// written) when one of them is not a float brick in memory.  Each brick keeps
// its own sum over the voxels in list order, as in the one-brick loop of
// THD_roi_mean_series_valid, value for value; the B sums only run side by
// side instead of one after the other.
template <int B>
bool float_block(THD_3DIM_DATASET *ds, int t, int n, const int *ijk, float *series, unsigned char *valid) {
  const float *a[B];
  float fac[B];
  bool sc[B], scaled = false;
  for (int j = 0; j < B; j++) {
    void *p = brick_data(ds, t + j);
    if (p == nullptr || brick_kind(ds, t + j) != MRI_float) return false;
    a[j] = static_cast<const float *>(p);
    fac[j] = scale_of(ds, t + j);
    sc[j] = fac[j] != 1.0f;
    scaled = scaled || sc[j];
  }
  double sum[B] = {};
  bool any[B] = {};
  if (valid == nullptr && !scaled) {  // plain sums
    for (int v = 0; v < n; v++) {
      const int q = ijk[v];
      for (int j = 0; j < B; j++) sum[j] += a[j][q];
    }
  } else {
    for (int v = 0; v < n; v++) {
      const int q = ijk[v];
      for (int j = 0; j < B; j++) {
        float x = a[j][q];
        any[j] |= !(x == 0.0f);
        if (sc[j]) x *= fac[j];
        sum[j] += x;
      }
    }
  }
  for (int j = 0; j < B; j++) {
    series[t + j] = (float)(sum[j] / n);
    if (valid) valid[t + j] = any[j] ? 1 : 0;
  }
  return true;
}

// Runs of consecutive voxels of one list, in voxel order.
struct run_of {
  int64_t q0;
  int len, list;
};

// The runs of disjoint lists, each in increasing voxel order (an atlas's
// ROIs), on a grid of nvox voxels; swept[i] is set for each list that has
// runs.  False when a list is not strictly increasing or two lists share a
// voxel.  Empty lists and lists off the grid get no runs (`swept[i]` 0).
bool disjoint_runs(THD_3DIM_DATASET *ds, int64_t nvox, int nlist, const THD_roi_vlist *vl,
                   std::vector<unsigned char> &swept, std::vector<run_of> &runs) {
  std::vector<int> owner;
  try {
    owner.assign((size_t)nvox, -1);
  } catch (const std::bad_alloc &) {
    return false;
  }
  swept.assign((size_t)nlist, 0);
  for (int i = 0; i < nlist; i++) {
    if (vl[i].nvox < 1 || !vl[i].ijk || !list_fits(ds, &vl[i])) continue;
    for (int v = 0; v < vl[i].nvox; v++) {
      const int q = vl[i].ijk[v];
      if ((v > 0 && q <= vl[i].ijk[v - 1]) || owner[(size_t)q] >= 0) return false;
      owner[(size_t)q] = i;
    }
    swept[(size_t)i] = 1;
  }
  runs.clear();
  for (int64_t q = 0; q < nvox;) {
    const int i = owner[(size_t)q];
    int64_t e = q + 1;
    while (e < nvox && owner[(size_t)e] == i) e++;
    if (i >= 0) runs.push_back({q, (int)(e - q), i});
    q = e;
  }
  return true;
}

constexpr int kBlock = 8;  // bricks swept side by side

// The means of the swept lists at bricks t0 .. t0+B-1 (b[j] the values of
// brick t0+j, f[j] its factor) into series: the voxels are visited in
// increasing order and each is added to its list's sum, so that every sum
// adds its list's voxels in list order, as the one-brick loop does, value
// for value.  acc holds nlist * kBlock doubles of scratch.
void sweep_block(const std::vector<run_of> &runs, int nlist, const THD_roi_vlist *vl,
                 const std::vector<unsigned char> &swept, int t0, int B, const float *const *b, const float *f,
                 double *acc, float *const *series) {
  std::fill(acc, acc + (size_t)nlist * kBlock, 0.0);
  bool scaled = false;
  for (int j = 0; j < B; j++) scaled = scaled || f[j] != 1.0f;
  if (B == kBlock && !scaled) {
    for (const run_of &r : runs) {
      double *s = acc + (size_t)r.list * kBlock;
      double x[kBlock];
      for (int j = 0; j < kBlock; j++) x[j] = s[j];
      for (int64_t q = r.q0; q < r.q0 + r.len; q++)
        for (int j = 0; j < kBlock; j++) x[j] += b[j][q];
      for (int j = 0; j < kBlock; j++) s[j] = x[j];
    }
  } else {
    for (const run_of &r : runs) {
      double *s = acc + (size_t)r.list * kBlock;
      for (int64_t q = r.q0; q < r.q0 + r.len; q++)
        for (int j = 0; j < B; j++) {
          float x = b[j][q];
          if (f[j] != 1.0f) x *= f[j];
          s[j] += x;
        }
    }
  }
  for (int i = 0; i < nlist; i++) {
    if (!swept[(size_t)i]) continue;
    const double n = (double)vl[i].nvox;
    for (int j = 0; j < B; j++) series[i][t0 + j] = (float)(acc[(size_t)i * kBlock + j] / n);
  }
}

void detrend_swept(int T, int nlist, const std::vector<unsigned char> &swept, int polort, float *const *series) {
  for (int i = 0; i < nlist; i++)
    if (swept[(size_t)i] && polort >= 0) THD_generic_detrend_LSQ(T, series[i], polort, 0, nullptr, nullptr);
}

// The means of disjoint lists (see disjoint_runs) in one sweep of every
// float brick in memory, kBlock bricks side by side.  False (nothing
// written) when some brick is not a float brick in memory or the lists are
// not disjoint.  Empty lists and lists off the grid are left to the caller
// (`swept[i]` stays 0).
bool sweep_disjoint(THD_3DIM_DATASET *ds, int nlist, const THD_roi_vlist *vl, int polort, float *const *series,
                    std::vector<unsigned char> &swept) {
  const int T = DSET_NVALS(ds);
  const int64_t nvox = DSET_NVOX(ds);
  if (T < 1 || nvox < 1 || !ds->daxes) return false;
  std::vector<const float *> a((size_t)T);
  std::vector<float> fac((size_t)T);
  for (int t = 0; t < T; t++) {
    void *p = brick_data(ds, t);
    if (p == nullptr || brick_kind(ds, t) != MRI_float) return false;
    a[(size_t)t] = static_cast<const float *>(p);
    fac[(size_t)t] = scale_of(ds, t);
  }
  std::vector<run_of> runs;
  if (!disjoint_runs(ds, nvox, nlist, vl, swept, runs)) return false;
  std::vector<double> acc((size_t)nlist * kBlock);
  for (int t0 = 0; t0 < T; t0 += kBlock) {
    const int B = T - t0 < kBlock ? T - t0 : kBlock;
    sweep_block(runs, nlist, vl, swept, t0, B, a.data() + t0, fac.data() + t0, acc.data(), series);
  }
  detrend_swept(T, nlist, swept, polort, series);
  return true;
}

}  // namespace

void THD_roi_mean_series_valid(THD_3DIM_DATASET *ds, const THD_roi_vlist *vl, int polort,
                               float *series, unsigned char *valid) {
  if (!ds || !ds->dblk || !vl || !series) return;
  const int T = DSET_NVALS(ds);
  for (int t = 0; t < T; t++) series[t] = 0.0f;
  if (valid) memset(valid, 0, (size_t)T);
  if (vl->nvox < 1 || !vl->ijk || !list_fits(ds, vl)) return;
  const int n = vl->nvox;
  const int *ijk = vl->ijk;
  // The sums are kept in double, not single precision: at a raw baseline of
  // 10,000 a float sum over a region loses the signal's low digits and moves
  // the correlations of the means (by up to about 1e-3).
  int t = 0;
  while (t + 8 <= T && float_block<8>(ds, t, n, ijk, series, valid)) t += 8;
  while (t + 4 <= T && float_block<4>(ds, t, n, ijk, series, valid)) t += 4;
  for (; t < T; t++) {
    void *p = brick_data(ds, t);
    if (!p) continue;
    const float fac = scale_of(ds, t);
    const bool sc = (fac != 1.0f);
    double sum = 0.0;
    bool any = false, known = true;
    auto add = [&](float x) {
      if (sc) x *= fac;
      sum += x;
    };
    switch (brick_kind(ds, t)) {
      case MRI_byte: {
        const uint8_t *a = (const uint8_t *)p;
        for (int v = 0; v < n; v++) {
          any |= a[ijk[v]] != 0;
          add((float)a[ijk[v]]);
        }
      } break;
      case MRI_short: {
        const int16_t *a = (const int16_t *)p;
        for (int v = 0; v < n; v++) {
          any |= a[ijk[v]] != 0;
          add((float)a[ijk[v]]);
        }
      } break;
      case MRI_int: {
        const int32_t *a = (const int32_t *)p;
        for (int v = 0; v < n; v++) {
          any |= a[ijk[v]] != 0;
          add((float)a[ijk[v]]);
        }
      } break;
      case MRI_float: {
        const float *a = (const float *)p;
        for (int v = 0; v < n; v++) {
          any |= !(a[ijk[v]] == 0.0f);
          add(a[ijk[v]]);
        }
      } break;
      case MRI_double: {
        const double *a = (const double *)p;
        for (int v = 0; v < n; v++) {
          any |= !(a[ijk[v]] == 0.0);
          add((float)a[ijk[v]]);
        }
      } break;
      case MRI_complex: {
        const complex *a = (const complex *)p;
        for (int v = 0; v < n; v++) {
          any |= !(a[ijk[v]].r == 0.0f && a[ijk[v]].i == 0.0f);
          add(complex_abs(a[ijk[v]]));
        }
      } break;
      default:
        known = false;
        break;
    }
    if (!known) continue;
    series[t] = (float)(sum / n);
    if (valid) valid[t] = any ? 1 : 0;
  }
  if (polort >= 0) THD_generic_detrend_LSQ(T, series, polort, 0, nullptr, nullptr);
}

void THD_roi_mean_series(THD_3DIM_DATASET *ds, const THD_roi_vlist *vl, int polort, float *series) {
  THD_roi_mean_series_valid(ds, vl, polort, series, nullptr);
}

void THD_roi_mean_series_lists(THD_3DIM_DATASET *ds, int nlist, const THD_roi_vlist *vl, int polort,
                               float *const *series) {
  if (!ds || !ds->dblk || !vl || !series || nlist < 1) return;
  {
    std::vector<unsigned char> swept;
    if (sweep_disjoint(ds, nlist, vl, polort, series, swept)) {
      for (int i = 0; i < nlist; i++)
        if (!swept[(size_t)i]) THD_roi_mean_series(ds, &vl[i], polort, series[i]);
      return;
    }
  }
  const int T = DSET_NVALS(ds);
  bool gather = T > 0;
  std::vector<const float *> a(gather ? (size_t)T : 0);
  for (int t = 0; t < T && gather; t++) {
    void *p = brick_data(ds, t);
    gather = p != nullptr && brick_kind(ds, t) == MRI_float && scale_of(ds, t) == 1.0f;
    if (gather) a[(size_t)t] = static_cast<const float *>(p);
  }
  // Compact rows of the used voxels (slot[q] = row + 1, 0: unused).
  const int64_t nvox = DSET_NVOX(ds);
  std::vector<int> slot;
  int64_t rows = 0;
  if (gather) {
    try {
      slot.assign((size_t)(nvox > 0 ? nvox : 0), 0);
    } catch (const std::bad_alloc &) {
      gather = false;
    }
  }
  for (int i = 0; i < nlist && gather; i++) {
    if (vl[i].nvox < 1 || !vl[i].ijk || !list_fits(ds, &vl[i])) continue;  // read list by list below
    for (int v = 0; v < vl[i].nvox; v++)
      if (slot[(size_t)vl[i].ijk[v]] == 0) slot[(size_t)vl[i].ijk[v]] = (int)++rows;
  }
  // The copy pays only when the lists share voxels (searchlight spheres).
  double total = 0.0;
  for (int i = 0; i < nlist; i++) total += vl[i].nvox > 0 ? vl[i].nvox : 0;
  std::vector<float> x;
  if (gather && total >= 4.0 * (double)rows && (double)rows * T * sizeof(float) <= 268435456.0) {
    try {
      x.resize((size_t)rows * (size_t)T);
    } catch (const std::bad_alloc &) {
      gather = false;
    }
  } else {
    gather = false;
  }
  if (!gather) {
    for (int i = 0; i < nlist; i++) THD_roi_mean_series(ds, &vl[i], polort, series[i]);
    return;
  }
  std::vector<int64_t> used((size_t)rows);  // voxel of each row
  for (int64_t q = 0; q < nvox; q++)
    if (slot[(size_t)q] != 0) used[(size_t)(slot[(size_t)q] - 1)] = q;
  // A block of rows at a time, so that each row's writes stay in cache.
  constexpr int64_t kRows = 32;
  for (int64_t u0 = 0; u0 < rows; u0 += kRows) {
    const int64_t u1 = u0 + kRows < rows ? u0 + kRows : rows;
    for (int t = 0; t < T; t++) {
      const float *b = a[(size_t)t];
      for (int64_t u = u0; u < u1; u++) x[(size_t)u * T + t] = b[used[(size_t)u]];
    }
  }
  std::vector<const float *> rowp;
  for (int i = 0; i < nlist; i++) {
    if (vl[i].nvox < 1 || !vl[i].ijk || !list_fits(ds, &vl[i])) {
      THD_roi_mean_series(ds, &vl[i], polort, series[i]);
      continue;
    }
    const int nv = vl[i].nvox;
    rowp.resize((size_t)nv);
    for (int v = 0; v < nv; v++) rowp[(size_t)v] = x.data() + (size_t)(slot[(size_t)vl[i].ijk[v]] - 1) * T;
    // Every sum adds the voxels in list order, as the one-brick loop does.
    row_means(rowp.data(), nv, T, series[i]);
    if (polort >= 0) THD_generic_detrend_LSQ(T, series[i], polort, 0, nullptr, nullptr);
  }
}

int THD_roi_patterns(THD_3DIM_DATASET *ds, const THD_roi_vlist *vl, float *mat) {
  if (!ds || !ds->dblk || !vl || !mat || vl->nvox < 1 || !vl->ijk) return 0;
  const int T = DSET_NVALS(ds), n = vl->nvox;
  if (!list_fits(ds, vl)) {
    for (size_t k = 0; k < (size_t)T * n; k++) mat[k] = 0.0f;
    return 0;
  }
  const int *ijk = vl->ijk;
  for (int t = 0; t < T; t++) {
    float *row = mat + (size_t)t * n;
    void *p = brick_data(ds, t);
    if (!p) {
      THD_load_datablock(ds->dblk);
      p = brick_data(ds, t);
    }
    if (!p) {
      for (int v = 0; v < n; v++) row[v] = 0.0f;
      continue;
    }
    const float fac = scale_of(ds, t);
    const bool sc = (fac != 1.0f);
    auto put = [&](int v, float x) { row[v] = sc ? x * fac : x; };
    switch (brick_kind(ds, t)) {
      case MRI_byte:
        for (int v = 0; v < n; v++) put(v, (float)((const uint8_t *)p)[ijk[v]]);
        break;
      case MRI_short:
        for (int v = 0; v < n; v++) put(v, (float)((const int16_t *)p)[ijk[v]]);
        break;
      case MRI_int:
        for (int v = 0; v < n; v++) put(v, (float)((const int32_t *)p)[ijk[v]]);
        break;
      case MRI_float:
        for (int v = 0; v < n; v++) put(v, ((const float *)p)[ijk[v]]);
        break;
      case MRI_double:
        for (int v = 0; v < n; v++) put(v, (float)((const double *)p)[ijk[v]]);
        break;
      case MRI_complex:
        for (int v = 0; v < n; v++) {
          const complex c = ((const complex *)p)[ijk[v]];
          put(v, std::sqrt(c.r * c.r + c.i * c.i));
        }
        break;
      case MRI_rgb:
        for (int v = 0; v < n; v++) {
          const rgbyte c = ((const rgbyte *)p)[ijk[v]];
          put(v, 0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
        }
        break;
      case MRI_rgba:
        for (int v = 0; v < n; v++) {
          const rgba c = ((const rgba *)p)[ijk[v]];
          put(v, c.a * 0.00392157f * (0.299f * c.r + 0.587f * c.g + 0.114f * c.b));
        }
        break;
      default:
        for (int v = 0; v < n; v++) row[v] = 0.0f;
        break;
    }
  }
  return 0;
}

int THD_roi_mean_series_lists_stream(THD_3DIM_DATASET *ds, int nlist, const THD_roi_vlist *vl, int polort,
                                     float *const *series) {
  if (!ds || !ds->dblk || !ds->daxes || !vl || !series || nlist < 1) return 0;
  const int T = DSET_NVALS(ds);
  const int64_t nvox = DSET_NVOX(ds);
  if (T < 1 || nvox < 1) return 0;
  std::vector<unsigned char> swept;
  std::vector<run_of> runs;
  std::vector<float> buf;
  std::vector<double> acc;
  try {
    if (!disjoint_runs(ds, nvox, nlist, vl, swept, runs)) return 0;
  } catch (const std::bad_alloc &) {
    return 0;
  }
  // The buffers are taken only for a dataset that can be read this way.
  THD_nifti_float_reader *rd = THD_nifti_float_reader_open(ds);
  if (rd == nullptr) return 0;
  try {
    buf.resize((size_t)nvox * kBlock);
    acc.resize((size_t)nlist * kBlock);
  } catch (const std::bad_alloc &) {
    THD_nifti_float_reader_close(rd);
    return 0;
  }
  const float *b[kBlock];
  for (int j = 0; j < kBlock; j++) b[j] = buf.data() + (size_t)j * (size_t)nvox;
  float f[kBlock];
  for (int t0 = 0; t0 < T; t0 += kBlock) {
    const int B = T - t0 < kBlock ? T - t0 : kBlock;
    if (!THD_nifti_float_reader_next(rd, B, buf.data())) {
      THD_nifti_float_reader_close(rd);
      return -1;
    }
    for (int j = 0; j < B; j++) f[j] = scale_of(ds, t0 + j);
    sweep_block(runs, nlist, vl, swept, t0, B, b, f, acc.data(), series);
  }
  THD_nifti_float_reader_close(rd);
  detrend_swept(T, nlist, swept, polort, series);
  // Lists without runs are all zeros, as THD_roi_mean_series gives them.
  for (int i = 0; i < nlist; i++)
    if (!swept[(size_t)i]) std::fill(series[i], series[i] + T, 0.0f);
  return 1;
}
