#pragma once
// Seeded pseudo-random numbers with exactly reproducible streams: the
// Marsaglia-Tsang ziggurat normal (128 layers, single precision) fed by a
// 64-bit xorshift state, Marsaglia's small 32-bit generators, a uniform
// deviate and an exponential ziggurat.  The generator core takes all its
// state through pointers; only the zgaussian2 layer keeps process state.

#include <cstddef>
#include <cstdint>

// Process-wide state of the zgaussian2 layer (zero until zgaussian2_init).
extern uint64_t zigg_jsr64;
extern uint32_t zigg_kn[128];
extern float zigg_fn[128];
extern float zigg_wn[128];

// Seeds zigg_jsr64 with one MMIX step of the seed (seed 0: the clock) and
// rebuilds the normal tables (a draw before it builds them on first use).
void zgaussian2_init(uint32_t seed);
// Standard normal deviate from the process-wide state.
float zgaussian2(void);
// Standard normal deviate from the caller's 64-bit state (advanced by
// exactly one xorshift step per deviate).
float zgaussian2_sss(uint64_t* state);
// n standard normal deviates from the caller's 64-bit state into out[0..n-1]:
// the same values, in order, and the same final state as n calls of
// zgaussian2_sss (n 0 leaves both untouched).
void zgaussian2_fill(uint64_t* state, float* out, size_t n);
// k streams at once: stream j gets exactly what zgaussian2_fill(&states[j],
// outs[j], n) gives it (the same values bit for bit and the same final
// state), the generators stepped side by side so that their chains overlap.
// The output arrays must not overlap one another; k < 1 or n 0 does nothing.
void zgaussian2_fill_many(uint64_t* states, float* const* outs, int k, size_t n);
// The same without processor-specific vectors (groups of four streams in
// turn): what zgaussian2_fill_many runs where AVX2 is missing.
void zgaussian2_fill_many_portable(uint64_t* states, float* const* outs, int k, size_t n);
// A state word derived from an index and the current zigg_jsr64 (read only).
uint64_t zgaussian2_thread_seed(uint32_t index);

uint32_t cong_seeded(uint32_t* c);
uint32_t shr3_seeded(uint32_t* j);
uint32_t mwc_seeded(uint32_t* w, uint32_t* z);
uint32_t kiss_seeded(uint32_t* c, uint32_t* j, uint32_t* w, uint32_t* z);

// Uniform deviate in [0, 1] from the three-shift-register state j.
float r4_uni(uint32_t* j);
void r4_nor_setup(uint32_t kn[128], float fn[128], float wn[128]);
float r4_nor(uint32_t* j, const uint32_t kn[128], const float fn[128], const float wn[128]);
void r4_exp_setup(uint32_t ke[256], float fe[256], float we[256]);
float r4_exp(uint32_t* j, const uint32_t ke[256], const float fe[256], const float we[256]);
