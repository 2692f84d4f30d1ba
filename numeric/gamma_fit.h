#pragma once
// Shape p and scale q of the gamma-variate curve t^p exp(-t/q) with a given
// peak time (p q) and full width at half maximum.

typedef struct gam_pq {
  double p, q;
} gam_pq;

// (p, q); both -1 (and nothing changed) when peak or fwhm is not positive.
gam_pq gam_find_pq(double peak, double fwhm);
// |width between the half-height points - wanted FWHM| for p = parm[0],
// using the peak and FWHM of the fit in progress (npar is ignored).
double gam_find_cost(int npar, double* parm);
