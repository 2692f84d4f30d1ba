/*
 * Finds coefficients that minimise a sum of absolute residuals, by a two-phase simplex method on
 * one tableau that is changed in place. The local solve function checks the arguments, lays out
 * the tableau and sign codes, runs cl1 and copies results back on success; the two public
 * functions are thin entries to it. Within cl1, phase 1 removes violations of the constraints and
 * is skipped when the start has none, then phase 2 minimises the error. Row and column labels
 * record which variable, and which side of it, each line of the tableau stands for.
 */
#include "numeric/cl1.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

// Rows 1..klm hold the basic variables, row klm1 the marginal costs and row klm2 the labels of the
// nonbasic columns. Column n1 holds the current values and column n2 the labels of the basic rows.
void cl1(int k, int l, int m, int n, int klmd, int klm2d, int nklmd, int n2d, float* q, int* kode, float toler,
         int* iter, float* x, float* res, float* error, float* cu, int* iu, int* s) {
  (void)klmd;
  (void)nklmd;
  (void)n2d;
  // One-based views of the column-major tableau and the two-row cost arrays.
  auto Q = [&](int i, int j) -> float& { return q[static_cast<size_t>(j - 1) * klm2d + (i - 1)]; };
  auto CU = [&](int r, int j) -> float& { return cu[static_cast<size_t>(j - 1) * 2 + (r - 1)]; };
  auto IU = [&](int r, int j) -> int& { return iu[static_cast<size_t>(j - 1) * 2 + (r - 1)]; };
  auto X = [&](int j) -> float& { return x[j - 1]; };
  auto RES = [&](int i) -> float& { return res[i - 1]; };
  auto S = [&](int i) -> int& { return s[i - 1]; };
  // Labels: +v for the positive side of variable v, -v for its negative
  // side; variables 1..n are the unknowns, n+1..n+k+l+m the residuals.
  auto label = [&](int i, int j) { return static_cast<int>(Q(i, j)); };

  // Read before *iter is reset, since the same argument carries the limit in and the count out.
  const int maxit = *iter;
  const int n1 = n + 1, n2 = n + 2, nk = n + k, nk1 = nk + 1, nkl = nk + l, nkl1 = nkl + 1;
  const int klm = k + l + m, klm1 = klm + 1, klm2 = klm + 2, nklm = n + klm;
  int kforce = 1;
  *iter = 0;
  // Columns before js are retired, and rows 1..ia hold variables that must leave first; both sets
  // start empty.
  int js = 1, ia = 0;

  for (int j = 1; j <= n; ++j) Q(klm2, j) = static_cast<float>(j);
  for (int i = 1; i <= klm; ++i) {
    Q(i, n2) = static_cast<float>(n + i);
    // Values must start non-negative. With n = 2, row 3 at -4 becomes value 4 with label -5, which
    // the final step reads back as residual -4.
    if (Q(i, n1) < 0.0f)
      for (int j = 1; j <= n2; ++j) Q(i, j) = -Q(i, j);
  }

  // Phase 1 costs: row 1 of cu/iu is the positive side, row 2 the negative
  // side; iu marks a side the variable may never take.
  int iphase = 2;
  for (int j = 1; j <= nklm; ++j) {
    CU(1, j) = CU(2, j) = 0.0f;
    IU(1, j) = IU(2, j) = 0;
  }
  // An equality residual may take neither side, so both cost 1 and phase 1 drives it to zero.
  if (l != 0) {
    for (int j = nk1; j <= nkl; ++j) {
      CU(1, j) = CU(2, j) = 1.0f;
      IU(1, j) = IU(2, j) = 1;
    }
    iphase = 1;
  }
  // An inequality residual f - Ex must not be negative; phase 1 is needed if one starts on that
  // side.
  if (m != 0) {
    for (int j = nkl1; j <= nklm; ++j) {
      CU(2, j) = 1.0f;
      IU(2, j) = 1;
      if (Q(j - n, n2) < 0.0f) iphase = 1;
    }
  }
  // A negative code forbids the positive side and the reverse. Unknowns start at zero, which suits
  // either sign, so only residuals can call for phase 1 here.
  if (*kode != 0) {
    for (int j = 1; j <= n; ++j) {
      if (X(j) < 0.0f) {
        CU(1, j) = 1.0f;
        IU(1, j) = 1;
      } else if (X(j) > 0.0f) {
        CU(2, j) = 1.0f;
        IU(2, j) = 1;
      }
    }
    for (int j = 1; j <= k; ++j) {
      const int jpn = j + n;
      if (RES(j) < 0.0f) {
        CU(1, jpn) = 1.0f;
        IU(1, jpn) = 1;
        if (Q(j, n2) > 0.0f) iphase = 1;
      } else if (RES(j) > 0.0f) {
        CU(2, jpn) = 1.0f;
        IU(2, jpn) = 1;
        if (Q(j, n2) < 0.0f) iphase = 1;
      }
    }
  }

  // Phase 2 costs: unit costs on both sides of the k residuals; a basic
  // variable standing on a side it may not take is moved into the leading
  // rows 1..ia, to leave the basis first.
  auto phase2_costs = [&]() {
    iphase = 2;
    for (int j = 1; j <= nklm; ++j) CU(1, j) = CU(2, j) = 0.0f;
    for (int j = n1; j <= nk; ++j) CU(1, j) = CU(2, j) = 1.0f;
    // These rows stand near zero, because phase 1 ends with total violation at most toler. The
    // swap includes the label column, so a row keeps its identity.
    for (int i = 1; i <= klm; ++i) {
      int ii = label(i, n2);
      if (ii > 0) {
        if (IU(1, ii) == 0) continue;
        CU(1, ii) = 0.0f;
      } else {
        ii = -ii;
        if (IU(2, ii) == 0) continue;
        CU(2, ii) = 0.0f;
      }
      ++ia;
      for (int j = 1; j <= n2; ++j) std::swap(Q(ia, j), Q(i, j));
    }
  };

  // Wrapped in a lambda so that each exit, including failures, goes on to the extraction below.
  const int status = [&]() -> int {
    if (iphase == 2) phase2_costs();
    for (;;) {
      // Marginal costs, accumulated in double precision.
      for (int j = js; j <= n1; ++j) {
        double sum = 0.0;
        for (int i = 1; i <= klm; ++i) {
          const int ii = label(i, n2);
          const float z = ii >= 0 ? CU(1, ii) : CU(2, -ii);
          sum += static_cast<double>(Q(i, j)) * static_cast<double>(z);
        }
        Q(klm1, j) = static_cast<float>(sum);
      }
      // Column n1 is left out, so its entry in row klm1 stays the objective itself: the remaining
      // violation in phase 1, the error in phase 2.
      for (int j = js; j <= n; ++j) {
        const int ii = label(klm2, j);
        const float z = ii >= 0 ? CU(1, ii) : CU(2, -ii);
        Q(klm1, j) -= z;
      }
      bool new_phase = false;
      while (!new_phase) {
        // The vector to enter the basis: the best allowed side of a column.
        float xmax = 0.0f;
        int in = 0;
        if (js <= n) {
          for (int j = js; j <= n; ++j) {
            float zu = Q(klm1, j), zv;
            int ii = label(klm2, j);
            if (ii > 0) {
              // Gain from moving the variable the other way. With a marginal of -3 and unit costs
              // on both sides, zv = 3 - 2 = 1, so the opposite side pays off.
              zv = -zu - CU(1, ii) - CU(2, ii);
            } else {
              ii = -ii;
              zv = zu;
              zu = -zu - CU(1, ii) - CU(2, ii);
            }
            if (IU(1, ii) != 1 && zu > xmax) {
              xmax = zu;
              in = j;
            }
            if (IU(2, ii) != 1 && zv > xmax) {
              xmax = zv;
              in = j;
            }
          }
        }
        if (xmax <= toler) {
          // Test for optimality.
          if (kforce != 0) {
            if (iphase == 1 && Q(klm1, n1) <= toler) {
              phase2_costs();
              new_phase = true;
              continue;
            }
            kforce = 0;
            continue;
          }
          if (iphase == 1) {
            if (Q(klm1, n1) <= toler) {
              phase2_costs();
              new_phase = true;
              continue;
            }
            // No column improves the objective and some violation remains, so the constraints
            // cannot all be met.
            return 1;
          }
          return 0;
        }
        // The better side is the one opposite to the label, so the column and its label are
        // negated. The marginal is set separately, as negation alone ignores the side costs: -3
        // would become 3 instead of 1.
        if (Q(klm1, in) != xmax) {
          for (int i = 1; i <= klm2; ++i) Q(i, in) = -Q(i, in);
          Q(klm1, in) = xmax;
        }

        // The vector to leave the basis.
        int iout = 0;
        float pivot = 0.0f;
        bool chosen = false;
        // Rows 1..ia leave regardless of the ratio test. Their values are near zero, so a pivot of
        // either sign will do, and the largest is taken for accuracy.
        if (iphase != 1 && ia != 0) {
          float zmax = 0.0f;
          for (int i = 1; i <= ia; ++i) {
            const float z = std::fabs(Q(i, in));
            if (z > zmax) {
              zmax = z;
              iout = i;
            }
          }
          if (zmax > toler) {
            for (int j = 1; j <= n2; ++j) std::swap(Q(ia, j), Q(iout, j));
            iout = ia;
            --ia;
            pivot = Q(iout, in);
            chosen = true;
          }
        }
        // The sign codes in res have already been turned into iu, so res and s serve as scratch
        // lists of ratios and their rows.
        if (!chosen) {
          int kk = 0;
          for (int i = 1; i <= klm; ++i) {
            const float z = Q(i, in);
            if (z <= toler) continue;
            ++kk;
            RES(kk) = Q(i, n1) / z;
            S(kk) = i;
          }
          for (;;) {
            if (kk <= 0) return 2;
            float xmin = RES(1);
            iout = S(1);
            int jmin = 1;
            if (kk != 1) {
              for (int i = 2; i <= kk; ++i) {
                if (RES(i) >= xmin) continue;
                jmin = i;
                xmin = RES(i);
                iout = S(i);
              }
              // The last candidate fills the gap, so a bypassed row is not considered again for
              // this column.
              RES(jmin) = RES(kk);
              S(jmin) = S(kk);
            }
            --kk;
            pivot = Q(iout, in);
            int ii = label(iout, n2);
            if (iphase != 1) {
              // In phase 2 a variable may not cross to a forbidden side, so the step ends here.
              if (ii >= 0 ? IU(2, ii) == 1 : IU(1, -ii) == 1) break;
            }
            ii = std::abs(ii);
            const float cuv = CU(1, ii) + CU(2, ii);
            // Crossing lowers the gain by pivot times both side costs. With gain 5, pivot 2 and
            // unit costs, 5 - 4 = 1 remains and the row is passed; a next pivot of 1 gives 1 - 2,
            // so that row leaves.
            if (Q(klm1, in) - pivot * cuv <= toler) break;
            // Bypass the intermediate vertex: the leaving row's variable
            // crosses zero to its other side.
            for (int j = js; j <= n1; ++j) {
              const float z = Q(iout, j);
              Q(klm1, j) -= z * cuv;
              Q(iout, j) = -z;
            }
            Q(iout, n2) = -Q(iout, n2);
          }
        }

        // Gauss-Jordan elimination.
        if (*iter >= maxit) return 3;
        ++*iter;
        // The order matters: the pivot row is scaled first, the other columns then use the old
        // pivot column, and that column is rescaled last.
        for (int j = js; j <= n1; ++j)
          if (j != in) Q(iout, j) /= pivot;
        for (int j = js; j <= n1; ++j) {
          if (j == in) continue;
          const float z = -Q(iout, j);
          for (int i = 1; i <= klm1; ++i)
            if (i != iout) Q(i, j) += z * Q(i, in);
        }
        const float tpivot = -pivot;
        for (int i = 1; i <= klm1; ++i)
          if (i != iout) Q(i, in) /= tpivot;
        Q(iout, in) = 1.0f / pivot;
        const float z = Q(iout, n2);
        Q(iout, n2) = Q(klm2, in);
        Q(klm2, in) = z;
        const int ii = static_cast<int>(std::fabs(z));
        // With both sides forbidden the variable must stay at zero, so its column is swapped to
        // position js and dropped from later work.
        if (IU(1, ii) == 0 || IU(2, ii) == 0) continue;
        // A variable fixed at zero leaves for good.
        for (int i = 1; i <= klm2; ++i) std::swap(Q(i, in), Q(i, js));
        ++js;
      }
    }
  }();

  // The solution, the residuals and the error of the k equations.
  *kode = status;
  // Nonbasic variables are zero; basic ones take their value with the sign of the label. Those
  // values are magnitudes, so they add up to the error directly.
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) X(j) = 0.0f;
  for (int i = 1; i <= klm; ++i) RES(i) = 0.0f;
  for (int i = 1; i <= klm; ++i) {
    int ii = label(i, n2);
    float sn = 1.0f;
    if (ii <= 0) {
      ii = -ii;
      sn = -1.0f;
    }
    if (ii <= n) {
      X(ii) = sn * Q(i, n1);
    } else {
      RES(ii - n) = sn * Q(i, n1);
      if (ii >= n1 && ii <= nk) sum += static_cast<double>(Q(i, n1));
    }
  }
  *error = static_cast<float>(sum);
}

