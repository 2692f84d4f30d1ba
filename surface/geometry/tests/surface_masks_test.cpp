// Voxelising a closed icosphere: the inside count against the sphere's
// volume and the crossed voxels forming a closed shell (numpy), the
// distance volume against scipy's Euclidean distance transform and the
// exact sphere distance, and refusal of open surfaces and bad choices.
#include "surface/geometry/surface_masks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"
#include "surface/tests/mesh_geometry_fixtures.h"
#include "tests/support/oracle.h"

namespace {

// Builds a sphere of radius 10 inside a 24 x 24 x 24 grid and runs the voxelising calls on the
// pair. The fixture makes both afresh for each test and frees them, while a volume returned by a
// call is freed by the test that asked for it. The first two tests write the volume out as text
// and hand its path, with the sphere's size and centre, to a numpy script that prints "ok" or the
// list of what failed. The later tests check single voxels or refusals in C++, the refusals by
// capturing stderr around the calls and searching it for the message.
constexpr int kN = 24;
constexpr float kR = 10.0f;
// The scripts subtract these from voxel indices, so one voxel is taken as 1 mm with index 0 at
// coordinate 0. In x the sphere runs from 1.7 to 21.7, which leaves outside voxels at both ends of
// 0..23. The neighbour test in the mask script needs that border, because np.roll wraps round the
// grid.
const float kCentre[3] = {11.7f, 11.6f, 11.55f};

struct Sphere : ::testing::Test {
  THD_3DIM_DATASET *ds = nullptr;
  PLIV_SurfaceObject *SO = nullptr;
  ornu_test::TempDir dir{"surface_masks"};
  void SetUp() override {
    ds = mesh_fixture::grid(kN, kN, kN);
    SO = PLIV_Bexalite(kR, 3, kCentre, "y", 1);  // 642 nodes, 1280 outward triangles
    ASSERT_NE(SO, nullptr);
  }
  void TearDown() override {
    THD_free_dataset(ds);
    PLIV_Free_Surface_Object(SO);
  }
  // The order is fixed by the scripts, which read the file, grid size, radius and centre as
  // argv[1] to argv[6]. A new value has to go at the end or both scripts must change.
  std::vector<std::string> args(const std::string &name) const {
    return {name,
            std::to_string(kN),
            std::to_string(kR),
            std::to_string(kCentre[0]),
            std::to_string(kCentre[1]),
            std::to_string(kCentre[2])};
  }
};

// Codes of the fast (1) or slow (2) finder; prints what fails, else "ok".
const char *kMaskCheck = R"PY(
import sys, numpy as np
v = np.loadtxt(sys.argv[1]); n = int(sys.argv[2]); R = float(sys.argv[3]); c = np.array([float(a) for a in sys.argv[4:7]])
method = int(sys.argv[7])
v = v.reshape(n, n, n)       # [k, j, i]
k, j, i = np.indices(v.shape)
r = np.sqrt((i - c[0])**2 + (j - c[1])**2 + (k - c[2])**2)
want = 4.0 / 3.0 * np.pi * R**3
bad = []
if method == 1:
    inside = (v == 4) | (v == 6)
    shell = (v == 2) | (v == 3) | (v == 4)
    if np.any(shell & (np.abs(r - R) > 1.5)): bad.append('shell voxel off the sphere %g' % np.max(np.abs(r[shell] - R)))
    if np.any((np.abs(r - R) < 0.3) & ~shell): bad.append('sphere voxel not in shell')
    core = v == 6
    for ax in range(3):
        for s in (1, -1):
            nb = np.roll(v, s, axis=ax)
            if np.any(core & (nb == 0)): bad.append('inside touches outside')
    if np.any((v == 6) & (r > R)) or np.any((v == 0) & (r < R)): bad.append('inside/outside misplaced')
else:
    inside = v == 2
    if np.any(inside != (r < R)) and np.sum(inside != (r < R)) > 0.01 * want: bad.append('inside differs')
cnt = int(inside.sum())
if abs(cnt - want) > 0.02 * want: bad.append('count %d vs %g' % (cnt, want))
print('ok' if not bad else ';'.join(sorted(set(bad))))
)PY";

