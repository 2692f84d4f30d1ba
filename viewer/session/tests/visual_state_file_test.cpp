// The viewer's visual-state file: a view written and read back is
// restored, attributes are applied only when complete and in range, names
// get their extension, and an existing file is not replaced.
#include "viewer/session/visual_state_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/clip_plane_state.h"
#include "viewer/view/view_states.h"

namespace {

// Tests the visual state from both ends: whole files through PLIV_SaveVisualState and
// PLIV_LoadVisualState, and single attributes through PLIV_ApplyVisualState on an element built in
// memory. The fixture makes two viewers, each with a current view state (iState = 0), so that one
// can be saved and the other restored from it. ORNU_DECONFLICT is unset first because it decides
// whether an existing file may be replaced. The pending plane file and the window hooks lie
// outside the viewers, so the tests that set them clean up themselves.
struct VisualState : testing::Test {
  void SetUp() override {
    unsetenv("ORNU_DECONFLICT");
    PLIVg_CF = PLIV_Create_CommonFields();
    svv = PLIV_Alloc_SurfaceViewer_Struct(2);
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(PLIV_New_ViewState(&svv[i]));
      svv[i].iState = 0;
    }
  }
  void TearDown() override {
    PLIV_Free_SurfaceViewer_Struct_Vect(svv, 2);
    PLIV_Free_CommonFields(PLIVg_CF);
    PLIVg_CF = nullptr;
  }
  PLIV_SurfaceViewer *svv = nullptr;
  ornu_test::TempDir dir{"vvs"};
};

// A plane file named in a state file is a plain name in that file's
// directory; a path (which could name a FIFO or a device anywhere) is
// refused.
TEST_F(VisualState, APlaneFileNamedInsideIsAPlainNameBesideIt) {
  const struct {
    const char *given;
    std::string pending;
  } cases[] = {
      {"planes.zarl.vvs", dir.file("planes.zarl.vvs")},
      {"/tmp/fifo.zarl.vvs", ""},
      {"../planes.zarl.vvs", ""},
      {"sub/planes.zarl.vvs", ""},
      {"..", ""},
  };
  // The row ".." holds no slash and is still refused, so a search for slashes alone would not be
  // enough.
  for (const auto &c : cases) {
    // The state file is written anew for each row, but the pending plane name carries over. The
    // first row leaves one behind, so the second also shows that a refused name clears it.
    const std::string state = dir.write("state.zarl.vvs", std::string("<Viewer_Visual_Setting clippingPlaneFile=\"") +
                                                               c.given + "\" />\n");
    testing::internal::CaptureStderr();
    // A refused plane name does not fail the load; it is only reported on stderr.
    EXPECT_TRUE(PLIV_LoadVisualState(state.c_str(), &svv[0]));
    const std::string err = testing::internal::GetCapturedStderr();
    // The pointer is null when no file is waiting, and a std::string must not be built from null,
    // hence the test before the comparison.
    const char *pending = PLIV_clip_planes()->clippingPlaneFile;
    EXPECT_EQ(pending != nullptr ? std::string(pending) : std::string(), c.pending) << c.given;
    if (c.pending.empty()) {
      EXPECT_NE(err.find("is not a plain file name"), std::string::npos) << c.given << err;
    }
  }
  PLIV_ClipPlane_ResetState();
}

