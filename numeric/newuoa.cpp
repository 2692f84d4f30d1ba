/*
 * Minimises a function of n variables from its values alone, by fitting a quadratic model to npt
 * points and stepping to the model's minimum within a trust region. newuoa_solve cuts the caller's
 * workspace into arrays and hands them to newuoa_iterate, which runs the loop and calls calfun. A
 * step comes from newuoa_trust_step, or from newuoa_lagrange_step and newuoa_denominator_step when
 * a point is badly placed; newuoa_update then revises bmat and zmat for the exchanged point. The
 * model is split between gq, hq and pq, and pq is tied to the points in xpt, so these have to
 * change together.
 */
#include "numeric/newuoa.h"

#include <cmath>

#include "numeric/powell.h"

// A transcription of the published NEWUOA routines: 1-based indices, the
// same order of operations and the same jumps (as gotos), so that every
// iterate matches the reference algorithm.  Printing is left out.

#define XPT(k, j) xpt[((k) - 1) + ((j) - 1) * static_cast<long>(npt)]
// Stored by columns with 1-based indices; the rows after npt form a symmetric n x n block. With
// npt = 5 and n = 2, ndim is 7 and BMAT(6, 2) is element 5 + 7 = 12.
#define BMAT(i, j) bmat[((i) - 1) + ((j) - 1) * static_cast<long>(ndim)]
// Columns before idz enter products of ZMAT with its transpose with a minus sign, which is why
// loops over j negate a term when j < idz.
#define ZMAT(k, j) zmat[((k) - 1) + ((j) - 1) * static_cast<long>(npt)]
#define V1(a, i) (a)[(i) - 1]

namespace {
constexpr double HALF = 0.5, ONE = 1.0, ZERO = 0.0, TENTH = 0.1, QUART = 0.25, TWO = 2.0;
inline double sq(double x) { return x * x; }
}  // namespace

// Minimises the model around xopt subject to a step length of at most delta. Conjugate gradients
// run until they converge or hit the boundary; from there the step is rotated along the boundary
// in two-dimensional searches. The Hessian product at L170 is shared by both phases, which
// explains the jumps.
void newuoa_trust_step(int n, int npt, const double* xopt, const double* xpt, const double* gq,
                       const double* hq, const double* pq, double delta, double* step, double* d,
                       double* g, double* hd, double* hs, double* crvmin) {
  const double twopi = 8.0 * std::atan(1.0);
  double delsq = delta * delta;
  // itersw tells L170 who asked for the product. It starts at the iteration limit, so
  // conjugate-gradient passes return to L50; at the boundary it takes the current count, so later
  // passes return to L120.
  int iterc = 0, itermax = n, itersw = itermax;
  double qred = 0, dd = 0, ds = 0, ss = 0, gg = 0, ggbeg = 0, temp, bstep = 0, dhd, alpha, qadd, ggsav;
  // sg and shs are always set at L90 before the jump to L120 reads them; the
  // compiler cannot follow the jumps, so they start at zero.
  double sg = 0, shs = 0, sgk, angtest, tempa = 0, tempb = 0, dg, dhs, cf, qbeg, qsav, qmin, angle, cth, sth, qnew,
         reduc, ratio;
  int isave, iu;
  // Loading d with xopt makes L170 compute the Hessian times xopt, which L20 adds to gq, the
  // gradient at the base point, to get the gradient at xopt. iterc is still 0, so control comes
  // back to L20.
  for (int i = 1; i <= n; ++i) V1(d, i) = V1(xopt, i);
  goto L170;
L20:
  qred = ZERO;
  dd = ZERO;
  for (int i = 1; i <= n; ++i) {
    V1(step, i) = ZERO;
    V1(hs, i) = ZERO;
    V1(g, i) = V1(gq, i) + V1(hd, i);
    V1(d, i) = -V1(g, i);
    dd = dd + sq(V1(d, i));
  }
  *crvmin = ZERO;
  // A zero gradient means xopt already is a stationary point of the model, and the zero step is
  // returned.
  if (dd == ZERO) goto L160;
  ds = ZERO;
  ss = ZERO;
  gg = dd;
  ggbeg = gg;
L40:
  ++iterc;
  temp = delsq - ss;
  // Positive root of |step + bstep * d| = delta, written with the sum in the denominator to avoid
  // cancellation. For a zero step, dd = 4 and delta = 1 it gives 1 / sqrt(4) = 0.5, and 0.5 times
  // the length 2 reaches the boundary.
  bstep = temp / (ds + std::sqrt(ds * ds + dd * temp));
  goto L170;
L50:
  dhd = ZERO;
  for (int j = 1; j <= n; ++j) dhd = dhd + V1(d, j) * V1(hd, j);
  alpha = bstep;
  // Positive curvature limits alpha to the model's minimum along d; otherwise the step runs to the
  // boundary. crvmin collects the least curvature per unit length and is cleared once the boundary
  // is reached, so a positive value tells the caller of an interior solution.
  if (dhd > ZERO) {
    temp = dhd / dd;
    if (iterc == 1) *crvmin = temp;
    *crvmin = std::fmin(*crvmin, temp);
    alpha = std::fmin(alpha, gg / dhd);
  }
  qadd = alpha * (gg - HALF * alpha * dhd);
  qred = qred + qadd;
  ggsav = gg;
  gg = ZERO;
  for (int i = 1; i <= n; ++i) {
    V1(step, i) = V1(step, i) + alpha * V1(d, i);
    V1(hs, i) = V1(hs, i) + alpha * V1(hd, i);
    gg = gg + sq(V1(g, i) + V1(hs, i));
  }
  if (alpha < bstep) {
    // Interior stops: the last step gave at most 1 percent of the total reduction, the gradient
    // fell to 1 percent of its first length (1e-4 when squared), or n passes are used up.
    if (qadd <= 0.01 * qred) goto L160;
    if (gg <= 1.0e-4 * ggbeg) goto L160;
    if (iterc == itermax) goto L160;
    temp = gg / ggsav;
    dd = ZERO;
    ds = ZERO;
    ss = ZERO;
    for (int i = 1; i <= n; ++i) {
      // The new direction is the steepest descent direction plus temp times the old one, which
      // keeps it conjugate to the old one. hs holds the Hessian times step, so g + hs is the
      // gradient at the current step without another product.
      V1(d, i) = temp * V1(d, i) - V1(g, i) - V1(hs, i);
      dd = dd + sq(V1(d, i));
      ds = ds + V1(d, i) * V1(step, i);
      ss = ss + sq(V1(step, i));
    }
    if (ds <= ZERO) goto L160;
    if (ss < delsq) goto L40;
  }
  *crvmin = ZERO;
  itersw = iterc;
L90:
  if (gg <= 1.0e-4 * ggbeg) goto L160;
  sg = ZERO;
  shs = ZERO;
  for (int i = 1; i <= n; ++i) {
    sg = sg + V1(step, i) * V1(g, i);
    shs = shs + V1(step, i) * V1(hs, i);
  }
  sgk = sg + shs;
  angtest = sgk / std::sqrt(gg * delsq);
  // Near -1 the gradient points straight back along the step, so moving along the boundary gains
  // almost nothing, and the square root that divides below would approach zero.
  if (angtest <= -0.99) goto L160;
  ++iterc;
  temp = std::sqrt(delsq * gg - sgk * sgk);
  tempa = delsq / temp;
  tempb = sgk / temp;
  // Builds d in the plane of step and gradient, perpendicular to step and of length delta. That
  // makes cos * step + sin * d stay on the boundary for any angle.
  for (int i = 1; i <= n; ++i) V1(d, i) = tempa * (V1(g, i) + V1(hs, i)) - tempb * V1(step, i);
  goto L170;
L120:
  dg = ZERO;
  dhd = ZERO;
  dhs = ZERO;
  for (int i = 1; i <= n; ++i) {
    dg = dg + V1(d, i) * V1(g, i);
    dhd = dhd + V1(hd, i) * V1(d, i);
    dhs = dhs + V1(hd, i) * V1(step, i);
  }
  // These scalar products reduce the model to a function of one angle, so the 49 trials below need
  // no further Hessian products.
  cf = HALF * (shs - dhd);
  qbeg = sg + cf;
  qsav = qbeg;
  qmin = qbeg;
  isave = 0;
  iu = 49;
  temp = twopi / static_cast<double>(iu + 1);
  qnew = qbeg;
  for (int i = 1; i <= iu; ++i) {
    angle = static_cast<double>(i) * temp;
    cth = std::cos(angle);
    sth = std::sin(angle);
    qnew = (sg + cf * cth) * cth + (dg + dhs * cth) * sth;
    // Tracks the lowest of the sampled values, spaced 7.2 degrees apart, together with its
    // neighbours: tempa is the value before it and tempb the value after it.
    if (qnew < qmin) {
      qmin = qnew;
      isave = i;
      tempa = qsav;
    } else if (i == isave + 1) {
      tempb = qnew;
    }
    qsav = qnew;
  }
  // The samples lie on a circle, so the neighbour before angle 0 is the last sample and the
  // neighbour after the last one is the value at angle 0.
  if (isave == 0) tempa = qnew;
  if (isave == iu) tempb = qbeg;
  angle = ZERO;
  if (tempa != tempb) {
    tempa = tempa - qmin;
    tempb = tempb - qmin;
    // Vertex of the parabola through the minimum and its neighbours, as a fraction of a sample
    // spacing. Values 3, 1, 2 give tempa 2, tempb 1 and a shift of 1/6 toward the lower neighbour;
    // with isave = 10 the angle is 10.17 * 7.2, about 73.2 degrees.
    angle = HALF * (tempa - tempb) / (tempa + tempb);
  }
  angle = temp * (static_cast<double>(isave) + angle);
  cth = std::cos(angle);
  sth = std::sin(angle);
  reduc = qbeg - (sg + cf * cth) * cth - (dg + dhs * cth) * sth;
  gg = ZERO;
  for (int i = 1; i <= n; ++i) {
    V1(step, i) = cth * V1(step, i) + sth * V1(d, i);
    V1(hs, i) = cth * V1(hs, i) + sth * V1(hd, i);
    gg = gg + sq(V1(g, i) + V1(hs, i));
  }
  qred = qred + reduc;
  ratio = reduc / qred;
  // Another rotation is worthwhile only while passes remain and the last one supplied more than 1
  // percent of the total reduction.
  if (iterc < itermax && ratio > 0.01) goto L90;
L160:
  return;
L170:
  // HD = (second derivative matrix of the model) times D.
  for (int i = 1; i <= n; ++i) V1(hd, i) = ZERO;
  // The Hessian has an implicit part, the sum over k of pq(k) times the outer product of point k
  // with itself. It is applied through scalar products, without forming a matrix.
  for (int k = 1; k <= npt; ++k) {
    temp = ZERO;
    for (int j = 1; j <= n; ++j) temp = temp + XPT(k, j) * V1(d, j);
    temp = temp * V1(pq, k);
    for (int i = 1; i <= n; ++i) V1(hd, i) = V1(hd, i) + temp * XPT(k, i);
  }
  {
    // The explicit part sits in hq as the upper triangle packed by columns, so (i, j) with i <= j
    // is entry j(j-1)/2 + i and (2, 3) is entry 5. An off-diagonal entry contributes twice, once
    // for each symmetric position.
    int ih = 0;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= j; ++i) {
        ++ih;
        if (i < j) V1(hd, j) = V1(hd, j) + V1(hq, ih) * V1(d, i);
        V1(hd, i) = V1(hd, i) + V1(hq, ih) * V1(d, j);
      }
  }
  if (iterc == 0) goto L20;
  if (iterc <= itersw) goto L50;
  goto L120;
}

