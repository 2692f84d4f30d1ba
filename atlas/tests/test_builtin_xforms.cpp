// Built-in MNI/Talairach formulas, the 12-piece warp and transform application.
#include <dirent.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/builtin_xforms.h"
#include "atlas/space_chain.h"
#include "atlas/xform_apply.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

#include <vector>

namespace {

THD_fvec3 P(float x, float y, float z) { return THD_fvec3{{x, y, z}}; }

ATLAS_XFORM make_xform(const char* type, const char* order, int n, const float* v) {
  ATLAS_XFORM xf;
  std::memset(&xf, 0, sizeof xf);
  xf.xform_type = strdup(type);
  xf.xform_name = strdup("t");
  xf.source = strdup("A");
  xf.dest = strdup("B");
  xf.coord_order = strdup(order);
  xf.dist = 1.0f;
  xf.nelts = n;
  xf.xform = (float*)std::calloc(n > 0 ? n : 1, sizeof(float));
  if (v) std::memcpy(xf.xform, v, sizeof(float) * n);
  return xf;
}

}  // namespace

TEST(BuiltinXforms, MniToTalairachFormulas) {
  struct Case {
    THD_fvec3 in, out;
  } cases[] = {
      {P(0, 0, 0), P(0, 0, 0)},
      {P(10, 0, 10), P(-9.9f, -0.46f, 9.189f)},
      {P(10, 0, -10), P(-9.9f, 0.42f, -8.39f)},
  };
  for (const Case& c : cases) {
    THD_fvec3 r = THD_mni_to_tta(c.in);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.xyz[k], c.out.xyz[k], 1e-5) << k;
  }
  THD_fvec3 m = THD_tta_to_mni(P(0, 0, -10));
  EXPECT_NEAR(m.xyz[0], 0.0f, 1e-6);
  EXPECT_NEAR(m.xyz[1], 0.5154f, 1e-5);
  EXPECT_NEAR(m.xyz[2], (float)(-10.8554 * 1.09523), 1e-4);
}

TEST(BuiltinXforms, TwelvePieceRoundTripAndDirection) {
  THD_fvec3 p = P(-20.0f, 10.0f, 30.0f);
  THD_fvec3 q = builtin_tta12_forward_shifted(p);
  THD_fvec3 back = builtin_tta12_backward_shifted(q);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.xyz[k], p.xyz[k], 1e-3);
  THD_fvec3 a = builtin_tta12_point(0, q);
  THD_fvec3 b = builtin_tta12_backward(q);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(a.xyz[k], b.xyz[k]);
  // x is scaled by the side's factor: x <= 0 side uses piece 0's 0.944444418
  THD_fvec3 f = builtin_tta12_forward(P(-10.0f, -5.0f, 5.0f));
  EXPECT_NEAR(f.xyz[0], -9.44444418f, 1e-5);
  EXPECT_EQ(tta12_forward_point(nullptr, p).xyz[1], p.xyz[1]);
}

