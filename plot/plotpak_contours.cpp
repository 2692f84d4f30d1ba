// Contour lines on the perspective surface: the contour levels of a grid of
// heights and the contour pieces of one grid cell, projected and drawn
// through the horizons.
#include <cmath>

#include "plot/plotpak.h"

namespace {

bool missing(float z) { return z == PLOTPAK_SURFACE_MISSING || !std::isfinite(z); }

// An integer times a power of ten, at most raw (the power from the
// truncated log10, lowered while the integer would be 0).
double rounded_step(double raw) {
  double p = std::pow(10.0, static_cast<int>(std::log10(raw)));
  while (static_cast<long long>(raw / p) < 1) p /= 10.0;
  return static_cast<double>(static_cast<long long>(raw / p)) * p;
}

}  // namespace

int ctrlev_(const float *z, pp_int *ldz, pp_int *nx, pp_int *ny, pp_int *nwant, float *lo, float *hi, float *step,
            float *levels, pp_int *room, pp_int *nlev) {
  *nlev = 0;
  if (levels == nullptr || *room < 1) return 0;
  double first = *lo, last = *hi, d = *step;
  if (!(d > 0.0)) {
    if (z == nullptr || *nx < 1 || *ny < 1 || *ldz < *nx || *nwant < 1) return 0;
    bool any = false;
    double zmin = 0, zmax = 0;
    for (pp_int j = 0; j < *ny; ++j)
      for (pp_int i = 0; i < *nx; ++i) {
        const float v = z[i + *ldz * j];
        if (missing(v)) continue;
        if (!any || v < zmin) zmin = v;
        if (!any || v > zmax) zmax = v;
        any = true;
      }
    if (!any || !(zmax > zmin)) return 0;
    d = rounded_step((zmax - zmin) / static_cast<double>(*nwant));
    if (!(d > 0.0)) return 0;
    first = static_cast<double>(static_cast<long long>(zmin / d)) * d;
    last = zmax;
  }
  for (pp_int k = 0; k < *room; ++k) {
    const double v = first + static_cast<double>(k) * d;
    if (v > last) break;
    levels[k] = static_cast<float>(v);
    *nlev = k + 1;
  }
  return 0;
}

int ctrcel_(const float *x, const float *y, const float *z, pp_int *ldz, pp_int *i, pp_int *j, const float *levels,
            pp_int *nlev) {
  if (x == nullptr || y == nullptr || z == nullptr || levels == nullptr || *i < 1 || *j < 1) return 0;
  // The corners in order round the cell: (i, j), (i+1, j), (i+1, j+1), (i, j+1).
  const pp_int ci[4] = {*i - 1, *i, *i, *i - 1}, cj[4] = {*j - 1, *j - 1, *j, *j};
  float cx[4], cy[4], cz[4];
  for (int c = 0; c < 4; ++c) {
    cx[c] = x[ci[c]];
    cy[c] = y[cj[c]];
    cz[c] = z[ci[c] + *ldz * cj[c]];
    if (missing(cz[c])) return 0;
  }
  pp_int one = 1, zero = 0;
  for (pp_int k = 0; k < *nlev; ++k) {
    const float L = levels[k];
    int cases = 0;
    for (int c = 0; c < 4; ++c)
      if (cz[c] > L) cases |= 1 << c;
    if (cases == 0 || cases == 15) continue;
    // Crossing point on each edge (edge e joins corner e and e+1) whose ends
    // lie on either side of the level, projected to the screen.
    pp_int col[4], row[4];
    bool cut[4] = {false, false, false, false};
    for (int e = 0; e < 4; ++e) {
      const int a = e, b = (e + 1) % 4;
      if (((cases >> a) & 1) == ((cases >> b) & 1)) continue;
      const float t = (L - cz[a]) / (cz[b] - cz[a]);
      float px = cx[a] + t * (cx[b] - cx[a]), py = cy[a] + t * (cy[b] - cy[a]), pz = L;
      float sc = 0, sr = 0, unused = 0;
      pp_int project = 1;
      plotpak_project3d(&px, &py, &pz, &sc, &sr, &unused, &project);
      if (sc == PLOTPAK_SURFACE_MISSING || sr == PLOTPAK_SURFACE_MISSING) continue;
      col[e] = static_cast<pp_int>(sc);
      row[e] = static_cast<pp_int>(sr);
      cut[e] = true;
    }
    // The pairs of cut edges joined by a piece; two opposite corners above
    // (a saddle) are joined through the cell's middle when the middle lies
    // above, else kept apart.
    int pairs[2][2] = {{-1, -1}, {-1, -1}};
    if (cases == 5 || cases == 10) {
      const bool middle_above = 0.25f * (cz[0] + cz[1] + cz[2] + cz[3]) > L;
      const bool round_odd = (cases == 5) == middle_above;  // pieces round corners 1 and 3
      pairs[0][0] = round_odd ? 0 : 3, pairs[0][1] = round_odd ? 1 : 0;
      pairs[1][0] = round_odd ? 2 : 1, pairs[1][1] = round_odd ? 3 : 2;
    } else {
      int n = 0;
      for (int e = 0; e < 4; ++e)
        if (((cases >> e) & 1) != ((cases >> ((e + 1) % 4)) & 1)) pairs[0][n++] = e;
    }
    pp_int colour = k % 6 + 2;
    colidx_(&colour);
    for (const auto &p : pairs)
      if (p[0] >= 0 && cut[p[0]] && cut[p[1]]) horzln_(&col[p[0]], &row[p[0]], &col[p[1]], &row[p[1]], &one, &zero);
  }
  pp_int base = 1;
  colidx_(&base);
  return 0;
}