// Looks for a step of length delta that makes the Lagrange function of point knew large in
// magnitude, so that replacing this point improves the interpolation set. knew must differ from
// the best point, because the distance between them divides the first scaling.
void newuoa_lagrange_step(int n, int npt, const double* xopt, const double* xpt, const double* bmat,
                          const double* zmat, int idz, int ndim, int knew, double delta, double* d,
                          double* alpha, double* hcol, double* gc, double* gd, double* s, double* w) {
  const double twopi = 8.0 * std::atan(ONE);
  double delsq = delta * delta;
  int nptm = npt - n - 1;
  int iterc = 0;
  double temp, dd, sum, gg, sp, dhd, scale, tau, ss, denom, cf1, cf2, cf3, cf4, cf5, taubeg, taumax,
      tauold, tempa = 0, tempb = 0, step, angle, cth, sth;
  int isave, iu;
  // hcol becomes column knew of the signed product of ZMAT with its transpose. Its entries weight
  // the points in the Lagrange function's Hessian, and its entry knew is returned as alpha.
  for (int k = 1; k <= npt; ++k) V1(hcol, k) = ZERO;
  for (int j = 1; j <= nptm; ++j) {
    temp = ZMAT(knew, j);
    if (j < idz) temp = -temp;
    for (int k = 1; k <= npt; ++k) V1(hcol, k) = V1(hcol, k) + temp * ZMAT(k, j);
  }
  *alpha = V1(hcol, knew);
  dd = ZERO;
  // The first direction runs from xopt to the point being replaced. gc is completed below to the
  // gradient of the Lagrange function at xopt, and gd to its Hessian times d.
  for (int i = 1; i <= n; ++i) {
    V1(d, i) = XPT(knew, i) - V1(xopt, i);
    V1(gc, i) = BMAT(knew, i);
    V1(gd, i) = ZERO;
    dd = dd + sq(V1(d, i));
  }
  for (int k = 1; k <= npt; ++k) {
    temp = ZERO;
    sum = ZERO;
    for (int j = 1; j <= n; ++j) {
      temp = temp + XPT(k, j) * V1(xopt, j);
      sum = sum + XPT(k, j) * V1(d, j);
    }
    temp = V1(hcol, k) * temp;
    sum = V1(hcol, k) * sum;
    for (int i = 1; i <= n; ++i) {
      V1(gc, i) = V1(gc, i) + temp * XPT(k, i);
      V1(gd, i) = V1(gd, i) + sum * XPT(k, i);
    }
  }
  gg = ZERO;
  sp = ZERO;
  dhd = ZERO;
  for (int i = 1; i <= n; ++i) {
    gg = gg + sq(V1(gc, i));
    sp = sp + V1(d, i) * V1(gc, i);
    dhd = dhd + V1(d, i) * V1(gd, i);
  }
  scale = delta / std::sqrt(dd);
  // Turning d around changes the sign of the linear term but not of the quadratic one, so this
  // choice makes the two reinforce each other.
  if (sp * dhd < ZERO) scale = -scale;
  temp = ZERO;
  // s normally starts as gc. If gc is almost parallel to d, or is small against the value already
  // reached, gd is added so that s and d can span a useful plane.
  if (sp * sp > 0.99 * dd * gg) temp = ONE;
  tau = scale * (std::fabs(sp) + HALF * scale * std::fabs(dhd));
  if (gg * delsq < 0.01 * tau * tau) temp = ONE;
  for (int i = 1; i <= n; ++i) {
    V1(d, i) = scale * V1(d, i);
    V1(gd, i) = scale * V1(gd, i);
    V1(s, i) = V1(gc, i) + temp * V1(gd, i);
  }
L80:
  ++iterc;
  dd = ZERO;
  sp = ZERO;
  ss = ZERO;
  for (int i = 1; i <= n; ++i) {
    dd = dd + sq(V1(d, i));
    sp = sp + V1(d, i) * V1(s, i);
    ss = ss + sq(V1(s, i));
  }
  temp = dd * ss - sp * sp;
  // d and s nearly parallel leave no plane to search, and denom would be close to zero.
  if (temp <= 1.0e-8 * dd * ss) return;
  denom = std::sqrt(temp);
  for (int i = 1; i <= n; ++i) {
    // Makes s perpendicular to d and equal to it in length, so the rotation below preserves the
    // length of d.
    V1(s, i) = (dd * V1(s, i) - sp * V1(d, i)) / denom;
    V1(w, i) = ZERO;
  }
  for (int k = 1; k <= npt; ++k) {
    sum = ZERO;
    for (int j = 1; j <= n; ++j) sum = sum + XPT(k, j) * V1(s, j);
    sum = V1(hcol, k) * sum;
    for (int i = 1; i <= n; ++i) V1(w, i) = V1(w, i) + sum * XPT(k, i);
  }
  cf1 = cf2 = cf3 = cf4 = cf5 = ZERO;
  // Coefficients of the Lagrange function along the circle. Once they are known, a trial angle
  // costs a few multiplications instead of a pass over the points.
  for (int i = 1; i <= n; ++i) {
    cf1 = cf1 + V1(s, i) * V1(w, i);
    cf2 = cf2 + V1(d, i) * V1(gc, i);
    cf3 = cf3 + V1(s, i) * V1(gc, i);
    cf4 = cf4 + V1(d, i) * V1(gd, i);
    cf5 = cf5 + V1(s, i) * V1(gd, i);
  }
  cf1 = HALF * cf1;
  cf4 = HALF * cf4 - cf1;
  taubeg = cf1 + cf2 + cf4;
  taumax = taubeg;
  tauold = taubeg;
  isave = 0;
  iu = 49;
  temp = twopi / static_cast<double>(iu + 1);
  tau = taubeg;
  for (int i = 1; i <= iu; ++i) {
    angle = static_cast<double>(i) * temp;
    cth = std::cos(angle);
    sth = std::sin(angle);
    tau = cf1 + (cf2 + cf4 * cth) * cth + (cf3 + cf5 * cth) * sth;
    // Magnitudes are compared because a large negative value serves as well as a positive one. The
    // parabola formula below works for both signs: 3, 5, 4 give differences -2 and -1 and again a
    // shift of 1/6 toward the larger neighbour.
    if (std::fabs(tau) > std::fabs(taumax)) {
      taumax = tau;
      isave = i;
      tempa = tauold;
    } else if (i == isave + 1) {
      tempb = tau;
    }
    tauold = tau;
  }
  if (isave == 0) tempa = tau;
  if (isave == iu) tempb = taubeg;
  step = ZERO;
  if (tempa != tempb) {
    tempa = tempa - taumax;
    tempb = tempb - taumax;
    step = HALF * (tempa - tempb) / (tempa + tempb);
  }
  angle = temp * (static_cast<double>(isave) + step);
  cth = std::cos(angle);
  sth = std::sin(angle);
  tau = cf1 + (cf2 + cf4 * cth) * cth + (cf3 + cf5 * cth) * sth;
  for (int i = 1; i <= n; ++i) {
    V1(d, i) = cth * V1(d, i) + sth * V1(s, i);
    V1(gd, i) = cth * V1(gd, i) + sth * V1(w, i);
    V1(s, i) = V1(gc, i) + V1(gd, i);
  }
  // Goes on only if the value grew by more than 10 percent over the start of this pass, and for at
  // most n passes.
  if (std::fabs(tau) <= 1.1 * std::fabs(taubeg)) return;
  if (iterc < n) goto L80;
}

