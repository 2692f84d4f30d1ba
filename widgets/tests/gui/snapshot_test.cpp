// Window snapshots on the private server: the read-back colours, the root
// window, numbered file names and their prefix, formats by suffix,
// unusable widgets and read-backs that raise an X error.
// clang-format off
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/env_guard.h"
#include "widgets/tests/gui/plot_test_support.h"

// X and Motif after GoogleTest (their macros clash with its templates).
#include <Xm/Form.h>

#include "image/mri_image.h"
#include "runtime/program_lookup.h"
#include "widgets/snapshot.h"
// clang-format on

namespace {

using plot_test::connection;

// Saves widget windows as images on the test server and compares the results with known colours,
// sizes, file names and messages. coloured_form supplies a shell with a form of one colour, the
// snapshot functions read its window back, and the tests look at the returned image or at the
// files left in a scratch directory. Saves use relative names that are then looked up in that
// directory, so it has to be made before the first save. A form is released by destroying its
// parent shell, followed by a pump of the events.
bool exists(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// A mapped shell at (x, y) holding a managed form of one colour; the form.
Widget coloured_form(int x, int y, int w, int h, const char *colour) {
  auto &t = connection();
  Widget shell = XtVaAppCreateShell("snap", "Snap", topLevelShellWidgetClass, t.dpy, XtNx, x, XtNy, y, XtNwidth, w,
                                    XtNheight, h, nullptr);
  // XtVaTypedArg takes a name, a type, a value and a size, and converts the colour text to a
  // pixel. The size counts the closing null, so "#3366cc" is passed with 8.
  Widget form =
      XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, XtNwidth, w, XtNheight, h, XtVaTypedArg, XtNbackground,
                              XtRString, colour, static_cast<int>(std::strlen(colour)) + 1, nullptr);
  XtRealizeWidget(shell);
  // Realizing only sends the map request. XGetImage raises an error on a window that is not
  // viewable, so the wait comes before a caller can read the form back.
  plot_test::wait_for([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(t.dpy, XtWindow(form), &a) != 0 && a.map_state == IsViewable;
  });
  return form;
}

TEST(Snapshot, ReadsBackTheWindowAndTheRoot) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  ASSERT_NE(t.dc, nullptr);
  Widget form = coloured_form(0, 0, 40, 30, "#3366cc");
  MRI_IMAGE *im = SNAP_grab_image(form, t.dc);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->kind, MRI_rgb);
  EXPECT_EQ(im->nx, 40);
  EXPECT_EQ(im->ny, 30);
  const uint8_t *p = mri_rgb_bytes(im);
  // Column 20 of row 15 lies in the middle of the 40 by 30 image. Its offset is 3 * (15 * 40 + 20)
  // = 1860, and the bytes 1860 to 1862 hold red, green and blue.
  EXPECT_EQ(p[3 * (15 * 40 + 20)], 0x33);
  EXPECT_EQ(p[3 * (15 * 40 + 20) + 1], 0x66);
  EXPECT_EQ(p[3 * (15 * 40 + 20) + 2], 0xcc);
  mri_free(im);

  // A null widget stands for the root window, so the image is as large as the screen. A null
  // display context gives no image at all.
  MRI_IMAGE *root = SNAP_grab_image(nullptr, t.dc);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->nx, t.dc->screen_width);
  EXPECT_EQ(root->ny, t.dc->screen_height);
  mri_free(root);
  EXPECT_EQ(SNAP_grab_image(form, nullptr), nullptr);
  XtDestroyWidget(XtParent(form));
  plot_test::pump();
}

TEST(Snapshot, NumberedPrefix) {
  struct Case {
    const char *value, *prefix;
  } cases[] = {
      {nullptr, "S_"},
      {"run1", "run1_"},
      {"a b", "S_"},
      {"run;rm", "S_"},
      {"abcdefghijklmnopqrstuvwxyz0123456789ABCD", "abcdefghijklmnopqrstuvwxyz0123_"},
  };
  // A blank or a semicolon in the value brings back the default S_. A long value is cut instead:
  // of its 40 characters the first 30 stay, and the underscore follows them.
  for (const Case &c : cases) {
    EnvGuard env;
    env.set("ORNU_SNAPFILE_PREFIX", c.value);
    EXPECT_STREQ(SNAP_numbered_prefix(), c.prefix) << (c.value ? c.value : "(unset)");
  }
}

