// Dataset names and views, the nearest node of each voxel (against numpy)
// and the skin of a volume.

#include "surface/datasets/volume_dataset_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/records.h"
#include "surface/link/voxel_node_utilities.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"
#include "tests/support/oracle.h"

namespace {

TEST(VolumeDatasetNames, PrefixViewAndExistence) {
  ornu_test::TempDir td("ornu_vdn");
  ASSERT_TRUE(td.ok());
  // Two header files with dummy contents are enough, because the answers below depend on file
  // names. There is no +acpc file, which gives the tests a missing view.
  ASSERT_TRUE(ornu_test::write_file(td.file("anat+orig.HEAD"), "x"));
  ASSERT_TRUE(ornu_test::write_file(td.file("anat+tlrc.HEAD"), "x"));
  // The directory is passed with and without its closing slash, and both must give the same
  // prefix.
  for (const std::string &dir : std::vector<std::string>{td.path(), td.path() + "/"}) {
    // The starting values "junk" and -1 show whether the call really writes its outputs. The
    // buffer must hold a five-character view and its terminator.
    char view[8] = "junk";
    int ex = -1;
    char *p = PLIV_OrnuPrefix("anat+tlrc.HEAD", view, dir.c_str(), &ex);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p), td.path() + "/anat");  // no doubled "/"
    EXPECT_STREQ(view, "+tlrc");
    // The value is a set of bits, one for each view found: 5 contains +orig and +tlrc but not
    // +acpc, as the checks after the loop confirm.
    EXPECT_EQ(ex, 5);
    std::free(p);
  }
  EXPECT_TRUE(PLIV_OrnuExistsView(5, "+orig"));
  EXPECT_TRUE(PLIV_OrnuExistsView(5, "+tlrc"));
  EXPECT_FALSE(PLIV_OrnuExistsView(5, "+acpc"));
  EXPECT_FALSE(PLIV_OrnuExistsView(0, "+orig"));
  const std::string a = td.file("anat+orig.HEAD");
  // The view asked about need not be the one in the name: the +orig name is used to find its +tlrc
  // sibling.
  EXPECT_TRUE(PLIV_OrnuExists(a.c_str(), "+tlrc"));
  EXPECT_FALSE(PLIV_OrnuExists(a.c_str(), "+acpc"));

  char view[8] = "junk";
  // The directory and the existence output may both be null. A name without a view must clear the
  // buffer and not leave "junk" in it.
  char *p = PLIV_OrnuPrefix("anat.nii", view, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(view, "");
  std::free(p);
  // A blank or a semicolon in the name makes the whole call fail with null, even though the view
  // suffix is well formed.
  for (const char *bad : {"an at+orig.HEAD", "anat;rm+orig.HEAD"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_OrnuPrefix(bad, view, nullptr, nullptr), nullptr) << bad;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a proper dset name!"), std::string::npos);
  }
  EXPECT_EQ(PLIV_OrnuPrefix(nullptr, view, nullptr, nullptr), nullptr);
}

TEST(VolumeDatasetNames, ViewOfName) {
  // The view counts only near the end of the name. "anat+orig." still has one, but the extra ".gz"
  // hides it and the view comes back empty.
  const struct {
    const char *name, *view;
  } cases[] = {{"anat+orig.BRIK", "+orig"},
               {"anat+orig.", "+orig"},
               {"anat+acpc.HEAD", "+acpc"},
               {"anat+orig.BRIK.gz", ""},
               {"anat.nii", ""}};
  for (const auto &c : cases) {
    char view[8] = "junk";
    // Finding no view is still a success with an empty string; the failures shown here come from
    // null arguments.
    EXPECT_TRUE(PLIV_OrnuView(c.name, view));
    EXPECT_STREQ(view, c.view) << c.name;
  }
  char view[8];
  EXPECT_FALSE(PLIV_OrnuView(nullptr, view));
  EXPECT_FALSE(PLIV_OrnuView("a+orig", nullptr));
}

