// Clustering while a plane is coloured: only rows in clusters of the
// thresholded nodes stay, as a connected-components computation in scipy
// over the same mesh finds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/surface_clusters.h"
#include "surface/objects/icosahedron.h"
#include "tests/support/oracle.h"
#include "viewer/viewer.h"

namespace {

// Colours one plane three times: with clusters of at least 3 nodes, with a minimum no cluster can
// reach, and with clustering off.
TEST(PlaneClustering, KeepsRowsOfClustersLargeEnough) {
  ornu_test::TempDir tmp;
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 3, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList));
  testing::internal::GetCapturedStderr();
  const int N = SO->N_Node;
  // scattered values from a fixed generator: many small groups pass 0.7
  std::vector<float> v(static_cast<size_t>(N));
  uint32_t x = 12345u;
  for (float &f : v) {
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each platform and run.
    x = x * 1664525u + 1013904223u;
    // The upper 24 bits over 2^24 fit a float exactly and give values from 0 up to, but not
    // including, 1.
    f = static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
  }
  std::string faces, vals;
  for (int t = 0; t < SO->N_FaceSet; ++t)
    faces += std::to_string(SO->FaceSetList[3 * t]) + " " + std::to_string(SO->FaceSetList[3 * t + 1]) + " " +
             std::to_string(SO->FaceSetList[3 * t + 2]) + "\n";
  for (float f : v) vals += std::to_string(f) + "\n";
  const std::string ff = tmp.write("faces.txt", faces), vf = tmp.write("vals.txt", vals);

  PLIV_DSET *D = PLIV_CreateDsetPointer("clust.dset", PLIV_NODE_BUCKET, nullptr, SO->idcode_str, N);
  ASSERT_EQ(PLIV_AddDsetNelCol(D, "v", Generic_Float, v.data(), nullptr, 1), 1);
  // The dataset gets its column and joins the viewer's list before a plane is built on it, and the
  // plane is then added to the surface.
  ASSERT_EQ(PLIV_InsertDsetPointer(&D, PLIVg_CF->DsetList, 0), 1);
  PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer("clust.dset", D, SO->idcode_str, nullptr);
  ASSERT_NE(ov, nullptr);
  ASSERT_TRUE(PLIV_AddNewPlane(SO, ov, PLIVg_DOv, PLIVg_N_DOv, 0));
  PLIV_HUEMARK_OPT *O = ov->OptScl;
  // Column 0 supplies both the colour and the threshold value.
  O->find = O->tind = 0;
  O->UseThr = true;
  // Nodes below 0.7 are hidden, so a value of exactly 0.7 passes, as with >= in the script.
  O->ThrMode = PLIV_LESS_THAN;
  O->ThreshRange[0] = 0.7;
  O->IntRange[0] = 0.0;
  O->IntRange[1] = 1.0;
  O->Clusterize = 1;
  // Colouring clears this request, so it is set again whenever the cluster options change.
  O->RecomputeClust = 1;
  if (O->ClustOpt == nullptr) O->ClustOpt = PLIV_create_Brenlow_Opt("InteractiveClust");
  ASSERT_NE(O->ClustOpt, nullptr);
  O->ClustOpt->Update = 0.0f;
  O->ClustOpt->MinDistance = -1.0f;  // neighbours one edge apart
  // No minimum area, which leaves the node count as the one rule that can remove a cluster.
  O->ClustOpt->MinArea = 0.0f;
  O->ClustOpt->MinNodes = 3;

  // An edge counts only if both its ends pass the threshold, so groups touching through a hidden
  // node stay apart. Sizes are counted over passing nodes: a lone pair has size 2 and is dropped,
  // a chain of three stays.
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "from scipy.sparse import coo_matrix\n"
      "from scipy.sparse.csgraph import connected_components\n"
      "f = np.loadtxt(sys.argv[1], dtype=int, ndmin=2); v = np.loadtxt(sys.argv[2])\n"
      "keep = v >= 0.7; n = len(v)\n"
      "e = np.vstack([f[:, [0, 1]], f[:, [1, 2]], f[:, [2, 0]]])\n"
      "e = e[keep[e[:, 0]] & keep[e[:, 1]]]\n"
      "g = coo_matrix((np.ones(len(e)), (e[:, 0], e[:, 1])), shape=(n, n))\n"
      "_, lab = connected_components(g, directed=False)\n"
      "sizes = np.bincount(lab[keep], minlength=n)\n"
      "good = [i for i in range(n) if keep[i] and sizes[lab[i]] >= 3]\n"
      "print(' '.join(map(str, good)))\n",
      {ff, vf});
  ASSERT_TRUE(r.ok()) << r.err;
  std::vector<int> want;
  for (double d : ornu_test::parse_numbers(r.out)) want.push_back(static_cast<int>(d));
  // With this and the check below, the data must hold both clusters that stay and nodes that go;
  // otherwise the comparison could pass without testing the size rule.
  ASSERT_FALSE(want.empty());
  const auto above = static_cast<size_t>(std::count_if(v.begin(), v.end(), [](float f) { return f >= 0.7f; }));
  ASSERT_LT(want.size(), above);  // the size rule removes some nodes

  // The clustering report goes to stdout and is checked below, so both streams are captured.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_ColorizePlane(ov));
  const std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Interactive Clustering Output:"), std::string::npos);
  EXPECT_EQ(O->RecomputeClust, 0);
  ASSERT_NE(ov->ClustList, nullptr);
  std::vector<int> got(ov->NodeDef, ov->NodeDef + ov->N_NodeDef);
  // The script lists nodes in ascending order, while the plane's row order is not what is tested.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want) << err;

  // no cluster large enough: nothing shown; clustering off: everything above the threshold
  O->ClustOpt->MinNodes = N + 1;
  O->RecomputeClust = 1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ColorizePlane(ov));
  testing::internal::GetCapturedStdout();
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ov->N_NodeDef, 0) << err;
  O->Clusterize = 0;
  // Colouring with clustering off also drops the cluster results of the previous pass, as the two
  // null checks confirm.
  EXPECT_TRUE(PLIV_ColorizePlane(ov));
  EXPECT_EQ(ov->ClustList, nullptr);
  EXPECT_EQ(ov->ClustOfNode, nullptr);
  EXPECT_EQ(ov->N_NodeDef, static_cast<int>(above));
  PLIV_viewer_shutdown();
}

}  // namespace