TEST_F(VisualState, WrittenAndReadBackRestoresTheView) {
  PLIV_SurfaceViewer *a = &svv[0], *b = &svv[1];
  PLIV_GeomViewStruct &g = a->GVS[a->StdView];
  // Already of unit length (0.01 + 0.04 + 0.09 + 0.86 = 1), so the normalising done on load leaves
  // it as it is within the tolerance.
  const float quat[4] = {0.1f, -0.2f, 0.3f, 0.927362f};
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = quat[k];
  g.translateVec[0] = 12.5f;
  g.translateVec[1] = -3.25f;
  const float clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  for (int k = 0; k < 4; ++k) a->clear_color[k] = clear[k];
  // FOV has one element for each view state, and index 0 matches the iState that SetUp gave both
  // viewers.
  a->FOV[0] = 17.5f;
  a->Aspect = 1.5f;
  a->WindWidth = 640;
  a->WindHeight = 480;
  a->BF_Cull = 2;
  a->PolyMode = 3;
  a->Back_Modfact = 0.75f;
  // The opposite of what b holds, so that equality after the load can come only from the file.
  a->ShowCrossHair = !b->ShowCrossHair;
  a->ShowBackground = !b->ShowBackground;
  a->ShowWorldAxis = 1;
  const std::string name = dir.file("view");
  testing::internal::CaptureStderr();
  // The save gets the bare name and adds the extension itself; the load below is given the full
  // name.
  ASSERT_TRUE(PLIV_SaveVisualState(name.c_str(), a));
  ASSERT_TRUE(PLIV_LoadVisualState((name + ".zarl.vvs").c_str(), b));
  testing::internal::GetCapturedStderr();
  const PLIV_GeomViewStruct &h = b->GVS[b->StdView];
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(h.currentQuat[k], quat[k], 1e-6);
    EXPECT_NEAR(b->clear_color[k], clear[k], 1e-6);
  }
  // 12.5 and -3.25, like 17.5, 1.5 and 0.75 below, have exact binary forms and are compared for
  // equality. The quaternion and the colour have not and get a tolerance.
  EXPECT_EQ(h.translateVec[0], 12.5f);
  EXPECT_EQ(h.translateVec[1], -3.25f);
  EXPECT_EQ(b->FOV[0], 17.5f);
  EXPECT_EQ(b->Aspect, 1.5f);
  EXPECT_EQ(b->WindWidth, 640);
  EXPECT_EQ(b->WindHeight, 480);
  EXPECT_EQ(b->BF_Cull, 2);
  EXPECT_EQ(b->PolyMode, 3);
  EXPECT_EQ(b->Back_Modfact, 0.75f);
  EXPECT_EQ(b->ShowCrossHair, a->ShowCrossHair);
  EXPECT_EQ(b->ShowBackground, a->ShowBackground);
  EXPECT_EQ(b->ShowWorldAxis, 1);

  // The file is the markup element of its kind, written as comment lines.
  const std::string text = ornu_test::read_file(name + ".zarl.vvs");
  EXPECT_NE(text.find("Viewer_Visual_Setting"), std::string::npos);
  EXPECT_EQ(text[0], '#');
  EXPECT_EQ(text.back(), '\n');

  // Saving again over it is refused unless overwriting is allowed.
  a->PolyMode = 1;
  // PolyMode has just gone from 3 to 1, so a save that goes through must change the text. The
  // refused one has to leave it byte for byte the same.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SaveVisualState(name.c_str(), a));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists; not replaced"), std::string::npos);
  EXPECT_EQ(ornu_test::read_file(name + ".zarl.vvs"), text);
  setenv("ORNU_DECONFLICT", "OVERWRITE", 1);
  EXPECT_TRUE(PLIV_SaveVisualState(name.c_str(), a));
  EXPECT_NE(ornu_test::read_file(name + ".zarl.vvs"), text);
  // A link in the file's place is replaced, never written through.
  const std::string target = dir.file("target"), linked = dir.file("linked.zarl.vvs");
  {
    std::FILE *fp = std::fopen(target.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs("kept\n", fp);
    std::fclose(fp);
  }
  // The link already ends in .zarl.vvs, so the save uses its name unchanged and meets the link
  // itself.
  ASSERT_EQ(symlink(target.c_str(), linked.c_str()), 0);
  EXPECT_TRUE(PLIV_SaveVisualState(linked.c_str(), a));
  // Unset only after the save onto the link, which also needs OVERWRITE because something already
  // stands under that name.
  unsetenv("ORNU_DECONFLICT");
  EXPECT_EQ(ornu_test::read_file(target), "kept\n");
  struct stat st {};
  // lstat looks at the name itself where stat would follow a link, so a regular file here proves
  // that the link is gone.
  ASSERT_EQ(lstat(linked.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_NE(ornu_test::read_file(linked).find("PolyMode = \"1\""), std::string::npos);
}

TEST_F(VisualState, NamesGetTheirExtension) {
  EXPECT_EQ(PLIV_visual_state_file_name(nullptr), "test.zarl.vvs");
  EXPECT_EQ(PLIV_visual_state_file_name(""), "test.zarl.vvs");
  // Only the full ending counts: "a.zarl.vvs" stays, while "a.vvs" gets the whole extension added.
  // Null and empty names share one default.
  EXPECT_EQ(PLIV_visual_state_file_name("a.zarl.vvs"), "a.zarl.vvs");
  EXPECT_EQ(PLIV_visual_state_file_name("a.vvs"), "a.vvs.zarl.vvs");
}

// The view's quaternion is kept at unit length, whatever the file holds:
// (0, 0, -1e38, 1) would otherwise make the rotation matrix infinite.
TEST_F(VisualState, TheViewQuaternionIsNormalised) {
  PLIV_SurfaceViewer *sv = &svv[0];
  PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  const struct {
    const char *value;
    float want[4];
  } cases[] = {
      {"0 0 -1e38 1", {0.0f, 0.0f, -1.0f, 1e-38f}},
      {"0.5 0 0 0.5", {0.70710678f, 0.0f, 0.0f, 0.70710678f}},
      {"0 3 0 4", {0.0f, 0.6f, 0.0f, 0.8f}},
  };
  // The length of (0, 3, 0, 4) is 5, which gives 0.6 and 0.8. In the first row the square of 1e38
  // is 1e76, far past the float limit near 3.4e38, so a length summed in plain float would be
  // infinite.
  for (const auto &c : cases) {
    // The element's name plays no part in applying it: "Anything" works as well as
    // "Viewer_Visual_Setting".
    NI_element *nel = NI_new_data_element("Anything", 0);
    NI_set_attribute(nel, "currentQuat", c.value);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ApplyVisualState(nel, sv));
    testing::internal::GetCapturedStderr();
    NI_free_element(nel);
    double norm = 0.0;
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(g.currentQuat[k], c.want[k], 1e-6) << c.value << " " << k;
      // The products are formed in double, so that the test's own rounding stays well below the
      // 1e-6 allowed.
      norm += static_cast<double>(g.currentQuat[k]) * g.currentQuat[k];
    }
    EXPECT_NEAR(norm, 1.0, 1e-6) << c.value;
  }
}

