/*
 * Each measure goes through prepare, which rebuilds the process-wide joint histogram when it gets
 * enough paired data, normalises it and hands out pointers to the joint and marginal
 * probabilities. The measures then reduce those K by K cells to one number: an entropy, a ratio of
 * entropies or variances, or a distance from the product of the marginals. Because the histogram
 * is shared, a call with null arrays measures whatever the last build left. The two-sample
 * divergence stands apart and bins its samples into local arrays.
 */
#include "dataset/series/histogram_measures.h"

#include <cmath>
#include <vector>

#include "dataset/series/histogram_2d.h"

namespace {

// Stays in force for later THD_corr_ratio calls; THD_hist_measures_quad does not consult it.
int corr_ratio_mode = 1;

// Borrowed view of the shared histogram, not a copy: it owns nothing and should not be kept past
// the next build. Cell (i, j) is p[i + K * j], with i the x index and j the y index.
struct normalised_histogram {
  int K = 0;
  const float *p = nullptr, *px = nullptr, *py = nullptr;
};

// Uses the limit 0 for an empty cell, where logf would give minus infinity and the product NaN.
float plogp(float v) { return v > 0.0f ? v * logf(v) : 0.0f; }

// Builds (when asked) and normalises the histogram; false when there is
// none to measure (or, with need_weight, when its total weight is not
// positive).
bool prepare(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot, float ytop,
             bool need_weight, normalised_histogram *h) {
  // Nine or fewer pairs do not rebuild, so the results then describe the earlier histogram.
  if (x != nullptr && y != nullptr && n > 9) stuff_2Dhist(n, x, y, w, 0, xbot, xtop, ybot, ytop);
  float *xy = nullptr, *xh = nullptr, *yh = nullptr;
  const int K = fetch_2Dhist_joint(&xy);
  fetch_2Dhist_marginals(&xh, &yh);
  if (K <= 0) return false;
  const float tot = get_2Dhist_total_weight();
  if (need_weight && !(tot > 0.0f)) return false;
  if (xy == nullptr || xh == nullptr || yh == nullptr || !(tot > 0.0f)) return false;
  // A histogram measured before is normalised already: dividing it again by
  // the total weight would shrink it, so it is normalised only when its
  // joint values do not yet sum to 1.
  double sum = 0.0;
  for (int i = 0; i < K * K; i++) sum += xy[i];
  if (std::fabs(sum - 1.0) > 1e-4) normalize_2Dhist();
  h->K = K, h->p = xy, h->px = xh, h->py = yh;
  return true;
}

float sum_joint_plogp(const normalised_histogram &h) {
  float s = 0.0f;
  for (int i = 0; i < h.K * h.K; i++) s += plogp(h.p[i]);
  return s;
}

// 1 - E[conditional variance] / variance of one knot index given the other:
// the returned value is the ratio t (1 when the variance is not positive).
float conditional_variance_ratio(const normalised_histogram &h, bool y_on_x) {
  // With K = 2 and 0.5 in both diagonal cells, W is 0 and V is 0.25, so t = 0 and the correlation
  // ratio is 1. With 0.25 in all four cells, W = V = 0.25 and t = 1, so the ratio is 0.
  const int K = h.K;
  const float *marg_given = y_on_x ? h.px : h.py;
  const float *marg_other = y_on_x ? h.py : h.px;
  float W = 0.0f;
  for (int a = 0; a < K; a++) {
    // An empty row or column adds nothing, and skipping it avoids dividing by zero below.
    if (!(marg_given[a] > 0.0f)) continue;
    float A = 0.0f, B = 0.0f;
    for (int b = 0; b < K; b++) {
      const float pv = y_on_x ? h.p[a + K * b] : h.p[b + K * a];
      A += pv * float(b);
      B += pv * (float(b) * float(b));
    }
    // B - A * A / marginal is the conditional variance already multiplied by the marginal
    // probability, so the plain sum is the expectation.
    W += B - A * A / marg_given[a];
  }
  float m1 = 0.0f, m2 = 0.0f;
  for (int b = 0; b < K; b++) m1 += marg_other[b] * float(b), m2 += marg_other[b] * (float(b) * float(b));
  const float V = m2 - m1 * m1;
  return V > 0.0f ? W / V : 1.0f;
}

// Both sums are negated entropies, so the signs cancel. Independent variables give 1; the diagonal
// K = 2 case gives -0.693 / -1.386 = 0.5.
float entropy_ratio_of(const normalised_histogram &h) {
  float top = 0.0f, bot = 0.0f;
  for (int i = 0; i < h.K; i++) {
    bot += plogp(h.px[i]) + plogp(h.py[i]);
    for (int j = 0; j < h.K; j++) top += plogp(h.p[i + h.K * j]);
  }
  return bot != 0.0f ? top / bot : 0.0f;
}

}  // namespace

float THD_joint_entropy_negated(int n, const float *x, const float *y, const float *w, float xbot, float xtop,
                                float ybot, float ytop) {
  normalised_histogram h;
  if (!prepare(n, x, y, w, xbot, xtop, ybot, ytop, true, &h)) return 0.0f;
  // 1.4427 is about 1 / ln 2, turning natural-log units into bits.
  return 1.4427f * sum_joint_plogp(h);
}
float THD_joint_entropy_negated_auto(int n, const float *x, const float *y) {
  // The reversed ranges 1, -1 ask for limits taken from the data; the other _auto forms do the
  // same.
  return THD_joint_entropy_negated(n, x, y, nullptr, 1, -1, 1, -1);
}

float THD_joint_entropy_bits(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                             float ytop) {
  normalised_histogram h;
  if (!prepare(n, x, y, w, xbot, xtop, ybot, ytop, true, &h)) return 0.0f;
  return -1.4427f * sum_joint_plogp(h);
}
float THD_joint_entropy_bits_auto(int n, const float *x, const float *y) {
  return THD_joint_entropy_bits(n, x, y, nullptr, 1, -1, 1, -1);
}

