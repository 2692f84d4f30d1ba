/*
 * Turns colour texts into rgb values and big-map definitions into colour maps. PLIV_pbardef_to_CM
 * either hands an "init_bigmaps" identifier to scale_map, which reads one of the cached computed
 * scales, or parses colour tokens and converts each with PLIV_Interpret_ORNUColor. Long colour
 * lists become map rows directly, and lists of 20 or fewer go through the interpolating builder.
 * In both the texts and the scales the first colour is the top one, whereas row 0 of a map is the
 * bottom, so each path reverses the order.
 */
#include "surface/colour/colour_text.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/colour_map_builders.h"
#include "plot/colour_scales.h"
#include "surface/colour/computed_colour_scales.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

// The X11 colour names the default tables and palettes use, with their
// standard values (names compared without case, as X does).
struct NamedRgb {
  const char *name;
  unsigned char r, g, b;
};
const NamedRgb kX11Names[] = {
    {"black", 0, 0, 0},         {"white", 255, 255, 255},    {"red", 255, 0, 0},          {"green", 0, 255, 0},
    {"blue", 0, 0, 255},        {"yellow", 255, 255, 0},     {"cyan", 0, 255, 255},       {"magenta", 255, 0, 255},
    {"orange", 255, 165, 0},    {"limegreen", 50, 205, 50},  {"lime green", 50, 205, 50}, {"violet", 238, 130, 238},
    {"hotpink", 255, 105, 180}, {"hot pink", 255, 105, 180}, {"pink", 255, 192, 203},     {"purple", 160, 32, 240},
    {"gray", 190, 190, 190},    {"grey", 190, 190, 190},     {"navy", 0, 0, 128},         {"brown", 165, 42, 42},
    {"gold", 255, 215, 0},
};

// Returns -1 for a character that is not a hex digit, which callers test before using the value.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One "#" pair: a pair not starting with a hex digit gives 0, one whose
// second character is not a hex digit gives the value of the first.
int hex_pair(const char *s, size_t len, size_t at) {
  // Positions at or past len count as non-digits, so short texts are never read beyond their end.
  // For "#12" the pair at 1 gives 1 * 16 + 2 = 18 and the pairs at 3 and 5 give 0.
  const int a = at < len ? hex_digit(s[at]) : -1;
  if (a < 0) return 0;
  const int b = at + 1 < len ? hex_digit(s[at + 1]) : -1;
  return b < 0 ? a : a * 16 + b;
}

bool same_nocase(const char *a, const char *b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // The loop stops at the end of the shorter text, so this holds only when both ended together:
  // "red" does not match "reddish".
  return *a == *b;
}

}  // namespace

// A true result says nothing about whether the text was understood. With a null argument rgb is
// left as it was, so a caller that may pass null has to initialise it.
bool PLIV_Interpret_ORNUColor(const char *Name, float rgb[3]) {
  if (Name == nullptr || rgb == nullptr) return true;
  if (Name[0] == '#') {
    const size_t len = std::strlen(Name);
    // "#rgb": one digit a component, the largest digit full intensity.
    if (len == 4 && hex_digit(Name[1]) >= 0 && hex_digit(Name[2]) >= 0 && hex_digit(Name[3]) >= 0) {
      // Dividing by 15 makes "f" exactly 1: "#f80" gives 1, 8/15 (about 0.533) and 0. A
      // four-character text with a non-hex digit falls through to the pair rule below.
      for (int c = 0; c < 3; ++c) rgb[c] = static_cast<float>(hex_digit(Name[1 + c])) / 15.0f;
      return true;
    }
    for (int c = 0; c < 3; ++c)
      rgb[c] = static_cast<float>(hex_pair(Name, len, 1 + 2 * static_cast<size_t>(c))) / 255.0f;
    return true;
  }
  // Black is set before the search, so a name missing from the table keeps it.
  rgb[0] = rgb[1] = rgb[2] = 0.0f;
  for (const NamedRgb &n : kX11Names) {
    if (same_nocase(n.name, Name)) {
      rgb[0] = static_cast<float>(n.r / 255.0);
      rgb[1] = static_cast<float>(n.g / 255.0);
      rgb[2] = static_cast<float>(n.b / 255.0);
      break;
    }
  }
  return true;
}