TEST_F(VisualState, AttributesApplyOnlyWhenCompleteAndInRange) {
  PLIV_SurfaceViewer *sv = &svv[0];
  PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  struct Case {
    const char *attr, *value;
    float quat0;      // currentQuat[0] afterwards
    int poly, width;  // PolyMode and WindWidth afterwards
    float fov;
  } cases[] = {
      {"currentQuat", "1 2 3", 0.5f, 1, 300, 30.0f},            // three numbers: ignored
      {"currentQuat", "0.6 0 0 0.8 7", 0.6f, 1, 300, 30.0f},    // five: the first four
      {"currentQuat", "0 0 0 0", 0.5f, 1, 300, 30.0f},          // no rotation: ignored
      {"PolyMode", "9", 0.5f, 1, 300, 30.0f},                   // out of range
      {"PolyMode", "2.7", 0.5f, 2, 300, 30.0f},                 // truncated
      {"WindWidth", "-40", 0.5f, 1, 300, 30.0f},
      {"WindWidth", "1e9", 0.5f, 1, 300, 30.0f},
      {"WindWidth", "1e30", 0.5f, 1, 300, 30.0f},
      {"WindWidth", "800", 0.5f, 1, 800, 30.0f},
      {"FOV", "400", 0.5f, 1, 300, 30.0f},
      {"FOV", "nonsense", 0.5f, 1, 300, 30.0f},
      {"FOV", "45", 0.5f, 1, 300, 45.0f},
  };
  for (const Case &c : cases) {
    // The four compared fields are set back before each row, so 0.5, 1, 300 or 30 afterwards means
    // that nothing was applied to them. The other three quaternion components keep what earlier
    // rows left and are not compared. The row "0.6 0 0 0.8 7" has unit length in its first four
    // numbers, so normalising keeps 0.6.
    g.currentQuat[0] = 0.5f;
    sv->PolyMode = 1;
    sv->WindWidth = 300;
    sv->FOV[0] = 30.0f;
    NI_element *nel = NI_new_data_element("Anything", 0);
    NI_set_attribute(nel, c.attr, c.value);
    testing::internal::CaptureStderr();
    // An ignored value is not a failure: the call returns true for every row.
    EXPECT_TRUE(PLIV_ApplyVisualState(nel, sv));
    const std::string err = testing::internal::GetCapturedStderr();
    NI_free_element(nel);
    const std::string what = std::string(c.attr) + "=" + c.value;
    EXPECT_EQ(g.currentQuat[0], c.quat0) << what;
    EXPECT_EQ(sv->PolyMode, c.poly) << what;
    EXPECT_EQ(sv->WindWidth, c.width) << what;
    EXPECT_EQ(sv->FOV[0], c.fov) << what;
    // The line about resizing is printed in each row, also when the attribute has nothing to do
    // with the window size.
    EXPECT_NE(err.find("Resizing main window to"), std::string::npos);
  }
  // Without a current view state the field of view is left alone (there is
  // no element to write).
  sv->iState = -1;
  // iState = -1 would index FOV in front of its first element. The "20" must therefore be dropped,
  // and the save below has no view to write and returns false.
  sv->FOV[0] = 30.0f;
  NI_element *nel = NI_new_data_element("Viewer_Visual_Setting", 0);
  NI_set_attribute(nel, "FOV", "20");
  NI_set_attribute(nel, "clippingPlaneFile", "planes.txt");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ApplyVisualState(nel, sv));
  EXPECT_FALSE(PLIV_SaveVisualState(dir.file("none").c_str(), sv));
  testing::internal::GetCapturedStderr();
  NI_free_element(nel);
  EXPECT_EQ(sv->FOV[0], 30.0f);
  // The named plane file waits for the next clipping-plane mode; a state
  // naming none clears it, and "clippingPlaneMode" sets the mode.
  ASSERT_NE(PLIV_clip_planes()->clippingPlaneFile, nullptr);
  // Applying an element keeps the plane file's name as given. The directory is put in front only
  // when the state comes from a file, as in the test of plane files above.
  EXPECT_STREQ(PLIV_clip_planes()->clippingPlaneFile, "planes.txt");
  nel = NI_new_data_element("Viewer_Visual_Setting", 0);
  NI_set_attribute(nel, "clippingPlaneMode", "0.7");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ApplyVisualState(nel, sv));
  testing::internal::GetCapturedStderr();
  NI_free_element(nel);
  EXPECT_EQ(PLIV_clip_planes()->clippingPlaneFile, nullptr);
  // The value "0.7" gives mode 1, so this attribute is not truncated as PolyMode is; truncation
  // would give 0.
  EXPECT_EQ(PLIV_clip_planes()->clippingPlaneMode, 1);
  PLIV_ClipPlane_ResetState();
  testing::internal::CaptureStderr();
  // A null element and a file that cannot be opened return false, unlike a bad value, which is
  // only skipped.
  EXPECT_FALSE(PLIV_ApplyVisualState(nullptr, sv));
  EXPECT_FALSE(PLIV_LoadVisualState(dir.file("missing").c_str(), sv));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't open file"), std::string::npos);
}