namespace {

float sign_code(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// Returns the error, or the negated cl1 status, so a negative result means failure.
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
  const int klmd = ndim, klm2d = ndim + 2, nklmd = nvec + ndim, n2d = nvec + 2;
  std::vector<float> q(static_cast<size_t>(klm2d) * n2d, 0.0f), x(n2d, 0.0f), res(klmd, 0.0f),
      cu(2 * static_cast<size_t>(nklmd), 0.0f);
  std::vector<int> iu(2 * static_cast<size_t>(nklmd), 0), s(klmd, 0);
  for (int j = 0; j < nvec; ++j)
    for (int i = 0; i < ndim; ++i) q[static_cast<size_t>(j) * klm2d + i] = A[j][i];
  // The target goes in the column after the nvec basis vectors, as the right-hand side.
  for (int i = 0; i < ndim; ++i) q[static_cast<size_t>(nvec) * klm2d + i] = z[i];
  const bool use_conr = conr != 0 && rez != nullptr;
  // One flag turns on both kinds of constraint; the array not asked for stays zero, which means
  // free.
  int kode = (cony != 0 || use_conr) ? 1 : 0;
  if (cony != 0)
    for (int j = 0; j < nvec; ++j) x[j] = sign_code(y[j]);
  if (use_conr)
    for (int i = 0; i < ndim; ++i) res[i] = sign_code(rez[i]);
  int iter = 11 * ndim;
  float error = 0.0f;
  cl1(ndim, 0, 0, nvec, klmd, klm2d, nklmd, n2d, q.data(), &kode, 0.0001f, &iter, x.data(), res.data(), &error,
      cu.data(), iu.data(), s.data());
  // Leaving here keeps y and rez as the caller had them.
  if (kode != 0) return -static_cast<float>(kode);
  for (int j = 0; j < nvec; ++j) y[j] = x[j];
  if (rez != nullptr)
    for (int i = 0; i < ndim; ++i) rez[i] = res[i];
  return error;
}

}  // namespace

float cl1_solve(int ndim, int nvec, const float* z, float** A, float* y, int cony) {
  return solve(ndim, nvec, z, A, y, cony, nullptr, 0);
}

float cl1_solve_with_residuals(int ndim, int nvec, const float* z, float** A, float* y, int cony, float* rez,
                               int conr) {
  // Checked here because solve takes a null rez to mean that no residuals are wanted.
  if (rez == nullptr) {
    std::fprintf(stderr, "** cl1_solve ERROR: illegal inputs!\n");
    return -4.0f;
  }
  return solve(ndim, nvec, z, A, y, cony, rez, conr);
}
