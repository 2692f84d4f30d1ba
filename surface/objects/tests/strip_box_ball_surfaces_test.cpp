// Colour-map strips, boxes, cubes and balls built as surfaces: counts,
// geometry (numpy where a number comes out), colours, refusals, debug
// files, and building and freeing them in a loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/colour/colour_map_surface.h"
#include "surface/objects/box_ball_surfaces.h"
#include "surface/objects/surface_normals.h"
#include "tests/support/oracle.h"

namespace {

// The strip is 20 wide and 300 high, so three equal bands come out 100 high each.
const float kLowerLeft[3] = {0, 0, 0};
const float kUpperRight[3] = {20, 300, 0};

// A colour map of n rows of `comp` components: row i is (i/n, 0.5, 1 - i/n, 0.1 + i/10).
struct Rows {
  std::vector<std::vector<float>> data;
  std::vector<float *> ptr;
  PLIV_CmapRows view{};
  // Builds the rows first and the view last, because the view holds raw pointers into data, ptr
  // and frac_. The object must outlive each use of the view, and a copy's view would still point
  // into the original. With n = 3, row 1 is (1/3, 0.5, 2/3, 0.2); comp = 3 cuts off the fourth
  // value.
  Rows(int n, int comp, const std::vector<float> &frac = {}, int sgn = 1) : data(n), frac_(frac) {
    for (int i = 0; i < n; ++i) {
      data[i] = {static_cast<float>(i) / n, 0.5f, 1.0f - static_cast<float>(i) / n, 0.1f + 0.1f * i};
      data[i].resize(comp);
      ptr.push_back(data[i].data());
    }
    // Without fractions the view carries a null pointer, which is how a map asks for equal bands.
    view = {ptr.data(), n, comp, frac_.empty() ? nullptr : frac_.data(), sgn, "test_map"};
  }

 private:
  // An own copy of the caller's fractions: the tests pass temporaries, which are gone once the
  // constructor returns.
  std::vector<float> frac_;
};

TEST(ColourMapStrip, BandLayouts) {
  struct Case {
    const char *what;
    std::vector<float> frac;
    int sgn;
    // The band edges in y, one more than there are colours: band i runs from bounds[i] to bounds[i
    // + 1].
    std::vector<float> bounds;
  };
  // Positive maps divide by the last fraction: 1/4, 2/4 and 4/4 of 300 are 75, 150 and 300. The
  // negative map takes -1..1 onto the height, (f + 1) / 2 * 300, so -1, 0 and 1 give 0, 150 and
  // 300 and the first band has no height.
  const Case cases[] = {
      {"equal bands", {}, 1, {0, 100, 200, 300}},
      {"pane fractions 1 2 4", {1, 2, 4}, 1, {0, 75, 150, 300}},
      {"negative map, fractions -1 0 1", {-1, 0, 1}, -1, {0, 0, 150, 300}},
  };
  for (const Case &c : cases) {
    Rows map(3, 4, c.frac, c.sgn);
    PLIV_SurfaceObject *SO = PLIV_Cmap_To_SO(&map.view, kLowerLeft, kUpperRight, 0);
    ASSERT_NE(SO, nullptr) << c.what;
    // Bands share no nodes: 3 colours times 4 corners make 12 nodes, and 2 triangles a band make
    // 6.
    EXPECT_EQ(SO->N_Node, 12);
    EXPECT_EQ(SO->N_FaceSet, 6);
    EXPECT_EQ(SO->FileType, 7);
    EXPECT_EQ(SO->EmbedDim, 2);
    EXPECT_NE(SO->idcode_str, nullptr);
    for (int i = 0; i < 3; ++i) {
      // A band owns 4 nodes of 3 coordinates, so band i starts at float 12 * i. Its corners run
      // counter-clockwise from the lower left.
      const float *nd = SO->NodeList + 12 * i;
      const float want[4][2] = {{0, c.bounds[i]}, {20, c.bounds[i]}, {20, c.bounds[i + 1]}, {0, c.bounds[i + 1]}};
      for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(nd[3 * k], want[k][0]) << c.what << " colour " << i;
        EXPECT_FLOAT_EQ(nd[3 * k + 1], want[k][1]) << c.what << " colour " << i;
        EXPECT_EQ(nd[3 * k + 2], 0.0f);
      }
      // Both triangles start at the band's first corner; band 1 has 4 5 6 and 4 6 7.
      const int want_tri[6] = {4 * i, 4 * i + 1, 4 * i + 2, 4 * i, 4 * i + 2, 4 * i + 3};
      for (int k = 0; k < 6; ++k) EXPECT_EQ(SO->FaceSetList[6 * i + k], want_tri[k]);
      // The four corners carry the same colour, so a band is drawn flat, with no blending into its
      // neighbour.
      for (int k = 0; k < 4; ++k)
        for (int ch = 0; ch < 4; ++ch) EXPECT_FLOAT_EQ(SO->PermCol[16 * i + 4 * k + ch], map.data[i][ch]);
    }
    EXPECT_FLOAT_EQ(SO->MaxDims[0], 20.0f);
    EXPECT_FLOAT_EQ(SO->MaxDims[1], 300.0f);
    EXPECT_FLOAT_EQ(SO->aMaxDims, 300.0f);
    EXPECT_FLOAT_EQ(SO->Center[0], 10.0f);
    ASSERT_NE(SO->NodeNormList, nullptr);
    // The glar_ pointers are the same arrays under a second name, not copies, so the data has one
    // buffer to free.
    EXPECT_EQ(SO->glar_NodeList, SO->NodeList);
    EXPECT_EQ(SO->glar_FaceNormList, SO->FaceNormList);
    PLIV_Free_Surface_Object(SO);
  }
  Rows equal(3, 4);
  PLIV_SurfaceObject *SO = PLIV_Cmap_To_SO(&equal.view, kLowerLeft, kUpperRight, 0);
  // The centre in y is checked for equal bands alone, where it is half of 300.
  EXPECT_FLOAT_EQ(SO->Center[1], 150.0f);
  PLIV_Free_Surface_Object(SO);
}

