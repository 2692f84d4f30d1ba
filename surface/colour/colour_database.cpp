/*
 * Keeps colours and colour maps in growing arrays that are searched from the front by exact name,
 * and holds one database for the process. Adding looks the name up first, overwrites a match in
 * place and otherwise grows the array by one with realloc. Callers must therefore store the
 * returned pointer and drop the old one.
 */
#include "surface/colour/colour_database.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/log/report.h"

PLIV_NAMED_COLOR *PLIV_Add_Color(const char *Name, float r, float g, float b, float a, PLIV_NAMED_COLOR *Cv,
                                 int *N_cols) {
  static const char FuncName[] = "PLIV_Add_Color";
  if (Name == nullptr || N_cols == nullptr) return Cv;
  // With all three at -1 the range test is skipped, alpha included.
  const bool none = (r == -1.0f && g == -1.0f && b == -1.0f);
  auto in01 = [](float v) { return v >= 0.0f && v <= 1.0f; };
  if (!none && !(in01(r) && in01(g) && in01(b) && in01(a))) {
    PLIV_report(MLK_Error, 0, FuncName, __FILE__, __LINE__,
                "Bad r, g, b and/or a values.\nMust be between 0 and 1.Nothing done.");
    return Cv;
  }
  if (std::strlen(Name) >= PLIV_MAX_COLOR_NAME) {
    PLIV_report(MLK_Error, 0, FuncName, __FILE__, __LINE__,
                "Too long a color name\n(> PLIV_MAX_COLOR_NAME)\nNothing done.");
    return Cv;
  }
  int at = (Cv == nullptr) ? -1 : PLIV_Find_Color(Name, Cv, *N_cols);
  // A null vector means an empty one, so a leftover count is cleared before it sizes the
  // allocation.
  if (Cv == nullptr) *N_cols = 0;
  if (at < 0) {
    auto *nv =
        static_cast<PLIV_NAMED_COLOR *>(std::realloc(Cv, sizeof(PLIV_NAMED_COLOR) * static_cast<size_t>(*N_cols + 1)));
    // A failed realloc leaves the old block valid, so the unchanged vector goes back to the
    // caller.
    if (nv == nullptr) {
      PLIV_report(MLK_Error, 0, FuncName, __FILE__, __LINE__, "Failed to grow the colour vector.\nNothing done.");
      return Cv;
    }
    Cv = nv;
    at = (*N_cols)++;
    std::memset(&Cv[at], 0, sizeof Cv[at]);
    std::snprintf(Cv[at].Name, PLIV_MAX_COLOR_NAME, "%s", Name);
  }
  Cv[at].rgba[0] = r;
  Cv[at].rgba[1] = g;
  Cv[at].rgba[2] = b;
  Cv[at].rgba[3] = a;
  return Cv;
}

int PLIV_Find_Color(const char *Name, const PLIV_NAMED_COLOR *Cv, int N_cols) {
  static const char FuncName[] = "PLIV_Find_Color";
  if (Cv == nullptr) {
    PLIV_report(MLK_Warning, 0, FuncName, __FILE__, __LINE__, "Nothing to do. NULL Cv");
    return -1;
  }
  if (Name == nullptr) return -1;
  for (int i = 0; i < N_cols; ++i)
    if (std::strcmp(Cv[i].Name, Name) == 0) return i;
  return -1;
}

PLIV_COLOR_MAP **PLIV_Add_ColorMap(PLIV_COLOR_MAP *CM, PLIV_COLOR_MAP **CMv, int *N_maps) {
  static const char FuncName[] = "PLIV_Add_ColorMap";
  if (CM == nullptr) {
    PLIV_report(MLK_Warning, 0, FuncName, __FILE__, __LINE__, "Null CM, nothing to do");
    return CMv;
  }
  if (N_maps == nullptr) return CMv;
  if (CMv == nullptr) *N_maps = 0;
  // A map without a name cannot be matched and is appended.
  const int at = (CMv == nullptr || CM->Name == nullptr) ? -1 : PLIV_Find_ColorMap(CM->Name, CMv, *N_maps, CM->Sgn);
  if (at >= 0) {
    // Adding the very map already held must not free it, since the same pointer is stored again.
    if (CMv[at] != CM) PLIV_Free_ColorMap(CMv[at]);
    CMv[at] = CM;
    return CMv;
  }
  auto **nv =
      static_cast<PLIV_COLOR_MAP **>(std::realloc(CMv, sizeof(PLIV_COLOR_MAP *) * static_cast<size_t>(*N_maps + 1)));
  if (nv == nullptr) {
    PLIV_report(MLK_Error, 0, FuncName, __FILE__, __LINE__, "Failed to grow the map vector.");
    // Ownership passed with the call, so the map is freed even though it was not stored.
    PLIV_Free_ColorMap(CM);
    return CMv;
  }
  nv[(*N_maps)++] = CM;
  return nv;
}

int PLIV_Find_ColorMap(const char *Name, PLIV_COLOR_MAP *const *CMv, int N_maps, int sgn) {
  static const char FuncName[] = "PLIV_Find_ColorMap";
  if (CMv == nullptr) {
    PLIV_report(MLK_Warning, 0, FuncName, __FILE__, __LINE__, "Nothing to do. NULL CMv");
    return -1;
  }
  if (Name == nullptr) return -1;
  for (int i = 0; i < N_maps; ++i) {
    const PLIV_COLOR_MAP *cm = CMv[i];
    // Null entries and unnamed maps are passed over, so a map's index remains its position in CMv.
    if (cm == nullptr || cm->Name == nullptr) continue;
    if (std::strcmp(cm->Name, Name) != 0) continue;
    if (sgn == -2 || cm->Sgn == sgn) return i;
  }
  return -1;
}

void PLIV_DestroyOrnuColors(PLIV_ORNU_COLORS *db) {
  if (db == nullptr) return;
  if (db->CMv != nullptr) {
    for (int i = 0; i < db->N_maps; ++i) PLIV_Free_ColorMap(db->CMv[i]);
    std::free(db->CMv);
  }
  std::free(db->Cv);
  std::free(db);
}

namespace {
// The common-fields slot that holds the process's colour database.
PLIV_ORNU_COLORS *ColorDb = nullptr;
}

PLIV_ORNU_COLORS *PLIV_ColorDb_Get(void) { return ColorDb; }

void PLIV_ColorDb_Set(PLIV_ORNU_COLORS *db) {
  // Storing the database already held keeps it alive; only a different one is destroyed.
  if (ColorDb != nullptr && ColorDb != db) PLIV_DestroyOrnuColors(ColorDb);
  ColorDb = db;
}

void PLIV_ColorDb_Release(void) {
  PLIV_DestroyOrnuColors(ColorDb);
  // Emptied so that a later Get or Set does not meet the freed record.
  ColorDb = nullptr;
}
