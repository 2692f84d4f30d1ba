/*
 * Cuts the 16 bits into equal runs, has z_rand_order shuffle the run numbers, and sets the bits of
 * the first few runs in that order.
 */
#include "viewer_gl/render/line_stipple.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "image/random_order.h"

unsigned short PLIV_StippleMask_rand(int off_count, int chunk_width, int varying_seed) {
  static long seed_counter = 0;
  const int c = chunk_width >= 1 && chunk_width <= 16 ? chunk_width : 2;
  const int m = std::max(1, 16 / c);
  int s = off_count;
  if (s < 0 || s > 16) {
    std::fprintf(stderr, "Error PLIV_StippleMask_rand: Bad stip %d\n", s);
    s = 8;
  }
  if (s == 0) return 0xFFFF;
  if (s == 16) return 0;
  // For example, off_count 8 with runs of 2 gives m = 8 and k = 8 * (8 * 0.0625) = 4 runs, so 8
  // bits are set.
  int k = static_cast<int>(static_cast<float>(m) * (static_cast<float>(16 - s) * 0.0625f));
  // Runs of 16 with off_count 8 give 0.5, cut to 0; one run is still drawn.
  if (k == 0) k = 1;
  const long seed = varying_seed ? seed_counter++ : 1111;
  int *order = z_rand_order(0, m - 1, seed);
  if (order == nullptr) return 0xFFFF;
  unsigned pattern = 0;
  for (int j = 0; j < k; ++j) {
    const int first = order[j] * c, end = std::min(first + c, 16);
    for (int p = first; p < end; ++p) pattern |= 1u << p;
  }
  std::free(order);
  return static_cast<unsigned short>(pattern);
}
