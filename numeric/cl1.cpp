#include "numeric/cl1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Variables: 0..nvec-1 are the coefficients, nvec..nvec+ndim-1 the
// residuals.  The tableau keeps every basic variable as
//   basic_i = val_i + sum_k T(i, k) * nonbasic_k
// with all nonbasic variables at 0.
struct L1Problem {
  int K, N;
  std::vector<double> T, val;
  std::vector<int> basic, nonbasic;
  std::vector<int> sign;  // per variable: +1 must be >= 0, -1 must be <= 0, 0 free
  double& t(int i, int k) { return T[static_cast<size_t>(i) * N + k]; }
};

// Cost of a residual value under the phase: phase 1 counts only the
// forbidden side, phase 2 the absolute value (the forbidden side is a wall).
inline double weight(int phase, int sgn, double dir) {
  if (phase == 1) return (sgn != 0 && dir * sgn < 0) ? 1.0 : 0.0;
  return 1.0;
}

// One simplex pass; returns 0 at the optimum, 2 on a rounding failure,
// 3 at the iteration limit.
int run_phase(L1Problem& P, int phase, int maxit, int* iters) {
  const int K = P.K, N = P.N;
  const int nvec = N;
  const double eps = 1.0e-11;
  for (;;) {
    if (++*iters > maxit) return 3;
    // Most negative directional slope among the nonbasic variables.
    int best_k = -1, best_s = 0;
    double best_slope = -1.0e-9;
    for (int k = 0; k < N; ++k) {
      int var = P.nonbasic[k];
      for (int s = -1; s <= 1; s += 2) {
        int vs = P.sign[var];
        bool is_res = var >= nvec;
        if (vs != 0 && s * vs < 0 && (phase == 2 || !is_res)) continue;  // forbidden direction
        double slope = is_res ? weight(phase, vs, s) : 0.0;
        for (int i = 0; i < K; ++i) {
          int b = P.basic[i];
          if (b < nvec) continue;
          double d = s * P.t(i, k);
          if (d == 0.0) continue;
          double v = P.val[i];
          double dir = std::fabs(v) > eps ? (v > 0 ? 1.0 : -1.0) : (d > 0 ? 1.0 : -1.0);
          slope += weight(phase, P.sign[b], dir) * dir * d;
        }
        if (slope < best_slope) {
          best_slope = slope;
          best_k = k;
          best_s = s;
        }
      }
    }
    if (best_k < 0) return 0;
    // Line search along the entering direction over the breakpoints.
    struct Brk {
      double t;
      int row;
      double jump;
      bool wall;
    };
    std::vector<Brk> brk;
    for (int i = 0; i < K; ++i) {
      double d = best_s * P.t(i, best_k);
      if (d == 0.0) continue;
      double v = P.val[i];
      int b = P.basic[i];
      int bs = P.sign[b];
      double tcross = -v / d;
      bool is_res = b >= nvec;
      if (std::fabs(v) <= eps) {
        // At zero: moving to the forbidden side is an immediate wall.
        if (bs != 0 && d * bs < 0 && (phase == 2 || !is_res)) brk.push_back({0.0, i, 0.0, true});
        continue;
      }
      if (tcross <= 0.0) continue;
      bool wall = bs != 0 && d * bs < 0 && (phase == 2 || !is_res);
      double jump = 0.0;
      if (is_res) {
        double before = v > 0 ? 1.0 : -1.0;
        jump = weight(phase, bs, -before) + weight(phase, bs, before);
        jump *= std::fabs(d);
      }
      if (wall || jump > 0.0) brk.push_back({tcross, i, jump, wall});
    }
    std::sort(brk.begin(), brk.end(), [](const Brk& a, const Brk& b) { return a.t < b.t; });
    double slope = best_slope;
    int leave = -1;
    double tstep = 0.0;
    for (const Brk& b : brk) {
      if (b.wall) {
        leave = b.row;
        tstep = b.t;
        break;
      }
      slope += b.jump;
      if (slope >= -1.0e-12) {
        leave = b.row;
        tstep = b.t;
        break;
      }
    }
    if (leave < 0) return 2;  // an unbounded direction: only rounding can cause it
    double piv = P.t(leave, best_k);
    if (std::fabs(piv) < 1.0e-14) return 2;
    double step = best_s * tstep;  // new value of the entering variable
    for (int i = 0; i < K; ++i) P.val[i] += P.t(i, best_k) * step;
    P.val[leave] = step;
    // Pivot: the entering variable replaces the leaving one in row `leave`.
    std::vector<double> rowl(N);
    for (int k = 0; k < N; ++k) rowl[k] = P.t(leave, k);
    for (int k = 0; k < N; ++k) P.t(leave, k) = k == best_k ? 1.0 / piv : -rowl[k] / piv;
    for (int i = 0; i < K; ++i) {
      if (i == leave) continue;
      double f = P.t(i, best_k);
      if (f == 0.0) continue;
      for (int k = 0; k < N; ++k) {
        if (k == best_k)
          P.t(i, k) = f / piv;
        else
          P.t(i, k) -= f * rowl[k] / piv;
      }
    }
    std::swap(P.basic[leave], P.nonbasic[best_k]);
  }
}

