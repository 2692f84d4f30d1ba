// Linear-map slicers against scipy's map_coordinates, and their stores,
// bounds and boxes.
#include "dataset/slicing/slice_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

THD_DATAXES grid(int nx, int ny, int nz) {
  THD_DATAXES a{};
  a.kind = DATAXES_TYPE;
  a.nxx = nx, a.nyy = ny, a.nzz = nz;
  a.xxdel = a.yydel = a.zzdel = 1.0f;
  return a;
}

// parent = M * child - s over the whole child grid
THD_lmap map_of(const float M[3][3], const float s[3], const THD_DATAXES &child) {
  THD_lmap m{};
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) m.inv_mat.m[r][c] = M[r][c];
    m.inv_shift[r] = s[r];
    m.lo_ijk[r] = 0.0f;
  }
  m.hi_ijk[0] = float(child.nxx - 1), m.hi_ijk[1] = float(child.nyy - 1), m.hi_ijk[2] = float(child.nzz - 1);
  return m;
}

const float kIdent[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const float kZero[3] = {0, 0, 0};

bool write_raw(const std::string &path, const void *p, size_t bytes) {
  FILE *fp = fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const bool ok = fwrite(p, 1, bytes, fp) == bytes;
  return fclose(fp) == 0 && ok;
}

}  // namespace

// Slices through a rotated, scaled and shifted map on smooth data agree
// with scipy at the interior: nearest (order 0), linear (order 1) and
// cubic (order 3; both reproduce cubic polynomials, so they agree closely
// on smooth data).
TEST(LmapSlicers, AgreeWithScipyOnSmoothData) {
  const int PX = 14, PY = 13, PZ = 12;
  const THD_DATAXES pax = grid(PX, PY, PZ), cax = grid(10, 9, 11);
  std::vector<float> brick(size_t(PX) * PY * PZ);
  for (int k = 0; k < PZ; k++)
    for (int j = 0; j < PY; j++)
      for (int i = 0; i < PX; i++)
        brick[i + PX * (j + PY * k)] = std::sin(0.21f * i + 0.13f * j) * std::cos(0.17f * k) + 0.02f * i * k;
  const float M[3][3] = {{0.95f, 0.20f, -0.10f}, {-0.18f, 1.05f, 0.07f}, {0.09f, -0.06f, 0.98f}};
  const float s[3] = {-1.3f, -0.7f, -0.4f};
  const THD_lmap m = map_of(M, s, cax);

  ornu_test::TempDir tmp("lmap_slicers");
  ASSERT_TRUE(tmp.ok());
  ASSERT_TRUE(write_raw(tmp.file("brick.raw"), brick.data(), brick.size() * sizeof(float)));
  const int modes[3] = {0, 1, 2};
  const int fixed = 5;
  for (int axis = 0; axis < 3; axis++)
    for (int mode : modes) {
      const int nu = axis == 0 ? cax.nyy : axis == 1 ? cax.nzz : cax.nxx;
      const int nv = axis == 0 ? cax.nzz : axis == 1 ? cax.nxx : cax.nyy;
      std::vector<float> out(size_t(nu) * nv, -99.0f);
      auto fn = axis == 0   ? ORNU_lmap_to_xslice_float
                : axis == 1 ? ORNU_lmap_to_yslice_float
                            : ORNU_lmap_to_zslice_float;
      fn(&m, mode, &pax, brick.data(), &cax, fixed, out.data());
      char name[32];
      snprintf(name, sizeof name, "s%d%d.raw", axis, mode);
      ASSERT_TRUE(write_raw(tmp.file(name), out.data(), out.size() * sizeof(float)));
    }
  const std::string py = R"PY(
import sys, numpy as np
from scipy.ndimage import map_coordinates
d = sys.argv[1]
PX, PY, PZ = 14, 13, 12
b = np.fromfile(d + '/brick.raw', dtype=np.float32).reshape(PZ, PY, PX).transpose(2, 1, 0).astype(np.float64)
M = np.array([[0.95, 0.20, -0.10], [-0.18, 1.05, 0.07], [0.09, -0.06, 0.98]])
s = np.array([-1.3, -0.7, -0.4])
cn = (10, 9, 11); fixed = 5
for axis in range(3):
    inner, outer = [(1, 2), (2, 0), (0, 1)][axis]
    nu, nv = cn[inner], cn[outer]
    for mode, order in ((0, 0), (1, 1), (2, 3)):
        out = np.fromfile(d + '/s%d%d.raw' % (axis, mode), dtype=np.float32).reshape(nv, nu)
        worst = 0.0; used = 0
        for v in range(nv):
            for u in range(nu):
                c = np.zeros(3); c[axis] = fixed; c[inner] = u; c[outer] = v
                p = M @ c - s
                lo, hi = (2.0, np.array([PX, PY, PZ]) - 3.0) if order == 3 else (0.0, np.array([PX, PY, PZ]) - 1.0)
                if np.any(p < lo) or np.any(p > hi): continue
                if order == 0 and np.any(np.abs(p - np.floor(p) - 0.5) < 1e-3): continue
                ref = map_coordinates(b, p.reshape(3, 1), order=order, mode='nearest')[0]
                worst = max(worst, abs(ref - out[v, u])); used += 1
        print(axis, mode, used, worst)
)PY";
  ornu_test::RunResult r = ornu_test::run_python(py, {tmp.path()});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> v = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(v.size(), 36u) << r.out;
  for (size_t q = 0; q < v.size(); q += 4) {
    const int mode = int(v[q + 1]);
    EXPECT_GT(v[q + 2], 20) << "axis " << v[q] << " mode " << mode;
    const double tol = mode == 0 ? 1e-6 : mode == 1 ? 2e-5 : 6e-3;
    EXPECT_LT(v[q + 3], tol) << "axis " << v[q] << " mode " << mode;
  }
}

