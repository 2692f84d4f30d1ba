/*
 * Looks up maps of the colour database by number or name, and rotates a map's colours in place.
 * The look-ups only read the database, which must have been built first. Rotation leaves M0 alone,
 * and that is what lets a later call with f = 0 find the starting position again.
 */
#include "surface/colour/colour_map_names.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/trace.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_surface.h"
#include "surface/objects/surface_object.h"

const char *PLIV_CmapModeName(int mode) {
  switch (mode) {
    case 0: return "Undefined";
    case 1: return "Direct";
    case 2: return "NearestNeighbor";
    case 3: return "Interpolate";
    default: return "Unexpected business";
  }
}

const char *PLIV_StandardMapName(int i, int *N_col) {
  ENTRY("PLIV_StandardMapName");
  const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  if (db == nullptr || i < 0 || i >= db->N_maps || db->CMv[i] == nullptr) RETURN(nullptr);
  if (N_col) *N_col = db->CMv[i]->N_Col;
  RETURN(db->CMv[i]->Name);
}

int PLIV_StandardMapIndex(const char *Name) {
  ENTRY("PLIV_StandardMapIndex");
  if (Name == nullptr) RETURN(-1);
  const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  if (db == nullptr) RETURN(-1);
  const char *look = Name;
  if (std::strcmp(Name, "roi64") == 0)
    look = "ygbrp64";
  else if (std::strcmp(Name, "roi128") == 0)
    look = "ygbrp128";
  else if (std::strcmp(Name, "roi256") == 0)
    look = "ygbrp256";
  // The -2 asks for a match whatever the map's sign.
  RETURN(PLIV_Find_ColorMap(look, db->CMv, db->N_maps, -2));
}

// Only the colours in M move; `frac`, `cname` and `idvec` stay with their row numbers.
int PLIV_Rotate_Color_Map(PLIV_COLOR_MAP *CM, float f) {
  ENTRY("PLIV_Rotate_Color_Map");
  if (CM == nullptr || CM->M == nullptr || CM->N_Col <= 0) RETURN(0);
  const int N = CM->N_Col, c = CM->N_Comp;
  // Rows are written in wrapped order, so without this copy some would be overwritten before they
  // had been read.
  std::vector<float> copy(static_cast<size_t>(N) * static_cast<size_t>(c));
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < c; ++k) copy[static_cast<size_t>(i * c + k)] = CM->M[i][k];
  int s = 0;
  if (f != 0.0f) {
    if (std::fabs(f) == 1.0f) {
      s = 1;
    } else {
      // For N = 10, f = 0.25 gives 2.5 + 0.5 = 3 rows, and f = 0.9 gives 9, cut to 5. A tiny f
      // still moves one row.
      s = static_cast<int>(std::fabs(static_cast<float>(N) * f) + 0.5f);
      if (s > N / 2) s = N / 2;
      if (s < 2) s = 1;
    }
  } else {
    // Back to the start: the row nearest the first colour the map had.
    s = 900;
    double best = 1000.0;
    for (int i = 0; i < N; ++i) {
      double d = 0.0;
      for (int k = 0; k < c && k < 4; ++k) {
        const double e = static_cast<double>(CM->M[i][k]) - static_cast<double>(CM->M0[k]);
        d += e * e;
      }
      // With `<=` the last of several equally near rows wins.
      if (d <= best) {
        best = d;
        s = i;
      }
    }
    // This can make s equal to N, which the modulus below turns into no movement.
    if (CM->flipped) s += 1;
  }
  for (int i = 0; i < N; ++i) {
    // With N = 10 and s = 3, f > 0 sends row 0 to 3 and row 9 to 2; otherwise row 3 comes to row
    // 0.
    const int src = f > 0.0f ? i : (s + i) % N;
    const int dst = f > 0.0f ? (s + i) % N : i;
    for (int k = 0; k < c; ++k) CM->M[dst][k] = copy[static_cast<size_t>(src * c + k)];
  }
  // The bar holds its own copy of the colours, so it has to be remade. If that fails, bar_SO is
  // left null.
  if (CM->bar_SO != nullptr) {
    (void)PLIV_Free_Surface_Object(CM->bar_SO);
    const float ll[3] = {0, 0, 0}, ur[3] = {20, 300, 0};
    PLIV_CmapRows rows = {CM->M, CM->N_Col, CM->N_Comp, CM->frac, CM->Sgn, CM->Name};
    CM->bar_SO = PLIV_Cmap_To_SO(&rows, ll, ur, 0);
  }
  RETURN(s);
}
