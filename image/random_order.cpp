#include "image/random_order.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/permutation_sorts.h"
#include "runtime/startup.h"
#include "runtime/trace.h"

int* z_rand_order(int bot, int top, long seed) {
  ENTRY("z_rand_order");
  if (seed == 0) seed = (long)ORNU_process_seed();  // reproducible under ORNU_RANDOM_SEEDVAL
  // A private 48-bit generator state: the caller's seed gives the same
  // order every time without disturbing other users of drand48.
  unsigned short xsubi[3];
  xsubi[0] = 0x330E;
  xsubi[1] = (unsigned short)(seed & 0xFFFF);
  xsubi[2] = (unsigned short)((seed >> 16) & 0xFFFF);
  int lo = bot < top ? bot : top;
  int n = (top > bot ? top - bot : bot - top) + 1;
  auto* keys = (float*)std::malloc(sizeof(float) * n);
  if (!keys) {
    std::fprintf(stderr, "Failed to allocate for %d floats.\n", n);
    RETURN((int*)nullptr);
  }
  for (int i = 0; i < n; ++i) keys[i] = (float)erand48(xsubi);
  int* perm = z_iqsort(keys, n);
  std::free(keys);
  if (!perm) {
    std::fprintf(stderr, "Failed to sort %d floats.\n", n);
    RETURN((int*)nullptr);
  }
  for (int i = 0; i < n; ++i) perm[i] += lo;
  RETURN(perm);
}
