// The matrix image object of a graph dataset, its frame surface, the world
// positions of cells, rows and columns (against numpy), and the repaint of
// its pixels.

#include "viewer/records/graph_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/surface_markup.h"
#include "tests/support/oracle.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/records/update_lists.h"

namespace {

using graph_fixture::make_graph;

// Tests take their datasets from make_graph and reach the matrix image through the dataset's graph
// record. The fixture's planes are released while the viewer is still up, so the order of the two
// calls in TearDown matters.
class GraphMatrix : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PLIV_viewer_startup()); }
  void TearDown() override {
    graph_fixture::release_planes();
    PLIV_viewer_shutdown();
  }
};

// A missing attribute reads as "(none)", since a std::string must not be built from a null
// pointer; the comparison then fails with a readable value.
std::string attr(PLIV_NIDO *n, const char *name) {
  const char *a = NI_get_attribute(n->ngr, name);
  return a ? a : "(none)";
}

TEST_F(GraphMatrix, BorderSettingsGiveTheImageGeometry) {
  // The pixel count follows from the other two columns as M * (ppv + bw) + bw. For M = 10 with 10
  // pixels a cell and a border of 1 that is 10 * 11 + 1 = 111; without a border, M = 4 gives 4 * 1
  // = 4.
  const struct {
    int bordfrac, M;
    const char *ppv, *bw, *count;
  } cases[] = {{3, 10, " 10 10 1", " 1 1 0", " 111 111 1"},
               {0, 4, " 1 1 1", " 0 0 0", " 4 4 1"},
               {1, 4, " 1 1 1", " 0 0 0", " 4 4 1"},
               {2, 3, " 5 5 1", " 1 1 0", " 19 19 1"},
               {5, 2, " 40 40 1", " 1 1 0", " 83 83 1"}};
  for (const auto &c : cases) {
    PLIV_DSET *d = make_graph(c.M, c.bordfrac);
    ASSERT_NE(d, nullptr);
    PLIV_NIDO *n = PLIV_GDSET_matrix_nido(d);
    ASSERT_NE(n, nullptr);
    // The second request must hand back the same object, so asking for it repeatedly neither
    // rebuilds it nor invalidates pointers held elsewhere.
    EXPECT_EQ(PLIV_GDSET_matrix_nido(d), n);  // kept
    EXPECT_EQ(attr(n, "PixPerVal"), c.ppv) << c.bordfrac;
    EXPECT_EQ(attr(n, "BorWid"), c.bw) << c.bordfrac;
    EXPECT_EQ(attr(n, "PixCount"), c.count) << c.bordfrac;
    EXPECT_EQ(attr(n, "parent_dset_id"), PLIV_sdset_id(d));
  }
  int P = 0, B = 0;
  // A null output pointer makes the conversion fail instead of being written through.
  EXPECT_FALSE(PLIV_BordFrac_to_GB(2, nullptr, &B));
  // Setting 4 is missing from the table above: 20 pixels a cell with a border of 1.
  EXPECT_TRUE(PLIV_BordFrac_to_GB(4, &P, &B));
  EXPECT_EQ(P, 20);
  EXPECT_EQ(B, 1);
}

TEST_F(GraphMatrix, TooLargeAnImageIsRefusedBeforeAllocation) {
  // 420 points at 40 pixels a cell: 17221 pixels a side, past any texture
  PLIV_DSET *d = make_graph(420, 5);
  ASSERT_NE(d, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GDSET_matrix_nido(d), nullptr);
  // The side is 420 * (40 + 1) + 1 = 17221, above the limit named in the message, so no object
  // comes back.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("at most 16384 pixels a side"), std::string::npos);
  // the same matrix with one pixel a cell is fine
  PLIV_ADO_GSaux(d)->Overlay->GmatBord = 0;
  // Setting 0 gives 420 pixels a side. The earlier refusal must not have left a state in the
  // record that blocks this second attempt.
  EXPECT_NE(PLIV_GDSET_matrix_nido(d), nullptr);
}

