#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "plot/memplot_rgb.h"
#include "plot/plotpak.h"
#include "plot/tests/plot_fixture.h"
#include "tests/support/oracle.h"

namespace {

// Each test starts without a fixed viewing volume, and leaves none behind.
class SurfaceTest : public PlotTest {
 protected:
  static void no_volume() {
    float a = 0, b = 1, size = 0;
    setvol_(&a, &b, &a, &b, &a, &b, &size);
  }
  void SetUp() override {
    PlotTest::SetUp();
    no_volume();
  }
  void TearDown() override {
    no_volume();
    PlotTest::TearDown();
  }
};

std::vector<memplot_element> drawn_lines() {
  std::vector<memplot_element> v;
  const memplot_record *mp = memplot_get_active();
  if (mp == nullptr) return v;
  for (int i = 0; i < mp->element_count; ++i)
    if (mp->elements[i].thick >= 0.0f) v.push_back(mp->elements[i]);
  return v;
}

// Page position of a screen position (the surface maps screen 1..1024 onto
// the page's unit square).
float page(float screen) { return (screen - 1.0f) / 1023.0f; }

float distance_to(const memplot_element &e, float px, float py) {
  const float dx = e.x2 - e.x1, dy = e.y2 - e.y1, L2 = dx * dx + dy * dy;
  float t = L2 > 0 ? ((px - e.x1) * dx + (py - e.y1) * dy) / L2 : 0.0f;
  t = std::fmax(0.0f, std::fmin(1.0f, t));
  return std::hypot(e.x1 + t * dx - px, e.y1 + t * dy - py);
}

// Distance in screen units from the screen point to the nearest drawn line.
float nearest_line(float col, float row) {
  float best = INFINITY;
  for (const memplot_element &e : drawn_lines()) best = std::fmin(best, distance_to(e, page(col), page(row)));
  return best * 1023.0f;
}

// The screen position of a point after a surface was drawn, truncated as
// the grid points are.
bool screen_of(float x, float y, float z, float &col, float &row) {
  float a = x, b = y, c = z, unused = 0;
  pp_int mode = 1;
  plotpak_project3d(&a, &b, &c, &col, &row, &unused, &mode);
  col = std::trunc(col);
  row = std::trunc(row);
  return col != PLOTPAK_SURFACE_MISSING;
}

// Grid edges (i1, j1, i2, j2) of an nx x ny grid whose middles are not
// within two screen units of a drawn line; heights from h, coordinates 0..n-1.
std::vector<std::string> undrawn_edges(int nx, int ny, const std::function<float(int, int)> &h) {
  std::vector<std::string> missing;
  auto check = [&](int i1, int j1, int i2, int j2) {
    float c1, r1, c2, r2;
    if (!screen_of((float)i1, (float)j1, h(i1, j1), c1, r1) || !screen_of((float)i2, (float)j2, h(i2, j2), c2, r2))
      return;
    if (nearest_line(0.5f * (c1 + c2), 0.5f * (r1 + r2)) > 2.0f)
      missing.push_back(std::to_string(i1) + "," + std::to_string(j1) + "-" + std::to_string(i2) + "," +
                        std::to_string(j2));
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (i + 1 < nx) check(i, j, i + 1, j);
      if (j + 1 < ny) check(i, j, i, j + 1);
    }
  return missing;
}

TEST_F(SurfaceTest, WhatGetsDrawnForEachKindOfInput) {
  enum Expect { kWholeMesh, kNothing, kRefused };
  struct Case {
    const char *name;
    int nx, ny;
    float theta, phi, aspect;
    bool heights;  // false: no height array at all
    Expect expect;
  } cases[] = {
      {"flat, oblique view", 6, 5, 60, 30, 1.0f, true, kWholeMesh},
      {"flat, from the other side", 6, 5, 50, 215, 1.3f, true, kWholeMesh},
      {"flat, eye level with the middle of y", 6, 5, 60, 0, 1.0f, true, kWholeMesh},
      {"flat long grid, eye over the middle of y", 3, 30, 0.2f, 80, 1.0f, true, kWholeMesh},
      {"flat, straight down", 6, 5, 0, 0, 1.0f, true, kWholeMesh},
      {"flat, straight up", 6, 5, 180, 0, 1.0f, true, kWholeMesh},
      {"one column", 1, 5, 60, 30, 1.0f, true, kNothing},
      {"one row", 5, 1, 60, 30, 1.0f, true, kNothing},
      {"no heights", 5, 5, 60, 30, 1.0f, false, kNothing},
      {"page narrower than the unit square", 5, 5, 60, 30, 0.5f, true, kRefused},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    memplot_delete_all();
    memplot_create("s", c.aspect);
    const int before = memplot_active_count();
    std::vector<float> z((size_t)c.nx * c.ny, 2.5f);
    testing::internal::CaptureStderr();
    const int rc = plotpak_surface(nullptr, nullptr, c.heights ? z.data() : nullptr, c.nx, c.ny, c.theta, c.phi);
    const std::string err = testing::internal::GetCapturedStderr();
    switch (c.expect) {
      case kWholeMesh:
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(undrawn_edges(c.nx, c.ny, [](int, int) { return 2.5f; }), std::vector<std::string>{});
        break;
      case kNothing:
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(memplot_active_count(), before);
        EXPECT_EQ(err, "");
        break;
      case kRefused:
        // The page keeps the process alive: an error return and the message.
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(memplot_active_count(), before);
        EXPECT_NE(err.find("Illegal parameters in SET"), std::string::npos);
        break;
    }
  }
}

TEST_F(SurfaceTest, TheBackOfAPeakIsHiddenBehindItsFront) {
  memplot_create("s", 1.0f);
  const int n = 21;
  auto h = [](int i, int j) {
    return 10.0f * std::exp(-((i - 10.0f) * (i - 10.0f) + (j - 10.0f) * (j - 10.0f)) / 8.0f);
  };
  std::vector<float> z(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) z[i + n * j] = h(i, j);
  ASSERT_EQ(plotpak_surface(nullptr, nullptr, z.data(), n, n, 60, 30), 0);
  // The eye lies towards (cos 30, sin 30) from the peak.  A point on the
  // slope in front of the top shows; its twin behind the top does not.
  float c, r;
  ASSERT_TRUE(screen_of(12, 11, h(12, 11), c, r));
  EXPECT_LT(nearest_line(c, r), 1.5f);
  ASSERT_TRUE(screen_of(8, 9, h(8, 9), c, r));
  EXPECT_GT(nearest_line(c, r), 3.0f);
  // The foot of the grid nearest the eye is all there.
  for (int k = 0; k + 1 < n; ++k) {
    float c1, r1, c2, r2;
    screen_of(20, (float)k, h(20, k), c1, r1);
    screen_of(20, (float)k + 1, h(20, k + 1), c2, r2);
    EXPECT_LT(nearest_line(0.5f * (c1 + c2), 0.5f * (r1 + r2)), 2.0f) << k;
  }
}

TEST_F(SurfaceTest, AbsentCoordinatesAreTheGridIndices) {
  const int nx = 7, ny = 4;
  std::vector<float> z(nx * ny), x(nx), y(ny);
  for (int k = 0; k < nx * ny; ++k) z[k] = std::sin(0.7f * k);
  for (int i = 0; i < nx; ++i) x[i] = (float)i;
  for (int j = 0; j < ny; ++j) y[j] = (float)j;
  memplot_create("given", 1.0f);
  plotpak_surface(x.data(), y.data(), z.data(), nx, ny, 55, 120);
  const std::vector<memplot_element> given = drawn_lines();
  memplot_create("absent", 1.0f);
  plotpak_surface(nullptr, nullptr, z.data(), nx, ny, 55, 120);
  const std::vector<memplot_element> absent = drawn_lines();
  ASSERT_GT(given.size(), 10u);
  ASSERT_EQ(given.size(), absent.size());
  for (size_t k = 0; k < given.size(); ++k)
    EXPECT_EQ(std::memcmp(&given[k], &absent[k], sizeof(memplot_element)), 0) << k;
}

TEST_F(SurfaceTest, TheSurfaceRoutineHonoursTheLeadingDimension) {
  const int nx = 4, ny = 3;
  pp_int ldz = nx + 2, n = nx, m = ny;
  std::vector<float> packed(nx * ny), padded(ldz * ny, 1.e6f), x = {0, 1, 2, 3}, y = {0, 1, 2};
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) packed[i + nx * j] = padded[i + ldz * j] = (float)(i * j % 3);
  memplot_create("packed", 1.0f);
  plotpak_surface(x.data(), y.data(), packed.data(), nx, ny, 50, 40);
  const std::vector<memplot_element> want = drawn_lines();
  // The eye and centre plotpak_surface uses for these heights.
  const float R = 100.0f * (2 + 3 + 2), t = 50 * 3.1416f / 180, p = 40 * 3.1416f / 180;
  const float eyecentre[6] = {1.5f + R * std::sin(t) * std::cos(p),
                              1.0f + R * std::sin(t) * std::sin(p),
                              1.0f + R * std::cos(t),
                              1.5f,
                              1.0f,
                              1.0f};
  std::vector<pp_int> work(2 * nx * ny);
  float stereo = 0;
  memplot_create("padded", 1.0f);
  ASSERT_EQ(surfpl_(x.data(), y.data(), padded.data(), work.data(), &ldz, &n, &m, eyecentre, &stereo), 0);
  const std::vector<memplot_element> got = drawn_lines();
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(std::memcmp(&got[k], &want[k], sizeof(memplot_element)), 0) << k;
  // A leading dimension shorter than a row is refused with a message.
  pp_int short_ldz = nx - 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(surfpl_(x.data(), y.data(), padded.data(), work.data(), &short_ldz, &n, &m, eyecentre, &stereo), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("impossible grid"), std::string::npos);
  EXPECT_EQ(drawn_lines().size(), got.size());
}

