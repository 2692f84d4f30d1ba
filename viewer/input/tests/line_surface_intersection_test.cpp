// The selection line against the surfaces of a viewer: the nearest hit in
// front of the eye agrees with an independent numpy version of the
// Moller-Trumbore test on random lines through an icosphere; ties, hits
// behind the eye and meshes that are not triangular.
#include "viewer/input/line_surface_intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "surface/objects/mask_objects.h"
#include "tests/support/oracle.h"
#include "viewer/input/tests/scene.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/viewer_startup.h"

namespace {

using input_test::Scene;

// Nearest triangle in front of P0 for each line, in float64 with the
// textbook determinant test; prints "tri x y z" per line (-1 for none).
const char *kOracle = R"PY(
import sys, numpy as np
d = open(sys.argv[1]).read().split()
nn, nf, nr = int(d[0]), int(d[1]), int(d[2])
v = np.array(d[3:3 + 3*nn], float).reshape(nn, 3)
o = 3 + 3*nn
f = np.array(d[o:o + 3*nf], int).reshape(nf, 3)
o += 3*nf
rays = np.array(d[o:o + 6*nr], float).reshape(nr, 6)
V0, V1, V2 = v[f[:, 0]], v[f[:, 1]], v[f[:, 2]]
E1, E2 = V1 - V0, V2 - V0
for r in rays:
    p0, p1 = r[:3], r[3:]
    D = (p1 - p0) / np.linalg.norm(p1 - p0)
    P = np.cross(D, E2)
    det = np.einsum('ij,ij->i', E1, P)
    ok = np.abs(det) >= 1e-6
    inv = np.where(ok, 1.0 / np.where(ok, det, 1.0), 0.0)
    S = p0 - V0
    u = np.einsum('ij,ij->i', S, P) * inv
    Q = np.cross(S, E1)
    w = (Q @ D) * inv
    t = np.einsum('ij,ij->i', E2, Q) * inv
    hit = ok & (u >= 0) & (u <= 1) & (w >= 0) & (u + w <= 1) & (t >= 0) & (t < 1e7)
    if not hit.any():
        print(-1, 0, 0, 0)
        continue
    tt = np.where(hit, t, np.inf)
    i = int(np.argmin(tt))
    x = p0 + tt[i] * D
    print(i, x[0], x[1], x[2])
)PY";

TEST(LineSurfaceIntersection, AgreesWithNumpyOnRandomLines) {
  Scene s;
  const int iso = s.sphere(50.0f, 12);
  PLIV_SurfaceObject *SO = s.surfaces[0];
  std::mt19937 gen(59);
  std::normal_distribution<double> G(0.0, 1.0);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::vector<std::array<double, 6>> rays;
  for (int r = 0; r < 200; ++r) {
    // An eye outside the sphere (every fifth inside it) aimed at a point
    // that lies within or just outside the sphere.
    double e[3], a[3], ne = 0, na = 0;
    for (int k = 0; k < 3; ++k) {
      e[k] = G(gen);
      a[k] = G(gen);
      ne += e[k] * e[k];
      na += a[k] * a[k];
    }
    const double re = r % 5 == 0 ? 20.0 : 150.0 + 100.0 * U(gen), ra = 60.0 * U(gen);
    std::array<double, 6> ray{};
    for (int k = 0; k < 3; ++k) {
      ray[k] = e[k] / std::sqrt(ne) * re;
      ray[3 + k] = a[k] / std::sqrt(na) * ra;
    }
    rays.push_back(ray);
  }
  std::ostringstream text;
  text.precision(9);
  text << SO->N_Node << ' ' << SO->N_FaceSet << ' ' << rays.size() << '\n';
  for (int i = 0; i < 3 * SO->N_Node; ++i) text << SO->NodeList[i] << ' ';
  for (int i = 0; i < 3 * SO->N_FaceSet; ++i) text << SO->FaceSetList[i] << ' ';
  for (const auto &r : rays)
    for (double x : r) text << static_cast<float>(x) << ' ';
  ornu_test::TempDir dir;
  const auto res = ornu_test::run_python(kOracle, {dir.write("scene.txt", text.str())});
  ASSERT_TRUE(res.ok());
  const auto ref = ornu_test::parse_numbers(res.out);
  ASSERT_EQ(ref.size(), 4 * rays.size());

  int hits = 0;
  for (size_t r = 0; r < rays.size(); ++r) {
    // Our line starts from the float values the oracle read.
    const double p0[3] = {static_cast<float>(rays[r][0]), static_cast<float>(rays[r][1]),
                          static_cast<float>(rays[r][2])};
    const double p1[3] = {static_cast<float>(rays[r][3]), static_cast<float>(rays[r][4]),
                          static_cast<float>(rays[r][5])};
    s.line(p0, p1);
    PLIV_SurfaceObject *got = nullptr;
    const int rc = PLIV_ComputeLineSurfaceIntersect(&s.sv(), s.dov.data(), 1, &got);
    const int want_tri = static_cast<int>(ref[4 * r]);
    SCOPED_TRACE("line " + std::to_string(r));
    if (want_tri < 0) {
      EXPECT_EQ(rc, 0);
      continue;
    }
    ASSERT_EQ(rc, 1);
    EXPECT_EQ(got, SO);
    PLIV_PICK_RESULT *PR = PLIV_Get_From_PickResult_List(&s.sv(), SO, nullptr);
    ASSERT_NE(PR, nullptr);
    EXPECT_EQ(PR->iAltSel[0], want_tri);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(PR->pick_xyz[k], ref[4 * r + 1 + k], 1e-3);
    // The datum is the corner of the triangle nearest the hit.
    const int *f = SO->FaceSetList + 3 * want_tri;
    double dmin = 1e30;
    int nmin = -1;
    for (int c = 0; c < 3; ++c) {
      double d2 = 0;
      for (int k = 0; k < 3; ++k) d2 += std::pow(SO->NodeList[3 * f[c] + k] - ref[4 * r + 1 + k], 2);
      if (d2 < dmin) dmin = d2, nmin = f[c];
    }
    EXPECT_EQ(PR->datum, nmin);
    EXPECT_EQ(PR->skip_same_datum, 1);
    EXPECT_STREQ(PR->ado_idcode_str, SO->idcode_str);
    PLIV_free_PickResult(PR);
    ++hits;
  }
  EXPECT_GT(hits, 50);
  EXPECT_EQ(iso, 0);
  PLIV_ReleaseLineIntersectRecords();
}

