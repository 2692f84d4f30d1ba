// Velmora's autocorrelation-matched noise: noise whose spatial
// autocorrelation along the surface follows
//   ACF(r) = a exp(-r^2 / (2 b^2)) + (1 - a) exp(-r / c).
// One heat kernel cannot make the exponential tail, so every simulated
// field is a weighted sum of independent component fields, each smoothed by
// its own number of passes of the run's kernel and scaled to unit standard
// deviation.  The calibration measures each component's autocorrelation on
// the surface, fits the weights, and checks the result on a few generated
// fields.
//
// How the run's stages use it (the stage that owns the surface, the kernel
// and the node mask supplies the smoother):
//   smoothing stage:   velmora_acf_kernel_target(opts, L, &eff, &kernel_fwhm);
//                      ... bandwidth search for kernel_fwhm -> ratio, passes ...
//                      velmora_acf_kernel_chosen(opts, L, eff, ratio, passes);
//   calibration stage: mix = velmora_acf_calibrate(SO, &smoother, mask, opts, debug_text);
//   per simulation s:  acf_mixture_field(SO, &smoother, mix, field, mask, opts->seed, s, work);
//                      then zero passes and the unit-variance rescaling
//   end of run:        free_acf_mixture(mix);
//
// Fields are float arrays of SO->N_Node values; a node mask is one byte per
// node (non-zero = in) or null for every node.  Random streams depend only
// on the seed and the indices named, never on the block size.
#pragma once

#include <cstdint>
#include <string>

#include "numeric/numeric_types.h"
#include "programs/Velmora/velmora_opts.h"
#include "surface/objects/geodesic_offsets.h"
#include "surface/objects/surface_object.h"

// The smoothing services of the run the calibration borrows: the kernel
// pass of the run's weights and the FWHM estimate of one field.
struct acf_smoother {
  // Applies `passes` passes in place (masked as the run masks); false on
  // failure.
  bool (*smooth)(void *data, int passes, float *field);
  // The FWHM of a field: > 0, 0 (no measurable smoothness) or -1 (failure).
  float (*fwhm)(void *data, const float *field);
  void *data;
  // Optional: `passes` passes applied to nf fields at once, each field with
  // exactly the arithmetic of `smooth`; null: smooth one field at a time.
  bool (*smooth_many)(void *data, int passes, float *const *fields, int nf) = nullptr;
};

// Smooths nf fields by `passes` passes through sm (together when it can).
bool acf_smooth_fields(const acf_smoother *sm, int passes, float *const *fields, int nf);

// The calibrated mixture (made by calibrate_acf_mixture, freed by
// free_acf_mixture); fields in this order.
struct acf_mixture {
  int n_basis;                           // components, 2..64
  int *basis_passes;                     // n_basis smoothing passes, strictly increasing, >= 1
  double *basis_weights;                 // n_basis weights, >= 0, summing to 1
  double acf_a, acf_b, acf_c;            // the requested parameters
  double fit_rms;                        // RMS of fitted minus target over usable bins; -1: none usable
  double fit_fwhm;                       // FWHM of the model fitted to the predicted curve; -1: failed
  double gen_a, gen_b, gen_c, gen_fwhm;  // fit to generated fields; all -1: not verified
  int total_passes;                      // sum of basis_passes
};

// ---- random streams ---------------------------------------------------

// Streams are made by velmora_mix_state and drawn by velmora_draw_noise
// (velmora_noise.h); a white-noise field's state is velmora_stream_state.
// The state of basis field m of component k (of n_basis):
// x = ((n_basis*m + k + 1) * 0xD1B54A32D192ED03) XOR seed XOR 0x5BF03635.
uint64_t acf_basis_state(uint64_t seed, int n_basis, int m, int k);
// The state of component i of simulation s's mixture field:
// x = seed XOR ((i*1000003 + s + 1) * 0xD1B54A32D192ED03), the sum taken
// modulo 2^32 as a signed 32-bit value and sign-extended, products modulo 2^64.
uint64_t acf_component_state(uint64_t seed, int component, int sim);

// ---- the requested curve ----------------------------------------------

// a exp(-r^2 / (2 b^2)) + (1 - a) exp(-r / c).
double acf_model_value(double a, double b, double c, double r);
// The distance where the curve falls to one half, searched in steps of
// 0.05 L below 500 L and interpolated linearly; -1 when L <= 0, when the
// curve stays above 0.5 up to 500 L, or when the result is not positive.
double acf_half_radius(double a, double b, double c, double L);
// The n_basis target FWHMs of the ladder (geometric from K = 2.355 b 0.5/sqrt 2
// to U = 2 c ln 2 1.5/sqrt 2 when U > 1.5 K, else to 4 K).
void acf_ladder_scales(double b, double c, int n_basis, double *scale);
// Completes and orders a ladder in place: a component with passes <= 0 gets
// max(previous, 1) * 2 (the first gets 2); then the first is at least 1 and
// each later one at least one more than its predecessor.  Returns the sum.
int acf_complete_ladder(int *passes, int n_basis);

// ---- autocorrelation estimates ------------------------------------------