// Affine, frame surface and cell positions against numpy: A from the image
// size, nodes and cells mapped with it.
TEST_F(GraphMatrix, WorldPositionsAgreeWithNumpy) {
  PLIV_DSET *d = make_graph(6, 3);  // ppv 10, bw 1: sx = sy = 11, 67 pixels a side
  ASSERT_NE(d, nullptr);
  PLIV_SurfaceObject *F = PLIV_GDSET_FrameSO(d);
  ASSERT_NE(F, nullptr);
  // Nodes 0 to 3 are the image corners; the other eight are the outer corners of the margins, two
  // for each side of the image.
  ASSERT_EQ(F->N_Node, 12);
  ASSERT_EQ(F->N_FaceSet, 10);
  // The last field is the number of points expected. A cell gives its centre, plus four corners
  // when full is 1. An index of -1 asks for a whole row or column: one centre, plus four corners
  // for each of two bands, so 9. With full 0 the centre alone is returned.
  const struct {
    int i, j, full, n;
  } cases[] = {{1, 2, 1, 5}, {1, 2, 0, 1}, {0, 5, 1, 5}, {5, 0, 1, 5}, {2, -1, 1, 9},
               {-1, 3, 1, 9}, {4, -1, 0, 1}};
  std::ostringstream args, got;
  // Nine significant digits carry a float through text without loss, so the printing adds no error
  // to the comparison.
  got.precision(9);
  for (int k = 0; k < 12 * 3; ++k) got << F->NodeList[k] << ' ';
  for (const auto &c : cases) {
    // Room for the largest answer, nine points of three coordinates.
    float xyz[27];
    ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, c.i, c.j, xyz, c.full), c.n) << c.i << "," << c.j;
    // Arguments and results are gathered in the same order, frame nodes first and then the cases,
    // because the script's output is compared by position alone.
    args << c.i << ' ' << c.j << ' ' << c.full << ' ';
    for (int k = 0; k < 3 * c.n; ++k) got << xyz[k] << ' ';
  }
  // With s = 240 / 67, about 3.582, A sends pixel (p, q) to x = s * q, y = -s * p. Cell (1, 2) has
  // its centre at pixel (int(16.5), int(27.5)) = (16, 27), hence about (96.7, -57.3). The corners
  // lie half a cell, 5.5 pixels, from that truncated centre. A row or column centre is not
  // truncated: point 2 gives x = s * 27.5, about 98.5, with y = 0. The frame margin is (67 - 1) /
  // 2 = 33 pixels.
  const char *script = R"(
import sys, numpy as np
Pi = Pj = 67; sx = sy = 11; bw = 1
s = np.float32(240) * (np.float32(1) / np.float32(max(Pi, Pj)))
A = np.array([[0, s, 0, 0], [-s, 0, 0, 0], [0, 0, s, 0]], dtype=np.float64)
W = lambda p, q: A @ np.array([np.float32(p), np.float32(q), 0, 1.0])
m = max(1, (Pi - 1) / 2, (Pj - 1) / 2)
pq = [(-.5, -.5), (-.5, Pj - .5), (Pi - .5, Pj - .5), (Pi - .5, -.5), (-.5 - m, -.5), (-.5 - m, Pj - .5),
      (-.5, Pj - .5 + m), (Pi - .5, Pj - .5 + m), (Pi - .5 + m, Pj - .5), (Pi - .5 + m, -.5),
      (Pi - .5, -.5 - m), (-.5, -.5 - m)]
out = [W(p, q) for p, q in pq]
a = [int(x) for x in sys.argv[1:]]
for t in range(0, len(a), 3):
    i, j, full = a[t:t + 3]
    if i >= 0 and j >= 0:
        ci, cj = int((i + .5) * sx), int((j + .5) * sy)
        out.append(W(ci, cj))
        if full:
            out += [W(ci - sx / 2, cj - sy / 2), W(ci - sx / 2, cj + sy / 2), W(ci + sx / 2, cj + sy / 2),
                    W(ci + sx / 2, cj - sy / 2)]
        continue
    n = max(i, j)
    out.append(np.array([A[0, 1] * np.float32((n + .5) * sy) + A[0, 3], 0, 0]))
    if full:
        for p0, p1, q0, q1 in [(n * sx + bw / 2 - .5, (n + 1) * sx + bw / 2 - .5, bw / 2 - .5, Pj - .5 - bw / 2),
                               (bw / 2 - .5, Pi - .5 - bw / 2, n * sy + bw / 2 - .5, (n + 1) * sy + bw / 2 - .5)]:
            out += [W(p0, q0), W(p0, q1), W(p1, q1), W(p1, q0)]