TEST(ColourMapStrip, ThreeComponentsGiveOpaqueNodes) {
  Rows map(5, 3);
  PLIV_SurfaceObject *SO = PLIV_Cmap_To_SO(&map.view, kLowerLeft, kUpperRight, 0);
  ASSERT_NE(SO, nullptr);
  for (int n = 0; n < SO->N_Node; ++n) EXPECT_EQ(SO->PermCol[4 * n + 3], 1.0f);
  // Node 19 is the last of the 5 * 4 nodes and belongs to colour 4, whose first component is 4/5.
  EXPECT_FLOAT_EQ(SO->PermCol[4 * 19], map.data[4][0]);
  PLIV_Free_Surface_Object(SO);
}

TEST(ColourMapStrip, OlderStripSharesEdgeNodesAndBlends) {
  Rows map(3, 4, {1, 2, 4});  // pane fractions are ignored
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Cmap_To_SO_old(&map.view, kLowerLeft, kUpperRight, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Function is obsolete.\nUse PLIV_Cmap_To_SO"),
            std::string::npos);
  ASSERT_NE(SO, nullptr);
  // Bands share the nodes on their common edge, so 3 colours need 2 * (3 + 1) = 8 nodes instead of
  // 12.
  EXPECT_EQ(SO->N_Node, 8);
  EXPECT_EQ(SO->N_FaceSet, 6);
  // The first four nodes go round the lowest band; each later band adds its upper right and then
  // its upper left corner.
  const float xy[8][2] = {{0, 0}, {20, 0}, {20, 100}, {0, 100}, {20, 200}, {0, 200}, {20, 300}, {0, 300}};
  for (int n = 0; n < 8; ++n) {
    EXPECT_FLOAT_EQ(SO->NodeList[3 * n], xy[n][0]) << n;
    EXPECT_FLOAT_EQ(SO->NodeList[3 * n + 1], xy[n][1]) << n;
  }
  const int tri[18] = {0, 1, 2, 2, 3, 0, 3, 2, 4, 4, 5, 3, 5, 4, 6, 6, 7, 5};
  for (int k = 0; k < 18; ++k) EXPECT_EQ(SO->FaceSetList[k], tri[k]) << k;
  // The two nodes of an inner edge differ in colour: at y = 100 the right node 2 has colour 0 and
  // the left node 3 colour 1. That is why colours blend across the bands here.
  const int colour[8] = {0, 0, 0, 1, 1, 2, 2, 2};
  for (int n = 0; n < 8; ++n) {
    for (int ch = 0; ch < 3; ++ch) EXPECT_FLOAT_EQ(SO->PermCol[4 * n + ch], map.data[colour[n]][ch]) << n;
    // The map has four components with values 0.1, 0.2 and 0.3 in the last, yet the older strip
    // sets 1.
    EXPECT_EQ(SO->PermCol[4 * n + 3], 1.0f);
  }
  ASSERT_NE(SO->NodeNormList, nullptr);
  PLIV_Free_Surface_Object(SO);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Cmap_To_SO_old(nullptr, kLowerLeft, kUpperRight, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No Cmap"), std::string::npos);
}

TEST(ColourMapStrip, Refusals) {
  // The fractions of zero_last are all 0, so dividing by the last one gives no finite band edge.
  Rows ok(3, 4), none(0, 4), five(3, 4), zero_last(3, 4, {0, 0, 0});
  // The count is changed in the view only. The rows still hold 4 floats, so the map has to be
  // refused before a fifth is read.
  five.view.N_Comp = 5;
  // With left the height stays 300 and just the width is negative, so one bad side is enough for a
  // refusal.
  const float same[3] = {0, 0, 0}, left[3] = {-5, 300, 0};
  struct Case {
    const char *what;
    const PLIV_CmapRows *map;
    const float *ur;
    const char *message;
  };
  const Case cases[] = {{"no map", nullptr, kUpperRight, "No Cmap"},
                        {"no colours", &none.view, kUpperRight, "No colours"},
                        {"five components", &five.view, kUpperRight, "not 3 or 4"},
                        {"corners equal", &ok.view, same, "must be above 0"},
                        {"upper corner left of the lower", &ok.view, left, "must be above 0"},
                        {"last pane fraction 0", &zero_last.view, kUpperRight, "not finite"}};
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Cmap_To_SO(c.map, kLowerLeft, c.ur, 0), nullptr) << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
}