// The display switches take the number truncated toward zero, the byte
// ones its low byte; only a number beyond the int range is refused.
TEST_F(VisualState, SwitchesTakeTheTruncatedNumber) {
  PLIV_SurfaceViewer *sv = &svv[0];
  struct Case {
    const char *attr, *value;
    int want;  // the field afterwards; it starts at 1
  } const cases[] = {
      {"BF_Cull", "258", 2},          {"BF_Cull", "-1", 255},       {"ShowForeground", "3.9", 3},
      {"ShowBackground", "512", 0},   {"ShowCrossHair", "-3.7", -3}, {"ShowEyeAxis", "70000", 70000},
      {"ShowMeshAxis", "1e20", 1},    {"ShowWorldAxis", "-4e9", 1},
  };
  for (const Case &c : cases) {
    // Every switch starts at 1, the value that marks a refusal. In a byte field 258 leaves 258 -
    // 256 = 2, 512 leaves 0 and -1 leaves 255; 70000 stays whole in ShowEyeAxis, which is wider.
    // 1e20 and -4e9 do not fit an int and are refused.
    sv->BF_Cull = sv->ShowForeground = sv->ShowBackground = 1;
    sv->ShowCrossHair = sv->ShowEyeAxis = sv->ShowMeshAxis = sv->ShowWorldAxis = 1;
    NI_element *nel = NI_new_data_element("Viewer_Visual_Setting", 0);
    NI_set_attribute(nel, c.attr, c.value);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ApplyVisualState(nel, sv));
    const std::string err = testing::internal::GetCapturedStderr();
    NI_free_element(nel);
    const std::string a = c.attr;
    const int got = a == "BF_Cull"          ? sv->BF_Cull
                    : a == "ShowForeground" ? sv->ShowForeground
                    : a == "ShowBackground" ? sv->ShowBackground
                    : a == "ShowCrossHair"  ? sv->ShowCrossHair
                    : a == "ShowEyeAxis"    ? sv->ShowEyeAxis
                    : a == "ShowMeshAxis"   ? sv->ShowMeshAxis
                                            : sv->ShowWorldAxis;
    EXPECT_EQ(got, c.want) << a << "=" << c.value;
    // No row expects 1 from a value that was applied, so want == 1 picks out the refused rows, and
    // these alone must say "not applied".
    EXPECT_EQ(err.find("not applied") != std::string::npos, c.want == 1) << a << "=" << c.value << ": " << err;
    // A neighbouring field is watched as well: setting one switch must not spill into another.
    EXPECT_EQ(sv->ShowForeground, a == "ShowForeground" ? c.want : 1) << "ShowForeground after " << a;
  }
}