print(' '.join('%.9g' % v for v in np.concatenate(out)))
)";
  std::vector<std::string> av;
  std::istringstream is(args.str());
  for (std::string w; is >> w;) av.push_back(w);
  const auto r = ornu_test::run_python(script, av);
  ASSERT_TRUE(r.ok()) << r.out;
  const auto want = ornu_test::parse_numbers(r.out), have = ornu_test::parse_numbers(got.str());
  // Both sides should hold 12 * 3 + 35 * 3 = 141 numbers. A mismatch stops the test here, before
  // the loop could index past the shorter vector.
  ASSERT_EQ(want.size(), have.size());
  // The tolerance covers the difference between the script's double products and coordinates
  // stored as float.
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(have[k], want[k], 1e-4) << "value " << k;
}

// The worked geometry with the identity in place of A.
TEST_F(GraphMatrix, CellsAndBandsWithTheIdentity) {
  PLIV_DSET *d = make_graph(6, 2);  // ppv 5, bw 1: sx = sy = 6
  ASSERT_NE(PLIV_GDSET_FrameSO(d), nullptr);
  PLIV_NIDO *n = PLIV_ADO_GSaux(d)->nido;
  // Three rows of four numbers. With the identity a world position equals its pixel position, so
  // the expected values below are plain pixel numbers.
  NI_set_attribute(n->ngr, "ijk_to_dicom_real", " 1 0 0 0 0 1 0 0 0 0 1 0");
  // The sides are 4 * 6 + 1 = 25 and 6 * 6 + 1 = 37. Unequal sides reveal a swap of rows and
  // columns that a square image would hide.
  NI_set_attribute(n->ngr, "PixCount", " 25 37 1");  // as a 4 x 6 matrix
  float xyz[27];
  ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, 1, 2, xyz, 1), 5);
  // The centre is (int(1.5 * 6), int(2.5 * 6)) = (9, 15), and the corners lie 3 pixels away on
  // both axes, from (6, 12) to (12, 18).
  const float cell[] = {9, 15, 0, 6, 12, 0, 6, 18, 0, 12, 18, 0, 12, 12, 0};
  for (int k = 0; k < 15; ++k) EXPECT_EQ(xyz[k], cell[k]) << k;
  // Point 2 is asked for first as a column and then as a row; both must give the same nine points,
  // as a point's row and column are returned together.
  for (int ij : {0, 1}) {
    ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, ij ? 2 : -1, ij ? -1 : 2, xyz, 1), 9);
    // The centre takes its x from the matrix entry that multiplies q, which is 0 in the identity,
    // so it falls on the origin. The row band spans p from 12 to 18 and q from 0 to 36; the column
    // band spans q from 12 to 18 and p from 0 to 24.
    const float bands[] = {0, 0, 0, 12, 0, 0, 12, 36, 0, 18, 36, 0, 18, 0, 0, 0, 12, 0, 0, 18, 0, 24, 18, 0, 24, 12, 0};
    for (int k = 0; k < 27; ++k) EXPECT_EQ(xyz[k], bands[k]) << k;
  }
  // With both indices negative there is no cell, row or column to place, and the count is -1
  // instead of 0.
  EXPECT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, -1, -1, xyz, 1), -1);
  NI_remove_attribute(n->ngr, "PixCount");
  testing::internal::CaptureStderr();
  // Cell positions depend on the pixel count read from the object at each call, so removing it
  // turns a request that worked above into a reported failure.
  EXPECT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, 1, 2, xyz, 1), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No PixCount!"), std::string::npos);
}

TEST_F(GraphMatrix, SparsePointsWithoutAColumn) {
  // first points 4, 9, 17; second points 2, 9
  PLIV_DSET *d = make_graph(0, 0, {4, 9, 17, 9}, {2, 9, 2, 2});
  ASSERT_NE(d, nullptr);
  ASSERT_NE(PLIV_GDSET_FrameSO(d), nullptr);
  float xyz[27];
  // One band instead of two: the centre and four corners, 5 points.
  EXPECT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, 4, -1, xyz, 1), 5);   // a row, no column
  EXPECT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, 9, -1, xyz, 1), 9);   // both
  // Point 5 occurs in neither list, so no band is added and the centre stays at zero.
  EXPECT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, 5, -1, xyz, 1), 1);   // neither
  EXPECT_EQ(xyz[0], 0);
  EXPECT_EQ(xyz[1], 0);
}

