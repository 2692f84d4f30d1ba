// Choosing the next and previous view states of a viewer's group, the
// first anatomically correct one, and the next surface of the object
// vector.
#include "viewer/setup/state_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/view_states.h"

namespace {

struct State {
  const char *name, *group;
  bool anat;
};

// Builds a viewer of group "g1" holding the given states, with states[current] as the one shown.
// The caller must clear State before releasing it.
PLIV_SurfaceViewer *viewer_with(const std::vector<State> &states, int current) {
  PLIV_SurfaceViewer *sv = PLIV_Alloc_SurfaceViewer_Struct(1);
  for (const State &s : states) {
    PLIV_New_ViewState(sv);
    PLIV_ViewState &vs = sv->VSv[sv->N_VSv - 1];
    vs.Name = strdup(s.name);
    vs.Group = strdup(s.group);
    vs.AnatCorrect = s.anat;
  }
  std::free(sv->CurGroupName);
  sv->CurGroupName = strdup("g1");
  sv->iState = current;
  // State borrows the Name of the state instead of copying it, so that string has one owner, the
  // VSv entry.
  sv->State = sv->VSv[current].Name;
  return sv;
}

TEST(StateChoice, NextAndPreviousSkipShadowsAndOtherGroups) {
  struct Case {
    std::vector<State> states;
    // Expected indexes. In the first case, going forward from 0 skips the shadow at 1 and lands on
    // 2, and going back wraps straight to 2; the shadow is marked anatomically correct, yet the
    // first good one is 2. In the third, forward skips "g2" at 1 and accepts "ANY" at 2, while
    // back wraps to 3.
    int current, next, prev, first_anat;
  } cases[] = {
      {{{"A", "g1", false}, {"TheShadowX", "g1", true}, {"B", "g1", true}}, 0, 2, 2, 2},
      {{{"A", "g1", true}}, 0, 0, 0, 0},
      {{{"A", "g1", false}, {"C", "g2", false}, {"D", "ANY", false}, {"B", "g1", false}}, 0, 2, 3, -1},
      {{{"A", "g1", false}, {"C", "g2", false}, {"D", "ANY", false}, {"B", "g1", false}}, 3, 0, 2, -1},
  };
  for (const Case &c : cases) {
    PLIV_SurfaceViewer *sv = viewer_with(c.states, c.current);
    EXPECT_EQ(PLIV_NextState(sv), c.next) << c.states.size() << " from " << c.current;
    EXPECT_EQ(PLIV_PrevState(sv), c.prev) << c.states.size() << " from " << c.current;
    EXPECT_EQ(PLIV_FirstGoodAnatCorrState(sv), c.first_anat);
    // The string belongs to a VSv entry, so the second pointer to it is dropped before the viewer
    // is released.
    sv->State = nullptr;
    PLIV_Free_SurfaceViewer_Struct_Vect(sv, 1);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NextState(nullptr), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  // The search stops at the colon after the file name, so the test does not depend on the line
  // number that follows.
  EXPECT_NE(err.find("--     Error PLIV_NextState (state_choice.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find("):\nPLIV_WhichState failed.\n"), std::string::npos) << err;
}

TEST(StateChoice, NextSurfaceWrapsAndRefusesBadInput) {
  PLIV_SurfaceObject *a = PLIV_Alloc_SurfObject_Struct(1), *b = PLIV_Alloc_SurfObject_Struct(1);
  for (auto [so, id] : {std::pair{a, "SURF_A"}, std::pair{b, "SURF_B"}}) {
    std::free(so->idcode_str);
    so->idcode_str = strdup(id);
  }
  int other = 0;
  // The entry between the surfaces is of another type, so the step from 0 must pass over 1 to
  // reach 2, and the step from 2 wraps to 0.
  PLIV_DO dov[3] = {{a, SO_type, PLIV_LOCAL}, {&other, VO_type, PLIV_LOCAL}, {b, SO_type, PLIV_LOCAL}};
  EXPECT_EQ(PLIV_NextSO(dov, 3, a->idcode_str, nullptr), 2);
  EXPECT_EQ(PLIV_NextSO(dov, 3, b->idcode_str, nullptr), 0);
  // With a count of 1 the second surface is out of reach and the search wraps back to its start.
  EXPECT_EQ(PLIV_NextSO(dov, 1, a->idcode_str, nullptr), 0);  // the only surface
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NextSO(dov, 3, "no such id", nullptr), -1);
  // The id is valid here; the non-null last argument alone causes the refusal.
  EXPECT_EQ(PLIV_NextSO(dov, 3, a->idcode_str, b), -1);
  EXPECT_EQ(PLIV_NextSO(dov, 0, a->idcode_str, nullptr), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("idcode not found in dov."), std::string::npos);
  EXPECT_NE(err.find("SOnxt should be null"), std::string::npos);
  EXPECT_NE(err.find("dov contains no elements."), std::string::npos);
  PLIV_Free_Surface_Object(a);
  PLIV_Free_Surface_Object(b);
}

}  // namespace
