/*
 * Builds the coefficients of recursive smoothing and derivative filters and applies them to one
 * line of doubles. InitRecursiveCoefficients clears a record and has one of three family functions
 * fill it; a refusal frees the record and returns null. The record's family then decides how many
 * terms RecursiveFilter1D uses: two steps of feedback for the exponential family, four for the
 * others. It runs one pass forward and one backward over the input and adds them.
 */
#include "dataset/volume/recursive_filter_line.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

#include "dataset/volume/recursive_filter_messages.h"

namespace {

void say(const char *fmt, const char *who) {
  if (!RecursiveFilterMessagesOn()) return;
  std::fprintf(stderr, fmt, who);
  std::fputc('\n', stderr);
}

constexpr const char *kInit = "InitRecursiveCoefficients";
constexpr const char *kLine = "RecursiveFilter1D";

// Fourth-order record from amplitudes, frequencies and decays.
void fourth_order(RecursiveCoefficients *r, int order, double a0, double a1, double c0, double c1, double w0, double w1,
                  double b0, double b1) {
  // Expands, for t >= 0, the response (a0 cos w0 t + a1 sin w0 t) exp(-b0 t) + (c0 cos w1 t + c1
  // sin w1 t) exp(-b1 t) into a numerator P and a denominator D with four feedback terms. The
  // frequencies and decays come in already divided by sigma.
  const double C0 = std::cos(w0), S0 = std::sin(w0), C1 = std::cos(w1), S1 = std::sin(w1);
  const double E0 = std::exp(-b0), E1 = std::exp(-b1);
  r->P0 = a0 + c0;
  r->P1 = E1 * (c1 * S1 - (c0 + 2 * a0) * C1) + E0 * (a1 * S0 - (a0 + 2 * c0) * C0);
  r->P2 = 2 * E0 * E1 * ((a0 + c0) * C0 * C1 - a1 * C1 * S0 - c1 * C0 * S1) + c0 * E0 * E0 + a0 * E1 * E1;
  r->P3 = E1 * E0 * E0 * (c1 * S1 - c0 * C1) + E0 * E1 * E1 * (a1 * S0 - a0 * C0);
  r->D1 = -2 * E1 * C1 - 2 * E0 * C0;
  r->D2 = 4 * C0 * C1 * E0 * E1 + E1 * E1 + E0 * E0;
  r->D3 = -2 * C0 * E0 * E1 * E1 - 2 * C1 * E1 * E0 * E0;
  r->D4 = E0 * E0 * E1 * E1;
  // The backward pass mirrors the forward response, with the sign turned for odd derivatives.
  // Subtracting P0 times D takes the sample at t = 0 out of it, so the centre is counted once, by
  // P0.
  if (order == DERIV_FIRST || order == DERIV_THIRD || order == DERIV_FIRST_EDGE) {
    r->N1 = r->P0 * r->D1 - r->P1;
    r->N2 = r->P0 * r->D2 - r->P2;
    r->N3 = r->P0 * r->D3 - r->P3;
    r->N4 = r->P0 * r->D4;
  } else {
    r->N1 = r->P1 - r->P0 * r->D1;
    r->N2 = r->P2 - r->P0 * r->D2;
    r->N3 = r->P3 - r->P0 * r->D3;
    r->N4 = -r->P0 * r->D4;
  }
  r->N0 = 0.0;
  r->derivative = order;
}

// Sum over t >= 1 of t^power * Re(c z^t), in closed form.
double term_sum(double A, double B, double w, double b, int power) {
  // With c = A - iB, the real part of c z^t is exp(-b t) (A cos w t + B sin w t). The series
  // converge because a positive b keeps |z| below 1. Any power other than 0 or 1 is taken as 2.
  const std::complex<double> z = std::exp(std::complex<double>(-b, w)), c(A, -B), one(1.0, 0.0);
  switch (power) {
    case 0: return std::real(c * z / (one - z));
    case 1: return std::real(c * z / ((one - z) * (one - z)));
    default: return std::real(c * z * (one + z) / ((one - z) * (one - z) * (one - z)));
  }
}

bool family_one(RecursiveCoefficients *r, int order, double alpha) {
  // The test is negated so that NaN is refused as well.
  if (!(alpha >= 0.1 && alpha <= 1.9)) {
    say("%s: improper value of coefficient (should be >= 0.1 and <= 1.9).", kInit);
    return false;
  }
  // Both poles lie at exp(-alpha), so a larger alpha forgets past samples faster and smooths less.
  const double e = std::exp(-alpha);
  r->D1 = -2 * e;
  r->D2 = e * e;
  if (order != DERIV_SMOOTH && order != DERIV_FIRST && order != DERIV_FIRST_EDGE && order != DERIV_SECOND &&
      order != DERIV_THIRD) {
    say("%s: switch to default coefficients (smoothing).", kInit);
    // Replaced before the switch, whose default case therefore means the third derivative only.
    order = DERIV_SMOOTH;
  }
  switch (order) {
    case DERIV_SMOOTH: {
      // k makes the response sum to 1, so a constant line keeps its value. With alpha = 1, k is
      // about 0.250 and P1 is 0: a lone 1 gives 0.250 at its place and 0.184 at each neighbour.
      const double k = (1 - e) * (1 - e) / (1 + 2 * alpha * e - e * e);
      r->P0 = k;
      r->P1 = k * e * (alpha - 1);
      r->N1 = k * e * (alpha + 1);
      r->N2 = -k * e * e;
      break;
    }
    case DERIV_FIRST:
      // Scaled so that a ramp rising by 1 per sample gives 1.
      r->P1 = -(1 - e) * (1 - e) * (1 - e) / (2 * (1 + e));
      r->N1 = -r->P1;
      break;
    case DERIV_FIRST_EDGE:
      // Scaled so that a step from 0 to 1 gives 1 at the step.
      r->P1 = -(1 - e) * (1 - e);
      r->N1 = (1 - e) * (1 - e);
      break;
    case DERIV_SECOND: {
      // l makes the response sum to 0, so a constant line gives 0, and k makes x*x/2 give 1.
      const double k = -2 * (1 - e) * (1 - e) * (1 - e) / ((1 + e) * (1 + e) * (1 + e));
      const double l = (1 - e * e) / (2 * e);
      r->P0 = k;
      r->P1 = -k * e * (1 + l);
      r->N1 = k * e * (1 - l);
      r->N2 = -k * e * e;
      break;
    }
    default: {  // third derivative
      const double q = (alpha + 1) * e + alpha - 1;
      const double l = (1 - e) / q;
      const double k = q * std::pow(1 - e, 4) / (2 * alpha * alpha * e * e * (1 + e));
      r->P0 = k * alpha * (1 + l);
      r->P1 = -k * alpha * e * (1 + l + l * alpha);
      // Here both passes carry the centre sample, with opposite signs, so it cancels.
      r->N0 = -r->P0;
      r->N1 = -r->P1;
      break;
    }
  }
  r->family = FILTER_EXPONENTIAL;
  r->derivative = order;
  return true;
}

bool family_two(RecursiveCoefficients *r, int order, double sigma) {
  if (!(sigma >= 0.1)) {
    say("%s: improper value of coefficient (should be >= 0.1).", kInit);
    return false;
  }
  // Columns are a0, a1, c0, c1, w0, w1, b0, b1; the rows serve smoothing, both first derivatives
  // and the second derivative.
  static const double k[3][8] = {
      {1.68, 3.735, -0.6803, -0.2598, 0.6318, 1.997, 1.783, 1.723},
      {-0.6472, -4.531, 0.6494, 0.9557, 0.6719, 2.072, 1.527, 1.516},
      {-1.331, 3.661, 0.3225, -1.738, 0.748, 2.166, 1.24, 1.314},
  };
  if (order != DERIV_SMOOTH && order != DERIV_FIRST && order != DERIV_FIRST_EDGE && order != DERIV_SECOND) {
    say("%s: switch to default coefficients (smoothing).", kInit);
    order = DERIV_SMOOTH;
  }
  const double *c = k[order == DERIV_SMOOTH ? 0 : (order == DERIV_SECOND ? 2 : 1)];
  double a0 = c[0], a1 = c[1], c0 = c[2], c1 = c[3];
  const double w0 = c[4] / sigma, w1 = c[5] / sigma, b0 = c[6] / sigma, b1 = c[7] / sigma;
  auto sum = [&](int power) { return term_sum(a0, a1, w0, b0, power) + term_sum(c0, c1, w1, b1, power); };
  // g is the unnormalised filter's answer to a test line: a constant for smoothing, a unit ramp or
  // a unit step for the first derivatives, x*x/2 taken at x = 0 for the second. Dividing the
  // amplitudes by it makes that answer 1.
  double g;
  switch (order) {
    case DERIV_SMOOTH: g = a0 + c0 + 2 * sum(0); break;
    case DERIV_FIRST: g = -2 * sum(1); break;
    case DERIV_FIRST_EDGE: g = -sum(0); break;
    default: g = sum(2); break;
  }
  a0 /= g;
  a1 /= g;
  c0 /= g;
  c1 /= g;
  fourth_order(r, order, a0, a1, c0, c1, w0, w1, b0, b1);
  r->family = FILTER_GAUSSIAN;
  return true;
}

bool family_three(RecursiveCoefficients *r, int order, double sigma) {
  if (!(sigma >= 0.1)) {
    say("%s: improper value of coefficient (should be >= 0.1).", kInit);
    return false;
  }
  static const double k[4][8] = {
      {0.6570033214, 1.978946687, -0.2580640608, -0.2391206463, 0.6512453378, 2.05339943, 1.906154352, 1.881305409},
      {-0.1726729496, -2.003565572, 0.1726730777, 0.4440126835, 0.6995461735, 2.144671764, 1.560644213, 1.594202256},
      {-0.7241334169, 1.688628765, 0.3251949838, -0.7211796018, 0.7789803775, 2.233566862, 1.294951143, 1.427007123},
      {1.285774106, -0.2896378408, -1.28577129, 0.26249833, 0.9474270928, 2.337607006, 1.01162886, 1.273344739},
  };
  int row;
  switch (order) {
    case DERIV_SMOOTH: row = 0; break;
    case DERIV_FIRST:
    case DERIV_FIRST_EDGE: row = 1; break;
    case DERIV_SECOND: row = 2; break;
    case DERIV_THIRD: row = 3; break;
    // Unlike the other two families, this one refuses an order it has no row for.
    default: say("%s: improper value of derivative order.", kInit); return false;
  }
  const double *c = k[row];
  // The amplitudes are only divided by sigma; no sum is computed to normalise them.
  fourth_order(r, order, c[0] / sigma, c[1] / sigma, c[2] / sigma, c[3] / sigma, c[4] / sigma, c[5] / sigma,
               c[6] / sigma, c[7] / sigma);
  r->family = FILTER_GAUSSIAN_TABLE;
  return true;
}

}  // namespace