// Address of the four RGBA bytes at row p, column q; rows are g.Pj pixels long. In a 19-pixel-wide
// image, (1, 1) starts at byte (1 * 19 + 1) * 4 = 80.
unsigned char *pixel(unsigned char *bb, const PLIV_GMatrixGeometry &g, int p, int q) {
  return bb + (static_cast<size_t>(p) * g.Pj + q) * 4;
}

TEST_F(GraphMatrix, RepaintPaintsBordersAndColouredCells) {
  PLIV_DSET *d = make_graph(3, 2);  // 19 x 19
  ASSERT_NE(d, nullptr);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  G->isColored = static_cast<unsigned char *>(std::calloc(9, 1));
  // Four floats per edge, all zero, so that a cell painted without its flag would show up as a
  // wrong colour.
  std::vector<float> colv(4 * 9, 0.0f);
  // edge index of (i, j) in a full matrix: j M + i; colour (1, 2) and (2, 0)
  const int e12 = 2 * 3 + 1, e20 = 0 * 3 + 2;
  G->isColored[e12] = G->isColored[e20] = 1;
  // The fractional components and the alpha of 0.25 are there to pin down the rounding and to show
  // that alpha is carried over.
  const float c12[4] = {1.0f, 0.5f, 0.0f, 1.0f}, c20[4] = {0.0f, 0.0f, 1.0f, 0.25f};
  std::memcpy(&colv[4 * e12], c12, sizeof c12);
  std::memcpy(&colv[4 * e20], c20, sizeof c20);
  PLIV_GMatrixGeometry g;
  unsigned char *bb = nullptr;
  bool repainted = false;
  // The 7 is the RemixID that the calls further down repeat or change.
  ASSERT_TRUE(PLIV_GDSET_PrepareMatrixImage(d, 7, colv.data(), colv.size(), &g, &bb, &repainted));
  EXPECT_TRUE(repainted);
  ASSERT_EQ(g.Pi, 19);
  ASSERT_EQ(g.Pj, 19);
  for (int p = 0; p < 19; ++p)
    for (int q = 0; q < 19; ++q) {
      const unsigned char *px = pixel(bb, g, p, q);
      // Three cells of 5 pixels with a border of 1 put border lines at 0, 6, 12 and 18.
      const bool border = p % 6 == 0 || q % 6 == 0;
      // Pixels 7 to 11 give (p - 1) / 6 = 1, the second cell. Border pixels also get a number
      // here, but the border test comes first.
      const int r = (p - 1) / 6, c = (q - 1) / 6;
      // Cells without a coloured edge stay fully zero, alpha included.
      unsigned char want[4] = {0, 0, 0, 0};
      if (border) {
        want[0] = want[1] = want[2] = 128, want[3] = 255;
      } else if (r == 1 && c == 2) {
        // Components are cut off, not rounded: 0.5 * 255 = 127.5 becomes 127, and the 0.25 below
        // gives 63.
        want[0] = 255, want[1] = 127, want[2] = 0, want[3] = 255;
      } else if (r == 2 && c == 0) {
        want[0] = 0, want[1] = 0, want[2] = 255, want[3] = 63;
      }
      ASSERT_EQ(std::memcmp(px, want, 4), 0) << p << "," << q;
    }
  EXPECT_EQ(attr(G->nido, "PixCount"), " 19 19 1");
  // the same RemixID repaints nothing; a new one repaints
  pixel(bb, g, 1, 1)[0] = 77;
  // The 77 written by hand serves as a marker: it survives as long as the buffer is not painted
  // again.
  ASSERT_TRUE(PLIV_GDSET_PrepareMatrixImage(d, 7, colv.data(), colv.size(), &g, &bb, &repainted));
  EXPECT_FALSE(repainted);
  EXPECT_EQ(pixel(bb, g, 1, 1)[0], 77);
  ASSERT_TRUE(PLIV_GDSET_PrepareMatrixImage(d, 8, colv.data(), colv.size(), &g, &bb, &repainted));
  EXPECT_TRUE(repainted);
  // Pixel (1, 1) lies in the uncoloured cell (0, 0), so a true repaint puts the zero back.
  EXPECT_EQ(pixel(bb, g, 1, 1)[0], 0);
  // hidden plane: only borders
  G->Overlay->ShowMode = 0;
  ASSERT_TRUE(PLIV_GDSET_PrepareMatrixImage(d, 9, colv.data(), colv.size(), &g, &bb, &repainted));
  // Pixel (7, 13) belongs to cell (1, 2), whose red was 255 before; (6, 13) is on the border line
  // above it. The RemixID changed as well, as otherwise the old pixels would stand.
  EXPECT_EQ(pixel(bb, g, 7, 13)[0], 0);
  EXPECT_EQ(pixel(bb, g, 6, 13)[0], 128);
}

