/*
 * Runs the trust-region core newuoa_solve on a caller's cost function, either directly or over a
 * box expressed in unit coordinates. Each driver stores the objective, the active mapping and the
 * bounds in one shared state before the first evaluation, because calfun receives nothing but the
 * point and reads the rest from there. The bounded drivers scale the start into unit coordinates,
 * search, fold the result back into the unit range and scale it out again. They set the active
 * mapping back to 0 when they finish, and the multi-start driver ranks its candidates by cost,
 * with 1e38 meaning unusable.
 */
#include "numeric/powell.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "numeric/newuoa.h"
#include "numeric/private_random.h"
#include "numeric/sort.h"
#include "runtime/messages.h"

namespace {

struct PowellState {
  int verbosity = 0;
  float npt_factor = 2.0f;
  float npt_addend = 3.0f;
  // The configured mapping is the lasting setting; the active one is what calfun applies during a
  // run. The bounded drivers copy the first into the second at the start.
  int configured_mapping = 1;
  int active_mapping = 0;
  powell_objective objective = nullptr;
  int error_count = 0;
  // Lower corner and width of the box, and the scaled point handed to the objective.
  std::vector<double> lo, w, s;
  std::vector<double> ws_newuoa, ws_box, ws_con;
};

// Built on first use, so the settings functions may be called before any driver.
PowellState& st() {
  static PowellState s;
  return s;
}

// The fold: a triangle wave of period 2 equal to u on [0, 1].
inline double fold(double u) { return std::fabs(u - 2.0 * std::floor((u + 1.0) / 2.0)); }

// Fold with the single-precision 9.9 guard; out-of-range values become 0.5.
inline double guarded_fold(double u) {
  const double lim = static_cast<double>(9.9f);
  if (!std::isfinite(u) || u < -lim || u > lim) return 0.5;
  return fold(u);
}

// Inversion about the centre 0.5: a point at distance r > 0.5 moves to distance 0.25 / r along the
// same ray, so distance 1 becomes 0.25. Points inside the ball stay put, and the two rules agree
// at r = 0.5.
void ball_invert(int n, double* u) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += (u[i] - 0.5) * (u[i] - 0.5);
  if (sum > 0.25) {
    double f = 0.25 / sum;
    for (int i = 0; i < n; ++i) u[i] = 0.5 + (u[i] - 0.5) * f;
  }
}

// The core's quadratic model accepts between n + 2 and (n + 1)(n + 2) / 2 interpolation points.
// With the default settings n = 4 gives 11, inside 6 to 15, while n = 1 gives 5 and is cut to 3.
int compute_npt(int n) {
  PowellState& S = st();
  int npt = static_cast<int>(static_cast<float>(n) * S.npt_factor + S.npt_addend);
  if (npt < n + 2) npt = n + 2;
  int top = ((n + 1) * (n + 2)) / 2;
  if (npt > top) npt = top;
  return npt;
}

// The buffer grows but never shrinks, so repeated runs reuse it. The pointer is valid until the
// next growth of the same buffer.
double* workspace(std::vector<double>& buf, int n, int npt, int extra) {
  size_t need = static_cast<size_t>(npt + 14) * (npt + n) + static_cast<size_t>((3 * n * (n + 3)) / 2) + extra;
  if (buf.size() < need) buf.resize(need);
  return buf.data();
}

void prepare_box(int n, const double* xbot, const double* xtop) {
  PowellState& S = st();
  if (static_cast<int>(S.lo.size()) < n) {
    S.lo.resize(n);
    S.w.resize(n);
    S.s.resize(n);
  }
  for (int i = 0; i < n; ++i) {
    S.lo[i] = xbot[i];
    double d = xtop[i] - xbot[i];
    // The start point is divided by this width, so a width that is not positive is replaced by 1.
    S.w[i] = d > 0.0 ? d : 1.0;
  }
}

