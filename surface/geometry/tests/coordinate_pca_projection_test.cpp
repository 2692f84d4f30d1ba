// Principal axes against numpy's eigen-decomposition, axis labels (two
// axes labelled X), line and plane projections, rotation onto z, the
// refusals, and the report files with their overwrite rule.
#include "surface/geometry/coordinate_pca_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// An anisotropic cloud from a fixed linear congruential stream.
std::vector<float> cloud(int n) {
  // The fixed seed and the wrap of unsigned 32-bit arithmetic make the stream the same on every
  // run, so the tolerances below always meet the same points.
  uint32_t s = 12345u;
  auto u = [&]() {
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly; dividing by 2^24 and taking
    // off 0.5 gives values from -0.5 up to, but not including, 0.5.
    return static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
  };
  std::vector<float> p;
  for (int i = 0; i < n; ++i) {
    // The three draws span widths of 10, 4 and 1, which keeps the variances well apart and so the
    // order of the principal axes unambiguous.
    const float a = 10 * u(), b = 4 * u(), c = 1 * u();
    p.insert(p.end(), {3 + 0.6f * a - 0.8f * b + 0.1f * c, -2 + 0.8f * a + 0.6f * b, 5 + c + 0.2f * b});
  }
  return p;
}

// With compnum -1 nothing is projected, so this case checks the mean, variances and axes alone,
// and the output points must equal the input.
TEST(ProjectCoordsPCA, AxesMatchNumpyEigh) {
  const std::vector<float> p = cloud(400);
  PLIV_PC_XYZ_PROJ *pc = PLIV_Project_Coords_PCA(p.data(), 400, -1, nullptr, -1, 0, 1);
  ASSERT_NE(pc, nullptr);
  std::string text;
  // Six decimals put the text within about 5e-7 of each coordinate, far below the 1e-4 tolerances
  // used later.
  for (float v : p) text += std::to_string(v) + "\n";
  ornu_test::TempDir dir("pca");
  const std::string f = dir.write("xyz", text);
  const auto r = ornu_test::run_python(R"PY(
import sys, numpy as np
x = np.loadtxt(sys.argv[1]).reshape(-1, 3)
w, v = np.linalg.eigh(np.cov(x.T))
o = np.argsort(w)[::-1]
print(*x.mean(axis=0), *w[o], *v[:, o].T.ravel())
)PY",
                                       {f});
  ASSERT_TRUE(r.ok());
  const auto want = ornu_test::parse_numbers(r.out);
  // Three means, three variances in falling order, then three axes of three components: axis k
  // starts at 6 + 3k. The script reverses the order because eigh returns rising eigenvalues.
  ASSERT_EQ(want.size(), 15u);
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(pc->CM[d], want[d], 1e-4);
  for (int k = 0; k < 3; ++k) {
    // The tolerance scales with the largest variance, so the smallest one is not held to a
    // stricter relative error.
    EXPECT_NEAR(pc->PC_val[k], want[3 + k], 1e-4 * want[3]);
    double dot = 0;
    for (int d = 0; d < 3; ++d) dot += pc->PC_vec[k][d] * want[6 + 3 * k + d];
    // An eigenvector's sign is arbitrary, so parallel and opposite unit vectors both have to pass.
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-5) << "axis " << k;
  }
  EXPECT_EQ(std::string(pc->target), "");
  EXPECT_EQ(pc->RotMat[0][0], 1.0);
  EXPECT_EQ(pc->top_node, -1);
  for (int q = 0; q < 3 * 400; ++q) EXPECT_NEAR(pc->xyzp[q], p[q], 1e-4);  // remean: the input points
  PLIV_Free_PC_XYZ_Proj(pc);
}

