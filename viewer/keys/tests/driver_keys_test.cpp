// The driver's viewer options: key presses replayed with their counts,
// shifted letters, placeholders and absent counts, redraws between
// presses, the background colour, and refused values.
#include "viewer/keys/driver_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "viewer/keys/tests/key_fixture.h"

namespace {

using keys_test::Keys;

int g_redraws_now = 0, g_redraws = 0;

struct Group {
  NI_group *g = NI_new_group_element();
  ~Group() { NI_free_element(g); }
  Group &set(const char *k, const char *v) {
    NI_set_attribute(g, k, v);
    return *this;
  }
};

class DriverKeys : public Keys {
 protected:
  void SetUp() override {
    Keys::SetUp();
    g_redraws_now = g_redraws = 0;
    PLIV_DriverKeyHooks h{};
    h.redisplay_now = [](PLIV_SurfaceViewer *) { ++g_redraws_now; };
    h.redisplay = [](PLIV_SurfaceViewer *) { ++g_redraws; };
    hooks_.set(h);
  }
  PLIV_DriverKeyHooksScope hooks_;
  int count(const std::vector<std::string> &names, const std::string &name) {
    int n = 0;
    for (const auto &s : names) n += s == name;
    return n;
  }
};

TEST_F(DriverKeys, ReplaysKeysWithTheirCounts) {
  Group o;
  o.set("N_Key", "4")
      .set("Key_0", "b")
      .set("Key_rep_0", "2")
      .set("Key_1", "~")
      .set("Key_rep_1", "5")
      .set("Key_2", "f")  // no repetition count: not pressed
      .set("Key_3", "Shift+f")
      .set("Key_rep_3", "1")
      .set("Key_redis_3", "1")
      .set("Key_4", "b")
      .set("Key_rep_4", "9");  // beyond N_Key
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ViewerContOptions(sv, o.g));
  testing::internal::GetCapturedStderr();
  const std::vector<std::string> names = ran();
  EXPECT_EQ(count(names, "ToggleBackground"), 2);
  EXPECT_EQ(count(names, "ToggleForeground"), 0);
  EXPECT_EQ(count(names, "FlipLight0Pos"), 1);  // the shifted letter reached its key
  EXPECT_EQ(g_redraws_now, 1);
}

// A count, pause or redraw value that is text and no number counts 0: the
// key is pressed that many times, with no pause and no redraw, and nothing
// is refused.
TEST_F(DriverKeys, ValuesThatAreNoNumberCountZero) {
  Group o;
  o.set("N_Key", "3")
      .set("Key_0", "b")
      .set("Key_rep_0", "twice")  // pressed 0 times
      .set("Key_1", "b")
      .set("Key_rep_1", "1")
      .set("Key_pause_1", "soon")
      .set("Key_2", "b")
      .set("Key_rep_2", "1")
      .set("Key_redis_2", "yes");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ViewerContOptions(sv, o.g));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Bad repetition"), std::string::npos) << err;
  EXPECT_EQ(count(ran(), "ToggleBackground"), 2);
  EXPECT_EQ(g_redraws_now, 0);
}

TEST_F(DriverKeys, BackgroundAndRefusals) {
  struct Case {
    const char *key, *value;
    bool ok;
    const char *message;
    int redraws;
  } cases[] = {
      {"bkg_col", "0.1 0.2 0.3 1", true, nullptr, 1},
      {"bkg_col", "0.5 0.5 0.5", false, "Bad bkg_col string.", 0},
      {"bkg_col", "~", false, "Bad bkg_col\n", 0},
      {"bkg_col", "", false, "Bad bkg_col\n", 0},
      {"inout_notify", "maybe", false, "Bad value of maybe for inout_notify", 0},
      {"N_Key", "many", false, "Bad N_Key many", 0},
      {"N_Key", "", true, nullptr, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " '" + c.value + "'");
    g_redraws = 0;
    Group o;
    o.set(c.key, c.value);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_ViewerContOptions(sv, o.g), c.ok);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    EXPECT_EQ(g_redraws, c.redraws);  // the new colour's "Redisplay", not a key's redraw
    EXPECT_EQ(g_redraws_now, 0);
  }
  EXPECT_FLOAT_EQ(sv->clear_color[0], 0.1f);  // the refused colours left it
  EXPECT_FLOAT_EQ(sv->clear_color[2], 0.3f);
  // A repetition count out of range presses nothing; a key that names no key
  // is reported.
  Group o;
  o.set("N_Key", "2").set("Key_0", "b").set("Key_rep_0", "3000000000").set("Key_1", "nokey").set("Key_rep_1", "1");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ViewerContOptions(sv, o.g));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(ran(), "ToggleBackground"), 0);
  EXPECT_NE(err.find("Bad repetition, pause or redraw value for Key_0"), std::string::npos);
  EXPECT_NE(err.find("No good key for nokey"), std::string::npos);
  // Any redraw value is taken; a pause whose milliseconds pass the int is refused.
  const int before = count(ran(), "ToggleBackground");
  Group p;
  p.set("N_Key", "2").set("Key_0", "b").set("Key_rep_0", "1").set("Key_redis_0", "2000000");
  p.set("Key_1", "b").set("Key_rep_1", "1").set("Key_pause_1", "3e6");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ViewerContOptions(sv, p.g));
  const std::string perr = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(ran(), "ToggleBackground"), before + 1);
  EXPECT_EQ(perr.find("for Key_0"), std::string::npos) << perr;
  EXPECT_NE(perr.find("Bad repetition, pause or redraw value for Key_1"), std::string::npos) << perr;
}

}  // namespace
