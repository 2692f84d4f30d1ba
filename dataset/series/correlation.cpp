#include "dataset/series/correlation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "image/mri_to_float.h"
#include "numeric/order_stats.h"
#include "numeric/sort.h"

namespace {

int binned_rank_nbins = 9;

// Average the ranks of runs of equal sorted values (sum in single precision).
void average_ties(int n, const float *sorted, float *rank) {
  for (int k = 0; k < n;) {
    if (k + 1 < n && sorted[k] == sorted[k + 1]) {
      int c = k;
      float sum = (float)k;
      while (c + 1 < n && sorted[c] == sorted[c + 1]) {
        c++;
        sum += (float)c;
      }
      const float r = sum / (float)(c - k + 1);
      for (int q = k; q <= c; q++) rank[q] = r;
      k = c + 1;
    } else {
      k++;
    }
  }
}

float centre_ranks(int n, float *a) {
  THD_rank_float_array(n, a);
  const float rb = (float)(n - 1) * 0.5f;
  float ss = 0.0f;
  for (int i = 0; i < n; i++) {
    a[i] -= rb;
    ss += a[i] * a[i];
  }
  return ss;
}

float quadrant_codes(int n, float *a) {
  THD_rank_float_array(n, a);
  const float rb = (float)(n - 1) * 0.5f;
  float cnt = 0.0f;
  for (int i = 0; i < n; i++) {
    a[i] = (a[i] > rb) ? 1.0f : (a[i] < rb) ? -1.0f : 0.0f;
    if (a[i] != 0.0f) cnt += 1.0f;
  }
  return cnt;
}

float tictactoe_codes(int n, float *a) {
  THD_rank_float_array(n, a);
  const float top = 0.6666667f * (float)(n - 1), bot = 0.3333333f * (float)(n - 1);
  float cnt = 0.0f;
  for (int i = 0; i < n; i++) {
    a[i] = (a[i] > top) ? 1.0f : (a[i] < bot) ? -1.0f : 0.0f;
    if (a[i] != 0.0f) cnt += 1.0f;
  }
  return cnt;
}

float dot_over(int n, const float *x, const float *p, float sx, float sp) {
  float s = 0.0f;
  for (int i = 0; i < n; i++) s += x[i] * p[i];
  return s / std::sqrt(sx * sp);
}

}  // namespace

void THD_rank_float_array(int n, float *a) {
  if (n <= 0 || a == nullptr) return;
  if (n == 1) {
    a[0] = 0.0f;
    return;
  }
  std::vector<int> idx((size_t)n);
  std::vector<float> rank((size_t)n);
  for (int k = 0; k < n; k++) idx[k] = k, rank[k] = (float)k;
  qsort_floatint(n, a, idx.data());
  average_ties(n, a, rank.data());
  for (int k = 0; k < n; k++) a[idx[k]] = rank[k];
}

void THD_rank_float_arrays_pooled(int k, const int *nar, float **ar) {
  if (k <= 0 || nar == nullptr || ar == nullptr) return;
  if (k == 1) {
    THD_rank_float_array(nar[0], ar[0]);
    return;
  }
  int64_t ntot = 0;
  int lmax = 0;
  for (int q = 0; q < k; q++) {
    if (nar[q] < 0) return;
    ntot += nar[q];
    if (nar[q] > lmax) lmax = nar[q];
  }
  if (ntot < k || ntot > 2147483647LL || (int64_t)k * lmax > 2147483647LL) return;
  const int n = (int)ntot;
  std::vector<float> val((size_t)n), rank((size_t)n);
  std::vector<int> code((size_t)n);
  int p = 0;
  for (int q = 0; q < k; q++) {
    if (nar[q] > 0 && ar[q] == nullptr) return;
    for (int i = 0; i < nar[q]; i++, p++) {
      val[p] = ar[q][i];
      code[p] = q * lmax + i;
      rank[p] = (float)p;
    }
  }
  qsort_floatint(n, val.data(), code.data());
  average_ties(n, val.data(), rank.data());
  for (int t = 0; t < n; t++) ar[code[t] / lmax][code[t] % lmax] = rank[t];
}

