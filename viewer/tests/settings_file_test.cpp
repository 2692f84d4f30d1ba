// The surface settings read from ~/.plivrc at start-up, and the listing of
// the settings table.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/pliv_basics.h"
#include "runtime/pliv_env.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"

namespace {

// Points HOME at a temporary directory with both settings files, runs PLIV_process_environ, and
// checks the result at three levels: the environment, the messages on stderr and the common fields
// built afterwards. For one variable the shell beats .plivrc, which beats .ornurc.
TEST(SettingsFile, PlivrcFromHomeEnvironmentWinsMalformedLinesSkipped) {
  ornu_test::TempDir home;
  ASSERT_TRUE(home.ok());
  home.write(".plivrc",
             "// my surface settings\n"
             "***ENVIRONMENT\n"
             "   PLIV_ColorPattern = ORNU\n"
             "   PLIV_ThresholdScalePower 5\n"
             "   PLIV_Transparency_Step = 2   PLIV_SameSurfCont = NO\n"
             "   PLIV_BackgroundColor = 0.1 0.2 0.3\n"
             "   PLIV_LockViewers = NO  ! viewers move alone\n"
             "   PLIV_SnapshotOverSampling = 3\n"
             "   bad/name = 1\n"
             "\n"
             "   PLIV_NumFinalSmoothing = 4\n");
  // One setting competes with .plivrc and one is found only here, so the test shows that the files
  // are merged variable by variable.
  home.write(".ornurc", "***ENVIRONMENT\n  PLIV_NumFinalSmoothing = 7\n  PLIV_ViewOrthographicProjection = YES\n");
  EnvGuard env;
  env.set("HOME", home.path().c_str());
  // With a YES here the file would win over the shell, and the expected 2 for
  // PLIV_SnapshotOverSampling would become 3.
  env.set("ORNU_ENVIRON_RESET", nullptr);
  // A value already in the environment wins over the files, so anything inherited from the shell
  // has to go before the files are read.
  for (const char *v : {"PLIV_ColorPattern", "PLIV_ThresholdScalePower", "PLIV_Transparency_Step",
                        "PLIV_SameSurfCont", "PLIV_BackgroundColor", "PLIV_LockViewers", "PLIV_NumFinalSmoothing",
                        "PLIV_ViewOrthographicProjection", "PLIV_WindowOffset", "PLIV_AutoRecordPrefix"})
    env.set(v, nullptr);
  env.set("PLIV_SnapshotOverSampling", "2");  // set in the shell: wins

  testing::internal::CaptureStderr();
  PLIV_process_environ();
  std::string err = testing::internal::GetCapturedStderr();

  EXPECT_STREQ(std::getenv("PLIV_ColorPattern"), "ORNU");
  EXPECT_STREQ(std::getenv("PLIV_Transparency_Step"), "2");
  EXPECT_STREQ(std::getenv("PLIV_SameSurfCont"), "NO");
  // The value stops before the remark that starts with an exclamation mark.
  EXPECT_STREQ(std::getenv("PLIV_LockViewers"), "NO");
  EXPECT_STREQ(std::getenv("PLIV_SnapshotOverSampling"), "2");
  EXPECT_STREQ(std::getenv("PLIV_NumFinalSmoothing"), "4");  // .plivrc over .ornurc
  EXPECT_STREQ(std::getenv("PLIV_ViewOrthographicProjection"), "YES");
  // the malformed lines set nothing, and do not swallow the lines after them
  EXPECT_EQ(std::getenv("PLIV_ThresholdScalePower"), nullptr);
  // Three numbers separated by blanks do not make one value, so the whole line is dropped and not
  // even 0.1 is kept.
  EXPECT_EQ(std::getenv("PLIV_BackgroundColor"), nullptr);
  EXPECT_EQ(std::getenv("bad/name"), nullptr);
  const std::string file = home.file(".plivrc");
  for (int line : {4, 6, 9}) {
    char want[64];
    std::snprintf(want, sizeof want, " line %d: not of the form NAME = VALUE", line);
    std::string expected = file;
    expected += want;
    EXPECT_NE(err.find(expected), std::string::npos) << err;
  }
  EXPECT_EQ(err.find(" line 3:"), std::string::npos) << err;
  EXPECT_EQ(err.find(" line 5:"), std::string::npos) << err;
  EXPECT_EQ(err.find(" line 7:"), std::string::npos) << err;

  // the common fields take the values
  PLIV_CommonFields *cf = PLIV_Create_CommonFields();
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(cf->X->ColorPattern, PLIV_CP_ORNU);
  EXPECT_EQ(cf->TransparencyStep, 2);
  EXPECT_FALSE(cf->X->UseSameSurfCont);
  EXPECT_FALSE(cf->ViewPointLocked[0]);
  // The shell's 2 reaches the record, although the file says 3.
  EXPECT_EQ(cf->SnapshotOverSampling, 2);
  EXPECT_EQ(cf->X->NumFinalSmoothing, 4);
  PLIV_Free_CommonFields(cf);
}

// The return value tells whether the file could be read, not whether a setting changed: it is 1
// for both reads, though only the second replaces the value, and -1 for an absent file or a null
// name.
TEST(SettingsFile, ResetLetsTheFileWinAndMissingFileIsRefused) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::string path = dir.write("settings", "***ENVIRONMENT\nPLIV_KeyZoomGain = 9\n");
  EnvGuard env;
  env.set("PLIV_KeyZoomGain", "3");
  env.set("ORNU_ENVIRON_RESET", nullptr);
  EXPECT_EQ(PLIV_read_resource_file(path.c_str()), 1);
  EXPECT_STREQ(std::getenv("PLIV_KeyZoomGain"), "3");
  env.set("ORNU_ENVIRON_RESET", "YES");
  EXPECT_EQ(PLIV_read_resource_file(path.c_str()), 1);
  EXPECT_STREQ(std::getenv("PLIV_KeyZoomGain"), "9");
  // The name is only put together here; nothing was written under it.
  EXPECT_EQ(PLIV_read_resource_file(dir.file("absent").c_str()), -1);
  EXPECT_EQ(PLIV_read_resource_file(nullptr), -1);
}