TEST(Snapshot, SavesByNameOrToTheNextFreeNumber) {
  ORNU_REQUIRE_DISPLAY();
  plot_test::scratch_dir dir;
  ASSERT_FALSE(dir.path().empty());
  mkdir(dir.file("bin").c_str(), 0700);
  // The script writes the bytes ff d8 ff (octal 377 330 377) and then copies its input, so a file
  // that went through cjpeg can be told by its first three bytes.
  plot_test::write_script(dir.file("bin"), "cjpeg", "printf '\\377\\330\\377'; cat");
  EnvGuard env;
  env.set("PATH", (dir.file("bin") + ":/usr/bin:/bin").c_str());
  env.set("ORNU_SNAPFILE_PREFIX", nullptr);
  // PATH has just changed, so programs looked up earlier must be forgotten before the first save.
  // The same call at the end drops the script from the scratch directory.
  THD_forget_path_programs();
  Widget form = coloured_form(0, 0, 20, 10, "white");

  // Numbers 1 and 2 are taken by empty files, so the two saves without a name must land on 3 and
  // 4.
  for (const char *taken : {"S_000001.ppm", "S_000002.ppm"}) std::fclose(std::fopen(taken, "w"));
  EXPECT_EQ(ISQ_snapfile2(form, nullptr), 0);
  EXPECT_EQ(plot_test::head_of(dir.file("S_000003.ppm"), 2), "P6");
  EXPECT_EQ(ISQ_snapfile2(form, nullptr), 0);
  EXPECT_TRUE(exists(dir.file("S_000004.ppm")));
  EXPECT_EQ(ISQ_snapfile(form), 0);  // its own counter, from 1
  EXPECT_TRUE(exists(dir.file("S_000005.ppm")));

  struct Case {
    const char *name, *written, *magic, *says;
  } cases[] = {
      {"a.1D", "a.1D", "", "snapping 1D file a.1D"},
      {"x", "x.jpg", "\xff\xd8\xff", "Format not recognized, saving in jpg format to x.jpg"},
      {"pic.JPG", "pic.JPG.jpg", "\xff\xd8\xff", "Format not recognized"},
      {"shot.pnm", "shot.pnm", "P6", ""},
      {"shot.jpg", "shot.jpg", "\xff\xd8\xff", "snapping jpg image shot.jpg"},
  };
  // An empty magic compares zero bytes and an empty message is found in any text, so those entries
  // skip the check. The suffix is matched by case: pic.JPG is not recognized and gets .jpg added.
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    const int r = ISQ_snapfile2(form, c.name);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 0) << c.name << ": " << err;
    EXPECT_TRUE(exists(dir.file(c.written))) << c.name;
    EXPECT_EQ(plot_test::head_of(dir.file(c.written), std::strlen(c.magic)), c.magic) << c.name;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
  }
  // The table holds one number per pixel channel: only digits and blanks.
  const std::string table = plot_test::head_of(dir.file("a.1D"), 4096);
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.find_first_not_of("0123456789 \t\n."), std::string::npos);

  // A name that exists is not replaced, and the save says it failed.
  testing::internal::CaptureStderr();
  // The loop above has already written shot.pnm, which makes this second save meet an existing
  // file.
  EXPECT_EQ(ISQ_snapfile2(form, "shot.pnm"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("shot.pnm"), std::string::npos);
  XtDestroyWidget(XtParent(form));
  plot_test::pump();
  THD_forget_path_programs();
}

TEST(Snapshot, UnusableWidgetsAndFailedReadBacks) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  plot_test::scratch_dir dir;
  ASSERT_FALSE(dir.path().empty());

  testing::internal::CaptureStderr();
  EXPECT_EQ(ISQ_snapfile2(nullptr, "a.pnm"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a valid widget"), std::string::npos);

  Widget shell =
      XtVaAppCreateShell("snap", "Snap", topLevelShellWidgetClass, t.dpy, XtNwidth, 20, XtNheight, 20, nullptr);
  // The form is created without being managed. Once the shell is realized the same call gets past
  // the realized check and stops at the managed one, so each message is reached in turn.
  Widget form = XtVaCreateWidget("form", xmFormWidgetClass, shell, XtNwidth, 20, XtNheight, 20, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ISQ_snapfile2(form, "a.pnm"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ISQ_snapfile2: widget not realized"), std::string::npos);
  XtRealizeWidget(shell);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ISQ_snapfile2(form, "a.pnm"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ISQ_snapfile2: widget not managed"), std::string::npos);
  EXPECT_EQ(ISQ_snapfile(form), -1);
  XtDestroyWidget(shell);

  // A window reaching past the screen's edge cannot be read back whole.
  Widget off = coloured_form(t.dc->screen_width - 10, 0, 60, 20, "white");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ISQ_snapfile2(off, "b.pnm"), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("** X11 error trying to snapshot window!"), std::string::npos) << err;
  EXPECT_NE(err.find("ISQ_snapfile2: Failed to grab image"), std::string::npos) << err;
  EXPECT_FALSE(exists(dir.file("b.pnm")));
  XtDestroyWidget(XtParent(off));
  plot_test::pump();
}

}  // namespace