void THD_rank_float_pair_pooled(int nx, float *x, int ny, float *y) {
  if (x == nullptr || y == nullptr || nx <= 0 || ny <= 0) return;
  int nar[2] = {nx, ny};
  float *ar[2] = {x, y};
  THD_rank_float_arrays_pooled(2, nar, ar);
}

float THD_spearman_prepare(int n, float *a) {
  if (n <= 0 || a == nullptr) return 0.0f;
  return centre_ranks(n, a);
}

float THD_spearman_corr_prepared(int n, float *x, const float *p, float sp) {
  if (n <= 0 || x == nullptr || p == nullptr) return 0.0f;
  const float sx = centre_ranks(n, x);
  if (sx <= 0.0f) return 0.0f;
  return dot_over(n, x, p, sx, sp);
}

float THD_quadrant_prepare(int n, float *a) {
  if (n <= 0 || a == nullptr) return 0.0f;
  return quadrant_codes(n, a);
}

float THD_quadrant_corr_prepared(int n, float *x, const float *p, float sp) {
  if (n <= 0 || x == nullptr || p == nullptr) return 0.0f;
  const float sx = quadrant_codes(n, x);
  if (sx <= 0.0f) return 0.0f;
  return dot_over(n, x, p, sx, sp);
}

float THD_tictactoe_prepare(int n, float *a) {
  if (n <= 0 || a == nullptr) return 0.0f;
  return tictactoe_codes(n, a);
}

float THD_tictactoe_corr_prepared(int n, float *x, const float *p, float sp) {
  if (n <= 0 || x == nullptr || p == nullptr) return 0.0f;
  const float sx = tictactoe_codes(n, x);
  if (sx <= 0.0f) return 0.0f;
  return dot_over(n, x, p, sx, sp);
}

void THD_tictactoe_set_thresh(float, float) {}

void THD_binned_rank_set_bins(int nb) {
  if (nb >= 2 && nb <= 99) binned_rank_nbins = nb;
}

float THD_binned_rank_prepare(int n, float *a) {
  if (n <= 0 || a == nullptr) return 0.0f;
  const float w = ((float)n - 0.5f) * 1.00001f / (float)binned_rank_nbins + 0.001f;
  if (w <= 2.0f) return centre_ranks(n, a);
  THD_rank_float_array(n, a);
  const float winv = 1.0f / w;
  float sum = 0.0f;
  for (int i = 0; i < n; i++) {
    a[i] = (float)(int)((a[i] + 0.333f) * winv);
    sum += a[i];
  }
  const float mean = sum / (float)n;
  float ss = 0.0f;
  for (int i = 0; i < n; i++) {
    a[i] -= mean;
    ss += a[i] * a[i];
  }
  return ss;
}

float THD_binned_rank_corr_prepared(int n, float *x, const float *p, float sp) {
  if (n <= 0 || x == nullptr || p == nullptr) return 0.0f;
  const float sx = THD_binned_rank_prepare(n, x);
  if (sx <= 0.0f) return 0.0f;
  return dot_over(n, x, p, sx, sp);
}

float THD_spearman_corr_inplace(int n, float *x, float *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  const float sx = centre_ranks(n, x);
  if (sx <= 0.0f) return 0.0f;
  const float sy = centre_ranks(n, y);
  if (sy <= 0.0f) return 0.0f;
  return dot_over(n, x, y, sx, sy);
}

float THD_spearman_corr(int n, const float *x, const float *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  std::vector<float> xx(x, x + n), yy(y, y + n);
  return THD_spearman_corr_inplace(n, xx.data(), yy.data());
}

double THD_spearman_corr_double(int n, const double *x, const double *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0;
  std::vector<float> xx((size_t)n), yy((size_t)n);
  for (int i = 0; i < n; i++) xx[i] = (float)x[i], yy[i] = (float)y[i];
  return THD_spearman_corr_inplace(n, xx.data(), yy.data());
}

float THD_spearman_corr_images(MRI_IMAGE *a, MRI_IMAGE *b) {
  if (a == nullptr || b == nullptr || a->nvox != b->nvox || a->nvox < 2 || a->nvox > 2147483647LL) return 0.0f;
  MRI_IMAGE *fa = mri_to_float(a), *fb = mri_to_float(b);
  float r = 0.0f;
  if (fa != nullptr && fb != nullptr)
    r = THD_spearman_corr_inplace((int)fa->nvox, mri_float_ptr(fa), mri_float_ptr(fb));
  mri_free(fa);
  mri_free(fb);
  return r;
}

