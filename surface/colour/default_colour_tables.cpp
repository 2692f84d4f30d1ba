/*
 * Holds the default colour pairs as a constant table and builds the definition text of a large
 * colour map when one is asked for by index. The index picks a recipe: a short map's text is
 * returned as stored, while a long map is computed entry by entry, either blended between anchor
 * colours or drawn from a generated hue sequence, and each colour is appended as hex text. The
 * recipe order is the index order callers see, so moving a row changes what an index returns.
 */
#include "surface/colour/default_colour_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// PLIV_N_DEFAULT_COLOURS fixes the array size: an extra row fails to compile, but a missing row
// leaves a null label and definition at the end.
const PLIV_DEFAULT_COLOUR PLIV_DefaultColours[PLIV_N_DEFAULT_COLOURS] = {
    {"yellow", "#ffff00"},     {"yell-oran", "#ffcc00"},   {"oran-yell", "#ff9900"},  {"orange", "#ff6900"},
    {"oran-red", "#ff4400"},   {"red", "#ff0000"},         {"dk-blue", "#0000ff"},    {"blue", "#0044ff"},
    {"lt-blue1", "#0069ff"},   {"lt-blue2", "#0099ff"},    {"blue-cyan", "#00ccff"},  {"cyan", "#00ffff"},
    {"green", "green"},        {"limegreen", "limegreen"}, {"violet", "violet"},      {"hotpink", "hotpink"},
    {"white", "white"},        {"gry-dd", "#dddddd"},      {"gry-bb", "#bbbbbb"},     {"black", "#010101"},
    {"rbgyr20_01", "#cc1033"}, {"rbgyr20_02", "#992066"},  {"rbgyr20_03", "#663199"}, {"rbgyr20_04", "#3341cc"},
    {"rbgyr20_05", "#0051ff"}, {"rbgyr20_06", "#0074cc"},  {"rbgyr20_07", "#009799"}, {"rbgyr20_08", "#00b966"},
    {"rbgyr20_09", "#00dc33"}, {"rbgyr20_10", "#00ff00"},  {"rbgyr20_11", "#33ff00"}, {"rbgyr20_12", "#66ff00"},
    {"rbgyr20_13", "#99ff00"}, {"rbgyr20_14", "#ccff00"},  {"rbgyr20_15", "#ffff00"}, {"rbgyr20_16", "#ffcc00"},
    {"rbgyr20_17", "#ff9900"}, {"rbgyr20_18", "#ff6600"},  {"rbgyr20_19", "#ff3300"}, {"rbgyr20_20", "#ff0000"},
};