namespace {

// The nine scales of the display context, held from the first identifier
// that needs them until the identifier of the last scale is converted.
char **ScaleNames = nullptr;
uint8_t **ScaleMaps = nullptr;

// Resetting both pointers matters, because a null ScaleMaps is what tells scale_map to compute the
// scales again for a later identifier.
void release_scales() {
  if (ScaleMaps == nullptr) return;
  for (int s = 0; s < DC_BIGMAP_COUNT; ++s) {
    std::free(ScaleNames[s]);
    std::free(ScaleMaps[s]);
  }
  std::free(ScaleNames);
  std::free(ScaleMaps);
  ScaleNames = nullptr;
  ScaleMaps = nullptr;
}

// Builds the map for one "init_bigmaps_K" identifier. The scales are computed on the first call
// and shared by later ones, so converting 0 to 8 in order computes them once. The map is allocated
// first, and each later failure has to free it.
PLIV_COLOR_MAP *scale_map(const char *FuncName, const char *cmd) {
  PLIV_COLOR_MAP *cm = PLIV_NewColorMap(PLIV_BIGMAP_LENGTH, 4, nullptr);
  if (cm == nullptr) {
    PLIV_SL_Crit("Failed to allocate for CM");
    return nullptr;
  }
  if (ScaleMaps == nullptr && DC_init_bigmaps(DC_BIGMAP_COUNT, &ScaleNames, &ScaleMaps) != 0) {
    PLIV_S_Err("That Vediz Sure Sucks!");
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  bool found = false;
  // Whole identifiers are compared, so "init_bigmaps_12" passes the caller's prefix test but
  // matches no scale and ends in the error below.
  for (int K = 0; K < PLIV_N_COMPUTED_SCALES; ++K) {
    char id[32];
    std::snprintf(id, sizeof id, "init_bigmaps_%d", K);
    if (std::strcmp(cmd, id) != 0) continue;
    found = true;
    std::free(cm->Name);
    cm->Name = strdup(PLIV_ComputedScaleName(K));
    const uint8_t *rgb = ScaleMaps[K];
    for (int i = 0; i < PLIV_BIGMAP_LENGTH; ++i) {
      // Scale colour 0 goes to row 255 and colour 255 to row 0, because the scale lists its top
      // colour first. Bytes are divided by 255 to reach 0..1.
      float *row = cm->M[PLIV_BIGMAP_LENGTH - 1 - i];
      for (int c = 0; c < 3; ++c) row[c] = static_cast<float>(rgb[3 * i + c]) / 255.0f;
      row[3] = 1.0f;
    }
    // The scales must outlive the copy loop above, which reads them through rgb. Converting any
    // other scale leaves them held.
    if (K == PLIV_N_COMPUTED_SCALES - 1) release_scales();
    break;
  }
  if (!found) {
    PLIV_S_Err("Bad deal. No bigmap constructed.");
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  for (int c = 0; c < 4; ++c) cm->M0[c] = cm->M[0][c];
  return cm;
}

}  // namespace

// The caller owns the returned map. An identifier is recognised by its first 12 characters, before
// any parsing, so no ordinary definition can have a name starting with "init_bigmaps".
PLIV_COLOR_MAP *PLIV_pbardef_to_CM(const char *cmd) {
  static const char FuncName[] = "PLIV_pbardef_to_CM";
  if (cmd == nullptr) return nullptr;
  if (std::strncmp(cmd, "init_bigmaps", 12) == 0) return scale_map(FuncName, cmd);

  char word[128];
  int used = 0;
  if (std::sscanf(cmd, "%127s%n", word, &used) != 1) return nullptr;
  const std::string name = word;
  const char *p = cmd + used;
  char probe[128];
  if (std::sscanf(p, "%127s", probe) != 1) return nullptr;  // no colour at all
  // The first token fixes the form of the whole list: a letter or "#" means bare colours, anything
  // else means "value=colour" pairs. Mixing the forms is not supported.
  const bool plain = std::isalpha(static_cast<unsigned char>(probe[0])) || probe[0] == '#';
  std::vector<float> cols;  // r, g, b per colour, in text order
  // Each token's colour word may run to the end of the text.
  std::vector<char> tok(std::strlen(p) + 1);
  // At most 256 colours are read, and any text after them is ignored.
  while (cols.size() / 3 < PLIV_BIGMAP_LENGTH) {
    int n = 0;
    if (plain) {
      if (std::sscanf(p, "%s%n", tok.data(), &n) != 1) break;
    } else {
      float value = 0.0f;  // read and not used
      // EOF means the text is used up and ends the list normally. A count of 0 or 1 means a token
      // such as "5" without "=colour", which rejects the whole definition.
      const int got = std::sscanf(p, "%f=%s%n", &value, tok.data(), &n);
      if (got == EOF) break;
      if (got != 2) return nullptr;
    }
    p += n;
    float rgb[3];
    (void)PLIV_Interpret_ORNUColor(tok.data(), rgb);
    cols.insert(cols.end(), rgb, rgb + 3);
  }
  const int c = static_cast<int>(cols.size() / 3);
  if (c < 2) return nullptr;
  // More than 20 colours are taken as a complete map, one row per colour, with no interpolation.
  // With 21 colours, the first goes to row 20 and the last to row 0.
  if (c > 20) {
    PLIV_COLOR_MAP *cm = PLIV_NewColorMap(c, 4, name.c_str());
    if (cm == nullptr) {
      PLIV_SL_Crit("Failed to allocate for fields of CM.");
      return nullptr;
    }
    for (int i = 0; i < c; ++i) {
      float *row = cm->M[c - 1 - i];
      for (int k = 0; k < 3; ++k) row[k] = cols[3 * static_cast<size_t>(i) + static_cast<size_t>(k)];
      row[3] = 1.0f;
    }
    return cm;
  }
  // These pointers look into cols, so cols must not grow or go away until PLIV_Sorvant has
  // returned.
  std::vector<float *> fid(static_cast<size_t>(c));
  for (int i = 0; i < c; ++i) fid[static_cast<size_t>(i)] = &cols[3 * static_cast<size_t>(i)];
  PLIV_COLOR_MAP *cm = PLIV_Sorvant(fid.data(), c, 0, 257, 0, name.c_str());
  if (cm == nullptr) return nullptr;
  // The colours were passed in text order, top first, so the map is turned over to match the row
  // order of the other paths.
  PLIV_Flip_Color_Map(cm);
  return cm;
}