// Each case: the surfaces as (radius, centre x), the line, and which surface
// (index) must win with which distance from the eye along x.
TEST(LineSurfaceIntersection, WinnerAmongSurfaces) {
  struct Case {
    const char *name;
    std::vector<std::array<float, 2>> spheres;
    double p0x;
    int winner;    // -1: nothing hit
    double hit_x;  // x of the hit point
  };
  const std::vector<Case> cases = {
      {"nearest of two", {{10, 0}, {10, -50}}, 100, 0, 10},
      {"nearest listed second", {{10, -50}, {10, 0}}, 100, 1, 10},
      {"equal distance: first listed", {{10, 0}, {10, 0}}, 100, 0, 10},
      // The eye inside the big sphere near its edge: its nearest hit lies
      // behind the eye and must not win over the small sphere in front.
      {"behind the eye never wins", {{10, 0}, {1, 0}}, 8, 1, 1},
      {"eye inside: the hit in front", {{10, 0}, {5, -30}}, 0, 0, -10},
      {"only behind the eye", {{5, 30}}, 0, -1, 0},
      {"missed", {{5, 0}}, 100, -1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    for (const auto &sp : c.spheres) {
      const float cen[3] = {sp[1], 0.0f, 0.0f};
      s.sphere(sp[0], 6, cen);
    }
    // A line along -x through (., 0.3, 0.2), or far off the axis for "missed".
    const double off = std::string(c.name) == "missed" ? 40.0 : 0.3;
    const double p0[3] = {c.p0x, off, 0.2}, p1[3] = {c.p0x - 1.0, off, 0.2};
    s.line(p0, p1);
    PLIV_SurfaceObject *got = nullptr;
    const int rc = PLIV_ComputeLineSurfaceIntersect(&s.sv(), s.dov.data(), 0, &got);
    if (c.winner < 0) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(s.sv().SelAdoList->size, 0);
      continue;
    }
    ASSERT_EQ(rc, 1);
    EXPECT_EQ(got, s.surfaces[c.winner]);
    EXPECT_EQ(s.sv().SelAdoList->size, 1);  // one result, however many were hit
    PLIV_PICK_RESULT *PR = PLIV_Get_From_PickResult_List(&s.sv(), got, nullptr);
    ASSERT_NE(PR, nullptr);
    EXPECT_NEAR(PR->pick_xyz[0], c.hit_x, 0.1);
    PLIV_free_PickResult(PR);
  }
  PLIV_ReleaseLineIntersectRecords();
}