float solve(int ndim, int nvec, const float* z, float** A, float* y, int cony, float* rez, int conr) {
  if (nvec <= 0) {
    std::fprintf(stderr, "** cl1_solve ERROR: illegal inputs!\n");
    return -4.0f;
  }
  bool bad = ndim <= 0 || z == nullptr || A == nullptr || y == nullptr;
  if (A != nullptr)
    for (int j = 0; j < nvec; ++j)
      if (A[j] == nullptr) bad = true;
  if (bad) {
    std::fprintf(stderr, "** cl1_solve ERROR: illegal inputs!\n");
    return -4.0f;
  }
  L1Problem P;
  P.K = ndim;
  P.N = nvec;
  P.T.assign(static_cast<size_t>(ndim) * nvec, 0.0);
  P.val.resize(ndim);
  P.basic.resize(ndim);
  P.nonbasic.resize(nvec);
  P.sign.assign(nvec + ndim, 0);
  for (int j = 0; j < nvec; ++j) {
    P.nonbasic[j] = j;
    if (cony) P.sign[j] = y[j] > 0 ? 1 : (y[j] < 0 ? -1 : 0);
  }
  for (int i = 0; i < ndim; ++i) {
    P.basic[i] = nvec + i;
    P.val[i] = z[i];
    for (int j = 0; j < nvec; ++j) P.t(i, j) = -static_cast<double>(A[j][i]);
    if (conr && rez != nullptr) P.sign[nvec + i] = rez[i] > 0 ? 1 : (rez[i] < 0 ? -1 : 0);
  }
  const int maxit = 11 * ndim + 10 * nvec;
  int iters = 0, st = 0;
  bool violated = false;
  double scale = 0.0;
  for (int i = 0; i < ndim; ++i) {
    scale = std::fmax(scale, std::fabs(z[i]));
    int s = P.sign[nvec + i];
    if (s != 0 && z[i] * s < 0) violated = true;
  }
  const double tol = 1.0e-4 * (scale > 0 ? scale : 1.0);
  if (violated) {
    st = run_phase(P, 1, maxit, &iters);
    if (st != 0) return -static_cast<float>(st);
    for (int i = 0; i < ndim; ++i) {
      int b = P.basic[i], s = P.sign[b];
      if (s != 0 && P.val[i] * s < -tol) return -1.0f;
      if (s != 0 && P.val[i] * s < 0) P.val[i] = 0.0;
    }
  }
  st = run_phase(P, 2, maxit, &iters);
  if (st != 0) return -static_cast<float>(st);
  std::vector<double> coef(nvec, 0.0);
  for (int i = 0; i < ndim; ++i)
    if (P.basic[i] < nvec) coef[P.basic[i]] = P.val[i];
  double E = 0.0;
  std::vector<float> res(ndim);
  for (int i = 0; i < ndim; ++i) {
    double fit = 0.0;
    for (int j = 0; j < nvec; ++j) fit += static_cast<double>(A[j][i]) * coef[j];
    double r = z[i] - fit;
    res[i] = static_cast<float>(r);
    E += std::fabs(r);
  }
  for (int j = 0; j < nvec; ++j) y[j] = static_cast<float>(coef[j]);
  if (rez != nullptr)
    for (int i = 0; i < ndim; ++i) rez[i] = res[i];
  return static_cast<float>(E);
}

}  // namespace

float cl1_solve(int ndim, int nvec, const float* z, float** A, float* y, int cony) {
  return solve(ndim, nvec, z, A, y, cony, nullptr, 0);
}

float cl1_solve_with_residuals(int ndim, int nvec, const float* z, float** A, float* y, int cony, float* rez,
                               int conr) {
  if (rez == nullptr) {
    std::fprintf(stderr, "** cl1_solve ERROR: illegal inputs!\n");
    return -4.0f;
  }
  return solve(ndim, nvec, z, A, y, cony, rez, conr);
}
