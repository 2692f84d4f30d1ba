/*
 * Builds the default colour database: named colours first, then pane palettes, larger maps and
 * text-defined maps, and last what the user's .ornurc adds. The order matters because palette_map
 * looks its colour labels up among the colours already added. Palettes of 2 to 10 panes come from
 * the written tables and those of 11 to 20 from computed_palette, and palette_map turns both into
 * colour maps. The caller owns the returned database.
 */
#include "surface/colour/default_colour_database.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_text.h"
#include "surface/colour/default_colour_tables.h"
#include "surface/colour/resource_file_colours.h"
#include "surface/log/report.h"

namespace {

// The two vectors run in parallel: entry k of each describes pane k, so they must have the same
// length, which is the map's number of panes.
struct Palette {
  std::vector<float> frac;         // top pane first
  std::vector<const char *> cols;  // colour labels, top pane first; "none" for no colour
};

// Entry i holds the palette of i + 2 panes, so the order and completeness of the rows matter: the
// caller picks row N - 2. The table is built on the first call and the reference stays valid.
const std::vector<Palette> &positive_tables() {
  static const std::vector<Palette> t = {
      {{1, 0.5f}, {"yellow", "none"}},
      {{1, 0.67f, 0.33f}, {"yellow", "red", "none"}},
      {{1, 0.75f, 0.5f, 0.25f}, {"yellow", "orange", "red", "none"}},
      {{1, 0.8f, 0.6f, 0.4f, 0.2f}, {"yellow", "oran-yell", "oran-red", "red", "none"}},
      {{1, 0.84f, 0.67f, 0.5f, 0.33f, 0.16f}, {"yellow", "yell-oran", "oran-yell", "oran-red", "red", "none"}},
      {{1, 0.9f, 0.75f, 0.6f, 0.45f, 0.3f, 0.15f},
       {"yellow", "yell-oran", "oran-yell", "orange", "oran-red", "red", "none"}},
      {{1, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.15f},
       {"yellow", "yell-oran", "oran-yell", "orange", "oran-red", "red", "hotpink", "none"}},
      {{1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.25f, 0.15f, 0.05f},
       {"yellow", "yell-oran", "oran-yell", "orange", "oran-red", "red", "hotpink", "violet", "none"}},
      {{1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f},
       {"yellow", "yell-oran", "oran-yell", "oran-red", "oran-red", "red", "hotpink", "violet", "dk-blue", "none"}},
  };
  return t;
}

// Indexed like the positive tables. Palettes with an odd number of panes have a "none" pane from
// -0.05 to 0.05, so values near zero stay uncoloured.
const std::vector<Palette> &signed_tables() {
  static const std::vector<Palette> t = {
      {{1, 0}, {"yellow", "blue-cyan"}},
      {{1, 0.05f, -0.05f}, {"yellow", "none", "blue-cyan"}},
      {{1, 0.5f, 0, -0.5f}, {"yellow", "orange", "blue", "blue-cyan"}},
      {{1, 0.5f, 0.05f, -0.05f, -0.5f}, {"yellow", "orange", "none", "blue", "blue-cyan"}},
      {{1, 0.66f, 0.33f, 0, -0.33f, -0.66f}, {"yellow", "oran-yell", "oran-red", "dk-blue", "lt-blue1", "blue-cyan"}},
      {{1, 0.66f, 0.33f, 0.05f, -0.05f, -0.33f, -0.66f},
       {"yellow", "oran-yell", "oran-red", "none", "dk-blue", "lt-blue1", "blue-cyan"}},
      {{1, 0.75f, 0.5f, 0.25f, 0, -0.25f, -0.5f, -0.75f},
       {"yellow", "yell-oran", "orange", "oran-red", "blue", "lt-blue1", "lt-blue2", "blue-cyan"}},
      {{1, 0.75f, 0.5f, 0.25f, 0.05f, -0.05f, -0.25f, -0.5f, -0.75f},
       {"yellow", "yell-oran", "orange", "oran-red", "none", "blue", "lt-blue1", "lt-blue2", "blue-cyan"}},
      {{1, 0.8f, 0.6f, 0.4f, 0.2f, 0, -0.2f, -0.4f, -0.6f, -0.8f},
       {"yellow", "yell-oran", "oran-yell", "orange", "oran-red", "dk-blue", "blue", "lt-blue1", "lt-blue2",
        "blue-cyan"}},
  };
  return t;
}

// Palettes of 11 to 20 panes.  Signed: fraction k is 1 at the top, else
// (N - 2k) / N; positive: (N - k) / N.  Pane k takes default colour
// (k mod 40) + 1, except that the 20-pane palettes take colours 21 to 40.
Palette computed_palette(int N, bool positive) {
  Palette p;
  const float step = 1.0f / static_cast<float>(N);
  for (int k = 0; k < N; ++k) {
    const float f = positive ? static_cast<float>(N - k) * step : static_cast<float>(N - 2 * k) * step;
    // The top is set to exactly 1 because N * step may round to something else, and palette_map
    // compares it with 1. With N 20, pane 1 gets 0.9 when signed and 0.95 when positive.
    p.frac.push_back(k == 0 ? 1.0f : f);
    // The labels are numbered from 1 and the array from 0. The highest number reached is 40, for
    // pane 19 of the 20-pane palettes, so the colour table needs at least 40 entries.
    const int number = (N == 20) ? 21 + k : (k % 40) + 1;
    p.cols.push_back(PLIV_DefaultColours[number - 1].label);
  }
  return p;
}

PLIV_COLOR_MAP *palette_map(const char *FuncName, const Palette &p, bool positive, int N, const PLIV_NAMED_COLOR *Cv,
                            int N_cols) {
  char name[32];
  std::snprintf(name, sizeof name, positive ? "ornu_p%d" : "ornu_n%d", N);
  PLIV_COLOR_MAP *cm = PLIV_NewColorMap(N, 4, name);
  if (cm != nullptr) cm->frac = static_cast<float *>(std::calloc(static_cast<size_t>(N), sizeof(float)));
  if (cm == nullptr || cm->frac == nullptr) {
    PLIV_SL_Crit(cm == nullptr ? "Failed to allocate for CMp &/| CMn."
                               : "Failed to allocate for fields of CMp &/| CMn.");
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  cm->Sgn = positive ? 1 : -1;
  for (int k = 0; k < N; ++k) {
    // Palettes list the top pane first but map rows start at the bottom, so with N 4 pane 0 goes
    // to row 3 and pane 3 to row 0. The fractions are reversed in the same way below.
    float *row = cm->M[N - 1 - k];
    const char *lab = p.cols[static_cast<size_t>(k)];
    // "none" skips the lookup and gives -1, the same path as a label that isn't found, but without
    // the message.
    const int at = std::strcmp(lab, "none") == 0 ? -1 : PLIV_Find_Color(lab, Cv, N_cols);
    if (at < 0) {
      if (std::strcmp(lab, "none") != 0)
        std::fprintf(stderr,
                     positive ? "Error%s: Failed to find color %s\nUsing no-color in its place\n"
                              : "Error%s: Failed to find color %s\nUsing no-color in its place",
                     FuncName, lab);
      // No colour is marked by negative components together with a zero fourth value.
      row[0] = row[1] = row[2] = -1.0f;
      row[3] = 0.0f;
    } else {
      for (int c = 0; c < 3; ++c) row[c] = Cv[at].rgba[c];
      row[3] = 1.0f;
    }
    cm->frac[N - 1 - k] = p.frac[static_cast<size_t>(k)];
  }
  if (p.frac[0] != 1.0f) cm->top_frac = p.frac[0];
  // M0 takes the colour of row 0, the lowest pane.
  for (int c = 0; c < 4; ++c) cm->M0[c] = cm->M[0][c];
  return cm;
}

}  // namespace

PLIV_ORNU_COLORS *PLIV_Get_ORNU_Default_Color_Maps(void) {
  static const char FuncName[] = "PLIV_Get_ORNU_Default_Color_Maps";
  auto *db = static_cast<PLIV_ORNU_COLORS *>(std::calloc(1, sizeof(PLIV_ORNU_COLORS)));
  if (db == nullptr) {
    PLIV_SL_Crit("Failed to allocate for the colour database.");
    return nullptr;
  }
  db->Cv = PLIV_Add_Color("none", -1, -1, -1, 1, db->Cv, &db->N_cols);
  for (int i = 0; i < PLIV_N_DEFAULT_COLOURS; ++i) {
    float rgb[3];
    (void)PLIV_Interpret_ORNUColor(PLIV_DefaultColours[i].definition, rgb);
    // The returned pointer must be stored each time, since adding a colour may move the array.
    db->Cv = PLIV_Add_Color(PLIV_DefaultColours[i].label, rgb[0], rgb[1], rgb[2], 1, db->Cv, &db->N_cols);
  }
  // Gives 38 maps: for each of the 19 sizes the positive one, then the signed one.
  for (int N = 2; N <= 20; ++N) {
    for (int pos = 1; pos >= 0; --pos) {
      const Palette p = N <= 10 ? (pos ? positive_tables() : signed_tables())[static_cast<size_t>(N - 2)]
                                : computed_palette(N, pos != 0);
      PLIV_COLOR_MAP *cm = palette_map(FuncName, p, pos != 0, N, db->Cv, db->N_cols);
      if (cm == nullptr) {
        PLIV_DestroyOrnuColors(db);
        return nullptr;
      }
      // The result is held apart so that on failure db->CMv still points to the maps added so far
      // and PLIV_DestroyOrnuColors can release them.
      PLIV_COLOR_MAP **v = PLIV_Add_ColorMap(cm, db->CMv, &db->N_maps);
      if (v == nullptr) {
        PLIV_SL_Crit("Failed in PLIV_Add_ColorMap");
        PLIV_DestroyOrnuColors(db);
        return nullptr;
      }
      db->CMv = v;
    }
  }
  // Adds seven maps, from init_bigmaps_6 down to init_bigmaps_0.
  for (int K = 6; K >= 0; --K) {
    char id[32];
    std::snprintf(id, sizeof id, "init_bigmaps_%d", K);
    db->CMv = PLIV_Add_ColorMap(PLIV_pbardef_to_CM(id), db->CMv, &db->N_maps);
  }
  for (int i = 0; i < PLIV_N_TEXT_MAPS; ++i) {
    const std::string def = PLIV_TextMapDefinition(i);
    db->CMv = PLIV_Add_ColorMap(PLIV_pbardef_to_CM(def.c_str()), db->CMv, &db->N_maps);
  }
  const char *home = std::getenv("HOME");
  // Without HOME the file is looked for in the current directory.
  const std::string rc = home ? std::string(home) + "/.ornurc" : std::string(".ornurc");
  struct stat st;
  // A missing file is normal and passes without a message. A failed scan is reported, but the
  // database is still returned.
  if (stat(rc.c_str(), &st) == 0) {
    if (PLIV_ORNU_Extract_Colors(rc.c_str(), db) < 0)
      std::fprintf(stderr, "Error %s: Failed scanning .ornurc for colors and colormaps.\nProceeding ...\n", FuncName);
  }
  return db;
}