TEST(LineSurfaceIntersection, QuadMeshIsSkippedAndNothingShownGivesZero) {
  Scene s;
  const double p0[3] = {100, 0.3, 0.2}, p1[3] = {99, 0.3, 0.2};
  s.line(p0, p1);
  EXPECT_EQ(PLIV_ComputeLineSurfaceIntersect(&s.sv(), s.dov.data(), 0, nullptr), 0);
  const float near[3] = {20.0f, 0.0f, 0.0f};
  s.sphere(10.0f, 4, near);
  s.sphere(10.0f, 4);
  s.surfaces[0]->FaceSetDim = 4;
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *got = nullptr;
  EXPECT_EQ(PLIV_ComputeLineSurfaceIntersect(&s.sv(), s.dov.data(), 0, &got), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("only works for triangular meshes"), std::string::npos);
  s.surfaces[0]->FaceSetDim = 3;
  EXPECT_EQ(got, s.surfaces[1]);
  PLIV_free_PickResult(PLIV_Get_From_PickResult_List(&s.sv(), got, nullptr));
  PLIV_ReleaseLineIntersectRecords();
}

// Masks are hit through their drawing surfaces; a shape name is matched in
// any letter case and an unknown shape is passed over.
TEST(LineSurfaceIntersection, MasksByTheirShapes) {
  Scene s;
  struct Mask {
    const char *mtype;
    float r, x;
  };
  const Mask masks[] = {{"Sphere", 5.0f, 0.0f}, {"torus", 10.0f, 20.0f}};
  std::vector<PLIV_MaskDO> mdo(2);
  std::vector<PLIV_SurfaceObject *> shapes;
  char ids[2][8] = {"mask0", "mask1"};
  for (int k = 0; k < 2; ++k) {
    const float cen[3] = {masks[k].x, 0.0f, 0.0f};
    testing::internal::CaptureStderr();
    shapes.push_back(PLIV_Bexalite(masks[k].r, 5, cen, "n", 1));
    (void)testing::internal::GetCapturedStderr();
    mdo[k] = PLIV_MaskDO{};
    mdo[k].do_type = MASK_type;
    mdo[k].idcode_str = ids[k];
    std::strcpy(mdo[k].mtype, masks[k].mtype);
    mdo[k].SO = shapes.back();
    s.add_object(&mdo[k], MASK_type);
  }
  const double p0[3] = {100, 0.3, 0.2}, p1[3] = {99, 0.3, 0.2};
  s.line(p0, p1);
  void *hit = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ComputeLineMaskIntersect(&s.sv(), s.dov.data(), 0, &hit), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready to handle such MDO (torus)"), std::string::npos);
  EXPECT_EQ(hit, &mdo[0]);
  PLIV_PICK_RESULT *PR = PLIV_Get_From_PickResult_List(&s.sv(), hit, nullptr);
  ASSERT_NE(PR, nullptr);
  EXPECT_NEAR(PR->pick_xyz[0], 5.0f, 0.1f);
  EXPECT_STREQ(PR->ado_idcode_str, "mask0");
  PLIV_free_PickResult(PR);
  for (auto *SO : shapes) PLIV_Free_Surface_Object(SO);
  PLIV_ReleaseLineIntersectRecords();
}

}  // namespace

namespace {

// The record kept for a surface goes with the surface, and the viewer's
// shutdown releases those left.
TEST(LineSurfaceIntersection, KeptRecordsGoWithTheirSurfaces) {
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_ReleaseLineIntersectRecords();
  {
    Scene s;
    const float far[3] = {0.0f, 0.0f, -50.0f};
    s.sphere(10.0f, 3);
    s.sphere(10.0f, 3, far);
    const double p0[3] = {0, 0.3, 100}, p1[3] = {0, 0.3, 99};
    s.line(p0, p1);
    PLIV_SurfaceObject *got = nullptr;
    ASSERT_EQ(PLIV_ComputeLineSurfaceIntersect(&s.sv(), s.dov.data(), 0, &got), 1);
    PLIV_free_PickResult(PLIV_Get_From_PickResult_List(&s.sv(), got, nullptr));
    const int kept = PLIV_KeptLineIntersectRecords();
    ASSERT_GE(kept, 1);
    // The nearer sphere is freed (and dropped from the scene and viewer).
    PLIV_SurfaceObject *first = s.surfaces[0];
    ASSERT_EQ(got, first);
    s.surfaces.erase(s.surfaces.begin());
    s.dov[0] = PLIV_DO{};
    s.sv().RegistDO[0].iDO = -1;
    PLIV_Free_Surface_Object(first);
    EXPECT_EQ(PLIV_KeptLineIntersectRecords(), kept - 1);
  }
  PLIV_viewer_shutdown();
  EXPECT_EQ(PLIV_KeptLineIntersectRecords(), 0);
}

}  // namespace
