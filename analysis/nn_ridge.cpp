// Nonnegative ridge regression of standardised columns by coordinate descent.
#include "analysis/nn_ridge.h"

#include <cmath>
#include <new>

bool THD_nn_ridge_work_init(THD_nn_ridge_work &work, int K, int cap) {
  // A cap of 0 is accepted here, but any later fit then returns 0.
  if (K < 1 || cap < 0) return false;
  try {
    work.K = K, work.cap = cap;
    work.y.assign((size_t)cap, 0.0f);
    work.f.assign((size_t)cap, 0.0f);
    work.x.assign((size_t)K * cap, 0.0f);
    work.mean.assign(K, 0.0f), work.sd.assign(K, 1.0f), work.w.assign(K, 0.0f);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

namespace {

// Mean and population SD (divisor n) in double.
void mean_sd(int n, const float *v, double &mean, double &sd) {
  double s = 0.0;
  for (int i = 0; i < n; i++) s += v[i];
  mean = s / n;
  double q = 0.0;
  for (int i = 0; i < n; i++) {
    const double d = v[i] - mean;
    q += d * d;
  }
  sd = std::sqrt(q / n);
}

}  // namespace

int rsa_nn_ridge(int N, int K, THD_nn_ridge_work *work, float lambda) {
  if (work == nullptr || N < 1 || K < 1 || N > work->cap || K > work->K) return 0;
  float *y = work->y.data(), *f = work->f.data(), *w = work->w.data();
  const int cap = work->cap;
  double my, sy;
  mean_sd(N, y, my, sy);
  if (!(sy > 1e-12)) return 0;
  for (int i = 0; i < N; i++) y[i] = (float)((y[i] - my) / sy);
  // f must equal X w throughout the fit, so both start at 0 together.
  for (int i = 0; i < N; i++) f[i] = 0.0f;
  for (int k = 0; k < K; k++) w[k] = 0.0f;
  for (int k = 0; k < K; k++) {
    // Columns lie cap apart, not N, even when fewer rows are used.
    float *x = work->x.data() + (size_t)k * cap;
    double mk, sk;
    mean_sd(N, x, mk, sk);
    // A refusal here leaves y and the earlier columns already standardised, so the workspace must
    // be refilled before another fit.
    if (!(sk > 1e-12)) return 0;
    work->mean[k] = (float)mk, work->sd[k] = (float)sk;
    for (int i = 0; i < N; i++) x[i] = (float)((x[i] - mk) / sk);
  }
  const double L = (double)lambda * N;
  for (int sweep = 0; sweep < 1000; sweep++) {
    double biggest = 0.0;
    for (int k = 0; k < K; k++) {
      const float *x = work->x.data() + (size_t)k * cap;
      double g = 0.0, h = L;
      for (int i = 0; i < N; i++) {
        // Adding w[k] x[i] back to the residual y - f removes column k's own share from the fit,
        // so g measures what the other columns leave for it.
        g += (double)x[i] * ((double)w[k] * x[i] + y[i] - f[i]);
        h += (double)x[i] * x[i];
      }
      // The exact minimum for this weight, clipped at 0. With N = 10 and lambda 0.5, h is about
      // 15, so g = 6 gives 0.4 and g = -3 gives 0.
      const float wn = (h > 0.0 && g > 0.0) ? (float)(g / h) : 0.0f;
      const float step = wn - w[k];
      if (wn != w[k])
        for (int i = 0; i < N; i++) f[i] += x[i] * step;
      if (std::fabs((double)step) > biggest) biggest = std::fabs((double)step);
      w[k] = wn;
    }
    if (biggest < 1e-6) break;
  }
  // Reaching the sweep limit also counts as fitted.
  return 1;
}
