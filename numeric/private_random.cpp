#include "numeric/private_random.h"

#include <cstdlib>

#include "runtime/environ.h"

void numeric_seed_private_state(unsigned short xsubi[3], unsigned salt) {
  unsigned long long seed = 0;
  if (const char* s = my_getenv("ORNU_RANDOM_SEEDVAL")) seed = std::strtoull(s, nullptr, 10);
  if (seed == 0) seed = 1234567ULL;
  // Mix the salt in with one step of a 64-bit multiplicative generator so
  // that nearby seeds and salts give unrelated states.
  unsigned long long v = (seed ^ (static_cast<unsigned long long>(salt) << 32)) * 6364136223846793005ULL +
                         1442695040888963407ULL;
  xsubi[0] = static_cast<unsigned short>(v >> 16);
  xsubi[1] = static_cast<unsigned short>(v >> 32);
  xsubi[2] = static_cast<unsigned short>(v >> 48);
}
