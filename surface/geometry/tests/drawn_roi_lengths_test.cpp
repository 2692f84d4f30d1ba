// The distance report of a traced drawn-ROI path, with the shortest mesh
// path checked against an independent computation.
#include "surface/geometry/drawn_roi_lengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/tests/grid_surface.h"
#include "tests/support/oracle.h"

namespace {

// Builds a path datum on the heap, which the caller releases with PLIV_FreeROIDatum. Without
// triangles, N_t and tPath stay as the allocator set them.
PLIV_ROI_DATUM *datum(std::vector<int> nodes, std::vector<int> tris = {}) {
  PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
  d->N_n = (int)nodes.size();
  // The extra element keeps the request above zero bytes when the node list is empty.
  d->nPath = static_cast<int *>(malloc(sizeof(int) * (nodes.size() + 1)));
  std::copy(nodes.begin(), nodes.end(), d->nPath);
  if (!tris.empty()) {
    d->N_t = (int)tris.size();
    d->tPath = static_cast<int *>(malloc(sizeof(int) * tris.size()));
    std::copy(tris.begin(), tris.end(), d->tPath);
  }
  return d;
}

TEST(DrawnROIs, DistanceReportTraceMode) {
  grid_test::Grid g(3, 3);
  ASSERT_NE(g.SO, nullptr);
  // The label is printed in the report's first line, so it is replaced by a known one, on the heap
  // like the string it replaces.
  free(g.SO->Label);
  g.SO->Label = strdup("grid");
  ornu_test::TempDir tmp;
  std::string path = tmp.path() + "/d.txt";
  FILE *out = fopen(path.c_str(), "w");
  PLIV_ROI_DATUM *d = datum({0, 1, 4});  // (0,0,0) (1,0,0) (1,1,0)
  PLIV_ReportDrawnROIDatumLength(g.SO, d, out, 2);
  PLIV_ROI_DATUM *one = datum({0});
  PLIV_ReportDrawnROIDatumLength(g.SO, one, out, 2);  // nothing for one node
  // Closing flushes the buffered text; reading the file before this could miss lines.
  fclose(out);
  // Two unit edges give d = 2.00, d_c is 2 / 1.20711 = 1.66, and d3 is the straight distance from
  // (0,0,0) to (1,1,0), 1.41. The single-node path adds no line.
  EXPECT_EQ(ornu_test::read_file(path), "#Distances on grid\n#n0\tn1\tN_n\td\td_c\td3\n0\t4\t3\t2.00\t1.66\t1.41\n");
  testing::internal::CaptureStderr();
  PLIV_ReportDrawnROIDatumLength(g.SO, d, nullptr, 5);
  PLIV_ROI_DATUM *bad = datum({0, 99});
  PLIV_ReportDrawnROIDatumLength(g.SO, bad, nullptr, 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Why do you get this here ?"), std::string::npos);
  EXPECT_NE(err.find("Node 99 of the path is outside"), std::string::npos);
  PLIV_FreeROIDatum(d);
  PLIV_FreeROIDatum(one);
  PLIV_FreeROIDatum(bad);
}

TEST(DrawnROIs, DistanceReportAllModeMatchesScipyShortestPath) {
  grid_test::Grid g(4, 3);
  ASSERT_NE(g.SO, nullptr);
  // Lift some nodes so edge lengths differ.
  for (int i = 0; i < g.SO->N_Node; ++i) g.SO->NodeList[3 * i + 2] = 0.3f * (float)((i * 7) % 5);
  std::string nodes, faces;
  for (int i = 0; i < 3 * g.SO->N_Node; ++i) nodes += std::to_string(g.SO->NodeList[i]) + " ";
  for (int f : g.faces) faces += std::to_string(f) + " ";
  // Edges are sorted and made unique before being entered in both directions, because the sparse
  // matrix adds up duplicates and an edge shared by two triangles would otherwise weigh double.
  std::string py =
      "import numpy as np\n"
      "from scipy.sparse import coo_matrix\n"
      "from scipy.sparse.csgraph import dijkstra\n"
      "x=np.array('" +
      nodes +
      "'.split(),float).reshape(-1,3)\n"
      "f=np.array('" +
      faces +
      "'.split(),int).reshape(-1,3)\n"
      "e=np.unique(np.sort(np.vstack([f[:,[0,1]],f[:,[1,2]],f[:,[2,0]]]),axis=1),axis=0)\n"
      "w=np.linalg.norm(x[e[:,0]]-x[e[:,1]],axis=1)\n"
      "n=len(x)\n"
      "g=coo_matrix((np.r_[w,w],(np.r_[e[:,0],e[:,1]],np.r_[e[:,1],e[:,0]])),shape=(n,n)).tocsr()\n"
      "print(dijkstra(g,indices=0)[11])\n";
  std::vector<double> expect = ornu_test::parse_numbers(ornu_test::run_python(py).out);
  ASSERT_EQ(expect.size(), 1u);
  ornu_test::TempDir tmp;
  std::string path = tmp.path() + "/d.txt";
  FILE *out = fopen(path.c_str(), "w");
  PLIV_ROI_DATUM *d = datum({0, 5, 11});
  PLIV_ReportDrawnROIDatumLength(g.SO, d, out, 3);
  fclose(out);
  std::string text = ornu_test::read_file(path);
  // Searching from the end for the start and end nodes and the node count finds the data line
  // behind any header.
  size_t line = text.rfind("0\t11\t3\t");
  ASSERT_NE(line, std::string::npos) << text;
  std::vector<double> v = ornu_test::parse_numbers(text.substr(line));
  ASSERT_EQ(v.size(), 8u) << text;
  // The report prints two decimals, so rounding alone can cost 0.005. Field 5 is the shortest mesh
  // path and field 6 the same length divided by 1.20711.
  EXPECT_NEAR(v[5], expect[0], 0.006);
  EXPECT_NEAR(v[6], expect[0] / 1.20711, 0.006);
  PLIV_FreeROIDatum(d);
}

}  // namespace