// Debug files go to the working directory under the map's plain name and
// replace an older one only under the overwrite switch.
TEST(ColourMapStrip, DebugFilesArePlainFilesReplacedOnlyWhenAllowed) {
  ornu_test::TempDir dir("cmap_debug");
  ASSERT_TRUE(dir.ok());
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // Debug files land in the working directory, so the test moves into a scratch one. The setting
  // belongs to the whole process, hence the way back at the end.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  Rows map(2, 4);
  // The directory part and the blank must both drop out of the file names: this map writes
  // mymap.1D.*.
  map.view.Name = "../elsewhere/my map";
  PLIV_SurfaceObject *SO = PLIV_Cmap_To_SO(&map.view, kLowerLeft, kUpperRight, 2);
  ASSERT_NE(SO, nullptr);
  PLIV_Free_Surface_Object(SO);
  const std::vector<double> nodes = ornu_test::parse_numbers(ornu_test::read_file("mymap.1D.NodeList"));
  const std::vector<double> tris = ornu_test::parse_numbers(ornu_test::read_file("mymap.1D.FaceSetList"));
  const std::vector<double> cols = ornu_test::parse_numbers(ornu_test::read_file("mymap.1D.col"));
  // Two colours make 8 nodes of 3 coordinates, 24 numbers, and 4 triangles of 3 nodes, 12 numbers.
  EXPECT_EQ(nodes.size(), 24u);
  EXPECT_EQ(tris.size(), 12u);
  // A line of the colour file is the node index and its four components, so 8 nodes give 40
  // numbers. The last line starts at 35 with index 7 and ends at 39 with the fourth component of
  // colour 1.
  ASSERT_EQ(cols.size(), 40u);
  EXPECT_EQ(cols[35], 7.0);
  EXPECT_NEAR(cols[39], map.data[1][3], 1e-6);
  // An older file with known text: the next build must leave it alone, report the failed write and
  // still return a complete surface.
  ASSERT_TRUE(ornu_test::write_file("mymap.1D.NodeList", "keep me\n"));
  testing::internal::CaptureStderr();
  SO = PLIV_Cmap_To_SO(&map.view, kLowerLeft, kUpperRight, 2);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(SO, nullptr);
  EXPECT_NE(SO->NodeNormList, nullptr);
  PLIV_Free_Surface_Object(SO);
  EXPECT_NE(err.find("Failed to write NodeList"), std::string::npos) << err;
  EXPECT_EQ(err.find("exists or cannot be created"), std::string::npos) << err;
  EXPECT_EQ(ornu_test::read_file("mymap.1D.NodeList"), "keep me\n");
  // The directory named in the map's name was not created either.
  EXPECT_NE(access("../elsewhere", F_OK), 0);
  // Under the overwrite switch the older file is replaced.
  THD_set_overwrite(1);
  SO = PLIV_Cmap_To_SO(&map.view, kLowerLeft, kUpperRight, 2);
  // The switch is global, so it is turned off before the first check that could leave the test.
  THD_set_overwrite(0);
  ASSERT_NE(SO, nullptr);
  PLIV_Free_Surface_Object(SO);
  EXPECT_EQ(ornu_test::parse_numbers(ornu_test::read_file("mymap.1D.NodeList")).size(), 24u);
  ASSERT_EQ(chdir(here), 0);
}

