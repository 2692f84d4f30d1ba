// The values that the run-resolved analysis (-run_analysis separate or
// mean) writes into its location maps, shared by its location step and its
// reduction.
#pragma once

#include <cmath>
#include <limits>

#include "programs/Quorrel/effect_maps.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/run_record.h"

constexpr float kRsaRunsLowest = -3.4028235e38f;  // an empty maximum
constexpr float kRsaRunsNaN = std::numeric_limits<float>::quiet_NaN();

// The Fisher transform of r clipped to |r| <= 0.999329 (0 for a value that
// is not finite).
inline float rsa_runs_fisher(float r) {
  if (!std::isfinite(r)) return 0.0f;
  if (r < -0.999329f) r = -0.999329f;
  if (r > 0.999329f) r = 0.999329f;
  return (float)atanh(r);
}

// Writes one value of a location.  A value that is not finite is no test
// there: its p (with a set; -1, no inference, without one) and z are NaN,
// as its q and family-wise p become in the reduction.
inline void rsa_runs_put_value(rsa_family &f, int l, float v, float v2, float p, float z, bool have_set) {
  f.effect[l] = v, f.second[l] = v2;
  if (!std::isfinite(v)) {
    f.p[l] = have_set ? kRsaRunsNaN : -1.0f, f.z[l] = kRsaRunsNaN;
    return;
  }
  f.p[l] = p, f.z[l] = z;
}

inline void rsa_runs_raise(float &dst, float v) {
  if (v > dst) dst = v;
}

// The sign that puts model m's run values in the neural matrices' sense
// (-1 for a similarity against distances or the reverse), as the model
// contrasts take them.
inline float rsa_runs_sense(const rsa_run &run, int m) {
  return rsa_model_in_neural_sense(run, run.models[m]) ? 1.0f : -1.0f;
}