TEST_F(Sphere, MaskCountMatchesVolumeAndShellIsClosed) {
  ASSERT_TRUE(dir.ok());
  // The two methods use different codes for the inside, 4 or 6 for method 1 and 2 for method 2, so
  // the script has to be told which one made the volume.
  for (int method : {1, 2}) {
    THD_3DIM_DATASET *m = PLIV_MaskizeSurface(SO, ds, method);
    ASSERT_NE(m, nullptr) << method;
    EXPECT_EQ(DSET_NVALS(m), 1);
    EXPECT_EQ(DSET_BRICK_TYPE(m, 0), MRI_short);
    EXPECT_EQ(m->func_type, ANAT_BUCK_TYPE);
    const auto *codes = static_cast<const short *>(DSET_ARRAY(m, 0));
    // Values go out in storage order with x fastest, which is why the script reshapes them to [k,
    // j, i].
    const std::string f = dir.write("codes" + std::to_string(method), mesh_fixture::lines(codes, kN * kN * kN));
    auto a = args(f);
    // Becomes argv[7], which only the mask script reads.
    a.push_back(std::to_string(method));
    // The wanted count is 4/3 pi 1000, about 4189 voxels, and 2 percent lets it be off by some 83.
    // Method 2 may also misplace up to 1 percent, about 41 voxels, since the mesh is flat between
    // its nodes and the ideal sphere is not.
    const auto r = ornu_test::run_python(kMaskCheck, a);
    ASSERT_TRUE(r.ok());
    // Python's print adds the newline. On a failure the output holds the reasons, which the test
    // log then shows.
    EXPECT_EQ(r.out, "ok\n") << "method " << method;
    THD_free_dataset(m);
  }
}

// Distances (mm) at the chosen voxels against the exact sphere distance
// and, inside, scipy's distance transform of the inside mask.
const char *kDistCheck = R"PY(
import sys, numpy as np
from scipy.ndimage import distance_transform_edt
d = np.loadtxt(sys.argv[1]); n = int(sys.argv[2]); R = float(sys.argv[3]); c = np.array([float(a) for a in sys.argv[4:7]])
d = d.reshape(n, n, n)
k, j, i = np.indices(d.shape)
r = np.sqrt((i - c[0])**2 + (j - c[1])**2 + (k - c[2])**2)
bad = []
chosen = d != 0
if chosen.sum() < 100: bad.append('few voxels')
err = np.abs(d[chosen] - (R - r[chosen]))
if err.max() > 0.15: bad.append('vs sphere %g' % err.max())
inside = d > 0
edt = distance_transform_edt(inside)
if np.max(np.abs(edt[inside] - d[inside])) > 1.0: bad.append('vs edt %g' % np.max(np.abs(edt[inside] - d[inside])))
print('ok' if not bad else ';'.join(bad))
)PY";

TEST_F(Sphere, DistanceVolumeAgreesWithDistanceTransform) {
  ASSERT_TRUE(dir.ok());
  for (int choice : {1, 2}) {
    THD_3DIM_DATASET *v = PLIV_VoxelizeSurface(SO, ds, choice, nullptr);
    ASSERT_NE(v, nullptr) << choice;
    ASSERT_EQ(DSET_BRICK_TYPE(v, 0), MRI_short);
    const float fac = DSET_BRICK_FACTOR(v, 0);
    // Distances are stored as shorts and scaled back below, so a factor of 0 would wipe out every
    // one of them.
    ASSERT_GT(fac, 0.0f);
    const auto *s = static_cast<const short *>(DSET_ARRAY(v, 0));
    std::vector<float> mm(kN * kN * kN);
    int neg = 0;
    // Undoes the scaling to get mm, and counts negatives on the way to prove that the volume also
    // reaches beyond the surface.
    for (size_t q = 0; q < mm.size(); ++q) {
      mm[q] = s[q] * fac;
      neg += mm[q] < 0;
    }
    EXPECT_GT(neg, 0) << "outer voxels are negative, choice " << choice;
    const std::string f = dir.write("dist" + std::to_string(choice), mesh_fixture::lines(mm.data(), mm.size()));
    // The script expects R - r, so the sign is checked as well as the size: a voxel 10.1 from the
    // centre should read about -0.1. Voxels holding exactly 0 are taken as not chosen and skipped.
    const auto r = ornu_test::run_python(kDistCheck, args(f));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.out, "ok\n") << "choice " << choice;
    THD_free_dataset(v);
  }
}