TEST_F(SurfaceTest, MissingHeightsLeaveGapsAndNothingElse) {
  const int n = 5;
  std::vector<float> z(n * n, 1.0f);
  z[2 + n * 2] = PLOTPAK_SURFACE_MISSING;
  z[4 + n * 0] = NAN;
  z[0 + n * 4] = INFINITY;
  memplot_create("s", 1.0f);
  ASSERT_EQ(plotpak_surface(nullptr, nullptr, z.data(), n, n, 60, 30), 0);
  std::vector<std::string> gaps = undrawn_edges(n, n, [](int, int) { return 1.0f; });
  std::vector<std::string> want = {"1,2-2,2", "2,1-2,2", "3,0-4,0", "4,0-4,1",
                                   "0,3-0,4", "2,2-3,2", "2,2-2,3", "0,4-1,4"};
  std::sort(gaps.begin(), gaps.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(gaps, want);
  // All heights missing: nothing at all.
  memplot_create("none", 1.0f);
  std::fill(z.begin(), z.end(), PLOTPAK_SURFACE_MISSING);
  EXPECT_EQ(plotpak_surface(nullptr, nullptr, z.data(), n, n, 60, 30), 0);
  EXPECT_TRUE(drawn_lines().empty());
}

TEST_F(SurfaceTest, AFixedViewingVolumeReplacesTheFitToTheData) {
  const int n = 5;
  std::vector<float> z(n * n);
  for (int k = 0; k < n * n; ++k) z[k] = (float)(k % 3);
  auto column_span = [] {
    float lo = INFINITY, hi = -INFINITY;
    for (const memplot_element &e : drawn_lines()) {
      lo = std::fmin(lo, std::fmin(e.x1, e.x2));
      hi = std::fmax(hi, std::fmax(e.x1, e.x2));
    }
    return std::vector<float>{lo * 1023 + 1, hi * 1023 + 1};
  };
  // A box four times the grid's width: the grid fills the middle of it.
  float x1 = -8, x2 = 12, y1 = -8, y2 = 12, z1 = -5, z2 = 5, size = 300;
  setvol_(&x1, &x2, &y1, &y2, &z1, &z2, &size);
  memplot_create("volume", 1.0f);
  ASSERT_EQ(plotpak_surface(nullptr, nullptr, z.data(), n, n, 60, 30), 0);
  const std::vector<float> in_box = column_span();
  size = 0;
  setvol_(&x1, &x2, &y1, &y2, &z1, &z2, &size);
  memplot_create("fitted", 1.0f);
  ASSERT_EQ(plotpak_surface(nullptr, nullptr, z.data(), n, n, 60, 30), 0);
  const std::vector<float> fitted = column_span();
  EXPECT_GT(in_box[0], 300);
  EXPECT_LT(in_box[1], 724);
  EXPECT_NEAR(fitted[0], 10, 1.01);
  EXPECT_NEAR(fitted[1], 1014, 1.01);
}

// z = x y on a 9 x 9 grid, rendered into an image: every drawn pixel lies on
// a grid edge projected by numpy from the same viewing rule, and the picture
// spans the same box.
TEST_F(SurfaceTest, RenderedSaddleLiesOnTheProjectedGrid) {
  const int n = 9;
  std::vector<float> xs(n), z(n * n);
  for (int i = 0; i < n; ++i) xs[i] = -4.0f + (float)i;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) z[i + n * j] = xs[i] * xs[j] / 4.0f;
  memplot_create("saddle", 1.0f);
  memplot_set_color(0, 0, 0);
  ASSERT_EQ(plotpak_surface(xs.data(), xs.data(), z.data(), n, n, 60, 30), 0);
  const int size = 1024;
  MRI_IMAGE *im = mri_new(size, size, MRI_rgb);
  std::memset(mri_data_pointer(im), 255, (size_t)size * size * 3);
  memplot_to_RGB_sef(im, memplot_get_active(), 0, 0, 0);
  ornu_test::TempDir dir;
  const std::string raw = dir.file("saddle.rgb");
  ASSERT_TRUE(ornu_test::write_file(
      raw, std::string(static_cast<const char *>(mri_data_pointer(im)), (size_t)size * size * 3)));
  mri_free(im);
  const ornu_test::RunResult r = ornu_test::run_python(R"(
import sys, numpy as np
size = 1024
a = np.frombuffer(open(sys.argv[1], 'rb').read(), np.uint8).reshape(size, size, 3)
rows, cols = np.nonzero(a.min(axis=2) < 128)
g = np.arange(-4.0, 5.0)
X, Y = np.meshgrid(g, g)            # [j, i]
Z = X * Y / 4
theta, phi = np.radians(60.0) * 3.1416 / np.pi, np.radians(30.0) * 3.1416 / np.pi
c = np.array([0.0, 0.0, (Z.min() + Z.max()) / 2])
R = 100 * ((Z.max() - Z.min()) + 8 + 8)
eye = c + R * np.array([np.sin(theta) * np.cos(phi), np.sin(theta) * np.sin(phi), np.cos(theta)])
u = (c - eye) / np.linalg.norm(c - eye)
P = np.stack([X, Y, Z], axis=-1) - eye
Q = eye + P * (np.linalg.norm(c - eye) / (P @ u))[..., None] - c
h = np.sqrt(1 - u[2] ** 2)
col = (u[1] * Q[..., 0] - u[0] * Q[..., 1]) / h
row = Q[..., 2] / h
w = max(np.ptp(col), np.ptp(row))
def screen(v):
    lo = (v.min() + v.max()) / 2 - w / 2
    return np.trunc(10 + (v - lo) * 1004 / w)
px = np.floor((screen(col) - 1) / 1023 * size + 0.499)            # image column
py = np.floor((1 - (screen(row) - 1) / 1023) * size + 0.499)      # image row, down the page
segs = []
for j in range(9):
    for i in range(9):
        if i < 8: segs.append((px[j, i], py[j, i], px[j, i + 1], py[j, i + 1]))
        if j < 8: segs.append((px[j, i], py[j, i], px[j + 1, i], py[j + 1, i]))
s = np.array(segs)
d = s[:, 2:] - s[:, :2]
p = np.stack([cols, rows], axis=1)[:, None, :].astype(float)
t = np.clip(((p - s[:, :2]) * d).sum(-1) / (d * d).sum(-1), 0, 1)
dist = np.linalg.norm(s[:, :2] + t[..., None] * d - p, axis=-1).min(axis=1)
print(len(rows), dist.max(), (dist > 1).sum(), cols.min() - px.min(), cols.max() - px.max(),
      rows.min() - py.min(), rows.max() - py.max())
)",
                                                       {raw}, ornu_test::error_to(ornu_test::ErrorStream::merge));
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> v = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(v.size(), 7u) << r.out;
  EXPECT_GT(v[0], 3000) << r.out;  // a drawn mesh, not a few specks
  // Every drawn pixel lies within a pixel of a projected edge, but for the
  // few ends cut at a horizon, whose row the screen holds as an integer.
  EXPECT_LE(v[1], 1.5) << r.out;
  EXPECT_LT(v[2], 0.005 * v[0]) << r.out;
  for (int k = 3; k < 7; ++k) EXPECT_LE(std::fabs(v[k]), 1.0) << r.out;  // same extent
}