TEST(LmapSlicers, IdentityReproducesPlanesOfEveryKind) {
  const THD_DATAXES g = grid(6, 5, 4);
  const THD_lmap m = map_of(kIdent, kZero, g);
  std::vector<int16_t> sb(6 * 5 * 4);
  for (size_t q = 0; q < sb.size(); q++) sb[q] = int16_t(int(q) * 37 % 200 - 100);
  for (int mode : {0, 1, 2, 3}) {
    std::vector<int16_t> out(6 * 5, 0);
    ORNU_lmap_to_zslice_short(&m, mode, &g, sb.data(), &g, 2, out.data());
    for (int q = 0; q < 30; q++) ASSERT_EQ(out[q], sb[60 + q]) << "mode " << mode << " pixel " << q;
  }
  std::vector<rgbyte> rb(6 * 5 * 4);
  for (size_t q = 0; q < rb.size(); q++) rb[q] = {uint8_t(q), uint8_t(255 - q), 3};
  for (int mode : {0, 1, 2, 3}) {
    std::vector<rgbyte> out(5 * 4);
    ORNU_lmap_to_xslice_rgbyte(&m, mode, &g, rb.data(), &g, 2, out.data());
    for (int z = 0; z < 4; z++)
      for (int y = 0; y < 5; y++) {
        const rgbyte &a = out[y + 5 * z], &e = rb[2 + 6 * (y + 5 * z)];
        ASSERT_TRUE(a.r == e.r && a.g == e.g && a.b == e.b) << "mode " << mode;
      }
  }
}