namespace {

// How a long map's colours are made: a smooth ramp through anchor colours
// (top first), or distinct colours for labels between a fixed first and
// last colour.  Short maps are given whole.
enum Kind { kRamp, kDistinct, kWhole };

// The kind decides which fields are read: a ramp uses count and anchors, a distinct map uses
// count, the two end anchors and variant, and a whole map uses whole alone.
struct TextMap {
  const char *name;
  Kind kind;
  int count;
  std::vector<unsigned> anchors;  // 0xRRGGBB, top first (first and last are the end colours)
  const char *whole;              // the definition of a short map
  int variant;                    // distinct maps: which colour sequence
};

const std::vector<TextMap> &text_maps() {
  // Built on the first call and kept for the rest of the run. PLIV_TextMapDefinition singles out
  // row 7, cb_spiral35, by number, so a row inserted above it means changing that number too.
  static const std::vector<TextMap> t = {
      {"Reds_and_Blues_Inv", kRamp, 256, {0xff0b00, 0xffc800, 0x202020, 0x00c8ff, 0x2500ff}, nullptr, 0},
      {"GoogleTurbo",
       kRamp,
       256,
       {0x7a0402, 0xd93806, 0xfe9b2d, 0xd1e935, 0x62fc6b, 0x1bcfd4, 0x4686fb, 0x30123b},
       nullptr,
       0},
      {"Inferno", kRamp, 256, {0xfcfea4, 0xf8c932, 0xf1731d, 0xbc3754, 0x6a176e, 0x1f0c48, 0x000003}, nullptr, 0},
      {"Magma", kRamp, 256, {0xfbfcbf, 0xfd9f6c, 0xde4968, 0x8c2981, 0x3b0f70, 0x000003}, nullptr, 0},
      {"Plasma", kRamp, 256, {0xeff821, 0xfca636, 0xe16462, 0xb12a90, 0x6a00a8, 0x0c0786}, nullptr, 0},
      {"Viridis", kRamp, 256, {0xfde724, 0x5ec962, 0x21918c, 0x3b528b, 0x440154}, nullptr, 0},
      {"CET_L17", kRamp, 256, {0xfeffff, 0xf4c07a, 0xe7756b, 0xb3418c, 0x002aa7}, nullptr, 0},
      {"cb_spiral35", kRamp, 128, {0xc776ee, 0x5fa8d9, 0x63c46b, 0xd8a339, 0x7b0354}, nullptr, 0},
      {"cb_spiral", kRamp, 128, {0xffffff, 0x9fd2a0, 0x4a7fb8, 0x6a2a6a, 0x010101}, nullptr, 0},
      {"CytoArch_ROI_i256", kDistinct, 256, {0x84392e, 0x1a1a1a}, nullptr, 1},
      {"CytoArch_ROI_i256_gap", kDistinct, 256, {0x84392e, 0x000000}, nullptr, 2},
      {"FreeSurfer_Seg_i255", kDistinct, 255, {0x8b8b8b, 0xcd3e4e}, nullptr, 3},
      {"gray_scale", kWhole, 2, {}, "gray_scale #ffffff #010101 ", 0},
      {"gray_circle", kWhole, 3, {}, "gray_circle #ffffff #010101 #ffffff ", 0},
      {"inverted_gray_circle", kWhole, 3, {}, "inverted_gray_circle #010101 #ffffff #010101 ", 0},
      {"amber_monochrome", kWhole, 2, {}, "amber_monochrome #ffbf00 #010100 ", 0},
      {"amber_circle", kWhole, 3, {}, "amber_circle #ffbf00 #010100 #ffbf00 ", 0},
      {"inverted_amber_circle", kWhole, 3, {}, "inverted_amber_circle #010100 #ffbf00 #010100 ", 0},
      {"green_monochrome", kWhole, 2, {}, "green_monochrome #00ff00 #000100 ", 0},
      {"red_monochrome", kWhole, 2, {}, "red_monochrome #ff0000 #010000 ", 0},
      {"blue_monochrome", kWhole, 2, {}, "blue_monochrome #007fff #000001 ", 0},
      {"ROI_i32", kDistinct, 32, {0x43d344, 0xdf5146}, nullptr, 4},
      {"ROI_i64", kDistinct, 64, {0xc636f6, 0xdf5146}, nullptr, 4},
      {"ROI_i128", kDistinct, 128, {0xed2b3e, 0xdf5146}, nullptr, 4},
      {"ROI_i256", kDistinct, 256, {0x41a2b0, 0xdf5146}, nullptr, 4},
      {"ROI_glasbey_256", kDistinct, 256, {0x00008f, 0xfe83c1}, nullptr, 5},
      {"ROI_glasbey_512", kDistinct, 512, {0x00008f, 0xfe83c1}, nullptr, 5},
      {"ROI_glasbey_1024", kDistinct, 1024, {0x00008f, 0xfe83c1}, nullptr, 5},
      {"ROI_glasbey_2048", kDistinct, 2048, {0x00008f, 0xfe83c1}, nullptr, 5},
      {"RedBlueGreen", kRamp, 256, {0xff1010, 0x1010ff, 0x10ff10}, nullptr, 0},
  };
  return t;
}

void append_hex(std::string &s, unsigned rgb) {
  char buf[16];
  std::snprintf(buf, sizeof buf, " #%06x", rgb & 0xffffffu);
  s += buf;
}

// Blends each 8-bit channel separately, with t from 0 (all a) to 1 (all b). Halfway from 0xff0b00
// to 0xffc800 the green is 11 + 189 * 0.5 = 105.5, which rounds to 106 and gives 0xff6a00.
unsigned mix(unsigned a, unsigned b, double t) {
  unsigned out = 0;
  for (int sh = 16; sh >= 0; sh -= 8) {
    const double ca = (a >> sh) & 0xff, cb = (b >> sh) & 0xff;
    out |= static_cast<unsigned>(std::lround(ca + (cb - ca) * t)) << sh;
  }
  return out;
}

// Distinct label colour j of a sequence: hues a golden angle apart, with
// saturation and value cycling so neighbours differ.
unsigned distinct_colour(int j, int variant) {
  // The hue keeps just the fraction of a turn, scaled to six sectors. For j 1 and variant 1 the
  // sum is 5.0443, so h is 0.266 in sector 0; with s 0.85 and v 0.75 the result is 0xbf481d.
  const double h = std::fmod(0.61803398875 * (j + 7 * variant) + 0.1 * variant, 1.0) * 6.0;
  // Saturation changes at each step and value at every third; both stay below 1, so no channel can
  // exceed a byte.
  const double s = 0.55 + 0.15 * ((j + variant) % 3), v = 0.65 + 0.1 * ((j / 3 + variant) % 4);
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), u = v * (1 - s * (1 - f));
  double r = v, g = u, b = p;
  switch (sector) {
    case 1:
      r = q;
      g = v;
      b = p;
      break;
    case 2:
      r = p;
      g = v;
      b = u;
      break;
    case 3:
      r = p;
      g = q;
      b = v;
      break;
    case 4:
      r = u;
      g = p;
      b = v;
      break;
    case 5:
      r = v;
      g = p;
      b = q;
      break;
    default: break;
  }
  auto byte = [](double x) { return static_cast<unsigned>(std::lround(x * 255.0)); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

}  // namespace

std::string PLIV_TextMapDefinition(int i) {
  const auto &t = text_maps();
  if (i < 0 || i >= static_cast<int>(t.size())) return "";
  const TextMap &m = t[static_cast<size_t>(i)];
  // The stored text already begins with the map's name, so it must return before the name is added
  // below.
  if (m.kind == kWhole) return m.whole;
  std::string s = m.name;
  if (i == 7) s += " ";  // this definition's name is followed by two blanks
  const int n = m.count;
  for (int j = 0; j < n; ++j) {
    unsigned c;
    if (m.kind == kRamp) {
      // Spreads the n entries evenly over the gaps between anchors. With 256 entries and 5
      // anchors, entry 100 lies at 400 / 255 = 1.57, which is 57% of the way from anchor 1 to
      // anchor 2.
      const double pos = static_cast<double>(j) * static_cast<double>(m.anchors.size() - 1) / (n - 1);
      // The last entry lands exactly on the last anchor; the cap keeps a + 1 inside the list and
      // lets the mix reach that anchor with a weight of 1.
      const size_t a = std::min(static_cast<size_t>(pos), m.anchors.size() - 2);
      c = mix(m.anchors[a], m.anchors[a + 1], pos - static_cast<double>(a));
    } else if (j == 0) {
      c = m.anchors.front();
    } else if (j == n - 1 || (m.variant == 5 && j == 255)) {
      c = m.anchors.back();  // the long glasbey lists repeat their first 256 colours
    } else {
      const int jj = (m.variant == 5) ? j % 256 : j;
      // the two CytoArch maps share every colour but the last and 98 others, spread evenly
      const int variant = (m.variant == 2 && jj * 98 % 254 >= 98) ? 1 : m.variant;
      c = distinct_colour(jj, variant);
    }
    append_hex(s, c);
  }
  return s;
}
