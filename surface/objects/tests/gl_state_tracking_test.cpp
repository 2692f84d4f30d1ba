// Tracking of drawing capabilities through recording hooks: save, apply,
// init and revert, refused actions, lookups in a list and the name table.
#include "surface/objects/gl_state_tracking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "surface/tests/upcall_scope.h"

namespace {

// Drives the state-tracking calls through fake hooks: each capability's on/off value sits in one
// map and each switch is logged in a vector, so a test can compare what an element records with
// what was really switched. The HookedGL tests start from an empty map and log, with the hooks set
// in SetUp. The remaining tests use no fixture and set no hooks, so they cover the unhooked
// reading, the list lookup and the name table.
std::map<int, int> enabled;
std::vector<std::string> calls;

// operator[] inserts 0 for a code not yet in the map, so a capability that no test has set reads
// as disabled.
int fake_is_enabled(int code) { return enabled[code]; }
void fake_enable(int code) {
  enabled[code] = 1;
  calls.push_back("on " + std::to_string(code));
}
void fake_disable(int code) {
  enabled[code] = 0;
  calls.push_back("off " + std::to_string(code));
}

struct HookedGL : testing::Test {
  // A member, because gtest builds a new fixture for each test and the scope then lasts exactly as
  // long as that test.
  PLIV_UpcallScope upcalls;
  void SetUp() override {
    // The map and log are globals that outlive the fixture. Without this, the 1 left for 2896 by
    // one test would be read by the next.
    enabled.clear();
    calls.clear();
    upcalls.set(&PLIV_ObjectUpcalls::gl_state, {fake_is_enabled, fake_enable, fake_disable});
  }
};

TEST_F(HookedGL, SaveApplyRevert) {
  enabled[2896] = 1;
  PLIV_StateTrackEl *el = PLIV_NewStateTrackEl("GL_LIGHTING", nullptr);
  ASSERT_NE(el, nullptr);
  EXPECT_STREQ(el->source, "unknown");
  // Save does two things: it reads the current 1 into the initial fields, then applies the value
  // passed. Null counts as 0, so the capability goes off.
  ASSERT_TRUE(PLIV_SetTrackElVal(el, nullptr, "save"));
  EXPECT_EQ(el->i_init_val, 1);
  EXPECT_STREQ(el->init_val, "1");
  EXPECT_EQ(el->i_val, 0);
  EXPECT_STREQ(el->val, "0");
  EXPECT_EQ(enabled[2896], 0);
  // The value travels in the pointer itself, which is not an address to read. Any nonzero value is
  // meant as on, so 7 is recorded as 1.
  ASSERT_TRUE(PLIV_SetTrackElVal(el, reinterpret_cast<void *>(7), "apply"));
  EXPECT_EQ(el->i_val, 1);
  ASSERT_TRUE(PLIV_SetTrackElVal(el, nullptr, "revert"));  // values agree: no call
  // One entry from save and one from apply. A needless enable in the revert would show up as a
  // third.
  EXPECT_EQ(calls, (std::vector<std::string>{"off 2896", "on 2896"}));
  // Switches off again so that the next revert has a difference to undo: current 0 against initial
  // 1.
  ASSERT_TRUE(PLIV_SetTrackElVal(el, nullptr, "apply"));
  ASSERT_TRUE(PLIV_SetTrackElVal(el, nullptr, "revert"));
  EXPECT_EQ(enabled[2896], 1);
  EXPECT_EQ(el->i_val, 1);
  EXPECT_STREQ(el->val, "1");
  PLIV_free_simple(el);
}

TEST_F(HookedGL, InitRecordsWithoutSwitching) {
  enabled[2929] = 1;
  PLIV_StateTrackEl *el = PLIV_NewStateTrackEl("GL_DEPTH_TEST", "drawer");
  // Unlike save, init copies the state it reads into both the initial and the current value, and
  // the null passed here is not applied.
  ASSERT_TRUE(PLIV_SetTrackElVal(el, nullptr, "init"));
  EXPECT_EQ(el->i_val, 1);
  EXPECT_EQ(el->i_init_val, 1);
  EXPECT_TRUE(calls.empty());
  PLIV_free_simple(el);
}

TEST_F(HookedGL, RefusedActionsLeaveTheElement) {
  PLIV_StateTrackEl *el = PLIV_NewStateTrackEl("GL_LIGHTING", "x");
  PLIV_StateTrackEl before = *el;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetTrackElVal(el, nullptr, "xylophone"));
  EXPECT_FALSE(PLIV_SetTrackElVal(el, nullptr, nullptr));
  EXPECT_FALSE(PLIV_SetTrackElVal(nullptr, nullptr, "save"));
  EXPECT_EQ(PLIV_NewStateTrackEl(nullptr, "x"), nullptr);
  // A name too long for its field is refused, not cut short.
  EXPECT_EQ(PLIV_NewStateTrackEl("GL_A_NAME_FAR_LONGER_THAN_THE_FIELD", "x"), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad act==xylophone"), std::string::npos);
  EXPECT_NE(err.find("Nothing to do"), std::string::npos);
  EXPECT_EQ(memcmp(&before, el, sizeof before), 0);
  EXPECT_TRUE(calls.empty());
  PLIV_free_simple(el);
}

TEST(GLStateTracking, WithoutHooksEverythingReadsDisabled) {
  PLIV_StateTrackEl *el = PLIV_NewStateTrackEl("GL_POLYGON_STIPPLE", nullptr);
  // With no hook to ask, the initial value is 0, yet the requested 1 is still recorded as current.
  ASSERT_TRUE(PLIV_SetTrackElVal(el, reinterpret_cast<void *>(1), "save"));
  EXPECT_EQ(el->i_init_val, 0);
  EXPECT_EQ(el->i_val, 1);
  PLIV_free_simple(el);
}

TEST(GLStateTracking, FindTheFirstFromTheHead) {
  DList list;
  // The list gets the release function and so owns its elements; freeing a, b or c separately
  // would free them twice.
  dlist_init(&list, PLIV_free_simple);
  PLIV_StateTrackEl *a = PLIV_NewStateTrackEl("GL_DEPTH_TEST", "first");
  PLIV_StateTrackEl *b = PLIV_NewStateTrackEl("GL_LIGHTING", "second");
  PLIV_StateTrackEl *c = PLIV_NewStateTrackEl("GL_DEPTH_TEST", "third");
  dlist_ins_next(&list, list.tail, a);
  dlist_ins_next(&list, list.tail, b);
  dlist_ins_next(&list, list.tail, c);
  EXPECT_EQ(PLIV_FindStateTrackEl("GL_DEPTH_TEST", &list), a);
  EXPECT_EQ(PLIV_FindStateTrackEl("GL_LIGHTING", &list), b);
  EXPECT_EQ(PLIV_FindStateTrackEl("gl_lighting", &list), nullptr);
  EXPECT_EQ(PLIV_FindStateTrackEl(nullptr, &list), nullptr);
  EXPECT_EQ(PLIV_FindStateTrackEl("GL_LIGHTING", nullptr), nullptr);
  dlist_destroy(&list);  // releases the elements
}

TEST(GLStateTracking, NameTable) {
  EXPECT_EQ(PLIV_GLState_Name2Code("GL_LIGHTING"), 2896);
  EXPECT_EQ(PLIV_GLState_Name2Code("GL_POLYGON_STIPPLE"), 2882);
  EXPECT_EQ(PLIV_GLState_Name2Code("GL_DEPTH_TEST"), 2929);
  EXPECT_EQ(PLIV_GLState_Name2Code("GL_POLYGON_OFFSET_FILL"), 32823);
  // An unknown name and a null one give different negative codes, so a caller can tell them apart.
  EXPECT_EQ(PLIV_GLState_Name2Code("GL_BLEND"), -2);
  EXPECT_EQ(PLIV_GLState_Name2Code(nullptr), -1);
  EXPECT_STREQ(PLIV_GLState_Code2Name(32823), "GL_POLYGON_OFFSET_FILL");
  EXPECT_STREQ(PLIV_GLState_Code2Name(3042), "unknown");
  EXPECT_EQ(PLIV_GLState_Code2Name(-1), nullptr);
}

}  // namespace
