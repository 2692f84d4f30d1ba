// Velmora's white-noise fields: the per-simulation random streams, the
// draw of one field, the spread of a field over a mask and the rescaling of
// a block of fields to unit spread.  A field depends only on the seed, its
// stream index and the mask.
#pragma once

#include <cstdint>

#include "programs/Velmora/velmora_buffer.h"

// The SplitMix64 step that turns a word into a stream state: z = x +
// 0x9E3779B97F4A7C15; z == 0 gives 0x9E3779B97F4A7C15, else the finaliser.
uint64_t velmora_mix_state(uint64_t x);

// The random state of simulation s (counted from 0 over the run):
// velmora_mix_state(seed XOR ((s + 1) * 0xD1B54A32D192ED03)).
uint64_t velmora_stream_state(uint64_t seed, int s);

// n standard-normal deviates (zgaussian2_sss) from state, one per position
// in order; a value whose mask byte is 0 is drawn and then set to 0 (mask
// may be null).
void velmora_draw_noise(float *out, int n, const uint8_t *mask, uint64_t state);

// White noise of simulation s: velmora_draw_noise from its stream state.
void white_noise_field(float *out, int n, const uint8_t *mask, uint64_t seed, int s);

// k fields at once: outs[j] gets what velmora_draw_noise(outs[j], n, mask,
// states[j]) gives it, bit for bit (the states are read, not advanced).
// The fields must not overlap; k < 1 or n < 1 does nothing.
void velmora_draw_noise_many(float *const *outs, int k, int n, const uint8_t *mask, const uint64_t *states);

// White noise of simulations s0 .. s0 + k - 1 into outs[0 .. k-1]: what k
// calls of white_noise_field give.
void white_noise_fields(float *const *outs, int k, int n, const uint8_t *mask, uint64_t seed, int s0);

// Sample standard deviation (divisor count - 1) of the in-mask values; 0
// when fewer than two count.
double masked_sd(const float *field, int n, const uint8_t *mask);
// masked_sd given the in-mask count m and the in-mask sum (added in node
// order, as masked_sd adds it).
double masked_sd_from_sum(const float *field, int n, const uint8_t *mask, long long m, double sum);

// For each of the nf fields (n values each, mask may be null), exactly what
// unit_sd_rescale(fields[f], n, mask, nullptr, sum) does to it, sum being
// &in_mask_sums[f] (or null when in_mask_sums is null): every value divided
// by the in-mask standard deviation, or the field left unchanged when fewer
// than two values are in the mask or the deviation is not finite or not
// above 2^-52.  The fields are walked together, each field's sums still
// added in node order, so every value comes out bit for bit as the one-field
// routine gives it.  ok_per_field (may be null) gets each field's success,
// sd_per_field (may be null) each field's deviation (as unit_sd_rescale's
// sd_out; left alone when fewer than two values are in the mask).  True when
// every field was rescaled; false for absent inputs (nothing changed) or
// when any field could not be.
bool velmora_rescale_fields(float *const *fields, int nf, int n, const uint8_t *mask, const double *in_mask_sums,
                            bool *ok_per_field, double *sd_per_field = nullptr);

// field[i] = float(double(field[i]) / sd) for i in [0, n), bit for bit, the
// step of unit_sd_rescale that divides (sd > 0 and finite).
void velmora_divide_field(float *field, int n, double sd);

// The deviation of a field from its in-mask sum of squared differences
// over m > 1 values, and whether a field of that deviation can be rescaled
// (finite and above 2^-52): the rule of velmora_rescale_fields.
double velmora_deviation(double ss, long long m);
bool velmora_can_rescale(double sd);

// The first walk of the rescaling of fields held in smoothed rows: sum[f]
// the in-mask sum of every lane (r.stride of them) added in node order, as
// velmora_rescale_fields adds it, and squares[f] (may be null) the sum of
// the squared values.  False for rows it cannot read.
bool velmora_row_sums(const velmora_rows &r, const uint8_t *mask, double *sum, double *squares);
