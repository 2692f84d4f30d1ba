// The cluster that holds a node: ranks from the plane's one byte per node,
// ranks past 255 found in the clusters (the later cluster winning), and the
// cases without a cluster.
#include "viewer/objects/node_cluster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/linked_lists.h"
#include "surface/log/lists.h"

namespace {

void free_datum(void *d) {
  auto *cd = static_cast<PLIV_CLUST_DATUM *>(d);
  std::free(cd->NodeList);
  std::free(cd);
}

// A plane over a surface of 10 nodes with n clusters; cluster k holds node
// k % 10 and has the largest absolute value at node 9 - k % 10.
struct Clustered {
  PLIV_SurfaceObject SO{};
  PLIV_OVERLAYS plane{};
  DList list{};
  std::vector<unsigned char> byte;
  explicit Clustered(int n) : byte(10, 0) {
    SO.N_Node = 10;
    dlist_init(&list, free_datum);
    for (int k = 0; k < n; ++k) {
      auto *cd = static_cast<PLIV_CLUST_DATUM *>(std::calloc(1, sizeof(PLIV_CLUST_DATUM)));
      cd->N_Node = 1;
      cd->NodeList = static_cast<int *>(std::malloc(sizeof(int)));
      cd->NodeList[0] = k % 10;
      cd->MaxAbsNode = 9 - k % 10;
      dlist_ins_next(&list, list.tail, cd);
      byte[static_cast<size_t>(k % 10)] = static_cast<unsigned char>(k + 1 > 255 ? 255 : k + 1);
    }
    plane.ClustList = &list;
    plane.ClustOfNode = byte.data();
  }
  ~Clustered() { dlist_destroy(&list); }
};

TEST(NodeCluster, RanksRecordsAndNodesOutsideClusters) {
  Clustered few(3);  // nodes 0, 1, 2 in clusters 1, 2, 3
  PLIV_CLUST_DATUM *cd = nullptr;
  EXPECT_EQ(PLIV_NodeClustNumber(&few.plane, 2, &few.SO, &cd), 3);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->MaxAbsNode, 7);
  struct Case {
    const PLIV_OVERLAYS *plane;
    int node;
  } const none[] = {{&few.plane, 5}, {&few.plane, -1}, {&few.plane, 10}, {nullptr, 1}};
  for (const Case &c : none) {
    cd = reinterpret_cast<PLIV_CLUST_DATUM *>(&few);
    EXPECT_EQ(PLIV_NodeClustNumber(c.plane, c.node, &few.SO, &cd), 0) << c.node;
    EXPECT_EQ(cd, nullptr);
  }
  EXPECT_EQ(PLIV_NodeClustNumber(&few.plane, 1, &few.SO, nullptr), 2);
  // A rank past the list has no record: the error after the library's head.
  few.byte[4] = 4;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NodeClustNumber(&few.plane, 4, &few.SO, &cd), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("--     Error PLIV_NodeClustNumber (node_cluster.cpp:", 0), 0u) << err;
  const std::string text = "):\nNull datum for node 4's cluster 4.\nThis should not happen\n";
  EXPECT_EQ(err.size() > text.size() ? err.substr(err.size() - text.size()) : err, text) << err;
  EXPECT_EQ(cd, nullptr);

  // 300 clusters: node 7 lies in clusters 8, 18, ..., 298; the last counts
  Clustered many(300);
  EXPECT_EQ(PLIV_NodeClustNumber(&many.plane, 7, &many.SO, &cd), 298);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->NodeList[0], 7);
}

}  // namespace
