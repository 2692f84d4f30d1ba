// Perspective wire-mesh surface plot with hidden lines removed by upper and
// lower horizons on a 1024-column integer screen.
#include <algorithm>
#include <cmath>
#include <vector>

#include "plot/plotpak.h"
#include "runtime/messages.h"

namespace {

constexpr pp_int kScreen = 1024;
constexpr pp_int kMissing = (pp_int)PLOTPAK_SURFACE_MISSING;
// The drawing area of a single picture on the screen.
constexpr float kAreaLow = 10.0f, kAreaHigh = 1014.0f;
// A line rising or falling this many rows per column is steep: where it
// crosses a horizon that has been drawn on, the horizon itself gives the row.
constexpr float kSteep = 5.0f;

// Which horizons hide lines: +1 the upper only, -1 the lower only, 0 both.
int horizon_mode = 0;
pp_int upper[kScreen + 1];  // indexed by screen column 1..1024
pp_int lower[kScreen + 1];

struct Projection {
  bool ready = false;     // a set-up call was made
  bool straight = false;  // looking straight down or up: the other screen axes
  float cx = 0, cy = 0, cz = 0, ex = 0, ey = 0, ez = 0;
  float ux = 0, uy = 0, uz = 0, d = 0, h = 1;
  bool scaled = false;  // columns and rows fitted to the drawing area
  float col_lo = 0, col_hi = 1, row_lo = 0, row_hi = 1;
};
Projection proj;

struct Volume {
  bool on = false;
  float centre[3], eye[3];
  Projection fitted;
  float scale = 0;
};
Volume volume;

void reset_horizons() {
  for (pp_int c = 0; c <= kScreen; ++c) {
    upper[c] = 0;
    lower[c] = kScreen;
  }
}

void set_up(float cx, float cy, float cz, float ex, float ey, float ez) {
  Projection p;
  p.cx = cx, p.cy = cy, p.cz = cz, p.ex = ex, p.ey = ey, p.ez = ez;
  const float vx = cx - ex, vy = cy - ey, vz = cz - ez;
  p.d = std::sqrt(vx * vx + vy * vy + vz * vz);
  if (p.d > 0.0f && std::isfinite(p.d)) {
    p.ux = vx / p.d, p.uy = vy / p.d, p.uz = vz / p.d;
    p.h = std::sqrt(std::fmax(0.0f, 1.0f - p.uz * p.uz));
    if (p.h < 1.e-4f) {
      p.h = std::sqrt(std::fmax(0.0f, 1.0f - p.uy * p.uy));
      p.straight = true;
    }
    p.ready = true;
  }
  proj = p;
}

// The unscaled screen position of a point on the plane through the centre
// across the view; false for missing heights and points not ahead of the eye.
bool project_raw(float px, float py, float pz, float &col, float &row) {
  const Projection &p = proj;
  if (!p.ready || pz == PLOTPAK_SURFACE_MISSING || !std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pz))
    return false;
  const float dx = px - p.ex, dy = py - p.ey, dz = pz - p.ez;
  const float along = dx * p.ux + dy * p.uy + dz * p.uz;
  if (!(along > 0.0f)) return false;
  const float m = p.d / along;
  const float qx = p.ex + dx * m - p.cx, qy = p.ey + dy * m - p.cy, qz = p.ez + dz * m - p.cz;
  if (p.straight) {
    col = (p.ux * qz - p.uz * qx) / p.h;
    row = qy / p.h;
  } else {
    col = (p.uy * qx - p.ux * qy) / p.h;
    row = qz / p.h;
  }
  return std::isfinite(col) && std::isfinite(row);
}

float to_area(float v, float lo, float hi) {
  const float s = kAreaLow + (v - lo) * ((kAreaHigh - kAreaLow) / (hi - lo));
  return std::clamp(s, kAreaLow, kAreaHigh);
}

bool project(float px, float py, float pz, float &col, float &row) {
  if (!project_raw(px, py, pz, col, row)) return false;
  if (proj.scaled) {
    col = to_area(col, proj.col_lo, proj.col_hi);
    row = to_area(row, proj.row_lo, proj.row_hi);
  }
  return true;
}

// Running extents of projected points, then the fit of the larger extent
// onto the drawing area with the smaller widened about its middle.
struct Extents {
  float clo = INFINITY, chi = -INFINITY, rlo = INFINITY, rhi = -INFINITY;
  void add(float c, float r) {
    clo = std::fmin(clo, c), chi = std::fmax(chi, c);
    rlo = std::fmin(rlo, r), rhi = std::fmax(rhi, r);
  }
  // False when nothing was added or everything projects to one point.
  bool fit(Projection &p) const {
    const float wc = chi - clo, wr = rhi - rlo, w = std::fmax(wc, wr);
    if (!(w > 0.0f) || !std::isfinite(w)) return false;
    const float mc = 0.5f * (clo + chi), mr = 0.5f * (rlo + rhi);
    p.col_lo = mc - 0.5f * w, p.col_hi = mc + 0.5f * w;
    p.row_lo = mr - 0.5f * w, p.row_hi = mr + 0.5f * w;
    p.scaled = true;
    return true;
  }
};

