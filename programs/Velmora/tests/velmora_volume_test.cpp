// The node-list surface records that Velmora hands to the volume mapping,
// and the grouping of a block's noise sub-bricks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "programs/Velmora/velmora_volume.h"
#include "surface/vol2surf/vol2surf_engine.h"

namespace {

// A two-triangle square, nodes (0,0,1) (2,0,1) (2,3,1) (0,3,1).
PLIV_SurfaceObject *square() {
  // Heap copies, because PLIV_NewSO takes the arrays by address and they are not freed here.
  auto *nodes = static_cast<float *>(malloc(12 * sizeof(float)));
  auto *faces = static_cast<int *>(malloc(6 * sizeof(int)));
  const float xyz[12] = {0, 0, 1, 2, 0, 1, 2, 3, 1, 0, 3, 1};
  const int tri[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(nodes, xyz, sizeof(xyz));
  std::memcpy(faces, tri, sizeof(tri));
  return PLIV_NewSO(&nodes, 4, &faces, 2, nullptr);
}

// Frees the node list of a record when a test ends, also after a failed ASSERT. A record that was
// refused holds null, which free accepts.
struct Rec {
  PLIV_surface s{};
  ~Rec() { free(s.ixyz); }
};

TEST(VelmoraVolume, FillsAValidRecordFromTheSurface) {
  PLIV_SurfaceObject *SO = square();
  ASSERT_NE(SO, nullptr);
  free(SO->Label);
  // 80 characters, longer than the 63 the record is expected to keep, so the cut is exercised.
  SO->Label = strdup(std::string(80, 'L').c_str());
  Rec r;
  ASSERT_TRUE(fill_tvk_surface(SO, &r.s));
  EXPECT_EQ(is_valid_PLIV_surface(&r.s), 0);
  EXPECT_EQ(r.s.type, 53001);
  EXPECT_EQ(r.s.num_ixyz, 4);
  EXPECT_EQ(r.s.nall_ixyz, 4);
  EXPECT_EQ(r.s.seq, 1);
  EXPECT_EQ(r.s.seqbase, 0);
  EXPECT_EQ(r.s.sorted, 1);
  EXPECT_EQ(r.s.norm, nullptr);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(r.s.ixyz[i].id, i);
    EXPECT_EQ(r.s.ixyz[i].x, SO->NodeList[3 * i]);
    EXPECT_EQ(r.s.ixyz[i].y, SO->NodeList[3 * i + 1]);
    EXPECT_EQ(r.s.ixyz[i].z, SO->NodeList[3 * i + 2]);
  }
  // The centre is halfway between the bounds: (0 + 2) / 2 = 1 and (0 + 3) / 2 = 1.5. The mean of
  // the four nodes is the same point.
  const float lo[3] = {0, 0, 1}, hi[3] = {2, 3, 1}, mid[3] = {1, 1.5f, 1};
  for (int a = 0; a < 3; a++) {
    EXPECT_FLOAT_EQ(r.s.xyz_min[a], lo[a]);
    EXPECT_FLOAT_EQ(r.s.xyz_max[a], hi[a]);
    EXPECT_FLOAT_EQ(r.s.xyz_center[a], mid[a]);
  }
  EXPECT_EQ(std::string(r.s.label), std::string(63, 'L'));  // cut, terminated
  ASSERT_NE(SO->idcode_str, nullptr);
  // 31 characters are compared because the next byte must be the terminator.
  EXPECT_EQ(std::strncmp(r.s.idcode, SO->idcode_str, 31), 0);
  EXPECT_EQ(r.s.idcode[31], '\0');
  PLIV_Free_Surface_Object(SO);
}

TEST(VelmoraVolume, DefaultsLabelAndMakesFreshIdentifiers) {
  PLIV_SurfaceObject *SO = square();
  ASSERT_NE(SO, nullptr);
  free(SO->Label);
  SO->Label = nullptr;
  free(SO->idcode_str);
  SO->idcode_str = nullptr;
  Rec a, b;
  ASSERT_TRUE(fill_tvk_surface(SO, &a.s));
  ASSERT_TRUE(fill_tvk_surface(SO, &b.s));
  EXPECT_STREQ(a.s.label, "surface");
  EXPECT_GT(std::strlen(a.s.idcode), 0u);
  // With no identifier on the surface, two fills of the same surface must still give different
  // ones.
  EXPECT_STRNE(a.s.idcode, b.s.idcode);
  // No coordinates, no surface, no record: refused, record cleared.
  float *keep = SO->NodeList;
  SO->NodeList = nullptr;
  Rec c;
  // A nonzero type beforehand makes it visible that a refused call clears the record.
  c.s.type = 7;
  EXPECT_FALSE(fill_tvk_surface(SO, &c.s));
  EXPECT_EQ(c.s.type, 0);
  EXPECT_EQ(c.s.ixyz, nullptr);
  // The coordinates go back before the remaining calls, so that a null record is the sole reason
  // for the last refusal and the array is freed with the surface.
  SO->NodeList = keep;
  EXPECT_FALSE(fill_tvk_surface(nullptr, &c.s));
  EXPECT_FALSE(fill_tvk_surface(SO, nullptr));
  PLIV_Free_Surface_Object(SO);
}

TEST(VelmoraVolume, GroupsSubBricksWithinTheNoiseBudget) {
  // The number of float values that fit in the noise budget, so the expectations follow the
  // constant if it changes.
  const long long per = static_cast<long long>(VELMORA_VOLUME_NOISE_BYTES / sizeof(float));
  EXPECT_EQ(velmora_volume_group(1000, 10), 10);
  // Three sub-bricks of a third of the budget fit; a fourth would exceed it.
  EXPECT_EQ(velmora_volume_group(per / 3, 10), 3);
  EXPECT_EQ(velmora_volume_group(per, 10), 1);
  EXPECT_EQ(velmora_volume_group(4 * per, 10), 1);  // one sub-brick at the least
  // One such sub-brick is 16,777,216 floats, or 64 MiB. This line ties the budget to an absolute
  // size: it must hold four of them but not five.
  EXPECT_EQ(velmora_volume_group(256LL * 256 * 256, 10), 4);
}

}  // namespace