TEST(XformApply, AffineInLpiOrder) {
  float v[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  ATLAS_XFORM xf = make_xform("Affine", "lpi", 12, v);
  float x, y, z;
  ASSERT_EQ(xform_one_point(&xf, &x, &y, &z, 0, 0, 0), 0);
  EXPECT_FLOAT_EQ(x, -1.0f);
  EXPECT_FLOAT_EQ(y, -2.0f);
  EXPECT_FLOAT_EQ(z, 3.0f);
  free_xform_fields(&xf);
}

TEST(XformApply, TwoPieceThresholdAndPost) {
  // threshold y < 0; A1 adds 1 to x, A2 adds 10 to z
  float v[27] = {-9999, 0, -9999,
                 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0,
                 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 10};
  ATLAS_XFORM xf = make_xform("2-piece", "rai", 27, v);
  float x, y, z;
  xform_one_point(&xf, &x, &y, &z, 0, -1, 0);
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(z, 10);
  xform_one_point(&xf, &x, &y, &z, 0, 0, 0);  // y = 0 is not below
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(z, 0);
  xf.post = 1;
  xform_one_point(&xf, &x, &y, &z, 0, -1, 0);
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(z, 10);
  free_xform_fields(&xf);
}

TEST(XformApply, ChainsAndFailures) {
  float out[3] = {7, 7, 7};
  ATLAS_XFORM_LIST empty{0, nullptr};
  EXPECT_EQ(chain_xform_point(&empty, out, out + 1, out + 2, 1, 2, 3), 0);
  EXPECT_EQ(out[0], 0.0f);

  ATLAS_XFORM xs[2];
  xs[0] = make_xform("Identity", "rai", 1, nullptr);
  xs[1] = make_xform("Bogus", "rai", 0, nullptr);
  ATLAS_XFORM_LIST ch{1, xs};
  EXPECT_EQ(chain_xform_point(&ch, out, out + 1, out + 2, 1, 2, 3), 0);
  EXPECT_EQ(out[2], 3.0f);
  ch.nxforms = 2;
  EXPECT_EQ(chain_xform_point(&ch, out, out + 1, out + 2, 1, 2, 3), -1);
  EXPECT_EQ(out[0], 0.0f);

  // an affine transform with too few values fails rather than reading past them
  ATLAS_XFORM shortxf = make_xform("Affine", "rai", 3, nullptr);
  float x, y, z;
  EXPECT_NE(xform_one_point(&shortxf, &x, &y, &z, 1, 2, 3), 0);
  free_xform_fields(&shortxf);

  // drummel_tt2mni with the inverse flag is still applied forwards
  ATLAS_XFORM d = make_xform("drummel_tt2mni", "rai", 0, nullptr);
  d.inverse = 1;
  ASSERT_EQ(xform_one_point(&d, &x, &y, &z, 0, 0, -10), 0);
  float ex = 0, ey = 0, ez = -10;
  THD_3tta_to_3mni(&ex, &ey, &ez);
  EXPECT_FLOAT_EQ(y, -ey);
  EXPECT_FLOAT_EQ(z, ez);
  free_xform_fields(&d);
  for (auto& xf : xs) free_xform_fields(&xf);
}

// Printed points go beside the named file and are moved into place; a
// taken name (a dangling link too) is replaced only under the overwrite
// switch, and a link is replaced, never written through.
TEST(XformApply, PrintedPointsFollowTheOverwriteRule) {
  ornu_test::TempDir dir("xform_print");
  float p[6] = {1, 2, 3, -4.5f, 0, 10};
  const std::string out = dir.file("points.txt"), link = dir.file("link.txt"), target = dir.file("target.txt");
  ASSERT_EQ(wami_xform_coords_print(p, 2, "MNI", "MNI", out.c_str()), 0);
  EXPECT_EQ(ornu_test::read_file(out), "1.000 2.000 3.000\n-4.500 0.000 10.000\n");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(wami_xform_coords_print(p, 1, "MNI", "MNI", out.c_str()), -1);
  EXPECT_EQ(wami_xform_coords_print(p, 1, "MNI", "MNI", link.c_str()), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("attempt to over-write file " + link), std::string::npos) << err;
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  ornu_test::write_file(target, "precious");
  THD_set_overwrite(1);
  EXPECT_EQ(wami_xform_coords_print(p, 1, "MNI", "MNI", link.c_str()), 0);
  THD_set_overwrite(0);
  EXPECT_EQ(ornu_test::read_file(target), "precious");
  EXPECT_EQ(ornu_test::read_file(link), "1.000 2.000 3.000\n");
  EXPECT_EQ(ornu_test::read_file(out), "1.000 2.000 3.000\n-4.500 0.000 10.000\n");
}

namespace {

ATLAS_XFORM typed(const char* type, int n) {
  ATLAS_XFORM xf = make_xform(type, "rai", n, nullptr);
  if (!std::strcmp(type, "Affine")) {
    float id[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
    std::memcpy(xf.xform, id, sizeof id);
  }
  return xf;
}

int compacted_count(std::vector<const char*> types) {
  std::vector<ATLAS_XFORM> xs;
  for (const char* t : types) xs.push_back(typed(t, !std::strcmp(t, "12-piece") ? 360 : !std::strcmp(t, "Affine") ? 12 : 1));
  ATLAS_XFORM_LIST ch{(int)xs.size(), xs.data()};
  ATLAS_XFORM_LIST* c = compact_transform_chain(&ch);
  int n = c ? c->nxforms : -1;
  free_xform_list(c);
  for (auto& x : xs) free_xform_fields(&x);
  return n;
}

}  // namespace

TEST(XformChains, CompactionCombinesOnlyAffines) {
  EXPECT_EQ(compacted_count({"Affine", "12-piece", "Affine"}), 3);
  EXPECT_EQ(compacted_count({"Affine", "Affine", "12-piece"}), 2);
  EXPECT_EQ(compacted_count({"Identity", "12-piece"}), 1);
  EXPECT_EQ(compacted_count({"Affine", "Affine", "Affine"}), 1);
}

TEST(XformChains, MixedCoordinateOrdersConjugateTheFirstFactor) {
  // A (rai) shifts x by 1; B (lpi) is the identity: the product in lpi
  // order shifts x by -1
  float a[12] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0};
  float b[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  ATLAS_XFORM A = make_xform("Affine", "rai", 12, a);
  ATLAS_XFORM B = make_xform("Affine", "lpi", 12, b);
  ATLAS_XFORM P;
  ASSERT_EQ(combine_affine_pair(&A, &B, &P), 0);
  EXPECT_STREQ(P.coord_order, "lpi");
  EXPECT_FLOAT_EQ(P.xform[3], -1.0f);
  // applied to a RAI point, the product does what A then B do
  float x, y, z, x1, y1, z1, x2, y2, z2;
  xform_one_point(&P, &x, &y, &z, 5, 6, 7);
  xform_one_point(&A, &x1, &y1, &z1, 5, 6, 7);
  xform_one_point(&B, &x2, &y2, &z2, x1, y1, z1);
  EXPECT_FLOAT_EQ(x, x2);
  EXPECT_FLOAT_EQ(y, y2);
  free_xform_fields(&A);
  free_xform_fields(&B);
  free_xform_fields(&P);
}

// Applying a chain to points written to a file: the file is written beside
// its name and renamed; an existing file is replaced only with the overwrite
// switch, and a chain that cannot be built leaves it whole.
TEST(XformApply, PointsFileIsReplacedOnlyWhole) {
  ornu_test::TempDir dir("xform_points");
  ASSERT_TRUE(dir.ok());
  const std::string out = dir.write("pts.txt", "old points\n");
  float pts[6] = {1, 2, 3, -4, 5.5f, 6};
  testing::internal::CaptureStderr();
  EXPECT_EQ(wami_xform_coords_print(pts, 2, "MNI", "MNI", out.c_str()), -1);  // exists, no overwrite
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(FAILED) attempt to over-write file"), std::string::npos);
  EXPECT_EQ(dir.read("pts.txt"), "old points\n");
  // the output is opened before the chain is built: a taken name is refused first
  testing::internal::CaptureStderr();
  EXPECT_EQ(wami_xform_coords_print(pts, 2, "NoSuchSpaceA", "NoSuchSpaceB", out.c_str()), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("(FAILED) attempt to over-write file"), std::string::npos) << err;
  EXPECT_EQ(err.find("Could not compute xform"), std::string::npos) << err;
  THD_set_overwrite(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(wami_xform_coords_print(pts, 2, "NoSuchSpaceA", "NoSuchSpaceB", out.c_str()), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not compute xform between spaces"), std::string::npos);
  EXPECT_EQ(dir.read("pts.txt"), "old points\n");
  EXPECT_EQ(wami_xform_coords_print(pts, 2, "MNI", "MNI", out.c_str()), 0);
  THD_set_overwrite(0);
  EXPECT_EQ(dir.read("pts.txt"), "1.000 2.000 3.000\n-4.000 5.500 6.000\n");
  DIR *d = opendir(dir.path().c_str());
  int n = 0;
  while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  EXPECT_EQ(n, 1);  // no temporary left
}