// Sizes written into the object (as a file or another part could) are
// checked before the buffer is sized or painted from them.
TEST_F(GraphMatrix, HostileSizesInTheObjectAreRefused) {
  PLIV_DSET *d = make_graph(3, 2);
  // The object has to exist first, since the loop then overwrites an attribute in it.
  ASSERT_NE(PLIV_GDSET_matrix_nido(d), nullptr);
  PLIV_NIDO *n = PLIV_ADO_GSaux(d)->nido;
  std::vector<float> colv(36, 1.0f);
  PLIV_GMatrixGeometry g;
  unsigned char *bb = nullptr;
  bool repainted = false;
  // One value makes the image far too large, one is negative, and one does not fit a 32-bit int.
  // The call must fail with a message for each of them.
  for (const char *ppv : {" 100000 100000 1", " -5 5 1", " 99999999999 1 1"}) {
    NI_set_attribute(n->ngr, "PixPerVal", ppv);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_GDSET_PrepareMatrixImage(d, 1, colv.data(), colv.size(), &g, &bb, &repainted)) << ppv;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Matrix image of"), std::string::npos) << ppv;
  }
}

// The frame surface places its nodes with the matrix as it stands in the
// object: pixel (p, q) of depth k at A (p, q, k, 1).
TEST_F(GraphMatrix, FrameSurfaceTakesTheMatrixAsRead) {
  PLIV_DSET *d = make_graph(3, 2);
  ASSERT_NE(PLIV_GDSET_matrix_nido(d), nullptr);
  PLIV_NIDO *n = PLIV_ADO_GSaux(d)->nido;
  // Two numbers are enough here; the depth is not taken from this attribute.
  NI_set_attribute(n->ngr, "PixCount", " 4 6");
  // Read as rows, this gives x = 2q + 1, y = -2p, z = 2k, so swapped axes, scale and offset each
  // leave a trace in the result.
  NI_set_attribute(n->ngr, "ijk_to_dicom_real", " 0 2 0 1 -2 0 0 0 0 0 2 0");
  PLIV_SurfaceObject *F = PLIV_Surface_Of_NIDO_Matrix(n);
  ASSERT_NE(F, nullptr);
  // node 2 is the corner (Pi - 0.5, Pj - 0.5)
  EXPECT_FLOAT_EQ(F->NodeList[6], 2 * 5.5f + 1);
  // With Pi = 4 and Pj = 6 the corner is p = 3.5, q = 5.5, which maps to x = 12 and y = -7.
  EXPECT_FLOAT_EQ(F->NodeList[7], -2 * 3.5f);
  // A surface built directly from the object is not kept in the graph record, so the caller frees
  // it.
  PLIV_Free_Surface_Object(F);
}

TEST_F(GraphMatrix, RefreshReplacesTheObject) {
  PLIV_DSET *d = make_graph(3, 2);
  PLIV_SurfaceObject *F = PLIV_GDSET_FrameSO(d);
  ASSERT_NE(F, nullptr);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  // Going from setting 2 to 3 changes the cell from 5 to 10 pixels, and so the image side from 19
  // to 3 * 11 + 1 = 34.
  G->Overlay->GmatBord = 3;
  ASSERT_TRUE(PLIV_GDSET_refresh_matrix_nido(d, 0));
  EXPECT_EQ(G->FrameSO, F);  // kept with the flag 0
  EXPECT_EQ(attr(G->nido, "PixCount"), " 34 34 1");
  // The flag 1 asks for the frame surface to be renewed too; a usable one must be in the record
  // afterwards.
  ASSERT_TRUE(PLIV_GDSET_refresh_matrix_nido(d, 1));
  ASSERT_NE(G->FrameSO, nullptr);
  NI_element *slice = PLIV_FindNgrNamedElement(G->nido->ngr, "Slice");
  // The slice element holds the depth index. Without it the surface is still built, at depth 0,
  // and the default is reported.
  NI_remove_attribute(slice, "k");
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *S = PLIV_Surface_Of_NIDO_Matrix(G->nido);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No k, setting to 0"), std::string::npos);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->NodeList[2], 0);
  PLIV_Free_Surface_Object(S);
}

}  // namespace