// Post-processing of a unit-coordinate vector after a core run.
void postprocess(int n, double* u) {
  PowellState& S = st();
  // The core may stop outside the unit range, since calfun folds without writing the folded value
  // back. Folding 1.3 gives 0.7 and -0.2 gives 0.2, the same box point calfun scored under the box
  // mapping.
  for (int i = 0; i < n; ++i) u[i] = fold(u[i]);
  if (S.active_mapping != 1)
    for (int i = 0; i < n; ++i) u[i] = guarded_fold(u[i]);
  if (S.active_mapping == 2) ball_invert(n, u);
}

void random_vector(int n, double* u, unsigned short* state) {
  PowellState& S = st();
  for (int i = 0; i < n; ++i) u[i] = erand48(state);
  if (S.active_mapping != 1) {
    for (int i = 0; i < n; ++i) u[i] = guarded_fold(u[i]);
    if (S.active_mapping == 2) ball_invert(n, u);
  }
}

// Goes through calfun so that a driver's own evaluations get the same mapping and error handling
// as the core's. A coordinate that calfun rejects is overwritten in u.
double evaluate(int n, double* u) {
  double f = 0.0;
  calfun(&n, u, &f);
  return f;
}

// Reads the error count of the latest calfun call, which resets it, so this must directly follow
// the evaluation it reports on.
void calfun_error_block(int n, const double* u) {
  PowellState& S = st();
  if (S.error_count <= 0) return;
  std::fprintf(stderr, "** calfun error:");
  for (int k = 0; k < n; ++k) std::fprintf(stderr, " %g", S.lo[k] + S.w[k] * u[k]);
  std::fprintf(stderr, "\n");
}

// Private generator states of the two random-search drivers: seeded once
// from the process seed, never from the clock (so runs are reproducible).
unsigned short* driver_state(int which) {
  // Each driver has its own stream, so calls to one do not shift the random vectors of the other.
  // The states carry on between calls.
  static unsigned short states[2][3];
  static bool seeded[2] = {false, false};
  if (!seeded[which]) {
    numeric_seed_private_state(states[which], 0x90e11u + which);
    seeded[which] = true;
  }
  return states[which];
}

}  // namespace

void powell_set_verbosity(int level) { st().verbosity = level; }

void powell_set_npt_factors(float factor, float addend) {
  if (factor >= 1.0f) {
    st().npt_factor = factor;
    st().npt_addend = addend;
  } else {
    st().npt_factor = 2.0f;
    st().npt_addend = 3.0f;
  }
}

void powell_use_box_mapping(void) { st().configured_mapping = 1; }
void powell_use_ball_mapping(void) { st().configured_mapping = 2; }
// Code 1 is the box and 2 the ball, as in the two setters above.
void powell_set_mapping(int code) { st().configured_mapping = code; }
int powell_get_mapping(void) { return st().configured_mapping; }

int calfun(const int* np, double* x, double* f) {
  PowellState& S = st();
  S.error_count = 0;
  const int n = *np;
  double val;
  if (S.active_mapping == 1 || S.active_mapping == 2) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      double v = x[i];
      if (v > 9.9 || v < -9.9 || !std::isfinite(v)) {
        std::fprintf(stderr, "** ERROR: calfun[%d]=%g --> 0\n", i, v);
        // Written back to x as well, because the ball branch below reads x again.
        x[i] = 0.5;
        ++S.error_count;
        v = 0.5;
      }
      if (S.active_mapping == 1)
        S.s[i] = S.lo[i] + S.w[i] * fold(v);
      else
        sum += (v - 0.5) * (v - 0.5);
    }
    if (S.active_mapping == 2) {
      if (sum <= 0.25) {
        for (int i = 0; i < n; ++i) S.s[i] = S.lo[i] + S.w[i] * x[i];
      } else {
        // The same inversion as ball_invert, but into the scratch vector, so the core's own point
        // is not moved.
        for (int i = 0; i < n; ++i) S.s[i] = S.lo[i] + S.w[i] * (0.5 + (x[i] - 0.5) * 0.25 / sum);
      }
    }
    val = S.objective(n, S.s.data());
  } else {
    val = S.objective(n, x);
  }
  if (!std::isfinite(val)) {
    ++S.error_count;
    // A huge finite cost keeps the comparisons in the core and the drivers meaningful, which a NaN
    // would not.
    val = 1.0e38;
  }
  *f = val;
  return 0;
}

