// Controller help files and the menu-item mappers (no display needed).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>

#include "runtime/prefilter.h"
#include "tests/support/env_guard.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/graphs/node_fonts.h"

// The font handles after GoogleTest.
#include <GL/freeglut.h>

namespace {

// A file that cannot be opened gives an empty string, not an error. A check that some text is
// absent therefore proves something only beside one that finds text in the same file.
std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Help files are written under relative names, so each test works inside its own temporary
// directory.
struct InTempDir : testing::Test {
  // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds the
  // real path that TearDown uses.
  char dir[64] = "/tmp/ornu-conthelp-XXXXXX";
  std::string cwd;
  EnvGuard env;
  void SetUp() override {
    ASSERT_NE(mkdtemp(dir), nullptr);
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    cwd = buf;
    ASSERT_EQ(chdir(dir), 0);
    // The overwrite rule depends on this variable, so it is set before any file is written.
    env.set("ORNU_DECONFLICT", nullptr);
    // One entry for each of two controllers, so a test can tell which were selected; the second
    // has a hint but no help text.
    PLIV_Register_Widget_Help(nullptr, PLIV_HELP_WIDGET, "GraphCont->GDset_Controls->CN", "Connections", "CN help");
    PLIV_Register_Widget_Help(nullptr, PLIV_HELP_WIDGET, "SurfCont->Dset_Controls->Ord", "Order", nullptr);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    // rmdir removes only an empty directory, so a test that writes a file under another name must
    // add it to this list.
    for (const char *f : {"SurfCont_help.txt", "SurfCont_help.rst", "named.txt"})
      std::remove((std::string(dir) + "/" + f).c_str());
    rmdir(dir);
  }
};

// The steps build on each other: the text file written for kind 1 is the one that the later calls
// first keep and then overwrite.
TEST_F(InTempDir, HelpFilesFollowKindFormatAndTheOverwriteRule) {
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_WriteCont_Help(24, 3, nullptr), 1);
  testing::internal::GetCapturedStderr();
  // With a null name the file is SurfCont_help even for kind 24, whose entries start with
  // GraphCont.
  const std::string rst = slurp("SurfCont_help.rst");
  // The underline is as long as the entry's name: 9 + 2 + 14 + 2 + 2 = 29 characters.
  EXPECT_NE(rst.find("GraphCont->GDset_Controls->CN\n-----------------------------\n*Connections*\nCN help\n"),
            std::string::npos)
      << rst;
  EXPECT_EQ(rst.find("SurfCont->"), std::string::npos);
  // An unknown format warns and writes text; an existing file is kept.
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_WriteCont_Help(1, 9, nullptr), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown format of 9. Going with .txt"), std::string::npos);
  // An entry without help text is still written, with its hint alone.
  EXPECT_NE(slurp("SurfCont_help.txt").find("SurfCont->Dset_Controls->Ord\nOrder\n"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_WriteCont_Help(24, 2, "SurfCont_help.txt"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, not overwritten"), std::string::npos);
  EXPECT_EQ(slurp("SurfCont_help.txt").find("GraphCont"), std::string::npos);
  env.set("ORNU_DECONFLICT", "OVERWRITE");
  testing::internal::CaptureStderr();
  // The same call returned 0 above; only the variable has changed.
  EXPECT_EQ(PLIV_WriteCont_Help(24, 2, "SurfCont_help.txt"), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_NE(slurp("SurfCont_help.txt").find("GraphCont"), std::string::npos);
  // A kind without a controller makes no file.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_WriteCont_Help(21, 2, "named.txt"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Nothing for this controller"), std::string::npos);
  EXPECT_FALSE(std::ifstream("named.txt").good());
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Snap_AllCont(1, nullptr), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("root SurfCont"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Snap_AllCont(21, nullptr), 0);
  testing::internal::GetCapturedStderr();
}

// The first call is wrong in both arguments yet reports the index, which shows that the index is
// checked before the pointer.
TEST(MenuItems, SettingAnItemChecksItsArguments) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Set_Menu_Widget(nullptr, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("i must be >=1"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Set_Menu_Widget(nullptr, 2), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL widget struct"), std::string::npos);
  PLIV_MENU_WIDGET *m = PLIV_Alloc_MenuWidget(3);
  EXPECT_EQ(PLIV_Set_Menu_Widget(m, 9), 1);  // beyond the menu: ignored
  PLIV_Free_MenuWidget(m);
}

// Code 8 gives the same font as code 2 silently, while 9 and 0 fall back to it with a message; -3
// gives null without one.
TEST(MenuItems, FontCodesGiveTheSharedBitmapFonts) {
  const struct {
    int code;
    void *font;
    bool message;
  } cases[] = {{1, GLUT_BITMAP_8_BY_13, false},     {2, GLUT_BITMAP_9_BY_15, false},
               {5, GLUT_BITMAP_HELVETICA_12, false}, {7, GLUT_BITMAP_TIMES_ROMAN_24, false},
               {8, GLUT_BITMAP_9_BY_15, false},      {-3, nullptr, false},
               {9, GLUT_BITMAP_9_BY_15, true},       {0, GLUT_BITMAP_9_BY_15, true}};
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Font2GLFont(c.code), c.font) << c.code;
    // Compares two truth values, so a message that is missing and one that is unexpected both
    // fail.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("returning Font 9") != std::string::npos, c.message);
  }
}

}  // namespace
