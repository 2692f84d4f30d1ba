/*
 * Makes colours from positions on a wheel of eight fixed ones, and assigns given colours to data
 * by bins. PLIV_createColGradient snaps positions to tenths through snap, then either blends one
 * colour per position or walks from start to end in equal steps. PLIV_assignColors takes its
 * colours from the caller, so a gradient can be passed to it as col. Failed checks and allocations
 * end the program.
 */
#include "surface/mapping/colour_gradients.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/sorted_search.h"

namespace {

// Entries 0 and 7 are the same red, so a walk over the whole wheel ends in the colour it began
// with.
const float kWheel[8][3] = {{0.75f, 0.0f, 0.0f},  {1.0f, 0.5f, 0.0f},  {1.0f, 1.0f, 0.0f},  {0.0f, 0.75f, 0.0f},
                            {0.0f, 0.75f, 0.75f}, {0.0f, 0.0f, 0.75f}, {0.5f, 0.0f, 0.75f}, {0.75f, 0.0f, 0.0f}};

[[noreturn]] void gradient_fatal() { exit(1); }

// k is the wheel colour at or below pos, d the tenths beyond it, and upper the colour to blend
// towards.
struct Snapped {
  float pos;
  int k, upper, d;
};

Snapped snap(const float *tenths, float p, int num) {
  static const char FuncName[] = {"PLIV_createColGradient"};
  int seg[2] = {0, 70};
  if (!PLIV_binSearch(tenths, p, seg, false)) {
    fprintf(stderr, "\nError %s: Failed in binary search !(%f < %f < %f). Exiting.\n\n", FuncName, tenths[seg[0]], p,
            tenths[seg[1]]);
    gradient_fatal();
  }
  const float lo = tenths[seg[0]], hi = tenths[seg[1]];
  Snapped s;
  // A tie goes up. For 2.34 the neighbours are 2.3 and 2.4; 0.04 is below 0.06, so pos is 2.3, k
  // 2, d 3 and upper 3.
  s.pos = (p - lo < hi - p) ? lo : hi;
  const int j = (s.pos == lo) ? seg[0] : seg[1];
  s.k = j / 10;
  s.d = j % 10;
  // On a whole position upper stays k, which at 7 keeps the index inside the wheel.
  s.upper = (s.pos - static_cast<float>(s.k) >= 0.01f) ? s.k + 1 : s.k;
  fprintf(stderr, "%d: %d < %f < %d     dist = %d\n", num, s.k, s.pos, s.upper, s.d);
  return s;
}

}  // namespace