#define WVEC(k, j) wvec[((k) - 1) + ((j) - 1) * static_cast<long>(ndim)]
#define PROD(k, j) prod[((k) - 1) + ((j) - 1) * static_cast<long>(ndim)]

// Revises d, keeping its length, to enlarge |alpha * beta + tau^2|, the value that newuoa_update
// divides by. Along a circle this is a trigonometric polynomial up to the fourth harmonic, so its
// nine coefficients are found once per pass and then sampled. On return w, vlag and beta match the
// new d.
void newuoa_denominator_step(int n, int npt, const double* xopt, const double* xpt,
                             const double* bmat, const double* zmat, int idz, int ndim, int kopt,
                             int knew, double* d, double* w, double* vlag, double* beta, double* s,
                             double* wvec, double* prod) {
  const double twopi = 8.0 * std::atan(ONE);
  double den[10], denex[10], par[10];
  int nptm = npt - n - 1;
  double temp, alpha, dd, ds, ss, xoptsq, dtest, dstemp, sstemp, diff, ssden, densav, xoptd, xopts,
      tempa = 0, tempb = 0, tempc, sum, denold, denmax, sumold, step, angle, tau;
  int ksav, iterc, nw, isave, iu;
  // Column knew is kept from w(n + 1) on, because the first n entries of w are needed for xopt + d
  // during the passes.
  for (int k = 1; k <= npt; ++k) V1(w, n + k) = ZERO;
  for (int j = 1; j <= nptm; ++j) {
    temp = ZMAT(knew, j);
    if (j < idz) temp = -temp;
    for (int k = 1; k <= npt; ++k) V1(w, n + k) = V1(w, n + k) + temp * ZMAT(k, j);
  }
  alpha = V1(w, n + knew);
  dd = ZERO;
  ds = ZERO;
  ss = ZERO;
  xoptsq = ZERO;
  for (int i = 1; i <= n; ++i) {
    dd = dd + sq(V1(d, i));
    V1(s, i) = XPT(knew, i) - V1(xopt, i);
    ds = ds + V1(d, i) * V1(s, i);
    ss = ss + sq(V1(s, i));
    xoptsq = xoptsq + sq(V1(xopt, i));
  }
  // d is almost parallel to the line from xopt to point knew, so the two span no proper plane. The
  // point whose direction is least parallel to d is taken instead; kopt is skipped because its
  // distance from xopt is zero.
  if (ds * ds > 0.99 * dd * ss) {
    ksav = knew;
    dtest = ds * ds / ss;
    for (int k = 1; k <= npt; ++k) {
      if (k != kopt) {
        dstemp = ZERO;
        sstemp = ZERO;
        for (int i = 1; i <= n; ++i) {
          diff = XPT(k, i) - V1(xopt, i);
          dstemp = dstemp + V1(d, i) * diff;
          sstemp = sstemp + diff * diff;
        }
        if (dstemp * dstemp / sstemp < dtest) {
          ksav = k;
          dtest = dstemp * dstemp / sstemp;
          ds = dstemp;
          ss = sstemp;
        }
      }
    }
    for (int i = 1; i <= n; ++i) V1(s, i) = XPT(ksav, i) - V1(xopt, i);
  }
  ssden = dd * ss - ds * ds;
  iterc = 0;
  densav = ZERO;
L70:
  ++iterc;
  temp = ONE / std::sqrt(ssden);
  xoptd = ZERO;
  xopts = ZERO;
  for (int i = 1; i <= n; ++i) {
    // Makes s perpendicular to d with the same length, which is what lets the rotation keep the
    // length of d.
    V1(s, i) = temp * (dd * V1(s, i) - ds * V1(d, i));
    xoptd = xoptd + V1(xopt, i) * V1(d, i);
    xopts = xopts + V1(xopt, i) * V1(s, i);
  }
  tempa = HALF * xoptd * xoptd;
  tempb = HALF * xopts * xopts;
  // den holds coefficients of beta for the terms 1, cos, sin, cos 2t, sin 2t and so on up to sin
  // 4t; index 0 is unused.
  den[1] = dd * (xoptsq + HALF * dd) + tempa + tempb;
  den[2] = TWO * xoptd * dd;
  den[3] = TWO * xopts * dd;
  den[4] = tempa - tempb;
  den[5] = xoptd * xopts;
  for (int i = 6; i <= 9; ++i) den[i] = ZERO;
  for (int k = 1; k <= npt; ++k) {
    tempa = ZERO;
    tempb = ZERO;
    tempc = ZERO;
    for (int i = 1; i <= n; ++i) {
      tempa = tempa + XPT(k, i) * V1(d, i);
      tempb = tempb + XPT(k, i) * V1(s, i);
      tempc = tempc + XPT(k, i) * V1(xopt, i);
    }
    // Splits half the square of (a cos t + b sin t) into harmonics and adds the products with
    // xopt. For a = 2, b = 1 the entries 1, 4 and 5 are 1.25, 0.75 and 1; at t = 0 the first two
    // sum to 2, which is half of 2 squared.
    WVEC(k, 1) = QUART * (tempa * tempa + tempb * tempb);
    WVEC(k, 2) = tempa * tempc;
    WVEC(k, 3) = tempb * tempc;
    WVEC(k, 4) = QUART * (tempa * tempa - tempb * tempb);
    WVEC(k, 5) = HALF * tempa * tempb;
  }
  for (int i = 1; i <= n; ++i) {
    int ip = i + npt;
    WVEC(ip, 1) = ZERO;
    // The last n components are the step itself, cos t * d + sin t * s, so only the cosine and
    // sine columns are filled.
    WVEC(ip, 2) = V1(d, i);
    WVEC(ip, 3) = V1(s, i);
    WVEC(ip, 4) = ZERO;
    WVEC(ip, 5) = ZERO;
  }
  for (int jc = 1; jc <= 5; ++jc) {
    // Columns 1, 4 and 5 are zero after row npt, so their products can stop there.
    nw = npt;
    if (jc == 2 || jc == 3) nw = ndim;
    for (int k = 1; k <= npt; ++k) PROD(k, jc) = ZERO;
    for (int j = 1; j <= nptm; ++j) {
      sum = ZERO;
      for (int k = 1; k <= npt; ++k) sum = sum + ZMAT(k, j) * WVEC(k, jc);
      if (j < idz) sum = -sum;
      for (int k = 1; k <= npt; ++k) PROD(k, jc) = PROD(k, jc) + sum * ZMAT(k, j);
    }
    if (nw == ndim) {
      for (int k = 1; k <= npt; ++k) {
        sum = ZERO;
        for (int j = 1; j <= n; ++j) sum = sum + BMAT(k, j) * WVEC(npt + j, jc);
        PROD(k, jc) = PROD(k, jc) + sum;
      }
    }
    for (int j = 1; j <= n; ++j) {
      sum = ZERO;
      for (int i = 1; i <= nw; ++i) sum = sum + BMAT(i, j) * WVEC(i, jc);
      PROD(npt + j, jc) = sum;
    }
  }
  // Subtracts the quadratic form of wvec with prod from beta. Products of harmonics turn into sums
  // and differences of angles, as in cos t * cos t = 1/2 + cos(2t)/2, which is where the halves
  // and the terms up to 4t come from.
  for (int k = 1; k <= ndim; ++k) {
    sum = ZERO;
    for (int i = 1; i <= 5; ++i) {
      par[i] = HALF * PROD(k, i) * WVEC(k, i);
      sum = sum + par[i];
    }
    den[1] = den[1] - par[1] - sum;
    tempa = PROD(k, 1) * WVEC(k, 2) + PROD(k, 2) * WVEC(k, 1);
    tempb = PROD(k, 2) * WVEC(k, 4) + PROD(k, 4) * WVEC(k, 2);
    tempc = PROD(k, 3) * WVEC(k, 5) + PROD(k, 5) * WVEC(k, 3);
    den[2] = den[2] - tempa - HALF * (tempb + tempc);
    den[6] = den[6] - HALF * (tempb - tempc);
    tempa = PROD(k, 1) * WVEC(k, 3) + PROD(k, 3) * WVEC(k, 1);
    tempb = PROD(k, 2) * WVEC(k, 5) + PROD(k, 5) * WVEC(k, 2);
    tempc = PROD(k, 3) * WVEC(k, 4) + PROD(k, 4) * WVEC(k, 3);
    den[3] = den[3] - tempa - HALF * (tempb - tempc);
    den[7] = den[7] - HALF * (tempb + tempc);
    tempa = PROD(k, 1) * WVEC(k, 4) + PROD(k, 4) * WVEC(k, 1);
    den[4] = den[4] - tempa - par[2] + par[3];
    tempa = PROD(k, 1) * WVEC(k, 5) + PROD(k, 5) * WVEC(k, 1);
    tempb = PROD(k, 2) * WVEC(k, 3) + PROD(k, 3) * WVEC(k, 2);
    den[5] = den[5] - tempa - HALF * tempb;
    den[8] = den[8] - par[4] + par[5];
    tempa = PROD(k, 4) * WVEC(k, 5) + PROD(k, 5) * WVEC(k, 4);
    den[9] = den[9] - HALF * tempa;
  }
  sum = ZERO;
  for (int i = 1; i <= 5; ++i) {
    // tau is row knew of prod, so its square expands in the same way and joins alpha times den to
    // give the coefficients of the whole denominator.
    par[i] = HALF * sq(PROD(knew, i));
    sum = sum + par[i];
  }
  denex[1] = alpha * den[1] + par[1] + sum;
  tempa = TWO * PROD(knew, 1) * PROD(knew, 2);
  tempb = PROD(knew, 2) * PROD(knew, 4);
  tempc = PROD(knew, 3) * PROD(knew, 5);
  denex[2] = alpha * den[2] + tempa + tempb + tempc;
  denex[6] = alpha * den[6] + tempb - tempc;
  tempa = TWO * PROD(knew, 1) * PROD(knew, 3);
  tempb = PROD(knew, 2) * PROD(knew, 5);
  tempc = PROD(knew, 3) * PROD(knew, 4);
  denex[3] = alpha * den[3] + tempa + tempb - tempc;
  denex[7] = alpha * den[7] + tempb + tempc;
  tempa = TWO * PROD(knew, 1) * PROD(knew, 4);
  denex[4] = alpha * den[4] + tempa + par[2] - par[3];
  tempa = TWO * PROD(knew, 1) * PROD(knew, 5);
  denex[5] = alpha * den[5] + tempa + PROD(knew, 2) * PROD(knew, 3);
  denex[8] = alpha * den[8] + par[4] - par[5];
  denex[9] = alpha * den[9] + PROD(knew, 4) * PROD(knew, 5);
  // At angle 0 the sines vanish and the cosines are 1, so the value is the sum of the constant and
  // cosine coefficients.
  sum = denex[1] + denex[2] + denex[4] + denex[6] + denex[8];
  denold = sum;
  denmax = sum;
  isave = 0;
  iu = 49;
  temp = twopi / static_cast<double>(iu + 1);
  par[1] = ONE;
  for (int i = 1; i <= iu; ++i) {
    angle = static_cast<double>(i) * temp;
    par[2] = std::cos(angle);
    par[3] = std::sin(angle);
    // Angle addition yields the higher harmonics from the first: par(4) = cos t * cos t - sin t *
    // sin t = cos 2t and par(5) = sin 2t, and so on to 4t.
    for (int j = 4; j <= 8; j += 2) {
      par[j] = par[2] * par[j - 2] - par[3] * par[j - 1];
      par[j + 1] = par[2] * par[j - 1] + par[3] * par[j - 2];
    }
    sumold = sum;
    sum = ZERO;
    for (int j = 1; j <= 9; ++j) sum = sum + denex[j] * par[j];
    if (std::fabs(sum) > std::fabs(denmax)) {
      denmax = sum;
      isave = i;
      tempa = sumold;
    } else if (i == isave + 1) {
      tempb = sum;
    }
  }
  if (isave == 0) tempa = sum;
  if (isave == iu) tempb = denold;
  step = ZERO;
  if (tempa != tempb) {
    tempa = tempa - denmax;
    tempb = tempb - denmax;
    step = HALF * (tempa - tempb) / (tempa + tempb);
  }
  angle = temp * (static_cast<double>(isave) + step);
  par[2] = std::cos(angle);
  par[3] = std::sin(angle);
  for (int j = 4; j <= 8; j += 2) {
    par[j] = par[2] * par[j - 2] - par[3] * par[j - 1];
    par[j + 1] = par[2] * par[j - 1] + par[3] * par[j - 2];
  }
  *beta = ZERO;
  // Evaluates beta and the denominator at the refined angle; the stored denmax belonged to a
  // sample point.
  denmax = ZERO;
  for (int j = 1; j <= 9; ++j) {
    *beta = *beta + den[j] * par[j];
    denmax = denmax + denex[j] * par[j];
  }
  // Needs only the first five harmonics, because vlag is linear in wvec.
  for (int k = 1; k <= ndim; ++k) {
    V1(vlag, k) = ZERO;
    for (int j = 1; j <= 5; ++j) V1(vlag, k) = V1(vlag, k) + PROD(k, j) * par[j];
  }
  tau = V1(vlag, knew);
  dd = ZERO;
  tempa = ZERO;
  tempb = ZERO;
  for (int i = 1; i <= n; ++i) {
    V1(d, i) = par[2] * V1(d, i) + par[3] * V1(s, i);
    V1(w, i) = V1(xopt, i) + V1(d, i);
    dd = dd + sq(V1(d, i));
    tempa = tempa + V1(d, i) * V1(w, i);
    tempb = tempb + V1(w, i) * V1(w, i);
  }
  if (iterc >= n) goto L340;
  // The first pass skips this test value, since densav is still zero then. Later passes stop
  // unless the denominator grew by more than 10 percent.
  if (iterc > 1) densav = std::fmax(densav, denold);
  if (std::fabs(denmax) <= 1.1 * std::fabs(densav)) goto L340;
  densav = denmax;
  for (int i = 1; i <= n; ++i) {
    // The next s follows the gradient of the denominator with respect to d, built from tau, alpha
    // and vlag here and from the points in the loop below.
    temp = tempa * V1(xopt, i) + tempb * V1(d, i) - V1(vlag, npt + i);
    V1(s, i) = tau * BMAT(knew, i) + alpha * temp;
  }
  for (int k = 1; k <= npt; ++k) {
    sum = ZERO;
    for (int j = 1; j <= n; ++j) sum = sum + XPT(k, j) * V1(w, j);
    temp = (tau * V1(w, n + k) - alpha * V1(vlag, k)) * sum;
    for (int i = 1; i <= n; ++i) V1(s, i) = V1(s, i) + temp * XPT(k, i);
  }
  ss = ZERO;
  ds = ZERO;
  for (int i = 1; i <= n; ++i) {
    ss = ss + sq(V1(s, i));
    ds = ds + V1(d, i) * V1(s, i);
  }
  ssden = dd * ss - ds * ds;
  // A new pass needs s and d to be clearly non-parallel, as ssden goes under a square root and a
  // division at L70.
  if (ssden >= 1.0e-8 * dd * ss) goto L70;
L340:
  // Rebuilds w for the final d. This overwrites the saved column knew, so it has to wait until the
  // passes are over; newuoa_iterate later reads w for the predicted change of F.
  for (int k = 1; k <= ndim; ++k) {
    V1(w, k) = ZERO;
    for (int j = 1; j <= 5; ++j) V1(w, k) = V1(w, k) + WVEC(k, j) * par[j];
  }
  // The products are formed relative to xopt, which leaves out a unit in entry kopt.
  // newuoa_iterate adds the same unit after its own computation of vlag.
  V1(vlag, kopt) = V1(vlag, kopt) + ONE;
}

