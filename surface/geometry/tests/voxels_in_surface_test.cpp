// Voxels inside a closed icosphere by the fast and the slow method against
// numpy's point-in-sphere counts, and the refusals of the fast method.
#include "surface/geometry/voxels_in_surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"
#include "surface/tests/mesh_geometry_fixtures.h"
#include "tests/support/oracle.h"

namespace {

constexpr int kN = 24;
constexpr float kR = 9.0f;
const float kCentre[3] = {11.6f, 11.3f, 11.45f};

// Counts of voxel centres of the kN^3 grid at distance < R - 1, < R and
// < R + 1 from the centre; then "ok" when every marked voxel (value >= 2)
// lies within R + sqrt(3) (a node marks the voxel its coordinates truncate
// to) and every voxel within R - 1 is marked.
const char *kSphereCheck = R"PY(
import sys, numpy as np
n = int(sys.argv[2]); R = float(sys.argv[3]); c = [float(a) for a in sys.argv[4:7]]
v = np.loadtxt(sys.argv[1]).reshape(n, n, n)
k, j, i = np.indices(v.shape)
r = np.sqrt((i - c[0])**2 + (j - c[1])**2 + (k - c[2])**2)
print(int((r < R - 1).sum()), int((r < R).sum()), int((r < R + 1).sum()))
marked = v >= 2
ok = not np.any(marked & (r >= R + 1.75)) and not np.any(~marked & (r < R - 1))
print('ok' if ok else 'bad')
)PY";

struct Icosphere : ::testing::Test {
  THD_3DIM_DATASET *ds = nullptr;
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_VOLPAR *vp = nullptr;
  ornu_test::TempDir dir{"voxels_in_surface"};
  void SetUp() override {
    ds = mesh_fixture::grid(kN, kN, kN);
    vp = PLIV_VolParFromDset(ds);
    SO = PLIV_Bexalite(kR, 3, kCentre, "y", 1);
    ASSERT_NE(SO, nullptr);
    ASSERT_NE(vp, nullptr);
  }
  void TearDown() override {
    THD_free_dataset(ds);
    PLIV_Free_Surface_Object(SO);
    PLIV_Free_VolPar(vp);
  }
  // numpy's three counts and verdict for the values.
  std::vector<std::string> check(const short *v) {
    const std::string f = dir.write("v.txt", mesh_fixture::lines(v, kN * kN * kN));
    const auto r =
        ornu_test::run_python(kSphereCheck, {f, std::to_string(kN), std::to_string(kR), std::to_string(kCentre[0]),
                                             std::to_string(kCentre[1]), std::to_string(kCentre[2])});
    EXPECT_TRUE(r.ok());
    std::vector<std::string> words;
    size_t p = 0;
    while (p < r.out.size()) {
      const size_t q = r.out.find_first_of(" \n", p);
      if (q != p) words.push_back(r.out.substr(p, q - p));
      if (q == std::string::npos) break;
      p = q + 1;
    }
    return words;
  }
};

TEST_F(Icosphere, FastMethodMarksTheBallWithinOneVoxel) {
  ASSERT_TRUE(dir.ok());
  int n = 0;
  short *v = PLIV_FindVoxelsInSurface(SO, vp, &n, 0, nullptr);
  ASSERT_NE(v, nullptr);
  const auto w = check(v);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[3], "ok");
  long marked = 0, inside = 0, crossed = 0;
  for (int q = 0; q < kN * kN * kN; ++q) {
    EXPECT_NE(v[q], 5);
    marked += v[q] >= 2;
    inside += v[q] == 6;
    crossed += v[q] == 2 || v[q] == 3 || v[q] == 4;
  }
  EXPECT_GE(marked, std::stol(w[0]));
  EXPECT_LE(marked, std::stol(w[2]));
  EXPECT_GT(inside, 0);
  EXPECT_GE(n, crossed);  // the count holds the voxels marked before the fill

  // Without the fill: values 0 to 4 only and the same count.
  int n2 = 0;
  short *raw = PLIV_FindVoxelsInSurface(SO, vp, &n2, -1, nullptr);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(n2, n);
  for (int q = 0; q < kN * kN * kN; ++q) EXPECT_LE(raw[q], 4);
  std::free(raw);
  std::free(v);
}

TEST_F(Icosphere, SlowMethodCountsCentresInsideThePolyhedron) {
  ASSERT_TRUE(dir.ok());
  int n = 0;
  short *v = PLIV_FindVoxelsInSurface_SLOW(SO, vp, &n, 0);
  ASSERT_NE(v, nullptr);
  const auto w = check(v);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[3], "ok");
  // The inscribed polyhedron holds fewer centres than the sphere, more than
  // the sphere shrunk by a voxel.
  EXPECT_GE(n, std::stol(w[0]));
  EXPECT_LE(n, std::stol(w[1]));
  std::free(v);
  int nb = 0;
  short *box = PLIV_FindVoxelsInSurface_SLOW(SO, vp, &nb, 1);
  ASSERT_NE(box, nullptr);
  long ones = 0;
  for (int q = 0; q < kN * kN * kN; ++q) ones += box[q] == 1;
  EXPECT_EQ(nb, ones);
  EXPECT_GT(nb, n);
  std::free(box);
}

TEST_F(Icosphere, RefusesNodesOffTheGridAndSurfacesWithoutInside) {
  std::vector<float> ijk(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  int n = 0;
  ijk[0] = static_cast<float>(kN);  // exactly the grid size: outside
  EXPECT_EQ(PLIV_SurfGridIntersect(SO, ijk.data(), vp, &n, 0, nullptr), nullptr);
  ijk[0] = kN - 0.001f;  // just below: accepted
  n = 0;
  short *v = PLIV_SurfGridIntersect(SO, ijk.data(), vp, &n, -1, nullptr);
  EXPECT_NE(v, nullptr);
  std::free(v);

  // A surface within one voxel of its centroid casts no ray: no seed.
  PLIV_SurfaceObject *tiny = PLIV_Bexalite(0.4f, 1, kCentre, "y", 1);
  ASSERT_NE(tiny, nullptr);
  n = 0;
  EXPECT_EQ(PLIV_FindVoxelsInSurface(tiny, vp, &n, 0, nullptr), nullptr);
  PLIV_Free_Surface_Object(tiny);
}

}  // namespace