float *PLIV_createColGradient(const float *col, int numSeg, bool allGiven) {
  static const char FuncName[] = {"PLIV_createColGradient"};
  fprintf(stderr, "numSeg = %d\n", numSeg);
  const bool all = allGiven && col && numSeg >= 0;
  const int N = numSeg < 0 ? 700 : numSeg;
  if (col && (col[0] < 0.0f || (!all && col[1] > 7.0f) || (all && N > 1 && col[1] > 7.0f))) {
    fprintf(stderr, "\nError %s: Color Ranges not within 0->7. Exiting.\n", FuncName);
    gradient_fatal();
  }
  if (N == 0) return nullptr;
  float tenths[71];
  for (int j = 0; j <= 70; ++j) tenths[j] = static_cast<float>(j) / 10.0f;
  auto *out = static_cast<float *>(malloc(3 * static_cast<size_t>(N) * sizeof(float)));
  if (!out) {
    fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    gradient_fatal();
  }
  if (all) {
    for (int i = 0; i < N; ++i) {
      const Snapped s = snap(tenths, col[i], i);
      for (int c = 0; c < 3; ++c)
        out[3 * i + c] = (static_cast<float>(10 - s.d) / 10.0f) * kWheel[s.k][c] +
                         (static_cast<float>(s.d) / 10.0f) * kWheel[s.upper][c];
    }
    return out;
  }
  const Snapped s = snap(tenths, col ? col[0] : 0.0f, 0);
  const Snapped e = snap(tenths, col ? col[1] : 7.0f, 1);
  fprintf(stderr, "numSeg = %d\n", N);
  // Colour 0 is the colour at the start; each later colour adds the next T
  // sub-step increments of the way, each tenth of the way being split into
  // N - 1 sub-steps of its segment's colour change.
  const int js = 10 * s.k + s.d, je = 10 * e.k + e.d;
  const int T = std::abs(je - js), dir = je >= js ? 1 : -1;
  float cur[3];
  const float f = static_cast<float>(s.d) / 10.0f;
  for (int c = 0; c < 3; ++c) cur[c] = (1.0f - f) * kWheel[s.k][c] + f * kWheel[s.k < 7 ? s.k + 1 : 7][c];
  for (int c = 0; c < 3; ++c) out[c] = cur[c];
  const float parts = static_cast<float>(10 * (N > 1 ? N - 1 : 1));
  int tenth = 0, sub = 0;
  for (int i = 1; i < N; ++i) {
    // T sub-steps for each of N - 1 colours make T tenths in total, so the last colour falls on
    // the end. For 0 to 7 with N 8, T is 70 and a tenth has 7 sub-steps, so each colour moves on
    // by 10 tenths, one wheel colour.
    for (int step = 0; step < T; ++step) {
      const int j = js + dir * tenth;
      // Downwards the tenth lies below j, hence j - 1: from j 70 the segment is 6, not 7.
      const int a = (dir > 0 ? j : j - 1) / 10;  // the segment runs between wheel colours a and a + 1
      for (int c = 0; c < 3; ++c) {
        const float change = dir > 0 ? kWheel[a + 1][c] - kWheel[a][c] : kWheel[a][c] - kWheel[a + 1][c];
        cur[c] += change / parts;
      }
      if (++sub == N - 1) {
        sub = 0;
        ++tenth;
      }
    }
    for (int c = 0; c < 3; ++c) out[3 * i + c] = cur[c];
  }
  return out;
}

float *PLIV_assignColors(const float *dat, const float *col, int numDat, int numColors, const float *range) {
  static const char FuncName[] = {"PLIV_assignColors"};
  if (numDat < 0) numDat = 0;
  // The extra element keeps the request above zero bytes when there are no data. Zero-filling
  // gives black to values that no bin holds.
  auto *out = static_cast<float *>(calloc(3 * static_cast<size_t>(numDat) + 1, sizeof(float)));
  if (!out) {
    fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    exit(1);
  }
  if (numDat == 0 || numColors < 1) return out;
  float mn = dat[0], mx = dat[0];
  for (int i = 1; i < numDat; ++i) {
    if (dat[i] < mn) mn = dat[i];
    if (dat[i] > mx) mx = dat[i];
  }
  const int B = numColors;
  float *bound = static_cast<float *>(malloc(static_cast<size_t>(B) * sizeof(float)));
  if (!bound) {
    free(out);
    fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    exit(1);
  }
  if (range) {
    // The range is split into B - 2 steps and the last bound is the data maximum: 0 to 4 with 6
    // colours gives 0, 1, 2, 3, 4 and mx. With B of 2 the loop does not run, so nothing is divided
    // by zero.
    bound[0] = range[0];
    for (int i = 1; i < B - 1; ++i)
      bound[i] = range[0] + static_cast<float>(i) * (range[1] - range[0]) / static_cast<float>(B - 2);
    bound[B - 1] = mx;
  } else {
    // For data from 0 to 10 and 5 colours the bounds are 2, 4, 6, 8 and 10; a value of 4 falls in
    // the second bin, since a bound belongs to the bin it closes.
    for (int i = 0; i < B; ++i) bound[i] = static_cast<float>(i + 1) * (mx - mn) / static_cast<float>(B) + mn;
  }
  for (int i = 0; i < numDat; ++i)
    for (int b = 0; b < B; ++b)
      if (bound[b] >= dat[i]) {
        for (int c = 0; c < 3; ++c) out[3 * i + c] = col[3 * b + c];
        break;
      }
  fprintf(stderr, "numCol = %d\n", B);
  if (B <= 19) {
    fprintf(stderr, "COLOR RANGES:\n\t[%f, %f]\n", mn, bound[0]);
    for (int i = 1; i < B; ++i) fprintf(stderr, "\t(%f, %f]\n", bound[i - 1], bound[i]);
    fprintf(stderr, "\n");
  }
  free(bound);
  return out;
}