// One horizon's share of a segment ordered by column (a left of b).  sense
// +1 for the upper horizon (lines above it show), -1 for the lower.
void horizon_pass(pp_int *hz, int sense, pp_int initial, pp_int ca, pp_int ra, pp_int cb, pp_int rb, bool draw,
                  bool update) {
  auto visible = [&](pp_int row, pp_int c) { return sense * row >= sense * hz[c] - 1; };
  const bool va = visible(ra, ca), vb = visible(rb, cb);
  if (!va && !vb) return;
  if (!va || !vb) {
    if (ca == cb) {
      if (!va) ra = hz[ca];
      if (!vb) rb = hz[cb];
    } else {
      const float slope = (float)(rb - ra) / (float)(cb - ca);
      const bool steep = std::fabs(slope) >= kSteep;
      auto line_row = [&](pp_int c) { return (pp_int)((float)ra + (float)(c - ca) * slope); };
      if (!va) {
        // Walk right to where the line comes out above (below) the horizon.
        pp_int k = ca + 1, row = line_row(k);
        for (; k < cb; ++k) {
          row = line_row(k);
          if (sense * row > sense * hz[k]) break;
        }
        if (k >= cb) k = cb, row = rb;
        ca = k;
        ra = (steep && hz[k] != initial) ? hz[k] : row;
      } else {
        // Walk right to where the line goes in under (over) the horizon.
        pp_int k = ca + 1;
        for (; k < cb; ++k)
          if (sense * line_row(k) < sense * hz[k]) break;
        cb = k - 1;
        rb = (steep && hz[cb] != initial) ? hz[cb] : line_row(cb);
      }
    }
  }
  if (draw) {
    float x1 = (float)ca, y1 = (float)ra, x2 = (float)cb, y2 = (float)rb;
    usrlin_(&x1, &y1, &x2, &y2);
  }
  if (!update) return;
  auto out = [&](pp_int c, pp_int row) {
    if (sense * row > sense * hz[c]) hz[c] = row;
  };
  if (ca == cb) {
    out(ca, sense > 0 ? std::max(ra, rb) : std::min(ra, rb));
    return;
  }
  const float slope = (float)(rb - ra) / (float)(cb - ca);
  for (pp_int c = ca; c <= cb; ++c) out(c, (pp_int)((float)ra + (float)(c - ca) * slope));
}

// The order in which one grid direction is walked: one part, or two parts
// each running outward from the split at the first grid line beyond the eye.
struct Walk {
  std::vector<pp_int> part[2];
  bool split() const { return !part[1].empty(); }
};

Walk walk_of(const float *c, pp_int n, float eye) {
  Walk w;
  const float s = (c[n - 1] >= c[0]) ? 1.0f : -1.0f;
  if (s * eye >= s * c[n - 1]) {
    for (pp_int i = n - 1; i >= 0; --i) w.part[0].push_back(i);
  } else if (s * eye <= s * c[0]) {
    for (pp_int i = 0; i < n; ++i) w.part[0].push_back(i);
  } else {
    pp_int k = 1;
    while (k < n - 1 && !(s * c[k] > s * eye)) ++k;
    for (pp_int i = k - 1; i >= 0; --i) w.part[0].push_back(i);
    for (pp_int i = k; i < n; ++i) w.part[1].push_back(i);
  }
  return w;
}

struct Row {
  pp_int index, farther;  // farther -1 for the farthest row of a part
};

// The rows of a walk from the nearest to the eye to the farthest (two parts
// merged by distance).
std::vector<Row> rows_of(const Walk &w, const float *c, float eye) {
  std::vector<Row> rows;
  size_t a = 0, b = 0;
  const std::vector<pp_int> &p = w.part[0], &q = w.part[1];
  auto row = [](const std::vector<pp_int> &v, size_t k) { return Row{v[k], k + 1 < v.size() ? v[k + 1] : -1}; };
  while (a < p.size() || b < q.size()) {
    const bool take_a = b >= q.size() || (a < p.size() && std::fabs(c[p[a]] - eye) <= std::fabs(c[q[b]] - eye));
    rows.push_back(take_a ? row(p, a++) : row(q, b++));
  }
  return rows;
}

struct Grid {
  const pp_int *work;
  pp_int nx;
  void edge(pp_int i1, pp_int j1, pp_int i2, pp_int j2) const {
    pp_int a = work[2 * (i1 + nx * j1)], b = work[2 * (i1 + nx * j1) + 1];
    pp_int c = work[2 * (i2 + nx * j2)], d = work[2 * (i2 + nx * j2) + 1];
    pp_int one = 1;
    horzln_(&a, &b, &c, &d, &one, &one);
  }
};

}  // namespace

