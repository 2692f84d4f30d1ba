// The "surf_cont" driver command with options that need the controller
// windows, on a volume: the alpha threshold, opening the controller and
// writing its help, in the command's order; a stopping failure; closing.
#include <gtest/gtest.h>
// GoogleTest first: the X headers define names that it uses.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "markup/ni_element.h"
#include "runtime/prefilter.h"
#include "tests/support/gui/private_display.h"
#include "viewer/colour_bar/controller_command.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/slices/tests/gui/volume_fixture.h"
#include "viewer_gl/windows/text_windows.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/TextF.h>

namespace {

using slices_test::pump;
using slices_test::Volume;

std::string text_of(PLIV_Widget w) {
  char *t = XmTextFieldGetString(static_cast<Widget>(w));
  std::string s = t != nullptr ? t : "";
  XtFree(t);
  return s;
}

// A markup group holding the options in the order given (the command
// applies them in its own order).
struct Options {
  NI_group *ngr = NI_new_group_element();
  Options(std::initializer_list<std::pair<const char *, const char *>> opts) {
    for (const auto &o : opts) NI_set_attribute(ngr, o.first, o.second);
  }
  ~Options() { NI_free_element(ngr); }
};

TEST(DriverOptions, WindowOptionsApplyInTheCommandsOrder) {
  ORNU_REQUIRE_DISPLAY();
  Volume v;
  v.list_planes();
  char dir[] = "/tmp/ornu_drv_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string help = std::string(dir) + "/volcont.txt";
  PLIV_X_SurfCont *K = v.K();
  ASSERT_EQ(K->TLS, nullptr);
  {
    // Given with the window first: the alpha threshold comes before the
    // window opens, which then shows it; the help file comes last and
    // holds the rows of the new window.
    K->curColPlane = v.second;
    Options o({{"Write_Vol_Cont_Help", help.c_str()}, {"View_Surf_Cont", "y"}, {"Alf", "0.4"}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ApplyControllerOptions(o.ngr, v.VO, &PLIVg_SVv[0]));
    pump();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("not available"), std::string::npos) << err;
  }
  EXPECT_EQ(K->curColPlane, v.second);
  EXPECT_FLOAT_EQ(v.second->AlphaThresh, 0.4f);
  ASSERT_NE(K->TLS, nullptr);
  EXPECT_EQ(K->IsOpen, 1);
  EXPECT_TRUE(PLIV_ADO_Cont_Window(v.VO));
  PLIV_TABLE_FIELD *LT = PLIV_ContTable(K, "ColPlaneLabelTable");
  ASSERT_NE(LT, nullptr);
  ASSERT_NE(LT->Cells, nullptr);
  EXPECT_EQ(text_of(LT->Cells[LT->N_Rows + 0]), "second.dset");
  EXPECT_EQ(text_of(K->ArrowFields[PLIV_CONT_ARROW_ALPHA_THRESH]->textfield), "0.4");
  std::ifstream in(help);
  std::stringstream body;
  body << in.rdbuf();
  EXPECT_NE(body.str().find("VolCont->Sa_slc->Sa"), std::string::npos) << body.str().substr(0, 400);
  EXPECT_NE(body.str().find("Select sagittal slice(s) to render"), std::string::npos);

  {
    // A dataset that is not there ends the command (volumes have no planes
    // found by name): the later threshold and the closing are not applied.
    Options o({{"switch_dset", "none.dset"}, {"Alf", "0.9"}, {"View_Surf_Cont", "n"}});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_ApplyControllerOptions(o.ngr, v.VO, &PLIVg_SVv[0]));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to find dset none.dset"), std::string::npos) << err;
  }
  EXPECT_EQ(K->curColPlane, v.second);
  EXPECT_FLOAT_EQ(v.second->AlphaThresh, 0.4f);
  EXPECT_EQ(K->IsOpen, 1);
  {
    Options o({{"View_Surf_Cont", "n"}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ApplyControllerOptions(o.ngr, v.VO, &PLIVg_SVv[0]));
    pump();
    testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(K->IsOpen, 0);
  EXPECT_FALSE(PLIV_ADO_Cont_Window(v.VO));
  unlink(help.c_str());
  rmdir(dir);
}

TEST(DriverOptions, RefusedWindowOptionsSayWhyAndStopWhereTheyMust) {
  ORNU_REQUIRE_DISPLAY();
  Volume v;
  v.list_planes();
  v.build();
  free(PLIVg_SVv[0].CurGroupName);
  PLIVg_SVv[0].CurGroupName = strdup("no_such_group");
  const struct {
    const char *option, *value, *message;
    bool stops;
  } cases[] = {
      {"switch_surf", "lh", "Need to switch group before switch_surf", true},
      {"Clst", "~", "Bad Clst", false},
      {"Clst", "1,2,3", "Bad Clst string.", false},
      {"UseClst", "maybe", "Bad value of maybe for UseClst. Nothing done.", false},
      {"Masks", "", "Expect tracts only here", false},
      {"Write_Mouse_Keyb_Help", "/tmp/ornu_no_such_dir/keys.txt", "Failed to open /tmp/ornu_no_such_dir/keys.txt for writing", false},
  };
  for (const auto &c : cases) {
    v.K()->curColPlane = v.second;
    v.second->AlphaThresh = 0.7f;
    // "Alf" comes after all of these but the help file in the command's order.
    Options o({{c.option, c.value}, {"Alf", "0.2"}});
    testing::internal::CaptureStderr();
    const bool done = PLIV_ApplyControllerOptions(o.ngr, v.VO, &PLIVg_SVv[0]);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.option << ": " << err;
    EXPECT_EQ(done, !c.stops) << c.option;
    EXPECT_FLOAT_EQ(v.second->AlphaThresh, c.stops ? 0.7f : 0.2f) << c.option;
  }
  EXPECT_NE(access("/tmp/ornu_no_such_dir", F_OK), 0);
}

TEST(DriverOptions, MouseAndKeyboardHelpFilesAreWrittenAndNeverReplaced) {
  ORNU_REQUIRE_DISPLAY();
  Volume v;
  v.list_planes();
  char dir[] = "/tmp/ornu_keyb_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const char *option : {"Write_Mouse_Keyb_Help", "Write_Mouse_Cmap_Keyb_Sphinx_Help"}) {
    const std::string file = std::string(dir) + "/" + option;
    Options o({{option, file.c_str()}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ApplyControllerOptions(o.ngr, v.VO, &PLIVg_SVv[0]));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("not available in this build"), std::string::npos) << err;
    std::ifstream in(file);
    std::stringstream body;
    body << in.rdbuf();
    EXPECT_NE(body.str().find(PLIV_HELP_NOT_AVAILABLE), std::string::npos) << option << ": " << body.str();
    // A second write leaves the file as it is.
    {
      std::ofstream mark(file);
      mark << "kept";
    }
    testing::internal::CaptureStderr();
    PLIV_ApplyControllerOptions(o.ngr, v.VO, &PLIVg_SVv[0]);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("exists, not overwritten"), std::string::npos) << err;
    std::ifstream again(file);
    std::string kept;
    again >> kept;
    EXPECT_EQ(kept, "kept");
    unlink(file.c_str());
  }
  // A dangling link at the name is a taken name; under the overwrite switch
  // a link is replaced by the help, never written through.
  const std::string target = std::string(dir) + "/target", link = std::string(dir) + "/link";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  Options o({{"Write_Mouse_Keyb_Help", link.c_str()}});
  testing::internal::CaptureStderr();
  PLIV_ApplyControllerOptions(o.ngr, v.VO, &PLIVg_SVv[0]);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, not overwritten"), std::string::npos);
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  {
    std::ofstream mark(target);
    mark << "precious";
  }
  THD_set_overwrite(1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ApplyControllerOptions(o.ngr, v.VO, &PLIVg_SVv[0]));
  testing::internal::GetCapturedStderr();
  THD_set_overwrite(0);
  std::ifstream kept(target);
  std::string word;
  kept >> word;
  EXPECT_EQ(word, "precious");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  unlink(target.c_str());
  unlink(link.c_str());
  rmdir(dir);
}

}  // namespace