// The nearest node of every voxel agrees with a numpy brute force, for a
// plain RAI grid and for a permuted grid with reversed axes.
TEST(VoxelNodeUtilities, ClosestNodeAgreesWithNumpy) {
  // Each array is ordered by voxel index i, j, k, not by x, y, z. In the second grid the codes {3,
  // 5, 1}, halved, send i to y, j to z and k to x. Steps are signed, so i = 2 there lies at y = 6
  // + 2 * -2.5 = 1.
  struct Grid {
    int o[3];
    float d[3], org[3];
  } grids[] = {{{0, 2, 4}, {2.0f, 2.0f, 3.0f}, {-5.0f, -4.0f, -6.0f}},
               {{3, 5, 1}, {-2.5f, -2.0f, 1.5f}, {6.0f, 5.0f, -4.0f}}};
  // The seed is fixed so that a failure can be repeated. The coordinates themselves are sent to
  // Python, so both sides work on the same nodes.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-8.0f, 8.0f);
  const int nn = 40;
  // Allocated with malloc because the array is handed to the surface through NodeList; the test
  // does not free it itself.
  float *nodes = static_cast<float *>(std::malloc(sizeof(float) * 3 * nn));
  std::ostringstream ns;
  // Nine significant digits are enough for a float to survive the trip through text unchanged.
  ns.precision(9);
  for (int i = 0; i < 3 * nn; i++) {
    nodes[i] = u(rng);
    ns << nodes[i] << " ";
  }
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = nn;
  SO->NodeDim = 3;
  SO->NodeList = nodes;
  for (const Grid &g : grids) {
    PLIV_VOLPAR *VP = PLIV_Alloc_VolPar();
    VP->nx = 5;
    VP->ny = 4;
    VP->nz = 3;
    VP->dx = g.d[0];
    VP->dy = g.d[1];
    VP->dz = g.d[2];
    VP->xorg = g.org[0];
    VP->yorg = g.org[1];
    VP->zorg = g.org[2];
    VP->xxorient = g.o[0];
    VP->yyorient = g.o[1];
    VP->zzorient = g.o[2];
    const int nv = 60;
    std::vector<int> idx(nv);
    std::vector<float> dist(nv);
    std::vector<unsigned char> mask(nv, 1);
    // Masks out one voxel, i = 2, j = 1, k = 0, since 2 + 5 * 1 = 7.
    mask[7] = 0;
    ASSERT_TRUE(PLIV_ClosestNodeToVoxels(SO, VP, idx.data(), dist.data(), mask.data(), 0));
    std::ostringstream gs;
    gs.precision(9);
    for (int a = 0; a < 3; a++) gs << g.o[a] << " " << g.d[a] << " " << g.org[a] << " ";
    // The loops must keep i fastest and k slowest to match the voxel numbering i + 5 * j + 20 * k.
    // Working in float32 and summing the squares in a fixed order keeps rounding from choosing
    // another node when two are almost equally near; argmin takes the lower index on a tie.
    const char *py = R"(
import sys, numpy as np
g = [float(v) for v in sys.argv[1].split()]
p = np.array([float(v) for v in sys.argv[2].split()], dtype=np.float32).reshape(-1, 3)
n = (5, 4, 3)
out = []
for k in range(n[2]):
  for j in range(n[1]):
    for i in range(n[0]):
      ijk = (i, j, k)
      c = np.zeros(3, dtype=np.float32)
      for a in range(3):
        o, d, org = int(g[3*a]), np.float32(g[3*a+1]), np.float32(g[3*a+2])
        c[o // 2] = org + np.float32(ijk[a]) * d
      q = p - c
      d2 = (q[:, 0] * q[:, 0] + q[:, 1] * q[:, 1]) + q[:, 2] * q[:, 2]
      b = int(np.argmin(d2))
      out.append("%d %.6f" % (b, np.sqrt(d2[b])))
print(" ".join(out))
)";
    ornu_test::RunResult r = ornu_test::run_python(py, {gs.str(), ns.str()});
    ASSERT_TRUE(r.ok());
    std::vector<double> want = ornu_test::parse_numbers(r.out);
    // Python knows nothing of the mask and prints a pair for all 60 voxels: the node at 2 * v and
    // its distance at 2 * v + 1.
    ASSERT_EQ(want.size(), 2u * nv);
    for (int v = 0; v < nv; v++) {
      // A masked voxel gets -1 for both node and distance, so it must be skipped before the
      // comparison with numpy.
      if (v == 7) {
        EXPECT_EQ(idx[v], -1);
        EXPECT_EQ(dist[v], -1.0f);
        continue;
      }
      EXPECT_EQ(idx[v], (int)want[2 * v]) << "voxel " << v;
      EXPECT_NEAR(dist[v], want[2 * v + 1], 1e-4) << "voxel " << v;
    }
    // An empty mask is not an error. The node array still holds the earlier results, so this also
    // shows that they are overwritten with -1; the distance array may be null.
    std::vector<unsigned char> none(nv, 0);
    ASSERT_TRUE(PLIV_ClosestNodeToVoxels(SO, VP, idx.data(), nullptr, none.data(), 0));
    for (int v = 0; v < nv; v++) EXPECT_EQ(idx[v], -1);
    PLIV_Free_VolPar(VP);
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ClosestNodeToVoxels(nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input"), std::string::npos);
  PLIV_Free_Surface_Object(SO);
}

TEST(VoxelNodeUtilities, BadOrientationFailsTheCall) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  PLIV_VOLPAR *VP = PLIV_Alloc_VolPar();
  VP->nx = VP->ny = VP->nz = 1;
  // The grids above use the codes 0 to 5, so 7 is no orientation. The other two axes are left
  // alone, and the message must name the x axis.
  VP->xxorient = 7;
  int idx = 5;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ClosestNodeToVoxels(SO, VP, &idx, nullptr, nullptr, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("illegal xxorient"), std::string::npos);
  PLIV_Free_VolPar(VP);
  PLIV_Free_Surface_Object(SO);
}

TEST(VoxelNodeUtilities, SkinOfALine) {
  // Both structures live on the stack and start zeroed, with only the sizes and the link between
  // them filled in. Only the returned mask is freed.
  THD_DATAXES ax{};
  ax.nxx = 3;
  ax.nyy = 1;
  ax.nzz = 1;
  THD_3DIM_DATASET ds{};
  ds.daxes = &ax;
  // With a threshold of 1.0 the middle voxel alone counts as inside, and both its neighbours are
  // outside.
  const float v[3] = {0.0f, 5.0f, 0.0f};
  int n = -1;
  unsigned char *s = PLIV_isSkin(&ds, v, 1.0, &n);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 1);
  EXPECT_EQ(s[2], 0);
  // The count is not the number of marked voxels: one voxel is marked and the count is 6, the
  // number of faces of a single voxel.
  EXPECT_EQ(n, 6);
  std::free(s);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_isSkin(nullptr, v, 1.0, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input dset or fvec"), std::string::npos);
}

}  // namespace