TEST(LmapSlicers, StoresRoundAndClipWithoutWrapping) {
  // a step edge along x: cubic overshoots above the top value
  const THD_DATAXES g = grid(6, 4, 4);
  const float sh[3] = {-0.5f, 0.0f, 0.0f};  // parent x = child x + 0.5
  THD_lmap m = map_of(kIdent, sh, g);
  std::vector<uint8_t> bb(6 * 4 * 4);
  std::vector<int16_t> ss(bb.size());
  std::vector<rgbyte> rr(bb.size());
  for (size_t q = 0; q < bb.size(); q++) {
    const bool hi = (q % 6) >= 3;
    bb[q] = hi ? 255 : 0;
    ss[q] = hi ? 32767 : -32768;
    rr[q] = {uint8_t(hi ? 255 : 0), 7, uint8_t(hi ? 0 : 255)};
  }
  std::vector<uint8_t> ob(24);
  std::vector<int16_t> os(24);
  std::vector<rgbyte> orr(24);
  ORNU_lmap_to_zslice_byte(&m, 2, &g, bb.data(), &g, 1, ob.data());
  ORNU_lmap_to_zslice_short(&m, 2, &g, ss.data(), &g, 1, os.data());
  ORNU_lmap_to_zslice_rgbyte(&m, 2, &g, rr.data(), &g, 1, orr.data());
  // pixel (3, 1): parent x = 3.5 over 0, 255, 255, 255: 270.9, clipped
  EXPECT_EQ(ob[3 + 6 * 1], 255);
  EXPECT_EQ(os[3 + 6 * 1], 32767);
  EXPECT_EQ(orr[3 + 6 * 1].r, 255);
  EXPECT_EQ(orr[3 + 6 * 1].g, 7);
  EXPECT_EQ(orr[3 + 6 * 1].b, 0);
  // pixel (1, 1): parent x = 1.5, undershoot below the bottom value
  EXPECT_EQ(ob[1 + 6 * 1], 0);
  EXPECT_EQ(os[1 + 6 * 1], -32767);  // short results clip at -32767
  EXPECT_EQ(orr[1 + 6 * 1].b, 255);

  // rounding: a blend of two equal values returns them; halves round away from zero
  std::vector<int16_t> neg(6 * 4 * 4, -5);
  std::vector<rgbyte> three(neg.size(), rgbyte{3, 3, 3});
  const float tenth[3] = {-0.1f, 0.0f, 0.0f};
  THD_lmap mt = map_of(kIdent, tenth, g);
  ORNU_lmap_to_zslice_short(&mt, 1, &g, neg.data(), &g, 1, os.data());
  ORNU_lmap_to_zslice_rgbyte(&mt, 1, &g, three.data(), &g, 1, orr.data());
  EXPECT_EQ(os[2 + 6 * 2], -5);
  // each RGB blend is truncated: 3 and 3 at the fraction 0.1f (parent x =
  // 0.1 * child x, pixel 1) evaluate just below 3 and give 2
  const float tenthx[3][3] = {{0.1f, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  THD_lmap mx = map_of(tenthx, kZero, g);
  ORNU_lmap_to_zslice_rgbyte(&mx, 1, &g, three.data(), &g, 1, orr.data());
  EXPECT_EQ(orr[1 + 6 * 2].r, 2);
  EXPECT_EQ(orr[0 + 6 * 2].g, 3);  // a voxel hit exactly keeps its value
}

// The nearest-neighbour border: a shifted coordinate of n - 0.005 reads voxel
// n - 1 in an x slice and is 0 in a y or z slice (per-pixel test, a sheared
// map); a coordinate the index table covers is tested only against the
// axis, so an axis-aligned map reads voxel n - 1 there in every orientation.
TEST(LmapSlicers, NearestNeighbourBorderPerOrientation) {
  const THD_DATAXES g = grid(4, 4, 4);
  std::vector<float> f(64);
  for (int q = 0; q < 64; q++) f[q] = float(q + 1);
  using Slicer = void (*)(const THD_lmap *, int, const THD_DATAXES *, const float *, const THD_DATAXES *, int, float *);
  const Slicer fn[3] = {ORNU_lmap_to_xslice_float, ORNU_lmap_to_yslice_float, ORNU_lmap_to_zslice_float};
  const int inner[3] = {1, 2, 0};
  for (int axis = 0; axis < 3; axis++) {
    // parent[axis] = 3.495 - 0.5 u at slice 0: pixel u = 0 lies at 3.995 after the +0.5
    float M[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, sh[3] = {0, 0, 0};
    M[axis][inner[axis]] = -0.5f;
    sh[axis] = -3.495f;
    const THD_lmap m = map_of(M, sh, g);
    std::vector<float> out(16, -1.0f);
    fn[axis](&m, 0, &g, f.data(), &g, 0, out.data());
    int idx[3] = {0, 0, 0};
    idx[axis] = 3;  // the pixel u = 0 of row 0
    const float voxel = f[idx[0] + 4 * idx[1] + 16 * idx[2]];
    EXPECT_EQ(out[0], axis == 0 ? voxel : 0.0f) << "axis " << axis;
    // axis-aligned: the inner axis's coordinate runs u + 0.995 after the +0.5
    float sh2[3] = {0, 0, 0};
    sh2[inner[axis]] = -0.495f;
    const THD_lmap mt = map_of(kIdent, sh2, g);
    fn[axis](&mt, 0, &g, f.data(), &g, 0, out.data());
    int last[3] = {0, 0, 0};
    last[inner[axis]] = 3;
    EXPECT_EQ(out[3], f[last[0] + 4 * last[1] + 16 * last[2]]) << "axis " << axis;
  }
}

TEST(LmapSlicers, BlockyWeightsAndSeparateComplexParts) {
  const THD_DATAXES g = grid(4, 4, 4);
  std::vector<float> f(64, 0.0f);
  for (int q = 0; q < 64; q++) f[q] = (q % 4 == 2) ? 1.0f : 0.0f;  // 1 on x = 2
  const float s25[3] = {-0.25f, 0.0f, 0.0f}, s50[3] = {-0.5f, 0.0f, 0.0f};
  THD_lmap m25 = map_of(kIdent, s25, g), m50 = map_of(kIdent, s50, g);
  std::vector<float> out(16);
  ORNU_lmap_to_zslice_float(&m25, 3, &g, f.data(), &g, 1, out.data());
  EXPECT_NEAR(out[1 + 4], 0.03125f, 1e-6);  // x = 1.25: upper weight 8 * 0.0625^2
  ORNU_lmap_to_zslice_float(&m50, 3, &g, f.data(), &g, 1, out.data());
  EXPECT_NEAR(out[1 + 4], 0.5f, 1e-6);

  std::vector<complex> c(64);
  for (int q = 0; q < 64; q++) c[q] = {float(q % 4) * 2.0f, -float(q % 4)};
  std::vector<complex> oc(16);
  ORNU_lmap_to_zslice_complex(&m25, 1, &g, c.data(), &g, 1, oc.data());
  EXPECT_NEAR(oc[1 + 4].r, 2.5f, 1e-6);
  EXPECT_NEAR(oc[1 + 4].i, -1.25f, 1e-6);
}

TEST(LmapSlicers, WritesOnlyTheBoxAndSurvivesBrokenMaps) {
  const THD_DATAXES g = grid(5, 5, 5);
  std::vector<float> f(125, 1.0f);
  THD_lmap m = map_of(kIdent, kZero, g);
  m.lo_ijk[0] = 1, m.hi_ijk[0] = 3, m.lo_ijk[1] = 2, m.hi_ijk[1] = 2, m.lo_ijk[2] = 1, m.hi_ijk[2] = 3;
  for (int mode : {0, 1}) {
    std::vector<float> out(25, -1.0f);
    ORNU_lmap_to_zslice_float(&m, mode, &g, f.data(), &g, 2, out.data());
    for (int y = 0; y < 5; y++)
      for (int x = 0; x < 5; x++)
        EXPECT_EQ(out[x + 5 * y], (y == 2 && x >= 1 && x <= 3) ? 1.0f : -1.0f) << x << "," << y;
    std::vector<float> untouched(25, -1.0f);
    ORNU_lmap_to_zslice_float(&m, mode, &g, f.data(), &g, 0, untouched.data());  // below the box
    ORNU_lmap_to_zslice_float(&m, mode, &g, f.data(), &g, 4, untouched.data());  // above the box
    ORNU_lmap_to_zslice_float(&m, mode, &g, nullptr, &g, 2, untouched.data());
    for (float v : untouched) EXPECT_EQ(v, -1.0f);
  }
  // a box beyond the child grid writes only inside the slice
  THD_lmap wide = map_of(kIdent, kZero, g);
  for (int a = 0; a < 3; a++) wide.lo_ijk[a] = -50.0f, wide.hi_ijk[a] = 90.0f;
  std::vector<float> out(25 + 8, -7.0f);
  ORNU_lmap_to_zslice_float(&wide, 0, &g, f.data(), &g, 2, out.data());
  for (int q = 25; q < 33; q++) EXPECT_EQ(out[q], -7.0f);
  // a map of NaNs (from a broken header) gives zeros and reads nothing out of range
  const float nanm[3][3] = {{NAN, 0, 0}, {0, NAN, 0}, {0, 0, NAN}};
  THD_lmap bad = map_of(nanm, kZero, g);
  for (int mode : {0, 1, 2, 3}) {
    std::vector<float> o(25, -1.0f);
    ORNU_lmap_to_yslice_float(&bad, mode, &g, f.data(), &g, 2, o.data());
    for (float v : o) EXPECT_EQ(v, 0.0f) << "mode " << mode;
  }
  // a rectangle that misses the brick is cleared
  const float far[3] = {-100.0f, 0.0f, 0.0f};
  THD_lmap miss = map_of(kIdent, far, g);
  std::vector<float> o(25, -1.0f);
  ORNU_lmap_to_zslice_float(&miss, 0, &g, f.data(), &g, 2, o.data());
  for (float v : o) EXPECT_EQ(v, 0.0f);
}
