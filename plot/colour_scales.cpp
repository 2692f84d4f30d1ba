/*
 * Converts hue angles to packed colours and samples them along fixed paths to fill the built-in
 * colour scales. Each entry goes from a scale and index to an angle, through one of two hue
 * functions, into a packed integer that DC_fill_bigmap splits into bytes. DC_init_bigmaps does
 * this for every scale and hands over heap copies.
 */
#include "plot/colour_scales.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Applies the gamma curve to a fraction and rounds it to a byte: with gamma 1, 0.5 gives 128 and
// 1.0 gives 255. Non-positive fractions return early because log needs a positive argument.
struct hue_form {
  double gamma;
  double pw(double v) const {
    if (v <= 0.0) return 0.0;
    if (gamma == 1.0) return v;
    return std::exp(gamma * std::log(v));
  }
  int byte(double v) const { return (int)(255.0 * pw(v) + 0.5); }
};

// Angles below 0 into [0, 360), above 360 into (0, 360], as adding or
// subtracting whole turns would (without a loop that a huge angle never
// leaves).
double wrap(double a) {
  if (!std::isfinite(a)) return 0.0;
  if (a < 0.0) {
    a = std::fmod(a, 360.0);
    // fmod keeps the sign of its dividend: -370 leaves -10, which becomes 350.
    if (a < 0.0) a += 360.0;
  } else if (a > 360.0) {
    a = std::fmod(a, 360.0);
    if (a == 0.0) a = 360.0;
  }
  return a;
}

// Red sits in the lowest byte; DC_fill_bigmap unpacks in the same order.
int pack(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Steps from 0 to 5/255 at x = 0, then rises linearly to 1 at x = 250 and stays there.
double ramp(double x) { return x < 0.0 ? 0.0 : ((x < 250.0 ? x : 250.0) + 5.0) / 255.0; }

}  // namespace

int hue_circle_rgb(double angle, double gamma) {
  const hue_form h{gamma > 0.0 ? gamma : 1.0};
  const double a = wrap(angle);
  // Makes 60 degrees span the ramp's 250 units, so at 60 both red and green are full, giving
  // yellow.
  const double k = 25.0 / 6.0;
  if (a < 120.0) return pack(h.byte(ramp((120.0 - a) * k)), h.byte(ramp(a * k)), 0);
  if (a < 240.0) return pack(0, h.byte(ramp((240.0 - a) * k)), h.byte(ramp((a - 120.0) * k)));
  return pack(h.byte(ramp((a - 240.0) * k)), 0, h.byte(ramp((360.0 - a) * k)));
}

int hue_quadrant_rgb(double angle, double gamma) {
  const hue_form h{gamma > 0.0 ? gamma : 1.0};
  const double a = wrap(angle);
  const double q = a / 90.0;
  // Neighbouring branches agree where they meet: q = 1 gives (0, 128, 255) from either formula
  // when gamma is 1.
  if (q <= 1.0) return pack(h.byte(1.0 - q), h.byte(q / 2.0), h.byte(q));
  if (q <= 2.0) return pack(0, h.byte(q / 2.0), h.byte(2.0 - q));
  if (q <= 3.0) return pack(h.byte(q - 2.0), 255, 0);
  return pack(255, h.byte(4.0 - q), 0);
}

namespace {

const char *const kScaleNames[DC_BIGMAP_COUNT] = {
    "Spectrum:red_to_blue",   "Spectrum:red_to_blue+gap", "Spectrum:yellow_to_cyan", "Spectrum:yellow_to_cyan+gap",
    "Spectrum:yellow_to_red", "Color_circle_KWZ",         "Color_circle_FQX",        "Reds_and_Blues",
    "Reds_and_Blues_w_Green"};

// Colour i of scale s.
int bigmap_colour(int s, int i) {
  // Entries h to k form the middle band of 2m + 1 colours; N = 256 would give m = 8, h = 120 and k
  // = 136.
  const int N = DC_BIGMAP_SIZE, m = N / 32, h = N / 2 - m, k = N / 2 + m, half = N / 2;
  auto H = [](double a, double g) { return hue_circle_rgb(a, g); };
  switch (s) {
    // Runs from -4 to 244 degrees; wrap turns the negative start into 356.
    case 0: return H(248.0 * i / (N - 1) - 4.0, 0.8);
    case 1:
      if (i < h) return H(60.0 * i / (h - 1), 0.8);
      if (i <= k) return 0;
      return H(60.0 * (i - 1 - k) / (N - k - 2) + 180.0, 0.8);
    case 2:
    case 3:
      if (i < h) return H(60.0 - 60.0 * i / (h - 1), 0.8);
      // The fraction stays strictly between 0 and 1, so the band does not repeat the 0 (same as
      // 360) and 240 degree colours on either side.
      if (i <= k) return (s == 3) ? 0 : H(360.0 - 120.0 * (i - h + 1) / (2 * m + 2), 0.8);
      return H(240.0 - 60.0 * (i - 1 - k) / (N - k - 2), 0.8);
    case 4: return H(60.0 - 60.0 * i / (N - 1), 0.7);
    case 5: return H(360.0 * i / (N - 1), 0.8);
    case 6: return hue_quadrant_rgb(360.0 - 360.0 * i / (N - 1), 1.0);
    default:
      // The two middle entries share an angle just above 120 degrees, which is nearly pure green.
      if (s == 8 && (i == half - 1 || i == half)) return H(248.0 * half / (N - 1) - 4.0, 0.8);
      if (i < half) return H(60.0 - 60.0 * i / (half - 1), 0.8);
      return H(240.0 - 60.0 * (i - 1 - k) / (N - half - 2), 0.8);
  }
}

}  // namespace

const char *DC_bigmap_name(int k) { return (k >= 0 && k < DC_BIGMAP_COUNT) ? kScaleNames[k] : nullptr; }

int DC_fill_bigmap(int k, uint8_t (*rgb)[3]) {
  if (k < 0 || k >= DC_BIGMAP_COUNT || rgb == nullptr) return 1;
  for (int i = 0; i < DC_BIGMAP_SIZE; ++i) {
    const int c = bigmap_colour(k, i);
    rgb[i][0] = static_cast<uint8_t>(c & 255);
    rgb[i][1] = static_cast<uint8_t>((c >> 8) & 255);
    rgb[i][2] = static_cast<uint8_t>((c >> 16) & 255);
  }
  return 0;
}

// On success the caller owns both arrays and every name and map in them, all to be released with
// free. A return of 1 leaves both outputs unset.
int DC_init_bigmaps(int count, char ***names, uint8_t ***maps) {
  if (count != DC_BIGMAP_COUNT || names == nullptr || maps == nullptr) return 1;
  char **nm = static_cast<char **>(std::malloc(DC_BIGMAP_COUNT * sizeof(char *)));
  uint8_t **mp = static_cast<uint8_t **>(std::malloc(DC_BIGMAP_COUNT * sizeof(uint8_t *)));
  if (nm == nullptr || mp == nullptr) {
    std::free(nm);
    std::free(mp);
    return 1;
  }
  for (int s = 0; s < DC_BIGMAP_COUNT; ++s) {
    nm[s] = strdup(kScaleNames[s]);
    // Allocates one triple more than DC_fill_bigmap writes, so the last one stays zero.
    mp[s] = static_cast<uint8_t *>(std::calloc(3 * static_cast<size_t>(DC_BIGMAP_SIZE + 1), 1));
    DC_fill_bigmap(s, reinterpret_cast<uint8_t(*)[3]>(mp[s]));
  }
  *names = nm;
  *maps = mp;
  return 0;
}