int plotpak_project3d(float *a1, float *a2, float *a3, float *a4, float *a5, float *a6, pp_int *mode) {
  if (*mode == 0) {
    set_up(*a1, *a2, *a3, *a4, *a5, *a6);
    return 0;
  }
  float col, row;
  if (!project(*a1, *a2, *a3, col, row)) col = row = PLOTPAK_SURFACE_MISSING;
  *a4 = col;
  *a5 = row;
  return 0;
}

int horzln_(pp_int *c1, pp_int *r1, pp_int *c2, pp_int *r2, pp_int *draw, pp_int *update) {
  if (*c1 == kMissing || *c2 == kMissing) return 0;
  pp_int ca = std::clamp<pp_int>(*c1, 1, kScreen), ra = *r1;
  pp_int cb = std::clamp<pp_int>(*c2, 1, kScreen), rb = *r2;
  if (ca > cb) {
    std::swap(ca, cb);
    std::swap(ra, rb);
  }
  if (horizon_mode >= 0) horizon_pass(upper, 1, 0, ca, ra, cb, rb, *draw != 0, *update != 0);
  if (horizon_mode <= 0) horizon_pass(lower, -1, kScreen, ca, ra, cb, rb, *draw != 0, *update != 0);
  return 0;
}

int setvol_(float *x1, float *x2, float *y1, float *y2, float *z1, float *z2, float *size) {
  volume.on = false;
  const float dx = *x2 - *x1, dy = *y2 - *y1, diag = std::sqrt(dx * dx + dy * dy);
  if (!(*size > 0.0f) || !(diag > 0.0f) || !std::isfinite(diag)) return 0;
  const float cx = 0.5f * (*x1 + *x2), cy = 0.5f * (*y1 + *y2), cz = 0.5f * (*z1 + *z2);
  const float eye[3] = {cx - dy / diag * *size, cy + dx / diag * *size, cz};
  set_up(cx, cy, cz, eye[0], eye[1], eye[2]);
  Extents ext;
  for (int k = 0; k < 8; ++k) {
    float c, r;
    if (project_raw((k & 1) ? *x2 : *x1, (k & 2) ? *y2 : *y1, (k & 4) ? *z2 : *z1, c, r)) ext.add(c, r);
  }
  Projection fitted = proj;
  if (!ext.fit(fitted)) return 0;
  volume.on = true;
  volume.centre[0] = cx, volume.centre[1] = cy, volume.centre[2] = cz;
  for (int k = 0; k < 3; ++k) volume.eye[k] = eye[k];
  volume.fitted = fitted;
  const float dz = *z2 - *z1;
  volume.scale = 0.5f * std::sqrt(diag * diag + dz * dz);
  return 0;
}