// Revises bmat, zmat and idz in place for the replacement of point knew. vlag and beta must belong
// to the accepted step. denom divides the updates, so knew has to be chosen with this value away
// from zero; newuoa_iterate ranks its candidates by the same expression.
void newuoa_update(int n, int npt, double* bmat, double* zmat, int* idz, int ndim, double* vlag,
                   double beta, int knew, double* w) {
  int nptm = npt - n - 1;
  int jl = 1, iflag, ja, jb;
  double temp, tempa, tempb = 0, alpha, tau, tausq, denom, scala, scalb;
  for (int j = 2; j <= nptm; ++j) {
    // Columns on the two sides of idz carry opposite signs and cannot be combined by a rotation,
    // so a second collecting column starts at idz.
    if (j == *idz) {
      jl = *idz;
    } else if (ZMAT(knew, j) != ZERO) {
      // Plane rotation that moves the entry of row knew from column j into column jl while leaving
      // the signed product unchanged. Entries 3 and 4 give factors 0.6 and 0.8 and become 5 and 0.
      temp = std::sqrt(sq(ZMAT(knew, jl)) + sq(ZMAT(knew, j)));
      tempa = ZMAT(knew, jl) / temp;
      tempb = ZMAT(knew, j) / temp;
      for (int i = 1; i <= npt; ++i) {
        temp = tempa * ZMAT(i, jl) + tempb * ZMAT(i, j);
        ZMAT(i, j) = tempa * ZMAT(i, j) - tempb * ZMAT(i, jl);
        ZMAT(i, jl) = temp;
      }
      // Stores an exact zero in place of whatever rounding left.
      ZMAT(knew, j) = ZERO;
    }
  }
  tempa = ZMAT(knew, 1);
  if (*idz >= 2) tempa = -tempa;
  if (jl > 1) tempb = ZMAT(knew, jl);
  // Row knew now has at most two nonzero entries, in columns 1 and jl, so two terms are enough for
  // column knew of the signed product.
  for (int i = 1; i <= npt; ++i) {
    V1(w, i) = tempa * ZMAT(i, 1);
    if (jl > 1) V1(w, i) = V1(w, i) + tempb * ZMAT(i, jl);
  }
  alpha = V1(w, knew);
  tau = V1(vlag, knew);
  tausq = tau * tau;
  denom = alpha * beta + tausq;
  // From here on vlag is the difference from the unit vector of knew, the form the updates use.
  // tau was saved first because it needs the old value.
  V1(vlag, knew) = V1(vlag, knew) - ONE;
  iflag = 0;
  if (jl == 1) {
    temp = std::sqrt(std::fabs(denom));
    tempb = tempa / temp;
    tempa = tau / temp;
    for (int i = 1; i <= npt; ++i) ZMAT(i, 1) = tempa * ZMAT(i, 1) - tempb * V1(vlag, i);
    if (*idz == 1 && temp < ZERO) *idz = 2;
    if (*idz >= 2 && temp >= ZERO) iflag = 1;
  } else {
    ja = 1;
    // The sign of beta decides which of the two columns plays which part, so that the radicands
    // below stay non-negative. jb is the other one of the pair: jl = 4 and ja = 4 give jb = 1.
    if (beta >= ZERO) ja = jl;
    jb = jl + 1 - ja;
    temp = ZMAT(knew, jb) / denom;
    tempa = temp * beta;
    tempb = temp * tau;
    temp = ZMAT(knew, ja);
    scala = ONE / std::sqrt(std::fabs(beta) * temp * temp + tausq);
    scalb = scala * std::sqrt(std::fabs(denom));
    for (int i = 1; i <= npt; ++i) {
      ZMAT(i, ja) = scala * (tau * ZMAT(i, ja) - temp * V1(vlag, i));
      ZMAT(i, jb) = scalb * (ZMAT(i, jb) - tempa * V1(w, i) - tempb * V1(vlag, i));
    }
    // A denominator that is not positive changes the sign of one column, so the boundary idz
    // between negative and positive columns moves by one.
    if (denom <= ZERO) {
      if (beta < ZERO) *idz = *idz + 1;
      if (beta >= ZERO) iflag = 1;
    }
  }
  if (iflag == 1) {
    *idz = *idz - 1;
    // Exchanges column 1 with the column at the lowered idz, so that the negative columns again
    // occupy the places before idz.
    for (int i = 1; i <= npt; ++i) {
      temp = ZMAT(i, 1);
      ZMAT(i, 1) = ZMAT(i, *idz);
      ZMAT(i, *idz) = temp;
    }
  }
  for (int j = 1; j <= n; ++j) {
    int jp = npt + j;
    // Saves row knew of bmat before the loop below overwrites it, and completes w to npt + j
    // entries for that loop.
    V1(w, jp) = BMAT(knew, j);
    tempa = (alpha * V1(vlag, jp) - tau * V1(w, jp)) / denom;
    tempb = (-beta * V1(w, jp) - tau * V1(vlag, jp)) / denom;
    for (int i = 1; i <= jp; ++i) {
      BMAT(i, j) = BMAT(i, j) + tempa * V1(vlag, i) + tempb * V1(w, i);
      // Copies the entry to its mirror position, keeping the last n rows of bmat symmetric.
      if (i > npt) BMAT(jp, i - npt) = BMAT(i, j);
    }
  }
}