int powell_newuoa(int ndim, double* x, double rstart, double rend, int maxcall, powell_objective ufunc) {
  if (ndim <= 0) return -2;
  if (x == nullptr) return -3;
  if (rstart <= 1.0e-4 || rend > rstart) return -4;
  if (ufunc == nullptr) return -5;
  PowellState& S = st();
  // A final radius of zero or less means 1e-4 of the starting one, and the evaluation limit is at
  // least 5n + 10: for n = 3 a request of 10 becomes 25.
  double rfinal = rend > 0.0 ? rend : 1.0e-4 * rstart;
  int maxfun = maxcall > 5 * ndim + 10 ? maxcall : 5 * ndim + 10;
  int npt = compute_npt(ndim);
  double* w = workspace(S.ws_newuoa, ndim, npt, 6666);
  S.objective = ufunc;
  // No mapping: the objective sees x as the core holds it, and the radii are in the caller's own
  // units.
  S.active_mapping = 0;
  int result = 0;
  newuoa_solve(&ndim, &npt, x, &rstart, &rfinal, &maxfun, w, &result);
  return result;
}

int powell_newuoa_box(int ndim, double* x, const double* xbot, const double* xtop, int nrand,
                      double rstart, double rend, int maxcall, powell_objective ufunc) {
  if (ndim < 1) return -2;
  if (x == nullptr) return -3;
  if (rstart <= 1.0e-4 || rend > rstart) return -4;
  if (ufunc == nullptr) return -5;
  if (xbot == nullptr || xtop == nullptr) return -6;
  PowellState& S = st();
  double rfinal = rend > 0.0 ? rend : 1.0e-4 * rstart;
  int maxfun = maxcall > 5 * ndim + 10 ? maxcall : 5 * ndim + 10;
  int npt = compute_npt(ndim);
  double* ws = workspace(S.ws_box, ndim, npt, 666);
  S.objective = ufunc;
  S.active_mapping = S.configured_mapping;
  // Must come before the start is scaled, and before any evaluation, as both use the bounds it
  // stores.
  prepare_box(ndim, xbot, xtop);
  static std::vector<double> u, best, trial;
  u.resize(ndim);
  best.resize(ndim);
  trial.resize(ndim);
  for (int i = 0; i < ndim; ++i) u[i] = guarded_fold((x[i] - S.lo[i]) / S.w[i]);
  if (S.active_mapping == 2) ball_invert(ndim, u.data());
  if (nrand > 0) {
    unsigned short* state = driver_state(0);
    best = u;
    // The start is scored first, so a random vector replaces it only with a strictly lower cost.
    double fbest = evaluate(ndim, best.data());
    for (int k = 0; k < nrand; ++k) {
      random_vector(ndim, trial.data(), state);
      double f = evaluate(ndim, trial.data());
      if (f < fbest) {
        fbest = f;
        best = trial;
      }
    }
    u = best;
  }
  int result = 0;
  newuoa_solve(&ndim, &npt, u.data(), &rstart, &rfinal, &maxfun, ws, &result);
  for (int i = 0; i < ndim; ++i) u[i] = guarded_fold(u[i]);
  if (S.active_mapping == 2) ball_invert(ndim, u.data());
  for (int i = 0; i < ndim; ++i) x[i] = u[i] * S.w[i] + S.lo[i];
  if (S.verbosity != 0) {
    std::fprintf(stderr, " +   output param:");
    for (int i = 0; i < ndim; ++i) std::fprintf(stderr, " %g", x[i]);
    std::fprintf(stderr, "\n");
  }
  S.active_mapping = 0;
  return result;
}

