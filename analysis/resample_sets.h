// Bootstrap index tables (optionally within strata), circular-shift tables
// and a stateless source of random Fourier phases.  Every kind draws from a
// SplitMix64 stream started at the caller's seed XOR a constant of the kind,
// so one seed gives three different streams and every table is reproducible.
// Draw 0 of the shift and phase sets is the identity.
//
// Bad arguments and exhausted memory give null without a message.
#pragma once

#include <cstdint>

#define THD_BOOT_SEED_MIX 0xd1b54a32d192ed03ULL
#define THD_SHIFT_SEED_MIX 0xa0761d6478bd642fULL
#define THD_PHASE_SEED_MIX 0xe7037ed1a0b428dbULL

typedef struct THD_boot_set {
  int nboot;   // number of draws (rows); every row is random
  int n;       // number of observations
  int *index;  // nboot x n row-major: observation drawn for each position
} THD_boot_set;

typedef struct THD_shift_set {
  int ndraw;      // draws including draw 0
  int nunit;      // number of series
  int ntime;      // series length T
  int min_shift;  // smallest allowed shift
  int *shift;     // ndraw x nunit; row 0 all 0, others in [min_shift, T-min_shift]
} THD_shift_set;

typedef struct THD_phase_set {
  int ndraw;      // draws including draw 0
  int nunit;      // number of series
  int ntime;      // series length T
  int nbin;       // randomised bins 1..nbin, nbin = (T-1)/2
  uint64_t seed;  // caller's seed XOR THD_PHASE_SEED_MIX
} THD_phase_set;

// One SplitMix64 step on *state; returns the value.
uint64_t THD_splitmix64_next(uint64_t *state);
// Unbiased integer in [0, k) from the stream (rejection of the top values).
uint64_t THD_splitmix64_below(uint64_t *state, uint64_t k);

// Bootstrap with replacement; null when n < 2, nboot < 1 or no memory.
THD_boot_set *THD_boot_set_build(int n, int nboot, uint64_t seed);
// Bootstrap within strata (codes compared as integers; null codes give the
// table of THD_boot_set_build).
THD_boot_set *THD_boot_set_build_strata(int n, int nboot, uint64_t seed, const int *strata);
void THD_boot_set_free(THD_boot_set *set);

// Circular shifts of units series of length T; null when units < 2, T < 3,
// ndraw < 1, min_shift < 1, T - 2*min_shift < 1 or no memory.
THD_shift_set *THD_shift_set_build(int units, int T, int ndraw, int min_shift, uint64_t seed);
void THD_shift_set_free(THD_shift_set *set);
// The distinct alignments of one shift applied to every unit: the identity
// and each shift in [min_shift, T-min_shift], T - 2*min_shift + 2 in all
// (0 when THD_shift_set_build would refuse T and min_shift).
int THD_shift_alignments(int T, int min_shift);
// Each of those alignments once, in order: draw 0 the identity, draw d
// (d >= 1) shift min_shift + d - 1 for every unit; ndraw is their number.
// Null as THD_shift_set_build.
THD_shift_set *THD_shift_set_enumerate(int units, int T, int min_shift);
// Draws of those alignments: draw 0 the identity, each other draw one of
// the THD_shift_alignments(T, min_shift) alignments, uniformly and with
// replacement, the identity among them (one value of the shift stream per
// draw, 0 the identity and v >= 1 shift min_shift + v - 1), the same shift
// for every unit.  Since the observed alignment can be drawn, the share of
// draws reaching the observed statistic (draw 0 included) is a p that holds
// its level at any number of draws.  Null as THD_shift_set_build.
THD_shift_set *THD_shift_set_draw_alignments(int units, int T, int ndraw, int min_shift, uint64_t seed);

// Phase source; null when units < 2, T < 3, ndraw < 1 or no memory.
THD_phase_set *THD_phase_set_build(int units, int T, int ndraw, uint64_t seed);
// Cosine and sine of the phase of (draw 1..ndraw-1, unit, bin 1..nbin);
// cosine 1 and sine 0 for anything outside; nothing when an output is null.
void THD_phase_set_angle(const THD_phase_set *set, int draw, int unit, int bin, float *cs,
                         float *sn);
void THD_phase_set_free(THD_phase_set *set);
