/*
 * Splits the R2 of y on two or three models by inclusion and exclusion of the R2 values of smaller
 * model subsets, all worked out from sums of squares and cross products in double. The _parts
 * routines do this arithmetic on vectors that are already prepared; they do not centre them, so
 * they count on standardised input. THD_commonality2 and THD_commonality3 check the arguments,
 * prepare private copies, call the matching _parts routine and narrow its result to float.
 */
#include "analysis/commonality.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/joint_regression.h"

namespace {

// A vector with zero sum of squares explains nothing, so it gives 0 instead of a division by zero.
double r2_single(double syx, double syy, double sxx) {
  return (sxx > 0.0 && syy > 0.0) ? syx * syx / (syy * sxx) : 0.0;
}

// Two-predictor R2 with the collinearity fallback to the larger single R2.
double r2_pair(double syy, double s1, double s2, double s12, double y1, double y2) {
  if (syy <= 0.0) return 0.0;
  const double D = s1 * s2 - s12 * s12;
  // D is s1 * s2 * (1 - r * r) for the models' correlation r, so the threshold is relative and
  // does not depend on P or on scale. A model with zero sum of squares gives D = 0 and also takes
  // the fallback.
  if (D > 1e-12 * s1 * s2) {
    const double b1 = (s2 * y1 - y2 * s12) / D, b2 = (s1 * y2 - s12 * y1) / D;
    return (b1 * y1 + b2 * y2) / syy;
  }
  const double r1 = r2_single(y1, syy, s1), r2 = r2_single(y2, syy, s2);
  return r1 > r2 ? r1 : r2;
}

double det3(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Share of the variance left over by the other models that the tested one explains: uniq 0.2 with
// r2_other 0.5 gives 0.4.
double partial(double uniq, double r2_other) {
  return (1.0 - r2_other > 1e-12) ? uniq / (1.0 - r2_other) : 0.0;
}

// Ranks (mode 1) and standardises a copy of v into out; 1 when it has spread.
int prepare_copy(int P, const float *v, int rank_mode, float *out) {
  std::memcpy(out, v, sizeof(float) * (size_t)P);
  if (rank_mode == 1) THD_rdm_rank(P, out, out);
  return THD_vec_standardize(P, out);
}

}  // namespace

void THD_commonality2_parts(int P, const float *y, const float *a, const float *b, double *out) {
  double syy = 0, saa = 0, sbb = 0, sya = 0, syb = 0, sab = 0;
  for (int k = 0; k < P; k++) {
    const double yy = y[k], aa = a[k], bb = b[k];
    syy += yy * yy;
    saa += aa * aa;
    sbb += bb * bb;
    sya += yy * aa;
    syb += yy * bb;
    sab += aa * bb;
  }
  const double rA = r2_single(sya, syy, saa), rB = r2_single(syb, syy, sbb);
  const double rAB = r2_pair(syy, saa, sbb, sab, sya, syb);
  // With rA = 0.5, rB = 0.4 and rAB = 0.6 this gives uniq_A 0.2, uniq_B 0.1, common 0.3 and
  // partials 0.333 and 0.2. The common part goes negative when the pair explains more than rA +
  // rB.
  out[0] = rAB - rB;
  out[1] = rAB - rA;
  out[2] = rA + rB - rAB;
  out[3] = partial(out[0], rB);
  out[4] = partial(out[1], rA);
}

int THD_commonality2(int P, const float *neural, const float *A, const float *B, int rank_mode,
                     THD_rdm_work *work, float *out) {
  // Cleared before the checks, so a refused call also leaves zeros.
  if (out != nullptr)
    for (int k = 0; k < 5; k++) out[k] = 0.0f;
  if (P < 3 || neural == nullptr || A == nullptr || B == nullptr || work == nullptr ||
      out == nullptr || (rank_mode != 1 && rank_mode != 2) || work->npair < P)
    return 1;
  std::vector<float> y, a, b;
  try {
    y.resize((size_t)P);
    a.resize((size_t)P);
    b.resize((size_t)P);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  prepare_copy(P, A, rank_mode, a.data());
  prepare_copy(P, B, rank_mode, b.data());
  // A neural vector without spread is an answer, not a refusal: out keeps its zeros and the return
  // is 0.
  if (!prepare_copy(P, neural, rank_mode, y.data())) return 0;
  double c[5];
  THD_commonality2_parts(P, y.data(), a.data(), b.data(), c);
  for (int k = 0; k < 5; k++) out[k] = (float)c[k];
  return 0;
}

void THD_commonality3_parts(int P, const float *y, const float *a, const float *b,
                            const float *c, double *out) {
  double syy = 0, s[3][3] = {{0}}, sy[3] = {0};
  for (int k = 0; k < P; k++) {
    const double yy = y[k];
    double v[3] = {a[k], b[k], c[k]};
    syy += yy * yy;
    for (int i = 0; i < 3; i++) {
      sy[i] += yy * v[i];
      for (int j = 0; j < 3; j++) s[i][j] += v[i] * v[j];
    }
  }
  double r1[3] = {0, 0, 0}, rAB = 0, rAC = 0, rBC = 0, rABC = 0;
  // With no variance in y each R2 stays 0, and so do all ten components.
  if (syy > 0.0) {
    for (int i = 0; i < 3; i++) r1[i] = r2_single(sy[i], syy, s[i][i]);
    rAB = r2_pair(syy, s[0][0], s[1][1], s[0][1], sy[0], sy[1]);
    rAC = r2_pair(syy, s[0][0], s[2][2], s[0][2], sy[0], sy[2]);
    rBC = r2_pair(syy, s[1][1], s[2][2], s[1][2], sy[1], sy[2]);
    const double D = det3(s);
    if (D > 1e-12 * s[0][0] * s[1][1] * s[2][2]) {
      // Cramer's rule on the normal equations s * beta = sy.
      double fit = 0.0;
      for (int col = 0; col < 3; col++) {
        double m[3][3];
        for (int i = 0; i < 3; i++)
          for (int j = 0; j < 3; j++) m[i][j] = (j == col) ? sy[i] : s[i][j];
        fit += det3(m) / D * sy[col];
      }
      rABC = fit / syy;
    } else {
      // The best pair stands in for the triple. If C duplicates B, rABC equals rAB and rAC, so
      // uniq_B and uniq_C come out as 0.
      rABC = rAB;
      if (rAC > rABC) rABC = rAC;
      if (rBC > rABC) rABC = rBC;
    }
  }
  const double rA = r1[0], rB = r1[1], rC = r1[2];
  out[0] = rABC - rBC;
  out[1] = rABC - rAC;
  out[2] = rABC - rAB;
  // What A and B share outside C is what the two add to C singly, less what they add jointly.
  // out[0] to out[6] sum to rABC, which is a quick check after any change here.
  out[3] = rAC + rBC - rC - rABC;
  out[4] = rAB + rBC - rB - rABC;
  out[5] = rAB + rAC - rA - rABC;
  out[6] = rA + rB + rC - rAB - rAC - rBC + rABC;
  out[7] = partial(out[0], rBC);
  out[8] = partial(out[1], rAC);
  out[9] = partial(out[2], rAB);
}

int THD_commonality3(int P, const float *neural, const float *A, const float *B, const float *C,
                     int rank_mode, THD_rdm_work *work, float *out) {
  if (out != nullptr)
    for (int k = 0; k < 10; k++) out[k] = 0.0f;
  if (P < 3 || neural == nullptr || A == nullptr || B == nullptr || C == nullptr ||
      work == nullptr || out == nullptr || (rank_mode != 1 && rank_mode != 2) || work->npair < P)
    return 1;
  std::vector<float> y, a, b, c;
  try {
    y.resize((size_t)P);
    a.resize((size_t)P);
    b.resize((size_t)P);
    c.resize((size_t)P);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  prepare_copy(P, A, rank_mode, a.data());
  prepare_copy(P, B, rank_mode, b.data());
  prepare_copy(P, C, rank_mode, c.data());
  if (!prepare_copy(P, neural, rank_mode, y.data())) return 0;
  double v[10];
  THD_commonality3_parts(P, y.data(), a.data(), b.data(), c.data(), v);
  for (int k = 0; k < 10; k++) out[k] = (float)v[k];
  return 0;
}