// The main loop, with knew also steering the control flow: 0 means a trust-region step, a positive
// value a step that replaces this point to improve the model, and -1 a trust-region step too short
// to evaluate at once. Points in xpt, xopt and xnew are stored relative to xbase.
int newuoa_iterate(int n, int npt, double* x, double rhobeg, double rhoend, int maxfun, double* xbase,
                   double* xopt, double* xnew, double* xpt, double* fval, double* gq, double* hq,
                   double* pq, double* bmat, double* zmat, int ndim, double* d, double* vlag,
                   double* w, int* result) {
  *result = 0;
  const int np = n + 1, nh = (n * np) / 2, nptm = npt - np;
  // At least one evaluation is allowed, so f and fopt hold a real value on exit.
  const int nftest = maxfun > 1 ? maxfun : 1;
  int nf, nfm, nfmm, itemp, jpt = 0, ipt = 0, kopt = 1, idz, itest, nfsav, knew, ksave, ktemp, ih;
  double rhosq, recip, reciq, xipt = 0, xjpt = 0, f = 0, fbeg = 0, fopt = 0, temp, rho, delta, diffa,
      diffb, diffc, xoptsq, crvmin = 0, dsq, dnorm, ratio = 0, tempq, sum, sumz, dstep = 0, alpha = 0,
      suma, sumb, beta = 0, bsum, dx, vquad = 0, diff = 0, fsave, detrat, hdiag, distsq, gqsq, gisq;
  bool model_complete = false;

  for (int j = 1; j <= n; ++j) {
    V1(xbase, j) = V1(x, j);
    V1(xopt, j) = ZERO;
    for (int k = 1; k <= npt; ++k) XPT(k, j) = ZERO;
    for (int i = 1; i <= ndim; ++i) BMAT(i, j) = ZERO;
  }
  for (int i = 1; i <= nh; ++i) V1(hq, i) = ZERO;
  for (int k = 1; k <= npt; ++k) {
    V1(pq, k) = ZERO;
    for (int j = 1; j <= nptm; ++j) ZMAT(k, j) = ZERO;
  }
  // Initial interpolation points.
  rhosq = rhobeg * rhobeg;
  recip = ONE / rhosq;
  reciq = std::sqrt(HALF) / rhosq;
  nf = 0;
  nfm = nfmm = 0;
  rho = delta = rhobeg;
  diffa = diffb = diffc = ZERO;
  itest = 0;
  xoptsq = ZERO;
  idz = 1;
  nfsav = 0;
  knew = 0;
  dsq = dnorm = ZERO;
L50:
  nfm = nf;
  nfmm = nf - n;
  ++nf;
  // Point 1 is the start itself, the next n move one coordinate by +rhobeg and the following n by
  // -rhobeg. Later points move two coordinates at once.
  if (nfm <= 2 * n) {
    if (nfm >= 1 && nfm <= n) {
      XPT(nf, nfm) = rhobeg;
    } else if (nfm > n) {
      XPT(nf, nfmm) = -rhobeg;
    }
  } else {
    // Picks the coordinate pair for a mixed point. With n = 3, nfm = 7 gives itemp 1 and the pair
    // (2, 1); nfm = 9 gives jpt 3 and ipt 4, which wraps around to the pair (3, 1).
    itemp = (nfmm - 1) / n;
    jpt = nfm - itemp * n - n;
    ipt = jpt + itemp;
    if (ipt > n) {
      itemp = jpt;
      jpt = ipt - n;
      ipt = itemp;
    }
    xipt = rhobeg;
    // Each coordinate moves to the side where the single-coordinate point had the lower value,
    // which puts the mixed point in the more promising quadrant.
    if (V1(fval, ipt + np) < V1(fval, ipt + 1)) xipt = -xipt;
    xjpt = rhobeg;
    if (V1(fval, jpt + np) < V1(fval, jpt + 1)) xjpt = -xjpt;
    XPT(nf, ipt) = xipt;
    XPT(nf, jpt) = xjpt;
  }
  for (int j = 1; j <= n; ++j) V1(x, j) = XPT(nf, j) + V1(xbase, j);
  goto L310;
L70:
  V1(fval, nf) = f;
  if (nf == 1) {
    fbeg = f;
    fopt = f;
    kopt = 1;
  } else if (f < fopt) {
    fopt = f;
    kopt = nf;
  }
  if (nfm <= 2 * n) {
    if (nfm >= 1 && nfm <= n) {
      V1(gq, nfm) = (f - fbeg) / rhobeg;
      // With too few points for a matching -rhobeg step in this coordinate, the derivative stays a
      // one-sided difference and bmat gets the entries for it.
      if (npt < nf + n) {
        BMAT(1, nfm) = -ONE / rhobeg;
        BMAT(nf, nfm) = ONE / rhobeg;
        BMAT(npt + nfm, nfm) = -HALF * rhosq;
      }
    } else if (nfm > n) {
      BMAT(nf - n, nfmm) = HALF / rhobeg;
      BMAT(nf, nfmm) = -HALF / rhobeg;
      ZMAT(1, nfmm) = -reciq - reciq;
      ZMAT(nf - n, nfmm) = reciq;
      ZMAT(nf, nfmm) = reciq;
      ih = (nfmm * (nfmm + 1)) / 2;
      // Combines forward and backward slopes. For x^2 around 1 with rhobeg 0.5 they are 2.5 and
      // 1.5, so the curvature is (2.5 - 1.5) / 0.5 = 2 and the central slope is 2.
      temp = (fbeg - f) / rhobeg;
      V1(hq, ih) = (V1(gq, nfmm) - temp) / rhobeg;
      V1(gq, nfmm) = HALF * (V1(gq, nfmm) + temp);
    }
  } else {
    // The place in hq needs the plain coordinate numbers, so it is computed before ipt and jpt are
    // moved by n to name the points on the negative side.
    ih = (ipt * (ipt - 1)) / 2 + jpt;
    if (xipt < ZERO) ipt = ipt + n;
    if (xjpt < ZERO) jpt = jpt + n;
    ZMAT(1, nfmm) = recip;
    ZMAT(nf, nfmm) = recip;
    ZMAT(ipt + 1, nfmm) = -recip;
    ZMAT(jpt + 1, nfmm) = -recip;
    V1(hq, ih) = (fbeg - V1(fval, ipt + 1) - V1(fval, jpt + 1) + f) / (xipt * xjpt);
  }
  if (nf < npt) goto L50;
  // The initial model is complete: begin the iterations.
  model_complete = true;
  rho = rhobeg;
  delta = rho;
  idz = 1;
  diffa = ZERO;
  diffb = ZERO;
  itest = 0;
  xoptsq = ZERO;
  for (int i = 1; i <= n; ++i) {
    V1(xopt, i) = XPT(kopt, i);
    xoptsq = xoptsq + sq(V1(xopt, i));
  }
L90:
  // Marks the evaluation count at the start of work with this rho.
  nfsav = nf;
L100:
  knew = 0;
  // d receives the step, and the four work vectors are consecutive slices of n entries of w.
  newuoa_trust_step(n, npt, xopt, xpt, gq, hq, pq, delta, d, w, w + np - 1, w + np + n - 1,
                    w + np + 2 * n - 1, &crvmin);
  dsq = ZERO;
  for (int i = 1; i <= n; ++i) dsq = dsq + sq(V1(d, i));
  dnorm = std::fmin(delta, std::sqrt(dsq));
  // The step is too short to be worth an evaluation at this resolution, so the choice is between
  // improving the points and reducing rho.
  if (dnorm < HALF * rho) {
    knew = -1;
    delta = TENTH * delta;
    ratio = -1.0;
    if (delta <= 1.5 * rho) delta = rho;
    // With at most two evaluations since nfsav, the three stored model errors do not all describe
    // the present stage, so rho is not reduced on their account.
    if (nf <= nfsav + 2) goto L460;
    // Compares the curvature found at the interior minimum with the recent model errors. Errors at
    // least this large send control to L460 to look for a distant point; smaller ones allow rho to
    // shrink.
    temp = 0.125 * crvmin * rho * rho;
    if (temp <= std::fmax(diffa, std::fmax(diffb, diffc))) goto L460;
    goto L490;
  }
L120:
  // Shift XBASE when XOPT may be too far from it.
  if (dsq <= 1.0e-3 * xoptsq) {
    // With dsq far below xoptsq, differences of large coordinates would lose the digits of d, so
    // the origin moves to xopt. The model, bmat and the points are re-expressed, and the function
    // described stays the same.
    tempq = 0.25 * xoptsq;
    for (int k = 1; k <= npt; ++k) {
      sum = ZERO;
      for (int i = 1; i <= n; ++i) sum = sum + XPT(k, i) * V1(xopt, i);
      temp = V1(pq, k) * sum;
      sum = sum - HALF * xoptsq;
      V1(w, npt + k) = sum;
      for (int i = 1; i <= n; ++i) {
        V1(gq, i) = V1(gq, i) + temp * XPT(k, i);
        // Only half of the shift is applied here. The bmat corrections that follow use points
        // measured from the midpoint between the old and the new origin, and the second half comes
        // after them.
        XPT(k, i) = XPT(k, i) - HALF * V1(xopt, i);
        V1(vlag, i) = BMAT(k, i);
        V1(w, i) = sum * XPT(k, i) + tempq * V1(xopt, i);
        int ip = npt + i;
        for (int j = 1; j <= i; ++j) BMAT(ip, j) = BMAT(ip, j) + V1(vlag, i) * V1(w, j) + V1(w, i) * V1(vlag, j);
      }
    }
    for (int k = 1; k <= nptm; ++k) {
      sumz = ZERO;
      for (int i = 1; i <= npt; ++i) {
        sumz = sumz + ZMAT(i, k);
        V1(w, i) = V1(w, npt + i) * ZMAT(i, k);
      }
      for (int j = 1; j <= n; ++j) {
        sum = tempq * sumz * V1(xopt, j);
        for (int i = 1; i <= npt; ++i) sum = sum + V1(w, i) * XPT(i, j);
        V1(vlag, j) = sum;
        if (k < idz) sum = -sum;
        for (int i = 1; i <= npt; ++i) BMAT(i, j) = BMAT(i, j) + sum * ZMAT(i, k);
      }
      for (int i = 1; i <= n; ++i) {
        int ip = i + npt;
        temp = V1(vlag, i);
        if (k < idz) temp = -temp;
        for (int j = 1; j <= i; ++j) BMAT(ip, j) = BMAT(ip, j) + temp * V1(vlag, j);
      }
    }
    ih = 0;
    for (int j = 1; j <= n; ++j) {
      V1(w, j) = ZERO;
      for (int k = 1; k <= npt; ++k) {
        V1(w, j) = V1(w, j) + V1(pq, k) * XPT(k, j);
        XPT(k, j) = XPT(k, j) - HALF * V1(xopt, j);
      }
      for (int i = 1; i <= j; ++i) {
        ++ih;
        // Adds the explicit Hessian times xopt, so gq becomes the gradient at the new origin; the
        // implicit part was added in the loop over the points.
        if (i < j) V1(gq, j) = V1(gq, j) + V1(hq, ih) * V1(xopt, i);
        V1(gq, i) = V1(gq, i) + V1(hq, ih) * V1(xopt, j);
        // Moving the points changes the implicit Hessian, and this term of hq compensates, so
        // their sum stays the same.
        V1(hq, ih) = V1(hq, ih) + V1(w, i) * V1(xopt, j) + V1(xopt, i) * V1(w, j);
        BMAT(npt + i, j) = BMAT(npt + j, i);
      }
    }
    for (int j = 1; j <= n; ++j) {
      V1(xbase, j) = V1(xbase, j) + V1(xopt, j);
      V1(xopt, j) = ZERO;
    }
    xoptsq = ZERO;
  }
  // The model step, when KNEW is positive.
  if (knew > 0)
    newuoa_lagrange_step(n, npt, xopt, xpt, bmat, zmat, idz, ndim, knew, dstep, d, &alpha, vlag,
                         vlag + npt, w, w + np - 1, w + np + n - 1);
  // VLAG and BETA for the current D.
  for (int k = 1; k <= npt; ++k) {
    suma = ZERO;
    sumb = ZERO;
    sum = ZERO;
    for (int j = 1; j <= n; ++j) {
      suma = suma + XPT(k, j) * V1(d, j);
      sumb = sumb + XPT(k, j) * V1(xopt, j);
      sum = sum + BMAT(k, j) * V1(d, j);
    }
    // Half the difference between the squared products of point k with xopt + d and with xopt.
    // Products 2 with d and 3 with xopt give 2 * (1 + 3) = 8, equal to (25 - 9) / 2.
    V1(w, k) = suma * (HALF * suma + sumb);
    V1(vlag, k) = sum;
  }
  beta = ZERO;
  for (int k = 1; k <= nptm; ++k) {
    sum = ZERO;
    for (int i = 1; i <= npt; ++i) sum = sum + ZMAT(i, k) * V1(w, i);
    if (k < idz) {
      beta = beta + sum * sum;
      sum = -sum;
    } else {
      beta = beta - sum * sum;
    }
    for (int i = 1; i <= npt; ++i) V1(vlag, i) = V1(vlag, i) + sum * ZMAT(i, k);
  }
  bsum = ZERO;
  dx = ZERO;
  for (int j = 1; j <= n; ++j) {
    sum = ZERO;
    for (int i = 1; i <= npt; ++i) sum = sum + V1(w, i) * BMAT(i, j);
    bsum = bsum + sum * V1(d, j);
    int jp = npt + j;
    for (int k = 1; k <= n; ++k) sum = sum + BMAT(jp, k) * V1(d, k);
    V1(vlag, jp) = sum;
    bsum = bsum + sum * V1(d, j);
    dx = dx + V1(d, j) * V1(xopt, j);
  }
  beta = dx * dx + dsq * (xoptsq + dx + dx + HALF * dsq) + beta - bsum;
  V1(vlag, kopt) = V1(vlag, kopt) + ONE;
  if (knew > 0) {
    // temp is the update's denominator divided by tau^2. Values within 0.8 of zero show that alpha
    // * beta cancels much of tau^2, as with alpha * beta = -0.5 and tau = 1, and then d is
    // revised. xnew can serve as scratch here because L290 rewrites it.
    temp = ONE + alpha * beta / sq(V1(vlag, knew));
    if (std::fabs(temp) <= 0.8)
      newuoa_denominator_step(n, npt, xopt, xpt, bmat, zmat, idz, ndim, kopt, knew, d, w, vlag, &beta,
                              xnew, w + ndim, w + 6 * ndim);
  }
L290:
  for (int i = 1; i <= n; ++i) {
    V1(xnew, i) = V1(xopt, i) + V1(d, i);
    V1(x, i) = V1(xbase, i) + V1(xnew, i);
  }
  ++nf;
L310:
  if (nf > nftest) {
    // This point was prepared but not evaluated, so it is taken out of the count.
    --nf;
    goto L530;
  }
  {
    int nn = n;
    calfun(&nn, x, &f);
  }
  // Evaluations up to npt belong to the initial set and return to its set-up code at L70.
  if (nf <= npt) goto L70;
  // The final short step has been evaluated and no model update follows; L530 chooses between it
  // and the best point.
  if (knew == -1) goto L530;
  // Predicted change of F by the model, and its error.
  vquad = ZERO;
  ih = 0;
  for (int j = 1; j <= n; ++j) {
    // Linear and explicit quadratic terms of the predicted change; the diagonal terms are halved.
    // The sum after the loop adds the implicit part from w.
    vquad = vquad + V1(d, j) * V1(gq, j);
    for (int i = 1; i <= j; ++i) {
      ++ih;
      temp = V1(d, i) * V1(xnew, j) + V1(d, j) * V1(xopt, i);
      if (i == j) temp = HALF * temp;
      vquad = vquad + temp * V1(hq, ih);
    }
  }
  for (int k = 1; k <= npt; ++k) vquad = vquad + V1(pq, k) * V1(w, k);
  diff = f - fopt - vquad;
  diffc = diffb;
  diffb = diffa;
  diffa = std::fabs(diff);
  // A step longer than rho moves the mark, so the count that permits reducing rho starts again.
  if (dnorm > rho) nfsav = nf;
  fsave = fopt;
  // xopt moves at once, but kopt keeps naming the old best point until the new one is stored in
  // slot knew further down.
  if (f < fopt) {
    fopt = f;
    xoptsq = ZERO;
    for (int i = 1; i <= n; ++i) {
      V1(xopt, i) = V1(xnew, i);
      xoptsq = xoptsq + sq(V1(xopt, i));
    }
  }
  ksave = knew;
  if (knew > 0) goto L410;
  // DELTA after a trust-region step.
  if (vquad >= ZERO) {
    *result = -1;
    // A trust-region step should predict a decrease. If the model predicts none, the run ends with
    // result -1 and the best point found.
    goto L530;
  }
  // Actual over predicted change: vquad = -2 and a fall of F by 1 give 0.5, so delta becomes the
  // larger of delta / 2 and dnorm. A ratio above 0.7 allows up to twice the step length.
  ratio = (f - fsave) / vquad;
  if (ratio <= TENTH) {
    delta = HALF * dnorm;
  } else if (ratio <= 0.7) {
    delta = std::fmax(HALF * delta, dnorm);
  } else {
    delta = std::fmax(HALF * delta, dnorm + dnorm);
  }
  if (delta <= 1.5 * rho) delta = rho;
  // The interpolation point to be replaced.
  rhosq = sq(std::fmax(TENTH * delta, rho));
  ktemp = 0;
  detrat = ZERO;
  // Without an improvement the best point is protected from replacement, and a candidate has to
  // score above 1 to be worth exchanging.
  if (f >= fsave) {
    ktemp = kopt;
    detrat = ONE;
  }
  for (int k = 1; k <= npt; ++k) {
    hdiag = ZERO;
    for (int j = 1; j <= nptm; ++j) {
      temp = ONE;
      if (j < idz) temp = -ONE;
      hdiag = hdiag + temp * sq(ZMAT(k, j));
    }
    // Size of the denominator newuoa_update would face for point k. Distant points get extra
    // weight: twice the reference radius makes distsq / rhosq 4 and multiplies the score by 64.
    temp = std::fabs(beta * hdiag + sq(V1(vlag, k)));
    distsq = ZERO;
    for (int j = 1; j <= n; ++j) distsq = distsq + sq(XPT(k, j) - V1(xopt, j));
    if (distsq > rhosq) temp = temp * std::pow(distsq / rhosq, 3);
    if (temp > detrat && k != ktemp) {
      detrat = temp;
      knew = k;
    }
  }
  if (knew == 0) goto L460;
L410:
  newuoa_update(n, npt, bmat, zmat, &idz, ndim, vlag, beta, knew, w);
  V1(fval, knew) = f;
  ih = 0;
  for (int i = 1; i <= n; ++i) {
    // The weight pq(knew) refers to the old point, so its outer product is moved into hq before
    // xpt is overwritten, and the weight is then cleared.
    temp = V1(pq, knew) * XPT(knew, i);
    for (int j = 1; j <= i; ++j) {
      ++ih;
      V1(hq, ih) = V1(hq, ih) + temp * XPT(knew, j);
    }
  }
  V1(pq, knew) = ZERO;
  for (int j = 1; j <= nptm; ++j) {
    // Adds diff times the Lagrange function of the new point, which corrects the model there
    // without disturbing the other interpolation conditions. The gradient gets its share in the
    // loop below.
    temp = diff * ZMAT(knew, j);
    if (j < idz) temp = -temp;
    for (int k = 1; k <= npt; ++k) V1(pq, k) = V1(pq, k) + temp * ZMAT(k, j);
  }
  gqsq = ZERO;
  for (int i = 1; i <= n; ++i) {
    V1(gq, i) = V1(gq, i) + diff * BMAT(knew, i);
    gqsq = gqsq + sq(V1(gq, i));
    XPT(knew, i) = V1(xnew, i);
  }
  // After small changes of F at DELTA = RHO, possibly replace the model by
  // the least Frobenius norm interpolant.
  if (ksave == 0 && delta == rho) {
    if (std::fabs(ratio) > 1.0e-2) {
      itest = 0;
    } else {
      for (int k = 1; k <= npt; ++k) V1(vlag, k) = V1(fval, k) - V1(fval, kopt);
      gisq = ZERO;
      for (int i = 1; i <= n; ++i) {
        sum = ZERO;
        for (int k = 1; k <= npt; ++k) sum = sum + BMAT(k, i) * V1(vlag, k);
        gisq = gisq + sum * sum;
        V1(w, i) = sum;
      }
      ++itest;
      // itest counts poor steps: a ratio within 0.01 of zero together with a squared gradient at
      // least 100 times that of the alternative model. A larger ratio or a smaller gradient resets
      // it, and the third such step brings the replacement.
      if (gqsq < 1.0e2 * gisq) itest = 0;
      if (itest >= 3) {
        for (int i = 1; i <= n; ++i) V1(gq, i) = V1(w, i);
        for (int i = 1; i <= nh; ++i) V1(hq, i) = ZERO;
        for (int j = 1; j <= nptm; ++j) {
          V1(w, j) = ZERO;
          for (int k = 1; k <= npt; ++k) V1(w, j) = V1(w, j) + V1(vlag, k) * ZMAT(k, j);
          if (j < idz) V1(w, j) = -V1(w, j);
        }
        for (int k = 1; k <= npt; ++k) {
          V1(pq, k) = ZERO;
          for (int j = 1; j <= nptm; ++j) V1(pq, k) = V1(pq, k) + ZMAT(k, j) * V1(w, j);
        }
        itest = 0;
      }
    }
  }
  if (f < fsave) kopt = knew;
  // A gain of at least a tenth of the prediction, or a step made for the model's sake, leads
  // straight to a new trust-region step. Otherwise the positions of the points are examined next.
  if (f <= fsave + TENTH * vquad) goto L100;
  if (ksave > 0) goto L100;
  knew = 0;
L460:
  // Finds the point farthest from xopt among those more than 2 * delta away. knew keeps its 0 or
  // -1 when there is none.
  distsq = 4.0 * delta * delta;
  for (int k = 1; k <= npt; ++k) {
    sum = ZERO;
    for (int j = 1; j <= n; ++j) sum = sum + sq(XPT(k, j) - V1(xopt, j));
    if (sum > distsq) {
      knew = k;
      distsq = sum;
    }
  }
  if (knew > 0) {
    // A tenth of the distance, at most delta / 2 and at least rho: distance 10 with delta 3 and
    // rho 0.5 gives 1. dsq is set as well because beta is computed from it.
    dstep = std::fmax(std::fmin(TENTH * std::sqrt(distsq), HALF * delta), rho);
    dsq = dstep * dstep;
    goto L120;
  }
  // With no distant point left, work at this rho continues while the last step lowered F or while
  // delta or dnorm exceeds rho.
  if (ratio > ZERO) goto L100;
  if (std::fmax(delta, dnorm) > rho) goto L100;
L490:
  if (rho > rhoend) {
    delta = HALF * rho;
    // Shrinks rho in stages that land exactly on rhoend. From 1 to 0.001 the ratio is 1000, so rho
    // becomes 0.1; then the ratio 100 gives 10 * 0.001 = 0.01, and the ratio 10 goes to rhoend.
    ratio = rho / rhoend;
    if (ratio <= 16.0) {
      rho = rhoend;
    } else if (ratio <= 250.0) {
      rho = std::sqrt(ratio) * rhoend;
    } else {
      rho = TENTH * rho;
    }
    delta = std::fmax(delta, rho);
    goto L90;
  }
  // The last step was too short to evaluate earlier, but at the final rho it gets its one
  // evaluation before the run ends.
  if (knew == -1) goto L290;
L530:
  if (!model_complete) {
    // Stopped before the initial model was complete: the best point so far
    // is one of the interpolation points already evaluated.
    for (int i = 1; i <= n; ++i) V1(xopt, i) = XPT(kopt, i);
  }
  // f is below fopt only when the final short step was the better point, and x already holds it
  // then. Otherwise x is rebuilt from the best point.
  if (fopt <= f) {
    for (int i = 1; i <= n; ++i) V1(x, i) = V1(xbase, i) + V1(xopt, i);
    f = fopt;
  }
  // Keeps -1 from the failed prediction; any other ending reports the number of evaluations made.
  if (*result == 0) *result = nf;
  return 0;
}

