// Sphere quality: a clean icosahedral sphere has no bad node or facet;
// planted tilted normals and a displaced node are flagged, in the record and
// in the report files; reversed facets are all bad; unwritable prefixes fail.
#include "surface/mapping/sphere_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

TEST(SphereQuality, PlantedBadNodesAreFlagged) {
  PLIV_SurfaceObject *SO = PLIV_Bexalite(40.0f, 6, nullptr, "n", 1);
  ASSERT_NE(SO, nullptr);
  ASSERT_NE(SO->FaceNormList, nullptr);
  PLIV_SPHERE_QUALITY *Q = PLIV_SphericalDeviations(SO, nullptr, nullptr);
  ASSERT_NE(Q, nullptr);
  EXPECT_EQ(Q->N_bad_nodes, 0);
  EXPECT_EQ(Q->N_bad_facesets, 0);
  EXPECT_NEAR(Q->AvgDist, 40.0f, 1e-2f);
  for (int i = 0; i < SO->N_Node; ++i) EXPECT_LT(Q->dist[i], 1e-2f);
  ornu_test::TempDir dir;
  int nb = 0, nf = 0;
  ASSERT_TRUE(PLIV_SphereQuality(SO, dir.file("clean").c_str(), "hist", &nb, &nf));
  EXPECT_EQ(nb, 0);
  EXPECT_EQ(nf, 0);
  EXPECT_EQ(ornu_test::read_file(dir.file("clean_BadNodes.1D.dset")),
            "#Nodes with normals at angle with radial direction: abs(dot product < 0.9)\n#col 0: Node Index\n#col 1: "
            "cos(angle)\n#History:hist\n");
  // A second report under the same prefix keeps the files that are there.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SphereQuality(SO, dir.file("clean").c_str(), nullptr, &nb, &nf));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("clean_Dist.1D.dset exists, will not overwrite"),
            std::string::npos);
  EXPECT_NE(ornu_test::read_file(dir.file("clean_BadNodes.1D.dset")).find("#History:hist\n"), std::string::npos);

  // Tilt the normals of nodes 7 and 30 to tangent directions and push node
  // 12 outward: they are the bad nodes and the largest departure.
  for (int n : {7, 30}) {
    float *v = SO->NodeNormList + 3 * n;
    const float *p = SO->NodeList + 3 * n;
    float t[3] = {p[1], -p[0], 0.0f};
    if (std::fabs(t[0]) + std::fabs(t[1]) < 1e-3f) t[0] = 1.0f;
    const float nn = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    for (int a = 0; a < 3; ++a) v[a] = t[a] / nn;
  }
  for (int a = 0; a < 3; ++a) SO->NodeList[3 * 12 + a] *= 1.2f;
  PLIV_SPHERE_QUALITY *Q2 = PLIV_SphericalDeviations(SO, Q, "dist;dot");
  EXPECT_EQ(Q2, Q);
  EXPECT_EQ(Q->N_bad_nodes, 2);
  EXPECT_GT(Q->dot[7], 0.9f);
  EXPECT_GT(Q->dot[30], 0.9f);
  int worst = 0;
  for (int i = 1; i < SO->N_Node; ++i)
    if (Q->dist[i] > Q->dist[worst]) worst = i;
  EXPECT_EQ(worst, 12);
  PLIV_Free_SphereQuality(Q);

  ASSERT_TRUE(PLIV_SphereQuality(SO, dir.file("bad").c_str(), nullptr, &nb, &nf));
  EXPECT_EQ(nb, 2);
  const std::string bad = ornu_test::read_file(dir.file("bad_BadNodes.1D.dset"));
  const std::vector<double> v = ornu_test::parse_numbers(bad.substr(bad.find("cos(angle)\n") + 11));
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], 7);
  EXPECT_EQ(v[2], 30);
  EXPECT_NEAR(v[1], 0.0, 0.05);

  // Facet normals reversed: every facet is bad.
  for (int k = 0; k < 3 * SO->N_FaceSet; ++k) SO->FaceNormList[k] = -SO->FaceNormList[k];
  EXPECT_EQ(PLIV_Bad_FacesetNorm_Dot_Radius(SO, nullptr, 0.0001, nullptr, nullptr, 0), SO->N_FaceSet);
  EXPECT_EQ(PLIV_Bad_FacesetNorm_Dot_Radius(SO, nullptr, 0.0001, nullptr, nullptr, 1), 0);  // from the nodes
  int ind[1];
  EXPECT_EQ(PLIV_Bad_FacesetNorm_Dot_Radius(SO, nullptr, 0.0001, ind, nullptr, 0), -1);
  EXPECT_FALSE(PLIV_SphereQuality(SO, "/nonexistent-dir/q", nullptr, &nb, &nf));
  EXPECT_EQ(nb, -1);
  EXPECT_FALSE(PLIV_SphereQuality(nullptr, "x", nullptr, nullptr, nullptr));
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