// Seen level from far down y, a wall of two grid rows (height 0, then 10)
// leaves a band between its bottom and top rows on the screen; a third
// row, farther, shows one row inside the wall's top or bottom row (the
// horizons' allowance) and is hidden two rows inside.
TEST_F(SurfaceTest, ALineOneRowInsideAHorizonShowsTwoRowsInsideIsHidden) {
  std::vector<float> x = {0, 1, 2, 3, 4}, y = {0, 1, 2};
  const float eyecentre[6] = {2, -1000, 5, 2, 1, 5};
  std::vector<pp_int> work(2 * 5 * 3);
  auto draw = [&](float far) {
    std::vector<float> z(15, 0.0f);
    for (int i = 0; i < 5; ++i) z[i + 5] = 10.0f, z[i + 10] = far;
    pp_int ldz = 5, nx = 5, ny = 3;
    float stereo = 0;
    memplot_create("wall", 1.0f);
    return surfpl_(x.data(), y.data(), z.data(), work.data(), &ldz, &nx, &ny, eyecentre, &stereo);
  };
  // The far row stays inside the wall on the screen, so every drawing has
  // the same fit and the projection below holds for all of them.
  ASSERT_EQ(draw(5.0f), 0);
  float c, bottom, top, r0, r10;
  ASSERT_TRUE(screen_of(1, 0, 0, c, bottom));
  ASSERT_TRUE(screen_of(1, 1, 10, c, top));
  float a = 1, b = 2, h = 0, unused = 0;
  pp_int mode = 1;
  plotpak_project3d(&a, &b, &h, &c, &r0, &unused, &mode);
  h = 10;
  plotpak_project3d(&a, &b, &h, &c, &r10, &unused, &mode);
  ASSERT_GT(top - bottom, 100.0f);
  // The far row's height whose screen row is the middle of row `target`.
  auto height_for = [&](float target) { return 10.0f * (target + 0.5f - r0) / (r10 - r0); };
  // The far row's own segments: level lines at its row across a grid step.
  auto far_row_drawn = [](float row) {
    int n = 0;
    for (const memplot_element &e : drawn_lines())
      if (std::fabs(e.y1 - page(row)) < 0.1f / 1023 && std::fabs(e.y2 - page(row)) < 0.1f / 1023 &&
          std::fabs(e.x2 - e.x1) > 50.0f / 1023)
        ++n;
    return n;
  };
  const struct {
    const char *name;
    float row;
    bool shows;
  } cases[] = {
      {"one row under the top", top - 1, true},
      {"two rows under the top", top - 2, false},
      {"one row over the bottom", bottom + 1, true},
      {"two rows over the bottom", bottom + 2, false},
  };
  for (const auto &t : cases) {
    SCOPED_TRACE(t.name);
    const float far = height_for(t.row);
    ASSERT_EQ(draw(far), 0);
    float row, b2, t2;
    ASSERT_TRUE(screen_of(3, 2, far, c, row));
    ASSERT_EQ(row, t.row);
    ASSERT_TRUE(screen_of(1, 0, 0, c, b2));
    ASSERT_TRUE(screen_of(1, 1, 10, c, t2));
    ASSERT_EQ(b2, bottom);
    ASSERT_EQ(t2, top);
    EXPECT_EQ(far_row_drawn(row), t.shows ? 4 : 0);
  }
}

}  // namespace