TEST(SettingsTable, LookupsAndHelpListing) {
  EnvGuard env;
  env.set("PLIV_LockViewers", nullptr);
  env.set("PLIV_DsetColorMap", "bgyr64");
  // An unset variable yields the default from the table, while the next check shows a set one
  // yielding its current value.
  EXPECT_STREQ(PLIV_EnvVal("PLIV_LockViewers"), "YES");
  EXPECT_STREQ(PLIV_EnvVal("PLIV_DsetColorMap"), "bgyr64");
  EXPECT_EQ(PLIV_EnvVal("PLIV_NoSuchSetting"), nullptr);
  // Names are matched with their case, so this spelling is unknown and gives null, not a default.
  EXPECT_EQ(PLIV_EnvVal("pliv_lockviewers"), nullptr);

  // The caller owns the text and releases it with free; the holder does so even when an assertion
  // leaves the test early.
  std::unique_ptr<char, decltype(&std::free)> help(PLIV_env_list_help(0, 0), &std::free);
  ASSERT_NE(help, nullptr);
  const std::string text(help.get());
  // 88 entries numbered 000 to 087, in table order
  int entries = 0;
  // The first entry may open the text with no newline before it, while later ones are found by
  // their newline, hence the offsets 3 and 4. For "// 000-PLIV_ArrowRotAngle" at 0, start is 3,
  // the digit is at 3 and the dash at 6. Lines such as "//     default:" match the search too but
  // have a blank at start, so they are not counted.
  for (size_t at = text.find("// "); at != std::string::npos; at = text.find("\n// ", at + 1)) {
    size_t start = text[at] == '\n' ? at + 4 : at + 3;
    if (start + 4 < text.size() && std::isdigit(static_cast<unsigned char>(text[start])) && text[start + 3] == '-')
      ++entries;
  }
  EXPECT_EQ(entries, PLIV_N_ENV);
  EXPECT_NE(text.find("// 000-PLIV_ArrowRotAngle:"), std::string::npos);
  EXPECT_NE(text.find("// 087-PLIV_SHOWPOPUPS:"), std::string::npos);
  // The default stands in a comment line and the current value, set at the top of this test, in a
  // live line below it.
  EXPECT_NE(text.find("//     default:   PLIV_DsetColorMap = Spectrum:red_to_blue\n   PLIV_DsetColorMap = bgyr64"),
            std::string::npos);
  EXPECT_NE(text.find("Lock views across viewers\n//      Choose from YES or NO."), std::string::npos);
}

}  // namespace
