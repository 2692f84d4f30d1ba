#include "surface/colour/computed_colour_scales.h"

#include <algorithm>
#include <cmath>

namespace {

const char *const kNames[PLIV_N_COMPUTED_SCALES] = {
    "Spectrum:red_to_blue",   "Spectrum:red_to_blue+gap", "Spectrum:yellow_to_cyan", "Spectrum:yellow_to_cyan+gap",
    "Spectrum:yellow_to_red", "Color_circle_KWZ",         "Color_circle_FQX",        "Reds_and_Blues",
    "Reds_and_Blues_w_Green"};

struct Rgb8 {
  unsigned char r, g, b;
};

double pw(double v, double gamma) {
  if (v <= 0) return 0;
  if (gamma == 1.0) return v;
  return std::exp(gamma * std::log(v));
}

unsigned char byte_of(double v, double gamma) {
  if (v >= 1.0) return 255;
  const double x = std::trunc(255.0 * pw(v, gamma) + 0.5);
  return static_cast<unsigned char>(std::clamp(x, 0.0, 255.0));
}

double wrap(double a) {
  while (a < 0) a += 360;
  while (a > 360) a -= 360;
  return a;
}

// Each ramp rises from 5/255 to 1 over 60 degrees, then stays at 1.
double ramp(double x) { return x < 0 ? 0 : (std::min(x, 250.0) + 5.0) / 255.0; }

Rgb8 hue_circle(double a, double gamma) {
  if (gamma <= 0) gamma = 1;
  a = wrap(a);
  const double k = 25.0 / 6.0;
  if (a < 120) return {byte_of(ramp((120 - a) * k), gamma), byte_of(ramp(a * k), gamma), 0};
  if (a < 240) return {0, byte_of(ramp((240 - a) * k), gamma), byte_of(ramp((a - 120) * k), gamma)};
  return {byte_of(ramp((a - 240) * k), gamma), 0, byte_of(ramp((360 - a) * k), gamma)};
}

Rgb8 hue_quadrant(double a, double gamma) {
  if (gamma <= 0) gamma = 1;
  const double q = wrap(a) / 90.0;
  if (q <= 1) return {byte_of(1 - q, gamma), byte_of(q / 2, gamma), byte_of(q, gamma)};
  if (q <= 2) return {0, byte_of(q / 2, gamma), byte_of(2 - q, gamma)};
  if (q <= 3) return {byte_of(q - 2, gamma), 255, 0};
  return {255, byte_of(4 - q, gamma), 0};
}

}  // namespace

const char *PLIV_ComputedScaleName(int k) { return (k >= 0 && k < PLIV_N_COMPUTED_SCALES) ? kNames[k] : nullptr; }

bool PLIV_ComputedScale(int k, unsigned char rgb[256][3]) {
  if (k < 0 || k >= PLIV_N_COMPUTED_SCALES) return false;
  const int N = 256, m = N / 32, h = N / 2 - m, kk = N / 2 + m;
  const Rgb8 black{0, 0, 0};
  for (int i = 0; i < N; ++i) {
    const double di = i;
    Rgb8 c{};
    switch (k) {
      case 0: c = hue_circle(248.0 * di / (N - 1) - 4, 0.8); break;
      case 1:
        c = i < h ? hue_circle(60.0 * di / (h - 1), 0.8)
                  : (i <= kk ? black : hue_circle(60.0 * (di - 1 - kk) / (N - kk - 2) + 180, 0.8));
        break;
      case 2:
      case 3:
        if (i < h)
          c = hue_circle(60 - 60.0 * di / (h - 1), 0.8);
        else if (i <= kk)
          c = (k == 3) ? black : hue_circle(360 - 120.0 * (di - h + 1) / (2 * m + 2), 0.8);
        else
          c = hue_circle(240 - 60.0 * (di - 1 - kk) / (N - kk - 2), 0.8);
        break;
      case 4: c = hue_circle(60 - 60.0 * di / (N - 1), 0.7); break;
      case 5: c = hue_circle(360.0 * di / (N - 1), 0.8); break;
      case 6: c = hue_quadrant(360 - 360.0 * di / (N - 1), 1); break;
      default:
        if (k == 8 && (i == N / 2 - 1 || i == N / 2))
          c = hue_circle(248.0 * (N / 2) / (N - 1) - 4, 0.8);
        else if (i < N / 2)
          c = hue_circle(60 - 60.0 * di / (N / 2 - 1), 0.8);
        else
          c = hue_circle(240 - 60.0 * (di - 1 - kk) / (N - N / 2 - 2), 0.8);
        break;
    }
    rgb[i][0] = c.r;
    rgb[i][1] = c.g;
    rgb[i][2] = c.b;
  }
  return true;
}