namespace {

// ctrlev_ over a row of heights: automatic steps an integer times a power
// of ten, or the levels given; missing heights and flat rows give none.
TEST_F(SurfaceTest, ContourLevels) {
  const float M = PLOTPAK_SURFACE_MISSING;
  struct Case {
    std::vector<float> z;
    float lo, hi, step;
    std::vector<float> levels;
  };
  const std::vector<Case> cases = {
      {{0, 10}, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // 10 / 6 = 1.67 -> 1
      {{0, 1}, 0, 0, 0, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1}},
      {{25, M, 310}, 0, 0, 0, {0, 40, 80, 120, 160, 200, 240, 280}},  // 285 / 6 = 47.5 -> 40
      {{1, 2}, 2, 5, 1.5f, {2, 3.5f, 5}},
      {{3, 3}, 0, 0, 0, {}},
      {{M, M}, 0, 0, 0, {}},
  };
  for (const Case &c : cases) {
    pp_int nx = static_cast<pp_int>(c.z.size()), ny = 1, ldz = nx, want = 6, room = 40, n = -1;
    float lo = c.lo, hi = c.hi, step = c.step, levels[40];
    ctrlev_(c.z.data(), &ldz, &nx, &ny, &want, &lo, &hi, &step, levels, &room, &n);
    ASSERT_EQ(n, static_cast<pp_int>(c.levels.size())) << c.z[1];
    for (pp_int k = 0; k < n; ++k) EXPECT_NEAR(levels[k], c.levels[static_cast<size_t>(k)], 1e-5f) << k;
  }
}

// ctrcel_ on one cell seen from straight above: a ramp gives one piece at
// the level's crossing, in colour index 2; a saddle gives two; colour index
// 1 is back afterwards.
TEST_F(SurfaceTest, ContoursOfOneCell) {
  ASSERT_EQ(memplot_create("contours", 1.0f), 0);
  // A surface whose every edge touches a missing height fits the view to
  // x, y 100..900 and resets the horizons without drawing anything.
  const float M = PLOTPAK_SURFACE_MISSING;
  float x[2] = {100, 900}, y[2] = {100, 900}, zfit[4] = {0, M, M, 0};
  pp_int two = 2, ldz = 2;
  std::vector<pp_int> work(8);
  float eye[6] = {500, 500, 1e5f, 500, 500, 0}, stereo = 0;
  ASSERT_EQ(surfpl_(x, y, zfit, work.data(), &ldz, &two, &two, eye, &stereo), 0);
  ASSERT_TRUE(drawn_lines().empty());

  pp_int i = 1, j = 1, one_level = 1;
  const float half = 0.5f;
  pp_int index = 1;
  colidx_(&index);
  const float base = memplot_get_color();
  index = 2;
  colidx_(&index);
  const float second = memplot_get_color();
  colidx_(&(index = 1));

  const float ramp[4] = {0, 1, 0, 1};  // rising along x
  ctrcel_(x, y, ramp, &ldz, &i, &j, &half, &one_level);
  // Each piece once (a piece that shows against both horizons is drawn
  // by both).
  auto pieces = [] {
    std::vector<memplot_element> v;
    for (const memplot_element &e : drawn_lines())
      if (std::none_of(v.begin(), v.end(), [&](const memplot_element &o) {
            return o.x1 == e.x1 && o.y1 == e.y1 && o.x2 == e.x2 && o.y2 == e.y2;
          }))
        v.push_back(e);
    return v;
  };
  std::vector<memplot_element> lines = pieces();
  ASSERT_EQ(lines.size(), 1u);
  // A vertical piece through the middle of the cell.
  EXPECT_NEAR(lines[0].x1, lines[0].x2, 2e-3f);
  EXPECT_NEAR(lines[0].x1, 0.5f, 2e-2f);
  EXPECT_GT(std::fabs(lines[0].y2 - lines[0].y1), 0.5f);
  EXPECT_EQ(lines[0].colour, second);
  EXPECT_EQ(memplot_get_color(), base);

  const float saddle[4] = {1, 0, 0, 1};  // high at (1, 1) and (2, 2), low at the other two
  ctrcel_(x, y, saddle, &ldz, &i, &j, &half, &one_level);
  EXPECT_EQ(pieces().size(), 3u);
  const float with_missing[4] = {1, M, 0, 1};
  ctrcel_(x, y, with_missing, &ldz, &i, &j, &half, &one_level);
  EXPECT_EQ(pieces().size(), 3u);
}

}  // namespace
