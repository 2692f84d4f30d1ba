// The option toggles on both hemispheres: |T| turns the threshold test
// over (and on the twin, unless thresholding is off), the symmetric range, the
// zero mask, variable opacity on one plane only, and the box outline on
// the current plane with the show modes that follow.
#include "viewer/colour_bar/option_toggles.h"

#include <gtest/gtest.h>

#include <string>

#include "viewer/colour_bar/tests/hemispheres.h"

namespace {

using colour_bar_test::Hemispheres;

struct Pair {
  Hemispheres h;
  PLIV_OVERLAYS *L = nullptr, *R = nullptr;
  explicit Pair(const char *stem) {
    L = Hemispheres::plane(h.L, stem, {"a", "b"}, 'l');
    R = Hemispheres::plane(h.R, stem, {"a", "b"}, 'r');
  }
};

TEST(OptionToggles, AbsoluteThresholdOnBothHemispheres) {
  Pair p("abs");
  ASSERT_TRUE(p.L && p.R);
  p.L->OptScl->tind = p.R->OptScl->tind = 1;
  const struct {
    int mode;
    bool on, use;
    int expected, twin_expected;
  } cases[] = {
      // Without thresholding the mode turns over, nothing is recoloured, the
      // call fails and the twin is left alone.
      {PLIV_LESS_THAN, true, false, PLIV_ABS_LESS_THAN, PLIV_LESS_THAN},
      {PLIV_ABS_LESS_THAN, false, true, PLIV_LESS_THAN, PLIV_LESS_THAN},
      {PLIV_THRESH_INSIDE_RANGE, true, true, PLIV_THRESH_OUTSIDE_RANGE, PLIV_THRESH_OUTSIDE_RANGE},
      // Every call turns the mode over, as the toggle calls it once a change.
      {PLIV_THRESH_OUTSIDE_RANGE, true, true, PLIV_THRESH_INSIDE_RANGE, PLIV_THRESH_INSIDE_RANGE},
  };
  for (const auto &c : cases) {
    for (PLIV_OVERLAYS *P : {p.L, p.R}) {
      P->OptScl->ThrMode = c.mode;
      P->OptScl->UseThr = c.use;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_AbsThreshToggled(p.h.L, c.on), c.use);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Error toggling |T| for current surface") != std::string::npos, !c.use) << err;
    EXPECT_EQ(p.L->OptScl->ThrMode, c.expected) << c.mode;
    EXPECT_EQ(p.R->OptScl->ThrMode, c.twin_expected) << c.mode;
  }
}

TEST(OptionToggles, SymmetricRangeZeroMaskAndVariableOpacity) {
  Pair p("sym");
  ASSERT_TRUE(p.L && p.R);
  PLIV_OVERLAYS *other = Hemispheres::plane(p.h.L, "sym_other", {"a"}, 'q');
  ASSERT_NE(other, nullptr);
  other->AlphaOpacityFalloff = 1;
  PLIV_SO_SurfCont(p.h.L)->curColPlane = p.L;
  p.L->OptScl->IntRange[0] = -2.0;
  p.L->OptScl->IntRange[1] = 5.0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SymIrangeToggled(p.h.L, true));
  EXPECT_TRUE(PLIV_ShowZeroToggled(p.h.L, false));
  EXPECT_TRUE(PLIV_AlphaOpacityFalloffToggled(p.h.L, true));
  testing::internal::GetCapturedStderr();
  EXPECT_DOUBLE_EQ(p.L->OptScl->IntRange[0], -5.0);
  EXPECT_DOUBLE_EQ(p.L->OptScl->IntRange[1], 5.0);
  EXPECT_EQ(p.L->SymIrange, 1);
  EXPECT_EQ(p.R->SymIrange, 1);
  EXPECT_TRUE(p.L->OptScl->MaskZero);
  EXPECT_TRUE(p.R->OptScl->MaskZero);
  EXPECT_EQ(p.L->AlphaOpacityFalloff, 1);
  EXPECT_EQ(p.R->AlphaOpacityFalloff, 1);
  EXPECT_EQ(other->AlphaOpacityFalloff, 0);  // one plane of a surface only
  // Without a current plane the variable-opacity toggle says so and changes nothing.
  PLIV_SO_SurfCont(p.h.L)->curColPlane = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_AlphaOpacityFalloffToggled(p.h.L, false));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cb_AOFTT: no ColPlane"), std::string::npos);
  EXPECT_EQ(p.L->AlphaOpacityFalloff, 1);
  PLIV_SO_SurfCont(p.h.L)->curColPlane = p.L;
}

