#include "viewer_gl/render/line_stipple.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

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
  int k = static_cast<int>(static_cast<float>(m) * (static_cast<float>(16 - s) * 0.0625f));
  if (k == 0) k = 1;
  const long seed = varying_seed ? seed_counter++ : 1111;
  // A private 48-bit generator state, seeded as srand48 would be: drawing a
  // pattern never reseeds the process-wide generator (so seeded runs stay
  // reproducible), and the draws are ranked as the random-order routine does.
  unsigned short state[3] = {0x330E, static_cast<unsigned short>(seed & 0xFFFF),
                             static_cast<unsigned short>((seed >> 16) & 0xFFFF)};
  double keys[16];
  int order[16];
  for (int i = 0; i < m; ++i) keys[i] = erand48(state);
  std::iota(order, order + m, 0);
  std::sort(order, order + m, [&](int a, int b) { return keys[a] < keys[b]; });
  unsigned pattern = 0;
  for (int j = 0; j < k; ++j) {
    const int first = order[j] * c, end = std::min(first + c, 16);
    for (int p = first; p < end; ++p) pattern |= 1u << p;
  }
  return static_cast<unsigned short>(pattern);
}