float THD_entropy_ratio(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                        float ytop) {
  normalised_histogram h;
  if (!prepare(n, x, y, w, xbot, xtop, ybot, ytop, true, &h)) return 0.0f;
  return entropy_ratio_of(h);
}
float THD_entropy_ratio_auto(int n, const float *x, const float *y) {
  return THD_entropy_ratio(n, x, y, nullptr, 1, -1, 1, -1);
}

// The value is stored unchecked, since THD_corr_ratio treats everything except 0 and 2 as the
// product form.
void THD_set_corr_ratio_mode(int mode) { corr_ratio_mode = mode; }

float THD_corr_ratio(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                     float ytop) {
  normalised_histogram h;
  if (!prepare(n, x, y, w, xbot, xtop, ybot, ytop, false, &h)) return 0.0f;
  const float t = conditional_variance_ratio(h, true);
  if (corr_ratio_mode == 0) return 1.0f - t;
  const float v = conditional_variance_ratio(h, false);
  if (corr_ratio_mode == 2) return 1.0f - 0.5f * (t + v);
  // The product form is high as soon as one direction predicts well: t = 0.2 and v = 0.9 give
  // 0.82, where the mean form gives 0.45.
  return 1.0f - t * v;
}
float THD_corr_ratio_auto(int n, const float *x, const float *y) {
  return THD_corr_ratio(n, x, y, nullptr, 1, -1, 1, -1);
}

float THD_hellinger_dependence(int n, const float *x, const float *y, const float *w, float xbot, float xtop,
                               float ybot, float ytop) {
  normalised_histogram h;
  if (!prepare(n, x, y, w, xbot, xtop, ybot, ytop, true, &h)) return 0.0f;
  float s = 0.0f;
  for (int i = 0; i < h.K; i++)
    for (int j = 0; j < h.K; j++) {
      const float pv = h.p[i + h.K * j];
      // Under independence p equals px * py, the root is p itself, the sum is 1 and the result 0.
      if (pv > 0.0f) s += sqrtf(pv * h.px[i] * h.py[j]);
    }
  return 1.0f - s;
}
float THD_hellinger_dependence_auto(int n, const float *x, const float *y) {
  return THD_hellinger_dependence(n, x, y, nullptr, 1, -1, 1, -1);
}

float_quad THD_hist_measures_quad(int n, const float *x, const float *y) {
  float_quad q = {0.0f, 0.0f, 0.0f, 0.0f};
  normalised_histogram h;
  if (!prepare(n, x, y, nullptr, 1, -1, 1, -1, true, &h)) return q;
  float hs = 0.0f, sxy = 0.0f, sm = 0.0f;
  for (int i = 0; i < h.K; i++) {
    sm += plogp(h.px[i]) + plogp(h.py[i]);
    for (int j = 0; j < h.K; j++) {
      const float pv = h.p[i + h.K * j];
      hs += sqrtf(h.px[i] * pv * h.py[j]);
      sxy += plogp(pv);
    }
  }
  q.a = 1.0f - hs;
  // H(x) + H(y) - H(x, y), written with negated entropies: the diagonal K = 2 case gives -0.693 +
  // 1.386 = ln 2.
  q.b = sxy - sm;
  q.c = sm != 0.0f ? sxy / sm : 0.0f;
  q.d = 1.0f - 0.5f * (conditional_variance_ratio(h, true) + conditional_variance_ratio(h, false));
  return q;
}

float_pair THD_two_sample_hist_divergence(int nx, const float *x, int ny, const float *y) {
  const float_pair bad = {-666.6f, 666.6f};
  if (nx < 64 || ny < 64 || x == nullptr || y == nullptr) return bad;
  float lo = x[0], hi = x[0];
  for (int i = 0; i < nx; i++) lo = fminf(lo, x[i]), hi = fmaxf(hi, x[i]);
  for (int i = 0; i < ny; i++) lo = fminf(lo, y[i]), hi = fmaxf(hi, y[i]);
  // Also true when the values are all NaN, since fminf and fmaxf pass over a NaN if the other
  // argument is a number.
  if (!(hi > lo)) return bad;
  std::vector<float> h1(64, 0.0f), h2(64, 0.0f);
  // Both samples are weighted by the pooled count, so h1 and h2 together sum to 1, not each alone.
  const float c = 1.0f / float(nx + ny), scale = 64.0f / (hi - lo);
  auto cell = [&](float v) {
    // The end cells are clamped so the maximum, where f is 64, lands in cell 63. With lo = 0 and
    // hi = 32 the scale is 2, and the value 10 goes to cell 20.
    const float f = (v - lo) * scale;
    if (!(f >= 1.0f)) return 0;  // a NaN value too
    if (f >= 63.0f) return 63;
    return int(f);
  };
  for (int i = 0; i < nx; i++) h1[size_t(cell(x[i]))] += c;
  for (int i = 0; i < ny; i++) h2[size_t(cell(y[i]))] += c;
  const float wx = float(nx) * c, wy = float(ny) * c;
  // Entropy of the sample sizes alone; equal sizes give ln 2, about 0.693.
  const float Hw = -(plogp(wx) + plogp(wy));
  float qlogq = 0.0f, S = 0.0f;
  for (int k = 0; k < 64; k++) {
    qlogq += plogp(2.0f * h1[size_t(k)]);
    S -= plogp(h1[size_t(k)]) + plogp(h2[size_t(k)]);
  }
  const float D = Hw - qlogq;
  float_pair r = {D - S, S > 0.0f ? D / S : 666.6f};
  return r;
}
