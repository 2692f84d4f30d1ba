// The adaptive search on a noise domain too small for its target FWHM: how
// the search went, and the one refusal of the run that says so.
#pragma once

#include <string>

struct velmora_domain;
struct velmora_opts;

// The course of an adaptive search, over one field of white noise before
// the run or over a block's fields (their mean estimate) during it.
struct velmora_reach_trace {
  int passes = 0;          // passes done where the search stopped
  float first = 0.0f;      // the estimate of the noise drawn
  float best = 0.0f;       // the largest estimate after a pass
  float fwhm = 0.0f;       // the last estimate made (0: none after the noise drawn)
  bool lost = false;       // the search stopped with no estimate left for any field
  int flat_pass = -1;      // the first pass after which a field kept less than a millionth of its spread
  float flat_fwhm = 0.0f;  // the estimate after that pass
};

// Below this spread (a base-2 logarithm, relative to the noise drawn) the
// smoothed noise has no shape left to measure: its values, stored in single
// precision with the field's mean kept, differ in their last few bits.
constexpr double kVelmoraFlatLog2 = -20.0;

// The text (without prefix) of the refusal for a search that went as t:
// where the passes flattened the noise (t.flat_pass, or the stop when the
// fields were found flat later), the FWHM it reached there and what to
// give; where no estimate was left (t.lost), also the simulations s0 + 1 ..
// s0 + n it followed.
std::string velmora_reach_refusal(const velmora_domain *d, const velmora_opts *opts, const velmora_reach_trace &t,
                                  int s0, int n);