RecursiveCoefficients *InitRecursiveCoefficients(int family, int derivative, double coefficient) {
  // Zeroed memory matters: the family functions set only the coefficients they use, while the
  // passes read P0, N0 and N2 regardless.
  auto *r = static_cast<RecursiveCoefficients *>(std::calloc(1, sizeof(RecursiveCoefficients)));
  if (r == nullptr) {
    say("%s: allocation failed", kInit);
    return nullptr;
  }
  r->derivative = DERIV_NONE;
  bool ok;
  if (family == FILTER_GAUSSIAN) {
    ok = family_two(r, derivative, coefficient);
  } else if (family == FILTER_GAUSSIAN_TABLE) {
    ok = family_three(r, derivative, coefficient);
  } else {
    if (family != FILTER_EXPONENTIAL) say("%s: switch to default recursive filter (Deriche's filters).", kInit);
    ok = family_one(r, derivative, coefficient);
  }
  if (!ok) {
    std::free(r);
    return nullptr;
  }
  return r;
}

int RecursiveFilter1D(const RecursiveCoefficients *rc, const double *x, double *out, double *yp, double *ym, int len) {
  if (rc == nullptr || rc->family == 0) {
    say("%s: unknown type of recursive filter.", kLine);
    return 0;
  }
  if (rc->derivative == DERIV_NONE) {
    say("%s: unknown type of derivative.", kLine);
    return 0;
  }
  if (rc->family != FILTER_EXPONENTIAL && rc->family != FILTER_GAUSSIAN && rc->family != FILTER_GAUSSIAN_TABLE) {
    say("%s: unknown type of recursive filter.", kLine);
    return 0;
  }
  if (len < 1 || x == nullptr || out == nullptr || yp == nullptr || ym == nullptr) return 0;
  const double D1 = rc->D1, D2 = rc->D2, D3 = rc->D3, D4 = rc->D4;
  const double P0 = rc->P0, P1 = rc->P1, P2 = rc->P2, P3 = rc->P3;
  const double N0 = rc->N0, N1 = rc->N1, N2 = rc->N2, N3 = rc->N3, N4 = rc->N4;
  // Samples outside the line count as 0.
  auto X = [&](int i) { return (i >= 0 && i < len) ? x[i] : 0.0; };
  auto YP = [&](int i) { return i >= 0 ? yp[i] : 0.0; };
  auto YM = [&](int i) { return i < len ? ym[i] : 0.0; };
  if (rc->family == FILTER_EXPONENTIAL) {
    // Each value needs those before it, so this pass runs upward and the next one downward. x must
    // not share memory with yp or ym, since neighbours in x are read after results are stored.
    for (int i = 0; i < len; i++) yp[i] = P0 * x[i] + P1 * X(i - 1) - D1 * YP(i - 1) - D2 * YP(i - 2);
    for (int i = len - 1; i >= 0; i--)
      ym[i] = N0 * x[i] + N1 * X(i + 1) + N2 * X(i + 2) - D1 * YM(i + 1) - D2 * YM(i + 2);
  } else {
    for (int i = 0; i < len; i++)
      yp[i] = P0 * x[i] + P1 * X(i - 1) + P2 * X(i - 2) + P3 * X(i - 3) - D1 * YP(i - 1) - D2 * YP(i - 2) -
              D3 * YP(i - 3) - D4 * YP(i - 4);
    for (int i = len - 1; i >= 0; i--)
      ym[i] = N0 * x[i] + N1 * X(i + 1) + N2 * X(i + 2) + N3 * X(i + 3) + N4 * X(i + 4) - D1 * YM(i + 1) -
              D2 * YM(i + 2) - D3 * YM(i + 3) - D4 * YM(i + 4);
  }
  // Each sum reads index i before writing it, so out may be yp or ym.
  for (int i = 0; i < len; i++) out[i] = yp[i] + ym[i];
  return 1;
}

void PrintRecursiveCoefficients(const RecursiveCoefficients *rc) {
  if (rc == nullptr) return;
  std::printf("denominator:\n%f %f %f %f\n", rc->D1, rc->D2, rc->D3, rc->D4);
  std::printf("positive numerator:\n%f %f %f %f\n", rc->P0, rc->P1, rc->P2, rc->P3);
  std::printf("negative numerator:\n%f %f %f %f %f\n\n", rc->N0, rc->N1, rc->N2, rc->N3, rc->N4);
}