// The strip takes its normals from the normal routine as they are: building
// one leaves the notice about nodes in no triangle switched on.
TEST(ColourMapStrip, NormalsLeaveTheOrphanNoticeOn) {
  // The call sets the flag and returns its former value. That value is put back at the end, and 0
  // means the notice has not been given yet.
  const int before = PLIV_SurfNorm_set_warned(0);
  Rows map(2, 3);
  for (auto build : {PLIV_Cmap_To_SO, PLIV_Cmap_To_SO_old}) {
    testing::internal::CaptureStderr();
    PLIV_SurfaceObject *SO = build(&map.view, kLowerLeft, kUpperRight, 0);
    // The captured text is dropped, since the older builder prints its notice about being
    // obsolete.
    testing::internal::GetCapturedStderr();
    ASSERT_NE(SO, nullptr);
    EXPECT_NE(SO->NodeNormList, nullptr);
    EXPECT_EQ(SO->glar_NodeNormList, SO->NodeNormList);
    EXPECT_EQ(SO->glar_FaceNormList, SO->FaceNormList);
    // The triangles run counter-clockwise seen from above, so the normals of the flat strip point
    // along +z.
    EXPECT_NEAR(SO->NodeNormList[2], 1.0f, 1e-6);
    PLIV_Free_Surface_Object(SO);
    // Setting the flag to 0 again reads what the build left behind: a 1 here would mean that it
    // had silenced the notice.
    EXPECT_EQ(PLIV_SurfNorm_set_warned(0), 0);
  }
  PLIV_SurfNorm_set_warned(before);
}

// Node coordinates of boxes computed by numpy from half-widths and centres.
std::vector<double> numpy_box_nodes(const std::vector<float> &hw, const std::vector<float> &cen) {
  // The numbers travel as comma-separated arguments, and the script strips the last comma. A unit
  // cube corner u becomes centre + (2u - 1) * half-width, so the first corner is the centre minus
  // the half-widths. The order of the corners in u is the node order expected of the surface.
  std::ostringstream a, b;
  for (float v : hw) a << v << ',';
  for (float v : cen) b << v << ',';
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "h = np.array(sys.argv[1].rstrip(',').split(','), float).reshape(-1, 3)\n"
      "c = np.array(sys.argv[2].rstrip(',').split(','), float).reshape(-1, 3)\n"
      "u = np.array([[0,0,0],[1,0,0],[1,1,0],[0,1,0],[0,0,1],[1,0,1],[1,1,1],[0,1,1]], float)\n"
      "x = (c[:, None, :] + (u[None] - 0.5) * 2 * h[:, None, :]).astype(np.float32)\n"
      "print(*x.ravel())\n",
      {a.str(), b.str()});
  return ornu_test::parse_numbers(r.out);
}