TEST_F(Sphere, BoxChoiceLeavesVoxelsOutsideTheBoxEmpty) {
  THD_3DIM_DATASET *v = PLIV_VoxelizeSurface(SO, ds, 3, nullptr);
  ASSERT_NE(v, nullptr);
  const auto *s = static_cast<const short *>(DSET_ARRAY(v, 0));
  // Voxel 0 sits at (0, 0, 0), while the sphere's box starts near 1.7, 1.6 and 1.55, so it must
  // keep the empty value.
  EXPECT_EQ(s[0], 0);                      // corner of the grid: outside the box
  // Index 12 + 24 * (12 + 24 * 12) = 7212 is voxel (12, 12, 12). It lies about 0.67 from the
  // centre, so its distance to the surface is near 9.33 and clears the limit of 9.
  const int c = 12 + kN * (12 + kN * 12);  // near the centre: deep inside
  EXPECT_GT(s[c] * DSET_BRICK_FACTOR(v, 0), 9.0f);
  THD_free_dataset(v);
}

TEST_F(Sphere, BadChoicesAndMixedInputsAreRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MaskizeSurface(SO, ds, 3), nullptr);
  // 4 is the first value past the range, since 3 is the bounding box choice here even though it is
  // a bad method for the mask call above.
  EXPECT_EQ(PLIV_VoxelizeSurface(SO, ds, 4, nullptr), nullptr);
  std::vector<unsigned char> mask(kN * kN * kN, 1);
  std::vector<short> codes(kN * kN * kN, 1);
  // A mask and a code volume are two alternative inputs, and giving both at once is refused.
  EXPECT_EQ(PLIV_VoxelToSurfaceDistances(SO, ds, mask.data(), codes.data(), 0), nullptr);
  EXPECT_EQ(PLIV_MaskizeSurface(nullptr, ds, 1), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad method of 3"), std::string::npos) << err;
  EXPECT_NE(err.find("Bad automask of 4"), std::string::npos) << err;
  EXPECT_NE(err.find("Not supposed to mix the two"), std::string::npos) << err;
}

// A surface without triangles has nothing to measure distances to: refused
// on every road, normals or not.
TEST_F(Sphere, SurfaceWithoutTrianglesIsRefusedForDistances) {
  std::vector<float> nodes(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  PLIV_SurfaceObject *bare = mesh_fixture::surface(nodes, {});
  ASSERT_NE(bare, nullptr);
  std::vector<unsigned char> mask(kN * kN * kN, 1);
  std::vector<short> codes(kN * kN * kN, 1);
  const int n_faces = SO->N_FaceSet;
  SO->N_FaceSet = 0;  // normals and a face list, but no triangle counted
  testing::internal::CaptureStderr();
  // The three calls cover a surface built without triangles, then the sphere with a mask alone and
  // with codes alone.
  EXPECT_EQ(PLIV_VoxelToSurfaceDistances(bare, ds, nullptr, codes.data(), 2), nullptr);
  EXPECT_EQ(PLIV_VoxelToSurfaceDistances(SO, ds, mask.data(), nullptr, 0), nullptr);
  EXPECT_EQ(PLIV_VoxelToSurfaceDistances(SO, ds, nullptr, codes.data(), 2), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // Put back before the surface is used again, so that TearDown frees it with its true count.
  SO->N_FaceSet = n_faces;
  EXPECT_NE(err.find("Surface has no triangles to measure distances to"), std::string::npos) << err;
  PLIV_Free_Surface_Object(bare);
}

TEST_F(Sphere, SurfaceWithAHoleIsRefusedWhereTheInsideIsNeeded) {
  std::vector<float> nodes(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  // Skipping 9 ints drops the first three triangles. The nodes are all kept, so only the
  // closedness changes.
  std::vector<int> tris(SO->FaceSetList + 9, SO->FaceSetList + 3 * SO->N_FaceSet);  // three triangles gone
  PLIV_SurfaceObject *open = mesh_fixture::surface(nodes, tris);
  ASSERT_NE(open, nullptr);
  testing::internal::CaptureStderr();
  // Both methods must refuse, and so must choice 2 below, which depends on knowing the inside. One
  // capture spans the three calls, so the messages are not tied to a particular one.
  EXPECT_EQ(PLIV_MaskizeSurface(open, ds, 1), nullptr);
  EXPECT_EQ(PLIV_MaskizeSurface(open, ds, 2), nullptr);
  EXPECT_EQ(PLIV_VoxelizeSurface(open, ds, 2, nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Surface is not closed"), std::string::npos) << err;
  EXPECT_NE(err.find("No voxels in closed surface!"), std::string::npos) << err;
  // The bounding box needs no inside: still answered.
  THD_3DIM_DATASET *v = PLIV_VoxelizeSurface(open, ds, 3, nullptr);
  EXPECT_NE(v, nullptr);
  THD_free_dataset(v);
  PLIV_Free_Surface_Object(open);
}

}  // namespace
