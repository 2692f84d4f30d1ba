// Expression node masks through the calculator masks, on a 1-D dataset of
// one value per node.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/datasets/surface_dataset_node_masks.h"
#include "tests/support/oracle.h"

TEST(ExpressionNodeMask, JoinsWithHandedInMask) {
  ornu_test::TempDir dir;
  const std::string d = dir.write("vals.1D", "0\n3\n1\n7\n2\n");
  const std::string cmd = "-a " + d + " -expr step(a-1.5)";
  int n = 0;
  unsigned char *m = PLIV_get_c_mask(cmd.c_str(), 5, nullptr, nullptr, &n);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(m, m + 5), (std::vector<unsigned char>{0, 1, 0, 1, 1}));
  EXPECT_EQ(n, 3);
  std::free(m);
  std::vector<unsigned char> have{1, 1, 0, 0, 1};
  ASSERT_EQ(PLIV_get_c_mask(cmd.c_str(), 5, have.data(), "and", &n), have.data());
  EXPECT_EQ(have, (std::vector<unsigned char>{0, 1, 0, 0, 1}));
  EXPECT_EQ(n, 2);
  // A refused operator leaves the handed-in mask alone.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_get_c_mask(cmd.c_str(), 5, have.data(), "xyz", &n), nullptr);
  EXPECT_EQ(have, (std::vector<unsigned char>{0, 1, 0, 0, 1}));
  // A mask of another length is refused.
  EXPECT_EQ(PLIV_get_c_mask(cmd.c_str(), 6, nullptr, nullptr, &n), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad operator"), std::string::npos) << err;
  EXPECT_NE(err.find("Have 5 in mask and 6 nodes"), std::string::npos) << err;
}
