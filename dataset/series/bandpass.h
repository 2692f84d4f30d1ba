// FFT band-pass of many equal-length time series with detrending and
// orthogonal regressors (dt in seconds, frequencies in Hz).
#pragma once

#include "dataset/series/series_vectors.h"

void THD_bandpass_fix_fft_length(int n);
int THD_bandpass_feasible(int ntime, float dt, float fbot, float ftop, int verb);
int THD_bandpass_dof_kept(int ntime, float dt, float fbot, float ftop, int verb);
// Detrends (mode 0 mean, 1 line, 2 quadratic, other none), band-passes and
// projects out the filtered orts from every series in place; returns the
// degrees of freedom removed, scaled to nlen (0 on refusal or FFT failure).
int THD_bandpass_vectors(int nlen, int nvec, float **vec, float dt, float fbot, float ftop, int qdet, int nort,
                         float **ort);
int THD_bandpass_vectim(THD_vectim *mrv, float dt, float fbot, float ftop, int qdet, int nort, float **ort);