// Divides the workspace w into the arrays of newuoa_iterate without checking sizes. npt must be at
// least n + 2, because newuoa_update uses the first column of zmat, and zmat has npt - n - 1
// columns.
int newuoa_solve(const int* n, const int* npt, double* x, const double* rhobeg, const double* rhoend,
                 const int* maxfun, double* w, int* result) {
  const int nn = *n, np = *npt;
  const int ndim = np + nn, nptm = np - nn - 1;
  double* xbase = w;
  double* xopt = xbase + nn;
  double* xnew = xopt + nn;
  double* xpt = xnew + nn;
  double* fval = xpt + static_cast<long>(nn) * np;
  double* gq = fval + np;
  double* hq = gq + nn;
  double* pq = hq + (nn * (nn + 1)) / 2;
  double* bmat = pq + np;
  double* zmat = bmat + static_cast<long>(ndim) * nn;
  double* d = zmat + static_cast<long>(np) * nptm;
  double* vlag = d + nn;
  // The tail has to hold 11 * ndim values: ndim for w in newuoa_denominator_step and five columns
  // of ndim each for wvec and prod.
  double* ww = vlag + ndim;
  newuoa_iterate(nn, np, x, *rhobeg, *rhoend, *maxfun, xbase, xopt, xnew, xpt, fval, gq, hq, pq, bmat,
                 zmat, ndim, d, vlag, ww, result);
  return 0;
}
