/*
 * Detects unequal panes and resamples them into equal rows by repeating each source colour for as
 * many rows as its pane covers. Colours are copied, not blended. The result has no `frac`, names
 * or keys copied from the source; only the sign, the top fraction and the colours carry over.
 */
#include "surface/colour/colour_map_linearise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "surface/colour/colour_map_builders.h"
#include "surface/log/printed_reports.h"

bool PLIV_NeedsLinearizing(const PLIV_COLOR_MAP *SM) {
  if (SM == nullptr || SM->frac == nullptr || SM->N_Col <= 2) return false;
  const float d0 = SM->frac[0] - SM->frac[1];
  // Each step is compared with the first one. For frac {0.1, 0.5, 1.0} the steps are -0.4 and
  // -0.5, which differ by 0.1, so the map needs resampling.
  for (int i = 2; i < SM->N_Col; ++i) {
    const float d = (SM->frac[i - 1] - SM->frac[i]) - d0;
    if (std::fabs(d) > 0.0001f) return true;
  }
  return false;
}

PLIV_COLOR_MAP *PLIV_Linearize_Color_Map(const PLIV_COLOR_MAP *SM, int N_lin) {
  static const char FuncName[] = "PLIV_Linearize_Color_Map";
  auto refuse = [&](const char *why) -> PLIV_COLOR_MAP * {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "%s", why);
    return nullptr;
  };
  if (SM == nullptr) return refuse("NULL color map");
  if (SM->frac == nullptr) return refuse("NULL SM->frac!\nMap is linear");
  // A key stands for exactly one row, which no longer holds once rows are repeated or skipped.
  if (SM->chd != nullptr || SM->idvec != nullptr) return refuse("No hash, and no idvecs please.");
  if (N_lin == 0) return refuse("N_lin = 0");
  const float T = SM->frac[SM->N_Col - 1];
  // A zero or non-finite top would divide every pane by it: refused.
  if (!(T != 0.0f) || !std::isfinite(T)) return refuse("Top pane fraction is 0; no resampling possible.");
  const int N = N_lin < 0 ? 2048 : N_lin;
  const std::string name = std::string(SM->Name ? SM->Name : "") + "_lin";
  PLIV_COLOR_MAP *L = PLIV_NewColorMap(N, SM->N_Comp, name.c_str());
  // One routine makes the record, its name and its rows, so one failure is
  // told, as the rows' ("LSM" and "LSM->Name" have no failure of their own).
  if (L == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for LSM->M.\n", FuncName);
    return nullptr;
  }
  L->Sgn = SM->Sgn;
  // The fractions are divided by T below, so the original scale survives only in top_frac.
  if (T != 1.0f) L->top_frac = T;
  const int nc = SM->N_Comp >= 4 ? 4 : 3;
  int next = 0;
  // Source row i fills output rows from `next` up to, not including, ceil(g) - 1. With N = 10 and
  // frac {0.25, 0.5, 1}, g is 2.5, 5 and 10, h is 2, 4 and 9, and the rows filled are 0-1, 2-3 and
  // 4-8.
  for (int i = 0; i < SM->N_Col; ++i) {
    double g = static_cast<double>(SM->frac[i] / T);
    // A map of both signs spans -1..1, which is shifted to 0..N: -0.5 with N = 10 gives 2.5.
    g = SM->Sgn < 0 ? (g + 1.0) * N * 0.5 : g * N;
    const double hc = std::ceil(g) - 1.0;
    const int h = hc < 0 ? -1 : (hc > N ? N : static_cast<int>(hc));
    if (next < h) {
      const int stop = std::min(h, N);
      for (int r = next; r < stop; ++r)
        for (int c = 0; c < nc; ++c) L->M[r][c] = SM->M[i][c];
      next = stop;
    }
  }
  // The loop stops short of the top row even for a fraction of 1, so the last colour is placed
  // there explicitly.
  for (int c = 0; c < nc; ++c) L->M[N - 1][c] = SM->M[SM->N_Col - 1][c];
  for (int c = 0; c < nc; ++c) L->M0[c] = L->M[0][c];
  if (nc == 3) L->M0[3] = 1.0f;
  return L;
}
