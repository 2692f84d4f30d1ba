// Exchangeability schemes and the relabelling sets built from them.
//
// A scheme says which observations may be exchanged (within blocks, whole
// blocks, or both), whether signs may be flipped, and which observations
// share a label (exchanging those changes nothing).  THD_perm_set_build turns
// a scheme into a set of relabellings: the complete group when it is small
// enough to enumerate, otherwise seeded random draws (POSIX drand48).
//
// Applying row r of a set to y gives y'[k] = sign[r][k] * y[perm[r][k]].
#pragma once

#include <cstdint>

// Kind bits of a scheme.
enum { PERM_KIND_RELABEL = 1, PERM_KIND_SIGN = 2 };

// Largest group that is enumerated exactly.
#define THD_PERM_EXACT_CAP 200000

// Configuration record owned by the caller; set the public fields directly
// between THD_perm_scheme_new and use.
typedef struct THD_perm_scheme {
  int n;             // number of observations, at least 2
  int kind;          // bit set: 1 relabel, 2 sign flips
  int block_mode;    // 0 within blocks, 1 whole blocks, 2 both
  int prefer_exact;  // 1: enumerate whenever within THD_PERM_EXACT_CAP
  int nperm;         // random relabellings wanted when not enumerated
  uint64_t seed;     // seed of the random draws (srand48 takes the low 32 bits)
  int nblock;        // number of exchangeability blocks
  int *block;        // n block numbers, 0 .. nblock-1
  int *label;        // n label numbers, or null
} THD_perm_scheme;

// A set of relabellings (independent of its scheme once built).
typedef struct THD_perm_set {
  int nperm;    // number of rows
  int n;        // number of observations
  int exact;    // 1: complete enumeration of the group; 0: random draws
  int *perm;    // nperm x n row-major: source observation of each position
  int8_t *sign; // nperm x n row-major: +1 or -1 per position
} THD_perm_set;

// New scheme for n observations with the defaults (kind 1, block_mode 0,
// prefer_exact 1, nperm 0, seed 1234567, one block, no labels); null when
// n < 2 or memory runs out.
THD_perm_scheme *THD_perm_scheme_new(int n);
// Releases the block and label arrays and the record; null is accepted.
void THD_perm_scheme_free(THD_perm_scheme *scheme);
// Numbers blocks 0, 1, ... by first appearance of each code (null codes: all
// in block 0); stores and returns nblock.  0 for a null scheme or no memory.
int THD_perm_scheme_set_blocks(THD_perm_scheme *scheme, const int *codes);
// Replaces the labels by codes renumbered by first appearance; returns the
// number of distinct labels (1 with null codes, label left null).  0 for a
// null scheme or no memory (no labels left).
int THD_perm_scheme_set_labels(THD_perm_scheme *scheme, const int *codes);

// Number of distinct relabellings of the scheme's group; -1 when the scheme
// is inconsistent or the count exceeds 2,147,483,647.
int64_t THD_perm_group_size(const THD_perm_scheme *scheme);

// Builds the relabelling set of a scheme (only read).  Null on failure after
// an error message; the caller releases the result with THD_perm_set_free.
THD_perm_set *THD_perm_set_build(const THD_perm_scheme *scheme);
// Releases perm, sign and the record; null is accepted.
void THD_perm_set_free(THD_perm_set *set);
// out[k] = sign[row][k] * in[perm[row][k]] for the n positions; nothing for
// a null set or array, a row outside the set, or n < 1.
void THD_perm_set_apply(const THD_perm_set *set, int row, const float *in, float *out);

// Shuffles count ints in place with nrand48 on the caller's 48-bit state:
// for i = count down to 2, j = nrand48 % i, swap entries i-1 and j.
void THD_perm_shuffle_ints(int *values, int count, unsigned short state[3]);
