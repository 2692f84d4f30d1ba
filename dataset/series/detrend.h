// In-place detrending and normalisation of float arrays, the standard
// reference sets, and the generic detrending of a series by Legendre
// polynomials of the scaled index plus caller arrays.
#pragma once

#include "image/mri_image.h"

int THD_vector_is_zero(int n, const float *v);
int THD_vector_is_constant(int n, const float *v);
void THD_detrend_const(int n, float *v, float *mean);
void THD_linear_trend(int n, const float *v, float *a, float *b);
void THD_detrend_linear(int n, float *v, float *a, float *b);
void THD_detrend_linear_complex(int n, complex *cv);
void THD_quadratic_trend(int n, const float *v, float *a, float *b, float *c);
void THD_detrend_quadratic(int n, float *v, float *a, float *b, float *c);
void THD_detrend_cubic(int n, float *v);
// Scales v to unit length; the factor applied, or 0 (v unchanged).
float THD_normalize_vector(int n, float *v);
void THD_normalize_rms(int n, float *v);
void THD_normalize_maxabs(int n, float *v);
void THD_normalize_abssum(int n, float *v);
// nref Legendre polynomial arrays of nvals values over [-1, 1]; the caller
// frees each array and the pointer array. Null (after a message) when
// nref < 1 or nref >= nvals.
float **THD_build_polyref(int nref, int nvals);
// 2*corder+3 arrays: constant, line, parabola, corder sine/cosine pairs.
float **THD_build_trigref(int corder, int nvals);

// Removes the least-squares fit of Legendre polynomials of degree 0..polort
// (polort < 0: none) of the scaled index and the nort arrays ort; fit (may
// be null) receives the nref coefficients in that order.
void THD_generic_detrend_LSQ(int npt, float *far, int polort, int nort, float **ort, float *fit);
// The same by least absolute deviations; npt < -1 computes the fit of -npt
// values without changing far.
void THD_generic_detrend_L1(int npt, float *far, int polort, int nort, float **ort, float *fit);
// Adds back a fit in the same regressors (Legendre polynomials and ort), so
// that it inverts THD_generic_detrend_LSQ for every polort.
void THD_generic_retrend(int npt, float *far, int polort, int nort, float **ort, const float *fit);
