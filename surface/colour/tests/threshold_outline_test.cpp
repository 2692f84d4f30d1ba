// Contour strips, opacity fall-off and threshold boundary of colour planes.
#include "surface/colour/threshold_outline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/contour_edges.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/logged_messages.h"
#include "tests/support/oracle.h"

namespace {

// A plane record carrying only what the routines read.
struct BarePlane {
  PLIV_OVERLAYS *S;
  explicit BarePlane(std::vector<float> T, double thr, int mode = 1) {
    S = static_cast<PLIV_OVERLAYS *>(std::calloc(1, sizeof(PLIV_OVERLAYS)));
    S->OptScl = static_cast<PLIV_HUEMARK_OPT *>(std::calloc(1, sizeof(PLIV_HUEMARK_OPT)));
    S->OptScl->ThreshRange[0] = thr;
    S->AlphaOpacityMode = mode;
    S->ShowMode = 1;
    S->N_T = static_cast<int>(T.size());
    S->T = static_cast<float *>(std::malloc(sizeof(float) * T.size()));
    if (!T.empty()) std::memcpy(S->T, T.data(), sizeof(float) * T.size());
  }
  ~BarePlane() {
    std::free(S->T);
    std::free(S->OptScl);
    std::free(S);
  }
};

// n nodes on the x axis (node i at x = i), optionally with triangles.
PLIV_SurfaceObject *line_surface(int n, std::vector<int> tris = {}) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = n;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(std::calloc(3 * static_cast<size_t>(n), sizeof(float)));
  for (int i = 0; i < n; ++i) SO->NodeList[3 * i] = static_cast<float>(i);
  if (!tris.empty()) {
    SO->FaceSetDim = 3;
    SO->N_FaceSet = static_cast<int>(tris.size() / 3);
    SO->FaceSetList = static_cast<int *>(std::malloc(sizeof(int) * tris.size()));
    std::memcpy(SO->FaceSetList, tris.data(), sizeof(int) * tris.size());
  }
  return SO;
}

PLIV_DrawnROI contour_of(std::vector<PLIV_CONTOUR_EDGES> &edges) {
  PLIV_DrawnROI roi{};
  roi.CE = edges.data();
  roi.N_CE = static_cast<int>(edges.size());
  return roi;
}

// The x coordinates (node numbers here) of each strip.
std::vector<std::vector<int>> strip_nodes(const std::vector<std::vector<float>> &strips) {
  std::vector<std::vector<int>> out;
  for (const auto &s : strips) {
    out.emplace_back();
    for (size_t k = 0; k < s.size(); k += 3) out.back().push_back(static_cast<int>(s[k]));
  }
  return out;
}

}  // namespace

TEST(ThresholdOutline, ContourStripsBreakWhereTheChainBreaks) {
  PLIV_SurfaceObject *SO = line_surface(10);
  std::vector<PLIV_CONTOUR_EDGES> e = {{1, 2}, {2, 3}, {5, 6}, {6, 7}, {7, 8}};
  PLIV_DrawnROI roi = contour_of(e);
  EXPECT_EQ(strip_nodes(PLIV_ContourLineStrips(SO, &roi)), (std::vector<std::vector<int>>{{1, 2, 3}, {5, 6, 7, 8}}));

  // On a patch without node 6 the edges touching 6 are not drawn and the
  // next edge inside the patch starts a new strip.
  SO->patchNodeMask = static_cast<unsigned char *>(std::calloc(10, 1));
  for (int i : {1, 2, 3, 5, 7, 8}) SO->patchNodeMask[i] = 1;
  EXPECT_EQ(strip_nodes(PLIV_ContourLineStrips(SO, &roi)), (std::vector<std::vector<int>>{{1, 2, 3}, {7, 8}}));

  // A flat patch lifts every vertex by 3 times the normal of the second node
  // of the first touching edge.
  SO->EmbedDim = 2;
  SO->NodeNormList = static_cast<float *>(std::calloc(30, sizeof(float)));
  for (int i = 0; i < 10; ++i) SO->NodeNormList[3 * i + 2] = 1.0f;
  for (const auto &s : PLIV_ContourLineStrips(SO, &roi))
    for (size_t k = 0; k < s.size(); k += 3) EXPECT_FLOAT_EQ(s[k + 2], 3.0f);

  // Edges naming nodes the surface does not have are never drawn.
  std::vector<PLIV_CONTOUR_EDGES> bad = {{8, 9}, {9, 40}, {40, 41}};
  PLIV_DrawnROI broi = contour_of(bad);
  std::free(SO->patchNodeMask);
  SO->patchNodeMask = nullptr;
  EXPECT_EQ(strip_nodes(PLIV_ContourLineStrips(SO, &broi)), (std::vector<std::vector<int>>{{8, 9}}));
  (void)PLIV_Free_Surface_Object(SO);
}