// Window positions go through the integer range check before they become
// ints: 1e20 (or a negative or non-number position) moves nothing.
TEST_F(VisualState, WindowPositionsAreRangeCheckedBeforeConversion) {
  // Static so that the hooks below, lambdas without captures, can reach it. It outlives a single
  // row and is cleared before each.
  static std::vector<std::string> moves;
  const PLIV_VisualStateWindowHooks saved = PLIV_visual_state_window_hooks();
  PLIV_VisualStateWindowHooks h = saved;
  h.move_shell = [](PLIV_SurfaceViewer *, int x, int y) {
    moves.push_back("shell " + std::to_string(x) + " " + std::to_string(y));
  };
  h.move_controller = [](PLIV_SurfaceViewer *, int x, int y) {
    moves.push_back("cont " + std::to_string(x) + " " + std::to_string(y));
    return true;
  };
  // With no resize hook, only moves can end up in the record.
  h.resize_shell = nullptr;
  PLIV_install_visual_state_window_hooks(h);
  struct Case {
    const char *x, *y, *prefix;
    const char *move;  // "" for none
  } const cases[] = {
      {"1e20", "10", "Wind", ""},      {"10", "1e20", "Wind", ""},     {"-1e20", "10", "Wind", ""},
      {"3e9", "3e9", "Cont", ""},      {"1e20", "1e20", "Cont", ""},   {"40000", "5", "Cont", ""},
      {"-3", "5", "Wind", ""},         {"120.7", "40", "Wind", "shell 120 40"},
      {"32767", "0", "Cont", "cont 32767 0"},
  };
  for (const Case &c : cases) {
    moves.clear();
    NI_element *nel = NI_new_data_element("Viewer_Visual_Setting", 0);
    // The prefix chooses the pair of attributes: WindX and WindY move the shell, ContX and ContY
    // the controller.
    NI_set_attribute(nel, (std::string(c.prefix) + "X").c_str(), c.x);
    NI_set_attribute(nel, (std::string(c.prefix) + "Y").c_str(), c.y);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ApplyVisualState(nel, &svv[0]));
    const std::string err = testing::internal::GetCapturedStderr();
    NI_free_element(nel);
    const std::string what = std::string(c.prefix) + " " + c.x + " " + c.y;
    // One bad coordinate refuses the pair: with "10" and "1e20" nothing moves, although X is fine.
    // 32767 is still accepted and 40000 is not, while 120.7 is truncated to 120.
    if (*c.move == '\0') {
      EXPECT_TRUE(moves.empty()) << what;
      EXPECT_NE(err.find("not applied"), std::string::npos) << what << ": " << err;
    } else {
      // The whole record is compared, so a second move, or one through the other hook, fails the
      // row.
      EXPECT_EQ(moves, std::vector<std::string>{c.move}) << what;
    }
  }
  // The rows use only EXPECT checks, which do not return early, so the saved hooks are put back
  // even when a row fails.
  PLIV_install_visual_state_window_hooks(saved);
}

}  // namespace