// A worker acts on the object it is given only: the twin keeps its plane.
TEST(OptionToggles, WorkersLeaveTheTwinAlone) {
  Pair p("one");
  ASSERT_TRUE(p.L && p.R);
  PLIV_SO_SurfCont(p.h.L)->curColPlane = p.L;
  p.L->OptScl->ThrMode = p.R->OptScl->ThrMode = PLIV_LESS_THAN;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_cb_AbsThresh_tb_toggledForSurfaceObject(p.h.L, 1, 0));
  p.L->OptScl->MaskZero = p.R->OptScl->MaskZero = false;
  EXPECT_TRUE(PLIV_cb_ShowZero_tb_toggledForSurfaceObject(p.h.L, 0, 1));
  EXPECT_TRUE(PLIV_cb_AlphaOpacityFalloff_tb_toggledForSurfaceObject(p.h.L, 1, 0));
  EXPECT_FALSE(PLIV_cb_SymIrange_tb_toggledForSurfaceObject(nullptr, 1, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL input 2"), std::string::npos) << err;  // the plane is asked for first
  EXPECT_EQ(p.L->OptScl->ThrMode, PLIV_ABS_LESS_THAN);
  EXPECT_EQ(p.R->OptScl->ThrMode, PLIV_LESS_THAN);
  EXPECT_TRUE(p.L->OptScl->MaskZero);
  EXPECT_FALSE(p.R->OptScl->MaskZero);
  EXPECT_EQ(p.L->AlphaOpacityFalloff, 1);
  EXPECT_EQ(p.R->AlphaOpacityFalloff, 0);
}

TEST(OptionToggles, BoxOutlineOnTheCurrentPlane) {
  Pair p("box");
  ASSERT_TRUE(p.L && p.R);
  PLIV_OVERLAYS *last = Hemispheres::plane(p.h.L, "box_last", {"a"}, 'q');  // listed last, not current
  ASSERT_NE(last, nullptr);
  last->BoxOutlineThresh = 1;
  last->ShowMode = 2;
  PLIV_SO_SurfCont(p.h.L)->curColPlane = p.L;
  p.L->ShowMode = 1;
  p.R->ShowMode = 4;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_BoxOutlineThreshToggled(p.h.L, true));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(p.L->BoxOutlineThresh, 1);
  EXPECT_EQ(p.L->ShowMode, 3);
  EXPECT_EQ(p.R->BoxOutlineThresh, 1);
  EXPECT_EQ(p.R->ShowMode, 2);
  EXPECT_EQ(last->BoxOutlineThresh, 0);
  EXPECT_EQ(last->ShowMode, 4);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_BoxOutlineThreshToggled(p.h.L, false));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(p.L->ShowMode, 1);
  EXPECT_EQ(p.R->ShowMode, 4);
  // without a current plane: refused
  PLIV_SO_SurfCont(p.h.L)->curColPlane = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_BoxOutlineThreshToggled(p.h.L, true));
  testing::internal::GetCapturedStderr();
}

// "B" on: another plane of the surface with an outline loses it through the
// off-mapping, and so does that plane's twin when its outline is on, even
// where the toggled plane has no twin; on the twin's surface the other
// planes' outlines are cleared and their show modes stay.
TEST(OptionToggles, BoxOutlineOnTurnsTheOtherPlanesOff) {
  Pair q("boxq");
  ASSERT_TRUE(q.L && q.R);
  PLIV_OVERLAYS *lone = Hemispheres::plane(q.h.L, "boxlone", {"a"}, 'l');  // no twin
  ASSERT_NE(lone, nullptr);
  q.L->BoxOutlineThresh = q.R->BoxOutlineThresh = 1;
  q.L->ShowMode = 3;
  q.R->ShowMode = 2;
  lone->ShowMode = 1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_BoxOutlineThreshToggled(q.h.L, true));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(lone->BoxOutlineThresh, 1);
  EXPECT_EQ(lone->ShowMode, 3);
  EXPECT_EQ(q.L->BoxOutlineThresh, 0);
  EXPECT_EQ(q.L->ShowMode, 1);
  EXPECT_EQ(q.R->ShowMode, 4);
  EXPECT_EQ(q.R->BoxOutlineThresh, 1);  // the lone plane has no twin: nothing clears it

  Pair p("boxp");
  ASSERT_TRUE(p.L && p.R);
  PLIV_OVERLAYS *right_only = Hemispheres::plane(p.h.R, "boxright", {"a"}, 'r');  // no twin on the left
  ASSERT_NE(right_only, nullptr);
  right_only->BoxOutlineThresh = 1;
  right_only->ShowMode = 2;
  PLIV_SO_SurfCont(p.h.L)->curColPlane = p.L;
  p.L->ShowMode = p.R->ShowMode = 1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_BoxOutlineThreshToggled(p.h.L, true));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(p.R->BoxOutlineThresh, 1);
  EXPECT_EQ(p.R->ShowMode, 3);
  EXPECT_EQ(right_only->BoxOutlineThresh, 0);
  EXPECT_EQ(right_only->ShowMode, 2);
}

}  // namespace
