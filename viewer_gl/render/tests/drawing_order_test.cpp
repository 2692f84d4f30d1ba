// The order in which a viewer draws its objects, and the tracking list's
// refusals (no display needed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/gl_state_track.h"

namespace {

struct Scene {
  std::vector<PLIV_DO> dov;
  PLIV_SurfaceViewer sv{};
  std::vector<PLIV_DO_Ref> refs;
  // Objects of (kind, coordinate type) registered in that order.
  explicit Scene(const std::vector<std::pair<int, int>> &objects) {
    for (const auto &[kind, coord] : objects) {
      dov.push_back(PLIV_DO{nullptr, kind, coord});
      PLIV_DO_Ref r{};
      r.iDO = static_cast<int>(dov.size()) - 1;
      refs.push_back(r);
    }
    sv.RegistDO = refs.data();
    sv.N_DO = static_cast<int>(refs.size());
  }
  std::vector<int> sorted() {
    int N = 0;
    PLIV_DO_Ref *list = PLIV_SV_SortedRegistDO(&sv, &N, dov.data());
    std::vector<int> out;
    for (int i = 0; i < N; ++i) out.push_back(list[i].iDO);
    std::free(list);
    return out;
  }
};

TEST(DrawingOrder, FixedBeforeWorldAndUnorderedKindsFirst) {
  // 0 surface, 1 line segments (fixed), 2 axis, 3 surface (fixed), 4 line segments.
  Scene s({{SO_type, PLIV_LOCAL}, {LS_type, PLIV_SCREEN}, {AO_type, PLIV_LOCAL}, {SO_type, PLIV_SCREEN},
           {LS_type, PLIV_LOCAL}});
  s.sv.otseq[0] = LS_type;
  s.sv.otseq[1] = SO_type;
  s.sv.N_otseq = 2;
  EXPECT_EQ(s.sorted(), (std::vector<int>{1, 3, 2, 4, 0}));
}

TEST(DrawingOrder, AKindNamedTwiceIsDrawnOnceAndTheListNeverOverruns) {
  Scene s({{SO_type, PLIV_LOCAL}, {SO_type, PLIV_LOCAL}, {AO_type, PLIV_LOCAL}});
  for (int k = 0; k < 3; ++k) s.sv.otseq[k] = SO_type;
  s.sv.N_otseq = 3;
  EXPECT_EQ(s.sorted(), (std::vector<int>{2, 0, 1}));
}

TEST(DrawingOrder, AViewerWithoutObjectsHasNoList) {
  Scene s({});
  int N = 0;
  EXPECT_EQ(PLIV_SV_SortedRegistDO(&s.sv, &N, s.dov.data()), nullptr);
  EXPECT_EQ(N, -1);
}

TEST(StateTracking, RefusesMisuse) {
  DList *stu = nullptr;
  EXPECT_FALSE(PLIV_GLStateTrack(nullptr, &stu, "t", nullptr, 0));
  EXPECT_FALSE(PLIV_GLStateTrack("r", &stu, "t", nullptr, 0));  // no list to revert
  EXPECT_FALSE(PLIV_GLStateTrack("d", &stu, "t", nullptr, 0));
  ASSERT_TRUE(PLIV_GLStateTrack("new", &stu, "t", nullptr, 0));
  DList *kept = stu;
  EXPECT_FALSE(PLIV_GLStateTrack("new", &stu, "t", nullptr, 0));  // a list is open
  EXPECT_EQ(stu, kept);
  // A name outside the tracked four goes on to GL as an invalid code.
  EXPECT_TRUE(PLIV_GLStateTrack("set", &stu, "t", "GL_NOT_A_STATE", 1));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_GLStateTrack("x", &stu, "t", nullptr, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Had nothing to do"), std::string::npos);
  EXPECT_TRUE(PLIV_GLStateTrack("set", &stu, "t", "GL_LIGHTING", 1));
  EXPECT_TRUE(PLIV_GLStateTrack("set", &stu, "t", "GL_LIGHTING", 0));  // same element again
  EXPECT_EQ(stu->size, 2);
  EXPECT_TRUE(PLIV_GLStateTrack("k", &stu, "t", nullptr, 0));
  EXPECT_EQ(stu, nullptr);
}

// The object drawing record always holds a routine per kind: the member a
// caller installs, the draw-nothing default for the rest and after a reset.
TEST(ObjectDrawing, UnsetMembersKeepTheirDefaults) {
  PLIV_ObjectDrawingScope scope;
  PLIV_install_object_drawing(PLIV_ObjectDrawing{});
  const PLIV_ObjectDrawing none = PLIV_object_drawing();
  EXPECT_TRUE(none.tract(nullptr, nullptr));  // draws nothing and succeeds
  EXPECT_TRUE(none.new_geometry(nullptr, 0, nullptr));
  static int drawn = 0;
  PLIV_ObjectDrawing mine{};
  mine.surface = [](PLIV_SurfaceObject *, PLIV_SurfaceViewer *) { ++drawn; };
  PLIV_install_object_drawing(mine);
  const PLIV_ObjectDrawing &in_force = PLIV_object_drawing();
  in_force.surface(nullptr, nullptr);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(in_force.tract, none.tract);
  EXPECT_EQ(in_force.crosshair, none.crosshair);
  scope.set(&PLIV_ObjectDrawing::surface, nullptr);
  EXPECT_EQ(PLIV_object_drawing().surface, none.surface);
}

}  // namespace
