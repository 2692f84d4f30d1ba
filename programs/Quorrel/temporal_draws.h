// The run's temporal null draws (-null timeshift or phase), one set read
// at every location.
#pragma once

#include <vector>

struct THD_shift_set;
struct THD_phase_set;

struct rsa_temporal_draws {
  THD_shift_set *shift_set = nullptr;     // -null timeshift: draw 0 unshifted
  THD_phase_set *phase_set = nullptr;     // -null phase: draw 0 unrandomised
  std::vector<unsigned char> lag_needed;  // timeshift: P x T, relative lags some draw needs
  int ndraw = 0;                          // draws D of the set (0: no temporal null)
};