TEST(BoxSurface, TwoColouredBoxes) {
  // hw cannot be const: the builder writes corrected half-widths into it, here for {0, 0, 5}.
  std::vector<float> hw = {1, 2, 3, 0, 0, 5}, cen = {10, 0, 0, -4, 1.5f, 2};
  const std::vector<float> col = {1, 0, 0, 1, 0, 0, 1, 0.5f};
  PLIV_SurfaceObject *SO = PLIV_box_surface(hw.data(), cen.data(), col.data(), 2);
  ASSERT_NE(SO, nullptr);
  // The caller's second triple is fixed in place to a cube of edge 1.
  EXPECT_EQ(hw, (std::vector<float>{1, 2, 3, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(SO->N_Node, 16);
  EXPECT_EQ(SO->N_FaceSet, 24);
  // This runs after the build, so numpy works from the corrected half-widths.
  const std::vector<double> want = numpy_box_nodes(hw, cen);
  ASSERT_EQ(want.size(), 48u);
  for (int i = 0; i < 48; ++i) EXPECT_FLOAT_EQ(SO->NodeList[i], static_cast<float>(want[i])) << i;
  EXPECT_FLOAT_EQ(SO->NodeList[0], 9.0f);
  // Node 6 is the corner with all three coordinates at their upper end, so its z is 0 + 3.
  EXPECT_FLOAT_EQ(SO->NodeList[18 + 2], 3.0f);
  for (int t = 0; t < 24; ++t)
    for (int k = 0; k < 3; ++k) {
      // A box has 8 nodes and 12 triangles, so both quotients give the number of the box.
      const int v = SO->FaceSetList[3 * t + k];
      EXPECT_EQ(v / 8, t / 12) << "triangle " << t << " crosses boxes";
    }
  // Triangle 12 is the first of the second box: its nodes are 0 1 2 raised by the 8 nodes of the
  // first.
  EXPECT_EQ(SO->FaceSetList[36], 8);
  EXPECT_EQ(SO->FaceSetList[37], 9);
  EXPECT_EQ(SO->FaceSetList[38], 10);
  ASSERT_NE(SO->PermCol, nullptr);
  for (int n = 0; n < 16; ++n)
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(SO->PermCol[4 * n + ch], col[4 * (n / 8) + ch]);
  EXPECT_NE(SO->EL, nullptr);
  EXPECT_NE(SO->MF, nullptr);
  EXPECT_NE(SO->NodeNormList, nullptr);
  EXPECT_EQ(SO->normdir, 1);
  EXPECT_EQ(SO->FileFormat, 1);
  EXPECT_STREQ(SO->LocalDomainParent, "SAME");
  // The bounds cover both boxes: x reaches 10 + 1 in the first and -4 + 0.5 in the second, z
  // starts at 0 - 3 in the first.
  EXPECT_FLOAT_EQ(SO->MaxDims[0], 11.0f);
  EXPECT_FLOAT_EQ(SO->MinDims[2], -3.0f);
  PLIV_Free_Surface_Object(SO);
}

TEST(BoxSurface, Cubes) {
  struct Case {
    float edge;
    float half;
  };
  const float cen[3] = {10, 0, 0};
  // The argument is the whole edge, so 2 gives a half-width of 1. An edge of 0 becomes a cube of
  // edge 1.
  for (const Case &c : {Case{2.0f, 1.0f}, Case{0.0f, 0.5f}}) {
    PLIV_SurfaceObject *SO = PLIV_cube_surface(c.edge, cen);
    ASSERT_NE(SO, nullptr);
    EXPECT_EQ(SO->N_Node, 8);
    EXPECT_EQ(SO->PermCol, nullptr);
    EXPECT_FLOAT_EQ(SO->MinDims[0], 10 - c.half);
    EXPECT_FLOAT_EQ(SO->MaxDims[0], 10 + c.half);
    EXPECT_FLOAT_EQ(SO->MinDims[1], -c.half);
    EXPECT_FLOAT_EQ(SO->MaxDims[2], c.half);
    PLIV_Free_Surface_Object(SO);
  }
  testing::internal::CaptureStderr();
  // Null half-widths and a count of 0 are both refused with a null result.
  EXPECT_EQ(PLIV_box_surface(nullptr, nullptr, nullptr, 1), nullptr);
  float hw[3] = {1, 1, 1};
  EXPECT_EQ(PLIV_box_surface(hw, nullptr, nullptr, 0), nullptr);
  testing::internal::GetCapturedStderr();
}

TEST(BallSurface, SphereOfTheRadius) {
  // The first half-width is the radius; the two 99s would show up in the distances below if they
  // were used.
  const float hw[3] = {7.5f, 99, 99}, cen[3] = {1, -2, 3}, col[4] = {0.2f, 0.4f, 0.6f, 0.8f};
  PLIV_SurfaceObject *SO = PLIV_ball_surface(hw, cen, col, 1);
  ASSERT_NE(SO, nullptr);
  // The counts fit an icosahedron whose edges are cut into 5: 10 * 25 + 2 nodes and 20 * 25
  // triangles.
  EXPECT_EQ(SO->N_Node, 252);
  EXPECT_EQ(SO->N_FaceSet, 500);
  EXPECT_EQ(SO->normdir, 1);
  ASSERT_NE(SO->PermCol, nullptr);
  for (int n = 0; n < SO->N_Node; ++n)
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(SO->PermCol[4 * n + ch], col[ch]);
  EXPECT_EQ(SO->glar_NodeNormList, SO->NodeNormList);
  std::ostringstream text;
  // Nine digits carry a float through text without loss, so the distances are those of the stored
  // nodes.
  text.precision(9);
  for (int i = 0; i < 3 * SO->N_Node; ++i) text << SO->NodeList[i] << ' ';
  ornu_test::TempDir dir("ball");
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "x = np.loadtxt(sys.argv[1]).reshape(-1, 3)\n"
      "d = np.linalg.norm(x - [1, -2, 3], axis=1)\n"
      "print(d.min(), d.max())\n",
      {dir.write("ball.txt", text.str())});
  const std::vector<double> d = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(d.size(), 2u) << r.out;
  EXPECT_NEAR(d[0], 7.5, 1e-4);
  EXPECT_NEAR(d[1], 7.5, 1e-4);
  PLIV_Free_Surface_Object(SO);
}

TEST(BallSurface, Refusals) {
  const float r1[3] = {1, 0, 0}, inf[3] = {INFINITY, 0, 0};
  struct Case {
    const float *hw;
    int n;
    const char *message;
  };
  // One object is the sole count accepted, so 0 fails like 2. An infinite radius and a null
  // pointer give the same message.
  for (const Case &c : {Case{r1, 2, "Not ready for n_obj != 1"}, Case{r1, 0, "Not ready for n_obj != 1"},
                        Case{inf, 1, "Bad ball radius"}, Case{nullptr, 1, "Bad ball radius"}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_ball_surface(c.hw, nullptr, nullptr, c.n), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.message;
  }
}

// A negative radius goes on to the sphere builder as the radius: it is not
// refused as a bad radius.
TEST(BallSurface, NegativeRadiusIsNoBadRadius) {
  const float neg[3] = {-2, 0, 0};
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_ball_surface(neg, nullptr, nullptr, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  // What is checked is the absence of this message; whether a surface comes back is left open.
  EXPECT_EQ(err.find("Bad ball radius"), std::string::npos) << err;
  PLIV_Free_Surface_Object(SO);
}

TEST(SpecialSurfaces, BuildAndFreeInALoop) {
  Rows map(8, 4, {1, 2, 3, 4, 5, 6, 7, 8});
  const float r[3] = {3, 0, 0};
  for (int round = 0; round < 30; ++round) {
    // Made anew in each round because the box builder may rewrite it; the second triple starts out
    // bad each time.
    float hw[6] = {1, 1, 1, 2, -1, 0};
    PLIV_SurfaceObject *made[4] = {PLIV_Cmap_To_SO(&map.view, kLowerLeft, kUpperRight, 0),
                                   PLIV_box_surface(hw, nullptr, nullptr, 2), PLIV_cube_surface(4.0f, nullptr),
                                   PLIV_ball_surface(r, nullptr, nullptr, 1)};
    // The four surfaces exist side by side before the first is freed, so an array shared between
    // them by mistake would be freed twice.
    for (PLIV_SurfaceObject *SO : made) {
      ASSERT_NE(SO, nullptr);
      PLIV_Free_Surface_Object(SO);
    }
  }
}

}  // namespace