float THD_quadrant_corr_inplace(int n, float *x, float *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  const float cx = quadrant_codes(n, x);
  if (cx <= 0.0f) return 0.0f;
  const float cy = quadrant_codes(n, y);
  if (cy <= 0.0f) return 0.0f;
  return dot_over(n, x, y, cx, cy);
}

float THD_tictactoe_corr_inplace(int n, float *x, float *y) {
  if (n < 3 || x == nullptr || y == nullptr) return 0.0f;
  const float cx = tictactoe_codes(n, x);
  if (cx <= 0.0f) return 0.0f;
  const float cy = tictactoe_codes(n, y);
  if (cy <= 0.0f) return 0.0f;
  return dot_over(n, x, y, cx, cy);
}

float THD_binned_rank_corr_inplace(int n, float *x, float *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  const float sx = THD_binned_rank_prepare(n, x);
  if (sx <= 0.0f) return 0.0f;
  const float sy = THD_binned_rank_prepare(n, y);
  if (sy <= 0.0f) return 0.0f;
  return dot_over(n, x, y, sx, sy);
}

float THD_median_split_sine_corr(int n, const float *x, const float *y) {
  if (n < 1 || x == nullptr || y == nullptr) return 0.0f;
  std::vector<float> xx(x, x + n), yy(y, y + n);
  const float mx = median_float_inplace(n, xx.data());
  const float my = median_float_inplace(n, yy.data());
  int k = 0;
  for (int i = 0; i < n; i++) k += (x[i] > mx && y[i] > my);
  float c = 4.0f * (float)k / (float)n - 1.0f;
  if (c < -1.0f) c = -1.0f;
  if (c > 1.0f) c = 1.0f;
  return sinf(1.570796f * c);
}

float THD_unit_power_scale(int n, const float *x) {
  float big = 0.0f;
  for (int i = 0; i < n; i++) big = std::max(big, std::fabs(x[i]));  // a NaN leaves big as it is
  if (!(big > 0.0f) || !std::isfinite(big)) return 1.0f;
  for (int i = 0; i < n; i++)
    if (!std::isfinite(x[i])) return 1.0f;
  int e = 0;
  (void)std::frexp(big, &e);  // big = f 2^e, f in [0.5, 1)
  return std::ldexp(1.0f, -e);
}

namespace {

// The single-precision Pearson sums, on x * fx and y * fy when Scaled;
// in_range: whether both sums of squares are THD_sum_of_squares_in_range.
template <bool Scaled>
float pearson_sums(int n, const float *x, const float *y, float fx, float fy, bool *in_range) {
  auto X = [&](int i) { return Scaled ? x[i] * fx : x[i]; };
  auto Y = [&](int i) { return Scaled ? y[i] * fy : y[i]; };
  float sx = 0.0f, sy = 0.0f;
  for (int i = 0; i < n; i++) sx += X(i), sy += Y(i);
  const float mx = sx / n, my = sy / n;
  float xx = 0.0f, yy = 0.0f, xy = 0.0f;
  for (int i = 0; i < n; i++) {
    const float dx = X(i) - mx, dy = Y(i) - my;
    xx += dx * dx;
    yy += dy * dy;
    xy += dx * dy;
  }
  *in_range = THD_sum_of_squares_in_range(xx) && THD_sum_of_squares_in_range(yy);
  if (xx <= 0.0f || yy <= 0.0f) return 0.0f;
  return xy / std::sqrt(xx * yy);
}

}  // namespace

float THD_pearson_corr_float(int n, const float *x, const float *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  bool in_range = true;
  const float r = pearson_sums<false>(n, x, y, 1.0f, 1.0f, &in_range);
  if (in_range) return r;
  // The product of the sums of squares under- or overflows single precision (a correlation of 0, infinity or NaN
  // where the data are in SI units): the same sums of the values scaled by powers of two.
  const float fx = THD_unit_power_scale(n, x), fy = THD_unit_power_scale(n, y);
  if (fx == 1.0f && fy == 1.0f) return r;
  return pearson_sums<true>(n, x, y, fx, fy, &in_range);
}