// Compnum 6 projects onto the line along axis 0 and compnum 2 onto the plane perpendicular to axis
// 2; the two cases also differ in rotation and in whether the mean is put back.
TEST(ProjectCoordsPCA, LineOntoZAndPlaneThroughReference) {
  const std::vector<float> p = cloud(200);
  PLIV_PC_XYZ_PROJ *line = PLIV_Project_Coords_PCA(p.data(), 200, -1, nullptr, 6, 1, 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::string(line->target), "line");
  for (int n = 0; n < 200; ++n) {
    // The signed distance t from the mean along axis 0 is all that survives a line projection;
    // turned onto z and left centred, each point has to become (0, 0, t).
    double t = 0;
    for (int d = 0; d < 3; ++d) t += (p[3 * n + d] - line->CM[d]) * line->PC_vec[0][d];
    EXPECT_NEAR(line->xyzp[3 * n], 0, 1e-4);
    EXPECT_NEAR(line->xyzp[3 * n + 1], 0, 1e-4);
    EXPECT_NEAR(line->xyzp[3 * n + 2], t, 1e-4);
  }
  PLIV_Free_PC_XYZ_Proj(line);
  // Plane perpendicular to axis 2 through point 0: every projected point
  // satisfies the plane equation and point 0 stays.
  PLIV_PC_XYZ_PROJ *pl = PLIV_Project_Coords_PCA(p.data(), 200, -5, nullptr, 2, 0, 1);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(std::string(pl->target), "plane");
  // The first three parameters are the plane's normal and the fourth its offset, so a point on the
  // plane makes the sum below zero.
  const double *e = pl->target_params;
  for (int n = 0; n < 200; ++n)
    EXPECT_NEAR(e[0] * pl->xyzp[3 * n] + e[1] * pl->xyzp[3 * n + 1] + e[2] * pl->xyzp[3 * n + 2] + e[3], 0, 1e-4);
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(pl->xyzp[d], p[d], 1e-4);
  PLIV_Free_PC_XYZ_Proj(pl);
}

TEST(ProjectCoordsPCA, TwoAxesLabelledXLeaveZToNone) {
  // Six points +-5 v0, +-3 v1, +-1 v2 around (1, 2, 3): the axes are exact.
  const double v0[3] = {0.7, 0.5, 0.5}, v1[3] = {0.65, -0.5, -0.41};
  double n0 = 0, n1 = 0;
  for (int d = 0; d < 3; ++d) n0 += v0[d] * v0[d], n1 += v1[d] * v1[d];
  double a[3], b[3], c[3];
  for (int d = 0; d < 3; ++d) a[d] = v0[d] / std::sqrt(n0), b[d] = v1[d] / std::sqrt(n1);
  // The cross product completes an orthonormal frame, so the spreads 5, 3 and 1 along it fix both
  // the axes and their order.
  c[0] = a[1] * b[2] - a[2] * b[1], c[1] = a[2] * b[0] - a[0] * b[2], c[2] = a[0] * b[1] - a[1] * b[0];
  std::vector<float> p;
  const double centre[3] = {1, 2, 3};
  for (const auto &[v, s] : {std::pair{a, 5.0}, std::pair{b, 3.0}, std::pair{c, 1.0}})
    for (double sg : {1.0, -1.0})
      for (int d = 0; d < 3; ++d) p.push_back(static_cast<float>(centre[d] + sg * s * v[d]));
  PLIV_PC_XYZ_PROJ *pc = PLIV_Project_Coords_PCA(p.data(), 6, -1, nullptr, -1, 0, 0);
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(std::string(pc->closest_cardinal, 3), "XXY");
  PLIV_Free_PC_XYZ_Proj(pc);
  testing::internal::CaptureStderr();
  // Compnum 3 and 9 ask for an axis by its label Z. No axis carries it here, so the number stays
  // unresolved and the later range check refuses it.
  EXPECT_EQ(PLIV_Project_Coords_PCA(p.data(), 6, -1, nullptr, 3, 0, 0), nullptr);
  EXPECT_EQ(PLIV_Project_Coords_PCA(p.data(), 6, -1, nullptr, 9, 0, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not at this stage, compnum (3) must now be between 0 and 2"), std::string::npos) << err;
  EXPECT_NE(err.find("compnum (9)"), std::string::npos);
  // Compnum 5 asks for the axis labelled X; of the two that match, the first, with the larger
  // variance, is taken.
  PLIV_PC_XYZ_PROJ *x = PLIV_Project_Coords_PCA(p.data(), 6, -1, nullptr, 5, 0, 0);
  ASSERT_NE(x, nullptr);
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(std::fabs(x->target_params[d]), std::fabs(a[d]), 1e-5);
  PLIV_Free_PC_XYZ_Proj(x);
}

TEST(ProjectCoordsPCA, RefusesBadArguments) {
  const std::vector<float> p = cloud(10);
  struct Case {
    int iref, compnum, rotate;
    const char *msg;
  };
  // Most of these values sit just outside a limit. The last row has a valid compnum, so only its
  // rotation can cause the refusal.
  const Case cases[] = {{-1, 12, 0, "Bad compnum 12, range [-1 11]"},
                        {-1, -2, 0, "Bad compnum -2, range [-1 11]"},
                        {10, 0, 0, "Bad iref 10, range [0 9]"},
                        {-1, 6, 4, "Bad rotation parameter 4"}};
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Project_Coords_PCA(p.data(), 10, c.iref, nullptr, c.compnum, c.rotate, 0), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.msg), std::string::npos) << err;
  }
  const float ref[3] = {0, 0, 0};
  testing::internal::CaptureStderr();
  // Giving both an index and a reference point is a warning, not a refusal. The point wins: a
  // plane through the origin has offset 0.
  PLIV_PC_XYZ_PROJ *pc = PLIV_Project_Coords_PCA(p.data(), 10, 3, ref, 0, 0, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("iref ignored when xyzref is not NULL"), std::string::npos);
  ASSERT_NE(pc, nullptr);
  EXPECT_NEAR(pc->target_params[3], 0.0, 1e-12);  // the plane passes through the origin
  PLIV_Free_PC_XYZ_Proj(pc);
}