// Adds one field's autocorrelation estimate to running sums (nb bins of
// width w: bin i holds the distances that round to i*w).  Needs at least 9
// in-mask values of positive variance.  From every stride-th in-mask node,
// pairs with in-mask nodes of rings >= 1 within radius (geodesic offsets in
// OffS, made for SO->N_Node and recycled after each centre) add to their
// bin; every bin 1..nb-1 with at least 6 pairs adds its correlation to
// sums[i] and 1 to counts[i]; bin 0 adds 1 to both.  False (sums unchanged)
// for bad input, too few values, no variance or a failed propagation.
bool accumulate_acf(const PLIV_SurfaceObject *SO, const float *field, const unsigned char *mask, int nb, double *sums,
                    int *counts, float radius, float w, PLIV_LAYERED_OFFSETS *OffS, int stride);
// The model fitted to bin values (values below -0.5 are unusable) at bin
// width w: (a, b, c, FWHM); all -1 when w <= 0, fewer than 5 usable bins,
// too many bins or the fit fails (quietly: the caller reports).  Not for
// use from several threads at once (it holds the message capture).
float_quad fit_acf_curve(const double *values, int nb, float w);
// The autocorrelation of one field and its model fit (width <= 0: the
// average edge length; radius <= 0: 20 of them; at least 5 bins; every
// node a centre).  False, outputs untouched, on failure.
bool measure_field_acf(const PLIV_SurfaceObject *SO, const float *field, const unsigned char *mask, double *a,
                       double *b, double *c, float radius, float width, double *fwhm);

// ---- the weight fit -----------------------------------------------------

// w(k) = p(k)^2 / sum p(j)^2; every weight 1/n when that sum is 0.
void weights_from_params(const double *p, double *w, int n);
// The minimiser's objective during a calibration: the squared error, over
// the usable bins, of the weighted component curves against the target
// (1e30 for n > 64 or outside a calibration).
double acf_mixture_cost(int n, double *p);

// ---- calibration and mixture fields ---------------------------------------

// Calibrates a mixture of n_basis (2..64) components for the curve (a, b,
// c) on SO (with its edge list and neighbour lists).  radius and width <= 0
// take the defaults (20 and 1 average edge lengths).  At verbosity above 1
// prints one line per component, and *debug_text (when not null) receives
// the diagnostic table (r, target, predicted, generated, usable); it is
// left "" otherwise.  Returns a new mixture, or null after a message
// (nothing left allocated) when centre_passes <= 0, input is missing, the
// bins are too few, the curve never falls to one half, a smoothing, an
// estimate or the minimiser fails.
acf_mixture *calibrate_acf_mixture(const PLIV_SurfaceObject *SO, const acf_smoother *sm, const unsigned char *mask,
                                   int n_basis, int centre_passes, uint64_t seed, double a, double b, double c,
                                   float radius, float width, int verbosity, std::string *debug_text);
// Simulation sim's mixture field into out (cleared first): every component
// of positive weight drawn from its stream, smoothed by its passes and
// added with factor sqrt(weight) / sd.  work: SO->N_Node floats of scratch.
// False after a message for bad input, a failed smoothing or a component
// without spread; out is then incomplete.
bool acf_mixture_field(const PLIV_SurfaceObject *SO, const acf_smoother *sm, const acf_mixture *mix, float *out,
                       const unsigned char *mask, uint64_t seed, int sim, float *work);
// The mixture fields of simulations sim0 .. sim0 + nf - 1 into outs[0..nf-1],
// each the same as acf_mixture_field makes it, the fields of a component
// smoothed together.  work: nf x SO->N_Node floats of scratch.
bool acf_mixture_fields(const PLIV_SurfaceObject *SO, const acf_smoother *sm, const acf_mixture *mix,
                        float *const *outs, int nf, const unsigned char *mask, uint64_t seed, int sim0, float *work);
// Releases a mixture and its arrays (null accepted).
void free_acf_mixture(acf_mixture *mix);

// ---- the program's steps (stop the run through ERROR_exit) -----------------

// From the requested curve and L (the average edge length): the effective
// FWHM (twice the half radius) and the FWHM to choose the kernel for,
// max(2.05 L, effective / sqrt 2).  Stops with "Requested ACF never falls
// below 0.5; check -acf a b c".
void velmora_acf_kernel_target(const velmora_opts *opts, double L, double *effective_fwhm, double *kernel_fwhm);
// Takes the kernel choice (ratio sigma/L and pass count of the bandwidth
// search): ratio <= 0 stops with "Could not choose a kernel for the
// requested ACF (effective FWHM %.4g)".  Sets opts->sigma (unless -sigma
// was given) and, without -Niter, opts->n_passes (16 when the count is
// below 1); prints the target line when verbosity is not 0.
void velmora_acf_kernel_chosen(velmora_opts *opts, double L, double effective_fwhm, double ratio, int passes);
// Calibrates the run's mixture with the run's settings, prints the
// calibration lines and the fit warnings, and returns the mixture (owned
// by the caller).  Stops with "Failed to calibrate the ACF mixture".
// debug_text as for calibrate_acf_mixture (filled at verbosity 2).
acf_mixture *velmora_acf_calibrate(const PLIV_SurfaceObject *SO, const acf_smoother *sm, const unsigned char *mask,
                                   const velmora_opts *opts, std::string *debug_text);