double THD_pearson_corr_double(int n, const double *x, const double *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0;
  double sx = 0.0, sy = 0.0;
  for (int i = 0; i < n; i++) sx += x[i], sy += y[i];
  const double mx = sx / n, my = sy / n;
  double xx = 0.0, yy = 0.0, xy = 0.0;
  for (int i = 0; i < n; i++) {
    const double dx = x[i] - mx, dy = y[i] - my;
    xx += dx * dx;
    yy += dy * dy;
    xy += dx * dy;
  }
  if (xx <= 0.0 || yy <= 0.0) return 0.0;
  return xy / std::sqrt(xx * yy);
}

int64_t merge_sort_count_inversions(float *a, float *work, int n) {
  if (n < 2 || a == nullptr) return 0;
  if (n <= 9) {
    int64_t cnt = 0;
    for (int i = n - 2; i >= 0; i--) {
      const float v = a[i];
      int j = i;
      while (j + 1 < n && a[j + 1] < v) {
        a[j] = a[j + 1];
        j++;
      }
      a[j] = v;
      cnt += j - i;
    }
    return cnt;
  }
  const int h = n / 2;
  int64_t cnt = merge_sort_count_inversions(a, work, h);
  cnt += merge_sort_count_inversions(a + h, work + h, n - h);
  int i = 0, j = h, o = 0;
  while (i < h && j < n) {
    if (a[j] < a[i]) {
      work[o++] = a[j++];
      cnt += h - i;
    } else {
      work[o++] = a[i++];
    }
  }
  while (i < h) work[o++] = a[i++];
  while (j < n) work[o++] = a[j++];
  for (int q = 0; q < n; q++) a[q] = work[q];
  return cnt;
}

float kendall_tau_b_presorted(float *x, float *y, int n) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  // Pair counts reach n(n-1)/2, beyond 32 bits for n above 65536.
  const int64_t m = (int64_t)n * (n - 1) / 2;
  int64_t tx = 0, txy = 0, ty = 0;
  for (int s = 0; s < n;) {
    int e = s + 1;
    while (e < n && x[e] == x[s]) e++;  // run s..e-1 of equal x
    const int64_t L = e - s;
    if (L >= 2) {
      tx += L * (L - 1) / 2;
      for (int i = s + 1; i < e; i++) {  // insertion sort of the run's y
        const float v = y[i];
        int j = i;
        while (j > s && y[j - 1] > v) {
          y[j] = y[j - 1];
          j--;
        }
        y[j] = v;
      }
      for (int a = s; a < e;) {
        int b = a + 1;
        while (b < e && y[b] == y[a]) b++;
        const int64_t L2 = b - a;
        if (L2 >= 2) txy += L2 * (L2 - 1) / 2;
        a = b;
      }
    }
    s = e;
  }
  const int64_t ex = merge_sort_count_inversions(y, x, n);
  for (int a = 0; a < n;) {
    int b = a + 1;
    while (b < n && y[b] == y[a]) b++;
    const int64_t L = b - a;
    if (L >= 2) ty += L * (L - 1) / 2;
    a = b;
  }
  if (m - tx <= 0 || m - ty <= 0) return 0.0f;
  const int64_t num = m + txy - tx - ty - 2 * ex;
  return (float)num / (std::sqrt((float)(m - tx)) * std::sqrt((float)(m - ty)));
}

float THD_ktaub_corr(int n, float *x, float *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  qsort_floatfloat(n, x, y);
  return kendall_tau_b_presorted(x, y, n);
}

float THD_ktaub_corr_pairwise(const float *x, const float *y, int n) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  int64_t score = 0, tiex = 0, tiey = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      if (y[i] > y[j]) {
        if (x[i] > x[j])
          score++;
        else if (x[i] < x[j])
          score--;
        else
          tiex++;
      } else if (y[i] < y[j]) {
        if (x[i] > x[j])
          score--;
        else if (x[i] < x[j])
          score++;
        else
          tiex++;
      } else {
        tiey++;
        if (x[i] == x[j]) tiex++;
      }
    }
  const int64_t m = (int64_t)n * (n - 1) / 2;
  if (tiey >= m || tiex >= m) return 0.0f;
  return (float)score / (std::sqrt((float)(m - tiey)) * std::sqrt((float)(m - tiex)));
}

