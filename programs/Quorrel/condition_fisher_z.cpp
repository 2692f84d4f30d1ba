// The clipped Fisher z of classic RSA's subject comparisons (in a file of its
// own, so that the relabelling tests link without the whole run).
#include <cmath>

#include "programs/Quorrel/condition_rdms.h"

float rsa_cz(float r) {
  if (std::isnan(r)) return r;
  if (r < -0.99932897f) return -4.0f;
  if (r > 0.99932897f) return 4.0f;
  return (float)atanh(r);
}
