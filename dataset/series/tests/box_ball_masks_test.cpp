// Box and ball masks from command-line options.
#include "dataset/series/box_ball_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/editing/edit_items.h"

namespace {

// A cube of n voxels a side with spacing d and its origin at 0, so voxel i along an axis is
// centred i d mm from the origin. The helper voxels relies on the three sizes being equal.
THD_3DIM_DATASET *grid(int n, float d) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 nn{{n, n, n}}, orient{{0, 3, 4}};
  THD_fvec3 dd{{d, d, d}}, o{{0, 0, 0}};
  EXPECT_EQ(EDIT_dset_items(ds, EKV_nxyz, nn, EKV_xyzdel, dd, EKV_xyzorg, o, EKV_xyzorient, orient, EKV_none), 0);
  return ds;
}

void free_dset(THD_3DIM_DATASET *ds) {
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

// The set voxels of the mask of the options, as i,j,k triples.
std::vector<std::vector<int>> voxels(THD_3DIM_DATASET *ds, std::vector<std::string> words) {
  std::vector<char *> argv;
  // The words were passed by value, so these writable pointers stay good until the function
  // returns. The loop below stops before the closing null.
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int count = 0;
  float *list = nullptr;
  for (size_t at = 0; at + 1 < argv.size();) {
    // Each call adds to count and list and returns the number of words it used. Zero or less would
    // leave at standing still, hence the break.
    const int used = THD_add_boxball_from_argv(&count, &list, argv.data() + at);
    EXPECT_GT(used, 0) << words[at];
    if (used <= 0) break;
    at += size_t(used);
  }
  std::vector<std::vector<int>> out;
  uint8_t *m = THD_boxballmask(ds, count, list);
  EXPECT_NE(m, nullptr);
  const int n = ds->daxes->nxx;
  // i runs fastest, so expected lists must be written in that order. EXPECT_NE does not stop the
  // test, so a null mask is skipped here.
  for (int k = 0; m != nullptr && k < n; k++)
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++)
        if (m[i + n * (j + n * k)]) out.push_back({i, j, k});
  free(m);
  free(list);
  return out;
}

}  // namespace

TEST(BoxBallMasks, BoxesInIndicesAndMillimetres) {
  THD_3DIM_DATASET *ds = grid(10, 1.0f);
  EXPECT_EQ(voxels(ds, {"-ibox", "2:4", "0", "1:1"}), (std::vector<std::vector<int>>{{2, 0, 1}, {3, 0, 1}, {4, 0, 1}}));
  // Indices -5 to 3 are cut to 0 to 3, four voxels; a range wholly outside the grid gives nothing
  // and is not moved to the edge.
  EXPECT_EQ(voxels(ds, {"-ibox", "-5:3", "0", "0"}).size(), 4u);
  EXPECT_TRUE(voxels(ds, {"-ibox", "12:15", "0", "0"}).empty());
  EXPECT_EQ(voxels(ds, {"-xbox", "1:3", "2", "4:5"}), voxels(ds, {"-xbox", "3:1", "2", "5:4"}));
  EXPECT_EQ(voxels(ds, {"-xbox", "1:3", "2", "4:5"}).size(), 6u);
  EXPECT_EQ(voxels(ds, {"-xbox", "7:40", "0", "0"}).size(), 3u);  // clipped to the grid
  EXPECT_TRUE(voxels(ds, {"-xbox", "20:40", "0", "0"}).empty());
  // This grid is in DICOM order, so -dbox is -xbox and -nbox negates x and y.
  EXPECT_EQ(voxels(ds, {"-dbox", "1:3", "2", "4"}), voxels(ds, {"-xbox", "1:3", "2", "4"}));
  EXPECT_EQ(voxels(ds, {"-nbox", "-3:-1", "-2", "4"}), voxels(ds, {"-xbox", "1:3", "2", "4"}));
  // Shapes are united.
  EXPECT_EQ(voxels(ds, {"-ibox", "0", "0", "0", "-xball", "9", "9", "9", "0.5"}).size(), 2u);
  free_dset(ds);
}

TEST(BoxBallMasks, BallsAndTheirEdges) {
  THD_3DIM_DATASET *ds = grid(10, 2.0f);
  // The centre is voxel 5 on each axis and the radius 1.5 voxels, so i*i + j*j + k*k <= 2.25 holds
  // for the centre, its 6 face neighbours and its 12 edge neighbours: 19.
  EXPECT_EQ(voxels(ds, {"-xball", "10", "10", "10", "3"}).size(), 19u);
  EXPECT_EQ(voxels(ds, {"-nball", "-10", "-10", "10", "3"}).size(), 19u);
  // A centre just outside the grid gives an empty mask, even though a radius of 5 mm would reach
  // voxels inside.
  EXPECT_TRUE(voxels(ds, {"-xball", "-0.1", "10", "10", "5"}).empty());
  for (const std::vector<int> &v : voxels(ds, {"-xball", "0", "8", "8", "4"})) EXPECT_LE(v[0], 2);
  testing::internal::CaptureStderr();
  // A negative radius brings a message and leaves the one voxel at the centre.
  EXPECT_EQ(voxels(ds, {"-xball", "10", "10", "10", "-1"}), (std::vector<std::vector<int>>{{5, 5, 5}}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("-xball radius=-1 !?"), std::string::npos);
  free_dset(ds);
  // On 0.5 mm voxels a ball of radius 1 mm reaches two voxels out along each
  // axis: 33 voxel centres lie within it (i*i + j*j + k*k <= 4).
  ds = grid(12, 0.5f);
  const std::vector<std::vector<int>> fine = voxels(ds, {"-xball", "3", "3", "3", "1"});
  EXPECT_EQ(fine.size(), 33u);
  EXPECT_NE(std::find(fine.begin(), fine.end(), std::vector<int>{8, 6, 6}), fine.end());
  free_dset(ds);
}

TEST(BoxBallMasks, RefusedOptions) {
  struct Case {
    std::vector<std::string> words;
    const char *message;
  };
  const std::vector<Case> cases = {{{"-iball", "1", "2", "3", "4"}, "Unknown 'ball' option -iball"},
                                   {{"-qbox", "1", "2", "3"}, "Unknown 'box' option -qbox"},
                                   {{"-xbox", "1", "abc", "3"}, "Can't decode abc after -xbox"},
                                   {{"-other", "1"}, ""}};
  // The case -other expects an empty message, which find locates in any text, so it tests the
  // return value, count and list. The copy of c gives data() writable strings.
  for (Case c : cases) {
    std::vector<char *> argv;
    for (std::string &w : c.words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Starts from a wrong count to show that a refusal sets it to 0.
    int count = -3;
    float *list = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_add_boxball_from_argv(&count, &list, argv.data()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.message;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
  }
  THD_3DIM_DATASET *ds = grid(4, 1.0f);
  const float rec[7] = {4, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(THD_boxballmask(ds, 0, rec), nullptr);
  EXPECT_EQ(THD_boxballmask(ds, 1, nullptr), nullptr);
  EXPECT_EQ(THD_boxballmask(nullptr, 1, rec), nullptr);
  free_dset(ds);
}
