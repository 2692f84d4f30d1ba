/*
 * Keeps one process-wide set of stipple patterns, built on first use, and hands out pointers into
 * it. Each level has a pristine dither pattern and a working copy; lookups rotate the working copy
 * when the bias calls for it, and the reset copies the pristine one back. Random masks take a
 * separate path and share a single buffer. Callers see later shifts and resets through a pointer
 * they already hold.
 */
#include "surface/objects/stipple_masks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/random_order.h"

namespace {

// The pristine pattern is written only while the tables are built. The count tells the reset
// whether there is anything to undo; the mark is the bias of the last shift, with -2 for none.
struct StippleLevel {
  unsigned char pristine[PLIV_STIPPLE_BYTES];
  unsigned char working[PLIV_STIPPLE_BYTES];
  int shift_count;
  int shift_mark;
};

// 4 x 4 ordered-dither thresholds: pixel (r, c) of level L is painted when
// the entry at (r mod 4, c mod 4) is at most 17 - L.
const int kDither[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};

struct StippleTables {
  StippleLevel level[PLIV_STIPPLE_LEVELS];
  unsigned char random_mask[PLIV_STIPPLE_BYTES];
  long random_calls = 0;
  StippleTables() {
    for (int L = 1; L <= PLIV_STIPPLE_LEVELS; ++L) {
      StippleLevel &lv = level[L - 1];
      std::memset(lv.pristine, 0, sizeof lv.pristine);
      // At level 9 entries up to 8 are painted, so row 0 (1, 9, 3, 11) paints columns 0 and 2 of
      // every four, giving bytes 0xAA. Level 1 paints everything and level 17 nothing.
      for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
          if (kDither[r % 4][c % 4] <= 17 - L) lv.pristine[4 * r + c / 8] |= (unsigned char)(0x80u >> (c % 8));
      std::memcpy(lv.working, lv.pristine, sizeof lv.working);
      lv.shift_count = 0;
      lv.shift_mark = -2;
    }
    std::memset(random_mask, 0, sizeof random_mask);
  }
};

StippleTables &tables() {
  static StippleTables t;
  return t;
}

int checked_level(int transp) {
  if (transp < 1 || transp > PLIV_STIPPLE_LEVELS) {
    fprintf(stderr, "Error PLIV_StippleMask: Bad transp %d\n", transp);
    return 1;
  }
  return transp;
}

}  // namespace

unsigned char *PLIV_StippleMask_level(int transp) { return tables().level[checked_level(transp) - 1].working; }

void PLIV_StippleMask_shift(unsigned char *mask) {
  if (!mask) return;
  for (int r = 0; r < 32; ++r) {
    unsigned char *b = mask + 4 * r;
    uint32_t v = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
    // The bit that falls off the low end returns at the top, so the number of set bits, and with
    // it the density, stays the same. A dither row has four equal bytes, so 0xAA becomes 0x55
    // throughout, and four shifts bring back any dither pattern.
    v = (v >> 1) | ((v & 1u) << 31);
    for (int k = 0; k < 4; ++k) b[k] = (unsigned char)((v >> (8 * k)) & 0xFFu);
  }
}

void PLIV_StippleMask_reset(void) {
  for (StippleLevel &lv : tables().level) {
    if (lv.shift_count == 0) continue;
    std::memcpy(lv.working, lv.pristine, sizeof lv.working);
    lv.shift_count = 0;
    lv.shift_mark = -2;
  }
}

unsigned char *PLIV_StippleMask(int transp, int bias) {
  StippleLevel &lv = tables().level[checked_level(transp) - 1];
  // Biases 1, 1, 2 after a reset shift twice, since the repeated 1 finds its own mark. A negative
  // bias shifts on every call.
  if (bias < 0 || bias != lv.shift_mark) {
    PLIV_StippleMask_shift(lv.working);
    ++lv.shift_count;
    lv.shift_mark = bias;
  }
  return lv.working;
}

unsigned char *PLIV_StippleMask_rand(int transp) {
  StippleTables &t = tables();
  int L = checked_level(transp);
  int n = (L - 1) * 64;
  int *order = z_rand_order(0, 1023, t.random_calls++);
  if (!order) return nullptr;
  // Starting from the nearer extreme means at most 512 entries of the order are visited. Level 9
  // clears 512 bits of a full mask; level 10 sets 1024 - 576 = 448 bits of an empty one.
  if (L <= 9) {
    std::memset(t.random_mask, 0xFF, sizeof t.random_mask);
    for (int i = 0; i < n; ++i) t.random_mask[order[i] / 8] &= (unsigned char)~(1u << (order[i] % 8));
  } else {
    std::memset(t.random_mask, 0, sizeof t.random_mask);
    for (int i = 0; i < 1024 - n; ++i) t.random_mask[order[i] / 8] |= (unsigned char)(1u << (order[i] % 8));
  }
  free(order);
  return t.random_mask;
}

int PLIV_StippleMask_shift_count(int transp) {
  if (transp < 1 || transp > PLIV_STIPPLE_LEVELS) return -1;
  return tables().level[transp - 1].shift_count;
}

int PLIV_StippleMask_shift_mark(int transp) {
  if (transp < 1 || transp > PLIV_STIPPLE_LEVELS) return -1;
  return tables().level[transp - 1].shift_mark;
}
