#include "image/random_order.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "runtime/trace.h"

namespace {

struct KeyIndex {
  float v;
  int i;
};

// Descending by key, as the permutation sorts of the atlas layer order them.
int cmp_key_desc(const void* a, const void* b) {
  float va = ((const KeyIndex*)a)->v, vb = ((const KeyIndex*)b)->v;
  return (va > vb) ? -1 : (va < vb) ? 1 : 0;
}

}  // namespace

int* z_rand_order(int bot, int top, long seed) {
  ENTRY("z_rand_order");
  if (seed == 0) seed = (long)std::time(nullptr) + (long)getpid();
  // A private 48-bit generator state: the caller's seed gives the same
  // order every time without disturbing other users of drand48.
  unsigned short xsubi[3];
  xsubi[0] = 0x330E;
  xsubi[1] = (unsigned short)(seed & 0xFFFF);
  xsubi[2] = (unsigned short)((seed >> 16) & 0xFFFF);
  int lo = bot < top ? bot : top;
  int n = (top > bot ? top - bot : bot - top) + 1;
  auto* keys = (KeyIndex*)std::malloc(sizeof(KeyIndex) * n);
  int* perm = (int*)std::malloc(sizeof(int) * n);
  if (!keys || !perm) {
    std::free(keys);
    std::free(perm);
    std::fprintf(stderr, "Failed to allocate for %d floats.\n", n);
    RETURN((int*)nullptr);
  }
  for (int i = 0; i < n; ++i) {
    keys[i].v = (float)erand48(xsubi);
    keys[i].i = i;
  }
  if (n > 1) std::qsort(keys, n, sizeof(KeyIndex), cmp_key_desc);
  for (int i = 0; i < n; ++i) perm[i] = keys[i].i + lo;
  std::free(keys);
  RETURN(perm);
}
