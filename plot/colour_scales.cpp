#include "plot/colour_scales.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

struct hue_form {
  double gamma;
  double pw(double v) const {
    if (v <= 0.0) return 0.0;
    if (gamma == 1.0) return v;
    return std::exp(gamma * std::log(v));
  }
  int byte(double v) const { return (int)(255.0 * pw(v) + 0.5); }
};

double wrap(double a) {
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, 360.0);
  if (a < 0.0) a += 360.0;
  return a;
}

int pack(int r, int g, int b) { return r | (g << 8) | (b << 16); }

double ramp(double x) { return x < 0.0 ? 0.0 : ((x < 250.0 ? x : 250.0) + 5.0) / 255.0; }

}  // namespace

int hue_circle_rgb(double angle, double gamma) {
  const hue_form h{gamma > 0.0 ? gamma : 1.0};
  double a = angle;
  if (std::isfinite(a)) {
    while (a < 0.0) a += 360.0;
    while (a > 360.0) a -= 360.0;
  } else {
    a = wrap(a);
  }
  const double k = 25.0 / 6.0;
  if (a < 120.0) return pack(h.byte(ramp((120.0 - a) * k)), h.byte(ramp(a * k)), 0);
  if (a < 240.0) return pack(0, h.byte(ramp((240.0 - a) * k)), h.byte(ramp((a - 120.0) * k)));
  return pack(h.byte(ramp((a - 240.0) * k)), 0, h.byte(ramp((360.0 - a) * k)));
}

int hue_quadrant_rgb(double angle, double gamma) {
  const hue_form h{gamma > 0.0 ? gamma : 1.0};
  double a = angle;
  if (std::isfinite(a)) {
    while (a < 0.0) a += 360.0;
    while (a > 360.0) a -= 360.0;
  } else {
    a = wrap(a);
  }
  const double q = a / 90.0;
  if (q <= 1.0) return pack(h.byte(1.0 - q), h.byte(q / 2.0), h.byte(q));
  if (q <= 2.0) return pack(0, h.byte(q / 2.0), h.byte(2.0 - q));
  if (q <= 3.0) return pack(h.byte(q - 2.0), 255, 0);
  return pack(255, h.byte(4.0 - q), 0);
}

int DC_init_bigmaps(int count, char ***names, uint8_t ***maps) {
  if (count != 9 || names == nullptr || maps == nullptr) return 1;
  static const char *const scale_names[9] = {
      "Spectrum:red_to_blue",  "Spectrum:red_to_blue+gap", "Spectrum:yellow_to_cyan",
      "Spectrum:yellow_to_cyan+gap", "Spectrum:yellow_to_red", "Color_circle_KWZ",
      "Color_circle_FQX", "Reds_and_Blues", "Reds_and_Blues_w_Green"};
  const int N = DC_BIGMAP_SIZE, m = N / 32, h = N / 2 - m, k = N / 2 + m, half = N / 2;
  auto H = [](double a, double g) { return hue_circle_rgb(a, g); };
  auto Q = [](double a, double g) { return hue_quadrant_rgb(a, g); };
  char **nm = static_cast<char **>(std::malloc(9 * sizeof(char *)));
  uint8_t **mp = static_cast<uint8_t **>(std::malloc(9 * sizeof(uint8_t *)));
  if (nm == nullptr || mp == nullptr) {
    std::free(nm);
    std::free(mp);
    return 1;
  }
  for (int s = 0; s < 9; ++s) {
    nm[s] = strdup(scale_names[s]);
    mp[s] = static_cast<uint8_t *>(std::calloc(3 * (size_t)(N + 1), 1));
    for (int i = 0; i < N; ++i) {
      int c = 0;
      switch (s) {
        case 0: c = H(248.0 * i / (N - 1) - 4.0, 0.8); break;
        case 1:
          if (i < h) c = H(60.0 * i / (h - 1), 0.8);
          else if (i <= k) c = 0;
          else c = H(60.0 * (i - 1 - k) / (N - k - 2) + 180.0, 0.8);
          break;
        case 2:
        case 3:
          if (i < h) c = H(60.0 - 60.0 * i / (h - 1), 0.8);
          else if (i <= k) c = (s == 3) ? 0 : H(360.0 - 120.0 * (i - h + 1) / (2 * m + 2), 0.8);
          else c = H(240.0 - 60.0 * (i - 1 - k) / (N - k - 2), 0.8);
          break;
        case 4: c = H(60.0 - 60.0 * i / (N - 1), 0.7); break;
        case 5: c = H(360.0 * i / (N - 1), 0.8); break;
        case 6: c = Q(360.0 - 360.0 * i / (N - 1), 1.0); break;
        case 7:
        case 8:
          if (s == 8 && (i == half - 1 || i == half)) c = H(248.0 * half / (N - 1) - 4.0, 0.8);
          else if (i < half) c = H(60.0 - 60.0 * i / (half - 1), 0.8);
          else c = H(240.0 - 60.0 * (i - 1 - k) / (N - half - 2), 0.8);
          break;
      }
      mp[s][3 * i] = (uint8_t)(c & 255);
      mp[s][3 * i + 1] = (uint8_t)((c >> 8) & 255);
      mp[s][3 * i + 2] = (uint8_t)((c >> 16) & 255);
    }
  }
  *names = nm;
  *maps = mp;
  return 0;
}