namespace {

// THD_pearson_corr_allpairs on the values as they are; false when a sum of
// squares is out of range (the values are written all the same).
bool pearson_allpairs(int n, int m, const float *x, float *out) {
  const int npair = m * (m - 1) / 2;
  if (n < 2) {
    for (int p = 0; p < npair; p++) out[p] = 0.0f;
    return true;
  }
  // Deviations stored time-major (d[i*ms + k], rows padded with zeros to a
  // multiple of the tile width plus one tile) so that the pair sums of a few
  // series against a run of later ones sit side by side in registers.  Each
  // pair's sum still adds its products in index order, one multiply and one
  // add per term, so it is bit-identical to the per-pair routine.
  constexpr int TA = 4, TB = 8;
  const int ms = (m + TB - 1) / TB * TB + TB;  // room for the last row tile
  std::vector<float> d((size_t)n * ms, 0.0f), ss((size_t)m, 0.0f), mean((size_t)m, 0.0f), xy((size_t)m * ms);
  // Sums, means and sums of squares of all series advance together over the
  // time index (each series' own sum in index order); this keeps the adds of
  // different series independent instead of one long dependent chain.
  for (int k = 0; k < m; k++) {
    const float *xk = x + (size_t)k * n;
    for (int i = 0; i < n; i++) d[(size_t)i * ms + k] = xk[i];
  }
  float *sm = mean.data(), *sq = ss.data();
  for (int i = 0; i < n; i++) {
    const float *di = d.data() + (size_t)i * ms;
    for (int k = 0; k < m; k++) sm[k] += di[k];
  }
  for (int k = 0; k < m; k++) sm[k] = sm[k] / n;
  for (int i = 0; i < n; i++) {
    float *di = d.data() + (size_t)i * ms;
    for (int k = 0; k < m; k++) {
      const float dv = di[k] - sm[k];
      di[k] = dv;
      sq[k] += dv * dv;
    }
  }
  // xy[a*ms + b] for b > a (other entries are scratch).
  for (int a0 = 0; a0 < m - 1; a0 += TA) {
    const int b_first = (a0 + 1) / TB * TB;
    for (int b0 = b_first; b0 < m; b0 += TB) {
      float acc[TA][TB] = {};
      const float *di = d.data();
      for (int i = 0; i < n; i++, di += ms) {
        for (int r = 0; r < TA; r++)
          for (int l = 0; l < TB; l++) acc[r][l] += di[a0 + r] * di[b0 + l];
      }
      for (int r = 0; r < TA && a0 + r < m; r++)
        for (int l = 0; l < TB; l++) xy[(size_t)(a0 + r) * ms + b0 + l] = acc[r][l];
    }
  }
  int p = 0;
  for (int a = 0; a < m - 1; a++)
    for (int b = a + 1; b < m; b++, p++) {
      const float v = xy[(size_t)a * ms + b];
      out[p] = (ss[a] <= 0.0f || ss[b] <= 0.0f) ? 0.0f : v / std::sqrt(ss[a] * ss[b]);
    }
  for (int k = 0; k < m; k++)
    if (!THD_sum_of_squares_in_range(ss[k])) return false;
  return true;
}

}  // namespace

void THD_pearson_corr_allpairs(int n, int m, const float *x, float *out) {
  if (m < 2 || x == nullptr || out == nullptr) return;
  if (pearson_allpairs(n, m, x, out)) return;
  // A sum of squares out of range: every series scaled by its power of two (see THD_pearson_corr_float).
  std::vector<float> scaled((size_t)n * m);
  for (int k = 0; k < m; k++) {
    const float *xk = x + (size_t)k * n;
    const float f = THD_unit_power_scale(n, xk);
    for (int i = 0; i < n; i++) scaled[(size_t)k * n + i] = xk[i] * f;
  }
  (void)pearson_allpairs(n, m, scaled.data(), out);
}