TEST(WritePCXYZProj, WritesBothFilesAndRefusesToReplace) {
  ornu_test::TempDir dir("pcwrite");
  ASSERT_TRUE(dir.ok());
  const std::vector<float> p = cloud(5);
  PLIV_PC_XYZ_PROJ *pc = PLIV_Project_Coords_PCA(p.data(), 5, -1, nullptr, -1, 0, 0);
  ASSERT_NE(pc, nullptr);
  const std::string prefix = dir.file("pc");
  ASSERT_TRUE(PLIV_Write_PC_XYZ_Proj(pc, prefix.c_str()));
  const std::string rep = dir.read("pc.xyzp.1D.coord");
  EXPECT_EQ(rep.rfind("#No projection\n", 0), 0u) << rep;
  EXPECT_NE(rep.find("#5 points, CM"), std::string::npos);
  // The 10 skips the matched text "Col. 2: Z" and its newline, leaving the 15 coordinates of 5
  // points.
  EXPECT_EQ(ornu_test::parse_numbers(rep.substr(rep.find("Col. 2: Z\n") + 10)).size(), 15u);
  const std::string seg = dir.read("pc.eigvec.1D.do");
  EXPECT_EQ(seg.rfind("#oriented_segments\n", 0), 0u);
  // The header line with its newline is 19 characters long, so only the numbers after it are
  // parsed.
  EXPECT_EQ(ornu_test::parse_numbers(seg.substr(19)).size(), 30u);
  ASSERT_TRUE(ornu_test::write_file(prefix + ".xyzp.1D.coord", "keep\n"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Write_PC_XYZ_Proj(pc, prefix.c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists already, will not overwrite without -overwrite!"),
            std::string::npos);
  EXPECT_EQ(dir.read("pc.xyzp.1D.coord"), "keep\n");
  // An existing segment file alone also stops the pair before any writing.
  ASSERT_TRUE(ornu_test::write_file(dir.file("q.eigvec.1D.do"), "keep\n"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Write_PC_XYZ_Proj(pc, dir.file("q").c_str()));
  testing::internal::GetCapturedStderr();
  // The empty read shows that no coordinate file was left behind, so both names are checked before
  // either file is opened.
  EXPECT_EQ(dir.read("q.xyzp.1D.coord"), "");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PLIV_Write_PC_XYZ_Proj(pc, "stdout"));
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("#No projection", 0), 0u);
  PLIV_Free_PC_XYZ_Proj(pc);
}

}  // namespace