TEST(ThresholdOutline, OpacityRampMatchesNumpy) {
  {
    BarePlane lin({4, 1, -1, 0}, 2.0), quad({4, 1, -1, 0}, 2.0, 2), zero({4, 1}, -1.0);
    float *a = alphaOpacitiesForOverlay(nullptr, lin.S);
    float *q = alphaOpacitiesForOverlay(nullptr, quad.S);
    float *z = alphaOpacitiesForOverlay(nullptr, zero.S);
    ASSERT_TRUE(a && q && z);
    EXPECT_EQ(std::vector<float>(a, a + 4), (std::vector<float>{1, 0.5f, 0.5f, 0}));
    EXPECT_EQ(std::vector<float>(q, q + 4), (std::vector<float>{1, 0.25f, 0.25f, 0}));
    EXPECT_EQ(std::vector<float>(z, z + 2), (std::vector<float>{1, 1}));
    std::free(a);
    std::free(q);
    std::free(z);
  }
  // Random values against numpy, both modes.
  std::vector<float> T;
  std::ostringstream txt;
  txt.precision(9);
  for (int i = 0; i < 200; ++i) {
    T.push_back(static_cast<float>((i * 37 % 101) - 50) / 7.0f);
    txt << T.back() << " ";
  }
  for (int mode : {1, 2}) {
    BarePlane p(T, 3.3, mode);
    float *a = alphaOpacitiesForOverlay(nullptr, p.S);
    ASSERT_NE(a, nullptr);
    const auto r = ornu_test::run_python(
        "import sys, numpy as np\n"
        "T = np.array(sys.argv[1].split(), dtype=np.float32)\n"
        "t = np.float32(3.3)\n"
        "r = np.minimum(np.abs(T.astype(np.float64)) / np.float64(t), 1.0).astype(np.float32)\n"
        "r = r * r if sys.argv[2] == '2' else r\n"
        "print(' '.join(repr(float(x)) for x in r))\n",
        {txt.str(), std::to_string(mode)});
    ASSERT_TRUE(r.ok());
    const auto want = ornu_test::parse_numbers(r.out);
    ASSERT_EQ(want.size(), T.size());
    for (size_t i = 0; i < T.size(); ++i) EXPECT_FLOAT_EQ(a[i], static_cast<float>(want[i])) << i;
    std::free(a);
  }
  // A fall-off plane that is not shown is refused; a plane without
  // threshold values gives nothing.
  BarePlane hidden({1, 2}, 1.0);
  hidden.S->AlphaOpacityFalloff = 1;
  hidden.S->ShowMode = 4;
  InstalledLog log;
  testing::internal::CaptureStderr();
  EXPECT_EQ(alphaOpacitiesForOverlay(nullptr, hidden.S), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Invalid overlay for alpha"), std::string::npos);
  EXPECT_EQ(log.size(), 0);  // told on standard error only
  BarePlane none({}, 1.0);
  EXPECT_EQ(alphaOpacitiesForOverlay(nullptr, none.S), nullptr);
}

TEST(ThresholdOutline, BoundaryNodesOfTheTopShownPlane) {
  // Path 0-1-2-3 with a fifth node joined to all; the plane has rows for
  // the first four nodes only, so node 4 takes no part.
  PLIV_SurfaceObject *SO = line_surface(5, {0, 1, 4, 1, 2, 4, 2, 3, 4});
  SO->EL = PLIV_Make_Edge_List(SO->FaceSetList, SO->N_FaceSet, SO->N_Node, SO->NodeList, "test");
  ASSERT_NE(SO->EL, nullptr);
  SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, "test", 0);
  ASSERT_NE(SO->FN, nullptr);
  BarePlane shown({0, 0, 5, 5}, 3.0), hidden({9, 9, 9, 9}, 3.0);
  hidden.S->ShowMode = 4;
  SO->Overlays[0] = shown.S;
  SO->Overlays[1] = hidden.S;
  SO->N_Overlays = 2;
  int N = -1;
  int *b = boxThresholdOutline(SO, &N);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::vector<int>(b, b + N), (std::vector<int>{1, 2}));
  std::free(b);

  shown.S->ShowMode = 4;
  InstalledLog log;
  testing::internal::CaptureStderr();
  EXPECT_EQ(boxThresholdOutline(SO, &N), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not find valid overlay"), std::string::npos);
  EXPECT_EQ(log.size(), 0);  // a refused plane is told on standard error only
  SO->Overlays[0] = SO->Overlays[1] = nullptr;
  SO->N_Overlays = 0;

  // The node under a segment: the first node of the nearest crossed
  // triangle; -1 when nothing is crossed.
  for (int i = 0; i < 5; ++i) SO->NodeList[3 * i + 1] = (i == 4) ? 1.0f : 0.0f;
  const double P0[3] = {2.8, 0.2, 5}, P1[3] = {2.8, 0.2, -5}, Q0[3] = {50, 50, 5}, Q1[3] = {50, 50, -5};
  EXPECT_EQ(PLIV_NodeIndexOnSegment(SO, P0, P1), 2);  // triangle 2, 3, 4
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NodeIndexOnSegment(SO, Q0, Q1), -1);
  EXPECT_EQ(getNodeIndex(SO, nullptr), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to get node index!"), std::string::npos);
  EXPECT_GE(log.size(), 1);  // the node look-up registers its failure
  (void)PLIV_Free_Surface_Object(SO);
}