int surfpl_(const float *x, const float *y, const float *z, pp_int *work, pp_int *ldz, pp_int *nx, pp_int *ny,
            const float *eyecentre, float *) {
  const pp_int n = *nx, m = *ny;
  if (x == nullptr || y == nullptr || z == nullptr || work == nullptr || n < 2 || m < 2 || *ldz < n ||
      (eyecentre == nullptr && !volume.on)) {
    ERROR_message("surface plot: impossible grid (%lld x %lld, leading dimension %lld) or no eye", (long long)n,
                  (long long)m, (long long)*ldz);
    return 1;
  }
  float o0 = 0, o1 = 1, s0 = 1, s1 = (float)kScreen;
  pp_int linear = 1;
  if (set_(&o0, &o1, &o0, &o1, &s0, &s1, &s0, &s1, &linear) != 0) return 1;

  float eye[3], centre[3];
  if (volume.on) {
    for (int k = 0; k < 3; ++k) eye[k] = volume.eye[k], centre[k] = volume.centre[k];
    proj = volume.fitted;
  } else {
    for (int k = 0; k < 3; ++k) eye[k] = eyecentre[k], centre[k] = eyecentre[3 + k];
    set_up(centre[0], centre[1], centre[2], eye[0], eye[1], eye[2]);
    Extents ext;
    for (pp_int j = 0; j < m; ++j)
      for (pp_int i = 0; i < n; ++i) {
        float c, r;
        if (project_raw(x[i], y[j], z[i + *ldz * j], c, r)) ext.add(c, r);
      }
    if (!ext.fit(proj)) return 0;  // nothing to see
  }

  for (pp_int j = 0; j < m; ++j)
    for (pp_int i = 0; i < n; ++i) {
      float c, r;
      pp_int *w = work + 2 * (i + n * j);
      if (project(x[i], y[j], z[i + *ldz * j], c, r)) {
        w[0] = (pp_int)c;
        w[1] = (pp_int)r;
      } else {
        w[0] = w[1] = kMissing;
      }
    }
  reset_horizons();
  const Grid grid{work, n};

  const Walk wx = walk_of(x, n, eye[0]), wy = walk_of(y, m, eye[1]);
  if (wx.split() && wy.split()) {
    // Departs from walking the cells in natural order: rows projected toward the horizon would hide all but the first.
    horizon_mode = eye[2] > centre[2] ? 1 : -1;
    float c0, r0, c1, r1;
    auto outward = [&](float ax, float ay, float bx, float by) {
      if (!project(ax, ay, centre[2], c0, r0) || !project(bx, by, centre[2], c1, r1)) return true;
      return horizon_mode * (r1 - r0) >= 0.0f;
    };
    const bool up_i = outward(x[0], centre[1], x[n - 1], centre[1]);
    const bool up_j = outward(centre[0], y[0], centre[0], y[m - 1]);
    for (pp_int jj = 0; jj < m; ++jj) {
      const pp_int j = up_j ? jj : m - 1 - jj, jn = up_j ? j + 1 : j - 1;
      for (pp_int ii = 0; ii < n; ++ii) {
        const pp_int i = up_i ? ii : n - 1 - ii, in = up_i ? i + 1 : i - 1;
        if (ii + 1 < n) grid.edge(i, j, in, j);
        if (jj + 1 < m) grid.edge(i, j, i, jn);
      }
    }
  } else {
    horizon_mode = 0;
    // Rows run across the main viewing direction, nearest first.
    const bool rows_of_y = std::fabs(eye[1] - centre[1]) >= std::fabs(eye[0] - centre[0]);
    const Walk &outer = rows_of_y ? wy : wx, &inner = rows_of_y ? wx : wy;
    const std::vector<Row> rows = rows_of_y ? rows_of(wy, y, eye[1]) : rows_of(wx, x, eye[0]);
    auto edge = [&](pp_int p1, pp_int r1, pp_int p2, pp_int r2) {
      if (rows_of_y)
        grid.edge(p1, r1, p2, r2);
      else
        grid.edge(r1, p1, r2, p2);
    };
    pp_int partner = -1;  // with a split outer walk, the other nearest row
    if (outer.split()) partner = rows.size() > 1 ? rows[1].index : -1;
    for (size_t q = 0; q < rows.size(); ++q) {
      const Row &r = rows[q];
      if (inner.split()) edge(inner.part[0][0], r.index, inner.part[1][0], r.index);
      for (const std::vector<pp_int> &part : inner.part) {
        for (size_t t = 0; t < part.size(); ++t) {
          if (t + 1 < part.size()) edge(part[t], r.index, part[t + 1], r.index);
          if (r.farther >= 0) edge(part[t], r.index, part[t], r.farther);
          if (q == 0 && partner >= 0) edge(part[t], r.index, part[t], partner);
        }
      }
    }
  }
  horizon_mode = 0;
  frmadv_();
  return 0;
}

int plotpak_surface(const float *x, const float *y, const float *z, int nx, int ny, float theta, float phi) {
  if (z == nullptr || nx <= 1 || ny < 2) return 0;
  const size_t count = (size_t)nx * (size_t)ny;
  std::vector<float> xs, ys;
  if (x == nullptr) {
    for (int i = 0; i < nx; ++i) xs.push_back((float)i);
    x = xs.data();
  }
  if (y == nullptr) {
    for (int j = 0; j < ny; ++j) ys.push_back((float)j);
    y = ys.data();
  }
  float zmin = INFINITY, zmax = -INFINITY;
  for (size_t k = 0; k < count; ++k) {
    // A non-finite height would make the view's centre and R NaN.
    if (!std::isfinite(z[k])) continue;
    zmin = std::fmin(zmin, z[k]);
    zmax = std::fmax(zmax, z[k]);
  }
  if (!(zmin <= zmax)) return 0;  // no height present
  const float cx = 0.5f * (x[0] + x[nx - 1]), cy = 0.5f * (y[0] + y[ny - 1]);
  const float cz = 0.5f * (zmin + zmax);
  const float R = 100.0f * ((zmax - zmin) + std::fabs(x[nx - 1] - x[0]) + std::fabs(y[ny - 1] - y[0]));
  const float t = theta * 3.1416f / 180.0f, p = phi * 3.1416f / 180.0f;
  const float eyecentre[6] = {
      cx + R * std::sin(t) * std::cos(p), cy + R * std::sin(t) * std::sin(p), cz + R * std::cos(t), cx, cy, cz};
  std::vector<pp_int> work(2 * count);
  pp_int ldz = nx, n = nx, m = ny;
  float stereo = 0.0f;
  return surfpl_(x, y, z, work.data(), &ldz, &n, &m, eyecentre, &stereo);
}
