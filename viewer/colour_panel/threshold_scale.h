// The arithmetic of the threshold scale of the colour-mapping panel: the
// integer positions, page step and decimal count that a value range of the
// threshold column gives the scale, a threshold turned into a position,
// and the texts shown beside the scale (threshold and p-value).  Needs no
// display; viewer_gl/colour_panel applies the results to the widgets.
//
//   PLIV_ThrScaleLayout L = PLIV_ThrScaleFromRange(lo, hi, mode, power, T);
//   // set the scale's minimum, maximum, value, scale multiple, decimal
//   // points and user data from L; write L.threshold back when L.clamped
#pragma once

#include <string>

// The scale's settings for one value range.
struct PLIV_ThrScaleLayout {
  double lo = 0, hi = 0;   // range after the mode's rule (and hi > lo)
  int pmin = 0, pmax = 0;  // integer positions
  int value = 0;           // position of the threshold
  int step = 0;            // page step (scale multiple)
  int decimals = 0;        // position p stands for p / 10^decimals
  double threshold = 0;    // the threshold, clamped into the scale
  bool clamped = false;    // threshold had to be clamped
  int trimmed = 0;         // 0 fits; 1 trimmed with no decimals; 2 trimmed with decimals
  bool defaults = false;   // the positions collapsed: the fallback layout was used
  bool mode_known = true;  // mode 1 or 2 (others leave the range as given)
};

// The multiplier of threshold-column ranges: the number in
// PLIV_Range_Multiplier when it is above 0 and not 1, else 1.
double PLIV_ThrRangeMultiplier(void);
// The scale power W of the common fields (PLIV_ThresholdScalePower): at
// least 2; 2 without common fields.
int PLIV_ThrScalePower(void);

// The layout for the range [lo, hi] of the threshold column (already
// multiplied), threshold mode `mode` (1 plain: the range as it is; 2
// absolute: 0 to the larger magnitude), scale power W and threshold T.
// An empty or reversed range becomes [lo, lo + 1].  Ranges of more than
// 10^W get no decimals, others at least W; ranges too wide for integer
// positions are scaled down (trimmed), and positions that collapse fall
// back to [trunc(lo), trunc(hi) + 1] with one decimal.
PLIV_ThrScaleLayout PLIV_ThrScaleFromRange(double lo, double hi, int mode, int power, double T);

// The scale position of threshold *thr on a scale of d decimals between
// pmin and pmax: absolute mode (2) takes the magnitude of a negative
// threshold first, halves round away from zero, and a position outside the
// scale is clamped with *thr rewritten as position / 10^d.
int PLIV_ThrToScalePos(float *thr, int d, int pmin, int pmax, int mode);

// The threshold text of the cell beside the scale for mode and the two
// bounds: modes 0, 1 and 2 "%5s" of a; 3 ">%5s..%5s<"; 4 "<%5s..%5s>";
// others "?%5s??%5s?<" (each %5s the compact text of a value).
std::string PLIV_ThresholdText(int mode, float a, float b);

// The p-value label: "p=N/A" (negative), "p=0", "p=1" (from 0.9999),
// "p=.0123" (from 0.001), else mantissa and exponent ("p=4.2-4",
// "p=3.-12").
std::string PLIV_PvalueText(float p);
