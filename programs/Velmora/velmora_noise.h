// Velmora's noise fields and their smoothing: the per-simulation random
// stream, white noise, the heat-kernel passes (fixed count or the adaptive
// search to a target FWHM), the FWHM estimate of one field and the rescaling
// to unit standard deviation.
//
// A field depends only on the seed, its global simulation index and the
// settings: nothing random is kept between fields.
#pragma once

#include <cstdint>
#include <vector>

#include "programs/Velmora/velmora_buffer.h"
#include "programs/Velmora/velmora_domain.h"
#include "programs/Velmora/velmora_fields.h"
#include "programs/Velmora/velmora_reach.h"

// The kernel in compressed rows from the heat-kernel table of SO for sigma,
// with its breadth-first buffer order (velmora_order_kernel); false (k
// untouched) when the table cannot be made.
bool velmora_make_kernel(PLIV_SurfaceObject *SO, double sigma, velmora_kernel *k);
// Gives k a buffer order in which neighbours sit near each other: the
// breadth-first order of the kernel's rows from node 0 (then from the next
// node not reached), and the rows in that order.
void velmora_order_kernel(velmora_kernel *k);

// Applies `passes` passes to field (in place; double precision throughout,
// rounded to float once at the end).  Out-of-mask nodes keep their value;
// in-mask nodes renormalise over their in-mask neighbours.  False for null
// inputs, a negative count or a scratch smaller than the kernel.
bool heat_smooth_passes(const velmora_kernel *k, int passes, float *field, const uint8_t *mask, sim_scratch *s);
// The same passes applied to nf fields at once (each exactly as
// heat_smooth_passes smooths it alone); false as heat_smooth_passes is.
bool heat_smooth_many(const velmora_kernel *k, int passes, float *const *fields, int nf, const uint8_t *mask);
// heat_smooth_many with the caller's buffers (grown when smaller), so a
// worker smooths block after block without allocating.  Successive
// passes run tile by tile over rows of tile_rows nodes (0: chosen here, and
// only where the rows' neighbours lie near them; negative: whole passes);
// the values are the same bits whatever the tiling.  in_mask_sums (may be
// null) gets, per field, the sum of its stored in-mask values added in node
// order (the sum masked_sd makes).
bool heat_smooth_block(const velmora_kernel *k, int passes, float *const *fields, int nf, const uint8_t *mask,
                       velmora_block_buffers *bufs, int tile_rows = 0,
                       double *in_mask_sums = nullptr);

// Whether velmora_smooth_noise_rows can smooth nf fields by `passes` passes
// on the rows of k (the passes fused over float rows).
bool velmora_noise_rows_possible(const velmora_kernel *k, int passes, int nf);
// The white noise of nf streams (stream j what velmora_draw_noise(...,
// states[j]) draws; the states are read, not advanced) drawn straight into
// the rows of the caller's buffers and smoothed there by `passes` passes:
// *out gets the smoothed rows, each value the bits heat_smooth_block gives
// the field.  The rows stay valid until the buffers are used again.  False
// (nothing drawn) when velmora_noise_rows_possible says no or for null
// inputs.
bool velmora_smooth_noise_rows(const velmora_kernel *k, int passes, const uint64_t *states, int nf,
                               const uint8_t *mask, velmora_block_buffers *bufs, velmora_rows *out);

// Divides every value by the in-mask standard deviation (mean kept); false,
// field unchanged, for fewer than two in-mask values or a deviation that is
// not finite or not above 2^-52.  *sd_out (may be null) gets the deviation.
// in_mask_sum (may be null) is the field's in-mask sum when the caller has
// it (as heat_smooth_block gives it), saving that sweep.
bool unit_sd_rescale(float *field, int n, const uint8_t *mask, double *sd_out, const double *in_mask_sum = nullptr);

// FWHM of one field (values field[i * stride]) from the differences along
// the surface's edges: the estimate, 0 for no measurable smoothness, or -1
// when it cannot be estimated.
float surface_fwhm_estimate(const PLIV_SurfaceObject *SO, const float *field, int stride, const uint8_t *mask);

// The adaptive search of one block of B fields (each n_nodes values): the
// number of passes after which the mean FWHM of the detrended block first
// exceeds target_fwhm, or max_passes; -1 on failure.  *master_fwhm gets the
// last mean.  progress (may be null) is called after each pass.  trace (may
// be null) follows the search: its estimates, the pass after which a field
// of the block kept less than a millionth of its spread, and whether it
// failed for want of any estimate (trace->lost).
int adaptive_block_smooth(const PLIV_SurfaceObject *SO, const velmora_kernel *k, float *const *fields, int B,
                          const uint8_t *mask, int max_passes, double target_fwhm, float *master_fwhm,
                          void (*progress)(int done, int max_passes, void *data), void *data,
                          velmora_reach_trace *trace = nullptr);