int powell_newuoa_constrained(int ndim, double* x, double* cost, const double* xbot,
                              const double* xtop, int nrand, int nkeep, int ntry, double rstart,
                              double rend, int maxcall, powell_objective ufunc) {
  if (ndim < 1) return -2;
  if (x == nullptr) return -3;
  if (ufunc == nullptr) return -5;
  if (xbot == nullptr || xtop == nullptr) return -6;
  // Unusable radii are replaced as a pair here rather than rejected, unlike in the other drivers.
  if (rstart > 0.333 || rstart <= rend || rstart <= 1.0e-4) {
    rstart = 0.1;
    rend = 1.0e-4;
  }
  if (nrand == 0 && nkeep == 0 && ntry < 2)
    return powell_newuoa_box(ndim, x, xbot, xtop, 0, rstart, rend, maxcall, ufunc);
  const int n = ndim;
  int ntry1 = ntry < 2 ? 1 : ntry;
  // A random search keeps at least one vector and draws more than twice as many as it keeps: nkeep
  // = 3 with nrand = 5 draws 7.
  int nkeep1 = (nrand > 0 && nkeep < 2) ? 1 : nkeep;
  int nrand1 = (nkeep1 >= 1 && nrand <= 2 * nkeep1) ? 2 * nkeep1 + 1 : nrand;
  PowellState& S = st();
  int maxfun = maxcall > 5 * n + 10 ? maxcall : 5 * n + 10;
  int npt = compute_npt(n);
  double* ws = workspace(S.ws_con, n, npt, 666);
  S.objective = ufunc;
  S.active_mapping = S.configured_mapping;
  prepare_box(n, xbot, xtop);
  // Candidate store: slot 0 the start, 1..nkeep' the best random vectors,
  // slot nkeep'+1 a sentinel that keeps the cost 1e38.
  static std::vector<std::vector<double>> store;
  static std::vector<double*> slot;
  static std::vector<double> slot_cost, trial;
  const int nslot = nkeep1 + 2;
  if (static_cast<int>(store.size()) != nslot || (nslot > 0 && static_cast<int>(store[0].size()) != n)) {
    store.assign(nslot, std::vector<double>(n, 0.0));
  }
  slot.resize(nslot);
  // Later steps reorder these pointers instead of copying vectors. They are reset on each call,
  // along with the costs, so no ranking survives from an earlier run.
  for (int k = 0; k < nslot; ++k) slot[k] = store[k].data();
  slot_cost.assign(nslot, 1.0e38);
  trial.resize(n);
  if (S.verbosity != 0) INFO_message("Powell: evaluation at initial guess");
  for (int i = 0; i < n; ++i) slot[0][i] = fold((x[i] - S.lo[i]) / S.w[i]);
  if (S.active_mapping != 1) {
    for (int i = 0; i < n; ++i) slot[0][i] = guarded_fold(slot[0][i]);
    if (S.active_mapping == 2) ball_invert(n, slot[0]);
  }
  slot_cost[0] = evaluate(n, slot[0]);
  calfun_error_block(n, slot[0]);
  if (!std::isfinite(slot_cost[0])) slot_cost[0] = 1.0e38;
  int total = 1, ntry2 = 1, r;
  if (nrand1 >= 1) {
    unsigned short* state = driver_state(1);
    if (S.verbosity != 0) INFO_message("Powell: random search of %d vectors in %d-dim space", nrand1, n);
    for (int kk = 0; kk < nrand1; ++kk) {
      random_vector(n, trial.data(), state);
      double f = evaluate(n, trial.data());
      calfun_error_block(n, trial.data());
      if (!std::isfinite(f)) f = 1.0e38;
      int j;
      // Slots 1 to nkeep1 stay in ascending cost; slot 0 is never displaced. With costs 2, 5, 9 a
      // new cost of 4 stops at j = 2 and leaves 2, 4, 5.
      for (j = 1; j <= nkeep1; ++j)
        if (slot_cost[j] > f) break;
      if (j <= nkeep1) {
        // The buffer of the vector that falls off the end is reused for the new one, so no two
        // slots ever share storage.
        double* drop = slot[nkeep1];
        for (int k = nkeep1; k > j; --k) {
          slot[k] = slot[k - 1];
          slot_cost[k] = slot_cost[k - 1];
        }
        slot[j] = drop;
        for (int i = 0; i < n; ++i) slot[j][i] = trial[i];
        slot_cost[j] = f;
      }
    }
    total = nrand1 + 1;
    int m = 0;
    while (m < nkeep1 + 1 && slot_cost[m] < 1.0e38) ++m;
    if (S.verbosity != 0) INFO_message("Powell: 1st round optimization on %d vectors", m);
    int bestk = 0;
    double bestc = 1.0e38;
    for (int k = 0; k < m; ++k) {
      // A short, coarse run, enough to rank the candidates: at n = 3 the limit is 34 evaluations.
      double rb = 0.05, re = 0.005;
      int mf = 9 * n + 7;
      newuoa_solve(&ndim, &npt, slot[k], &rb, &re, &mf, ws, &r);
      postprocess(n, slot[k]);
      // Scored afresh because postprocess may have moved the point; this is the extra 1 added to
      // the total.
      slot_cost[k] = evaluate(n, slot[k]);
      calfun_error_block(n, slot[k]);
      if (!std::isfinite(slot_cost[k])) slot_cost[k] = 1.0e38;
      if (slot_cost[k] < bestc) {
        bestc = slot_cost[k];
        bestk = k;
      }
      if (S.verbosity >= 2) ININFO_message("%2d: cost = %g %c nfunc=%d", k, slot_cost[k], bestk == k ? '*' : ' ', r);
      total += r + 1;
    }
    qsort_doubleptr(m, slot_cost.data(), slot.data());
    if (m > 1) {
      for (int k = 1; k < m; ++k) {
        // A candidate within 0.05 of a better one in every coordinate is marked unusable. If the
        // second of costs 1, 2, 3 repeats the first, the sort below turns 1, 1e38, 3 into 1, 3,
        // 1e38, so the survivors are again at the front.
        for (int l = 0; l < k; ++l) {
          if (!(slot_cost[l] < 1.0e38)) continue;
          double dmax = 0.0;
          for (int i = 0; i < n; ++i) dmax = std::fmax(dmax, std::fabs(slot[l][i] - slot[k][i]));
          if (dmax < 0.05) {
            slot_cost[k] = 1.0e38;
            break;
          }
        }
      }
    }
    qsort_doubleptr(m, slot_cost.data(), slot.data());
    int survivors = 0;
    while (survivors <= m && survivors < nslot && slot_cost[survivors] < 1.0e38) ++survivors;
    if (survivors == 0) ERROR_message("Powell: nothing survived 1st round :-(");
    ntry2 = ntry1 < survivors ? ntry1 : survivors;
  }
  if (S.verbosity != 0) INFO_message("Powell: 2nd round optimization on %d vectors", ntry2);
  int bestk = 0;
  double bestc = 1.0e38;
  for (int k = 0; k < ntry2; ++k) {
    newuoa_solve(&ndim, &npt, slot[k], &rstart, &rend, &maxfun, ws, &r);
    postprocess(n, slot[k]);
    slot_cost[k] = evaluate(n, slot[k]);
    calfun_error_block(n, slot[k]);
    if (!std::isfinite(slot_cost[k])) slot_cost[k] = 1.0e38;
    if (slot_cost[k] < bestc) {
      bestc = slot_cost[k];
      bestk = k;
    }
    if (S.verbosity >= 2) ININFO_message("%2d: cost = %g %c  nfunc=%d", k, slot_cost[k], bestk == k ? '*' : ' ', r);
    total += r + 1;
  }
  // The winner is polished from a small radius, which keeps the search near it: with rend = 1e-4
  // and rstart = 0.1 it begins at 0.002.
  double rb = 20.0 * rend;
  if (rb > rstart) rb = rstart;
  newuoa_solve(&ndim, &npt, slot[bestk], &rb, &rend, &maxfun, ws, &r);
  postprocess(n, slot[bestk]);
  double fin = evaluate(n, slot[bestk]);
  for (int i = 0; i < n; ++i) x[i] = slot[bestk][i] * S.w[i] + S.lo[i];
  if (cost != nullptr) *cost = fin;
  S.active_mapping = 0;
  return total + r + 1;
}
